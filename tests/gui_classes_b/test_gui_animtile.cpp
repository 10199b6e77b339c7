// The animated tile: frames and curves over the cycle, the three ways to
// run, its commands, and its drawing with scale and rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui_b_fixture.h"
#include "tsngui_stdclass_animtile.h"

namespace {

using guibtest::GuiTest;
using tsrtest::ThrownDescription;

// Four one-colour 2 x 2 textures become frames f1 to f4: red, green, blue and white. Tile A is 40
// x 20 at the origin, modulates its frame by its colour and has a 1 s cycle. It starts hidden and
// disabled.
class AnimTileTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_GE(Texture("TEX_RED", 0xFF0000), 0);
        ASSERT_GE(Texture("TEX_GREEN", 0x00FF00), 0);
        ASSERT_GE(Texture("TEX_BLUE", 0x0000FF), 0);
        ASSERT_GE(Texture("TEX_WHITE", 0xFFFFFF), 0);
        m_frames.Add("f1", "TEX_RED");
        m_frames.Add("f2", "TEX_GREEN");
        m_frames.Add("f3", "TEX_BLUE");
        m_frames.Add("f4", "TEX_WHITE");
        Add("animtile", "A");
        Set("A", "coords", GUIRECT(0, 0, 40, 20));
        Set("A", "technique", "TEQ_TEX");
        SetFrames("A");
        Set("A", "time_animcycle", 1.0f);
    }
    // Passing the same enum again appends its frames again (see the frames case), so each call
    // adds four.
    void SetFrames(const std::string& id)
    {
        CGUIValue frames;
        frames.SetEnum(&m_frames);
        gui->SetElementParam(id, "enum_frames", frames);
    }
    CGUIAnimTile* Anim() { return As<CGUIAnimTile>("A"); }
    // Elapsed time in frames of `ms`.
    void Run(int frames, uint32_t ms = 250)
    {
        for (int i = 0; i < frames; ++i)
            Frame(ms);
    }

    CGUIEnum m_frames;
};

TEST_F(AnimTileTest, FrameColourPositionScaleAndAngleFollowTheCycle)
{
    Set("A", "color_begin", GUIRECT(1, 1, 1, 0));
    Set("A", "color_middle", GUIRECT(1, 1, 1, 0));
    Set("A", "color_end", GUIRECT(1, 1, 1, 1));
    Set("A", "location_begin", GUIPOINT(0.0f, 0.0f));
    Set("A", "location_middle", GUIPOINT(100.0f, 40.0f));
    Set("A", "location_end", GUIPOINT(200.0f, 0.0f));
    Set("A", "location_center", GUIPOINT(20.0f, 10.0f));
    Set("A", "scale_begin", 1.0f);
    Set("A", "scale_middle", 2.0f);
    Set("A", "scale_end", 3.0f);
    Set("A", "angle_end", 90.0f);
    // Command 1 shows and command 3 enables. The cycle only runs while the tile is enabled.
    gui->ExecuteElementCommand("A", 1, 0.0f);
    gui->ExecuteElementCommand("A", 3, 0.0f);

    const struct {
        bool looped;
        int frames;    // of 250 ms
        float t;
        int frame;
        float alpha, x, y, scale, angle;
    } cases[] = {
        {false, 1, 0.25f, 1, 0.0625f, 50.0f, 15.0f, 1.5f, 5.625f},
        {false, 2, 0.5f, 2, 0.25f, 100.0f, 20.0f, 2.0f, 22.5f},
        // Held just before the end: the last frame.
        {false, 5, 0.9999f, 3, 0.9998f, 199.98f, 0.008f, 2.9998f, 89.98f},
        {true, 5, 0.25f, 1, 0.0625f, 50.0f, 15.0f, 1.5f, 5.625f},
    };
    // Five frames are 1.25 s. Unlooped, the tile holds just short of the end, on frame 3; looped,
    // it wraps to 0.25.
    for (const auto& c : cases) {
        Set("A", "looped", c.looped);
        // Setting the cycle time resets the cycle to zero, so each case starts from the beginning.
        Set("A", "time_animcycle", 1.0f);  // restarts the cycle
        Run(c.frames);
        const CGUIAnimTile* a = Anim();
        SCOPED_TRACE(c.frames);
        EXPECT_NEAR(a->GetCycleTime(), c.t, 1e-4f);
        EXPECT_EQ(a->GetFrameIndex(), c.frame);
        EXPECT_NEAR(a->GetEffectiveColor().height, c.alpha, 1e-3f);
        EXPECT_NEAR(a->GetEffectiveRect().x, c.x, 0.05f);
        EXPECT_NEAR(a->GetEffectiveRect().y, c.y, 0.05f);
        EXPECT_NEAR(a->GetScale(), c.scale, 1e-3f);
        EXPECT_NEAR(a->GetAngle(), c.angle, 0.05f);
        // The rotation centre is the current location plus "location_center" (20, 10).
        EXPECT_NEAR(a->GetRotationCenter().x, c.x + 20.0f, 0.05f);
        EXPECT_NEAR(a->GetRotationCenter().y, c.y + 10.0f, 0.05f);
    }
}

TEST_F(AnimTileTest, FourFramesAtPointThreeShowsTheSecond)
{
    gui->ExecuteElementCommand("A", 1, 0.0f);
    gui->ExecuteElementCommand("A", 3, 0.0f);
    Set("A", "time_animcycle", 1.0f);
    // 0.3 s of a 1 s cycle over four frames: floor(0.3 * 4) = 1, the green texture.
    Run(3, 100);
    EXPECT_EQ(Anim()->GetFrameIndex(), 1);
    const auto px = Draw();
    // Only the green channel may be lit: the frame is green, scaled by the tile's colour curve.
    EXPECT_EQ(At(px, 10, 10) & 0x00FF00u, At(px, 10, 10));  // green frame, faded by the curve
    EXPECT_NE(At(px, 10, 10), 0u);
}

// A tile with no frames stays invisible even when shown, enabled and opaque, and draws nothing.
TEST_F(AnimTileTest, WithoutFramesNeverVisible)
{
    Add("animtile", "E");
    Place("E", GUIRECT(0, 0, 40, 20));
    Set("E", "color_begin", GUIRECT(1, 1, 1, 1));
    Frame();
    EXPECT_FALSE(El("E")->IsEffectiveVisible());
    const auto px = Draw();
    EXPECT_EQ(At(px, 10, 10), 0u);
}

TEST_F(AnimTileTest, PlayOnceShowsRunsAndHidesAndCommandSixWaitsForTheRun)
{
    // Hidden and disabled: command 5 shows and enables it.
    gui->ExecuteElementCommand("A", 5, 0.0f);
    EXPECT_TRUE(El("A")->IsVisible());
    EXPECT_TRUE(El("A")->IsEnabled());
    Run(2);
    EXPECT_FLOAT_EQ(Anim()->GetCycleTime(), 0.5f);
    gui->ExecuteElementCommand("A", 6, 0.0f);  // ignored while playing once
    Run(1);
    EXPECT_FLOAT_EQ(Anim()->GetCycleTime(), 0.75f);
    // Command 5 restarts from zero; command 6 did not.
    gui->ExecuteElementCommand("A", 5, 0.0f);  // restarts
    Run(1);
    EXPECT_FLOAT_EQ(Anim()->GetCycleTime(), 0.25f);
    // Three more frames reach the end of the run. The tile then hides, disables, drops the
    // play-once flag and resets its time to 0.
    Run(3);
    EXPECT_FALSE(El("A")->IsVisible());
    EXPECT_FALSE(El("A")->IsEnabled());
    EXPECT_FALSE(El("A")->IsEffectiveVisible());
    EXPECT_FALSE(Anim()->IsPlayingOnce());
    EXPECT_FLOAT_EQ(Anim()->GetCycleTime(), 0.0f);
    // After the run command 6 plays it again.
    gui->ExecuteElementCommand("A", 6, 0.0f);
    EXPECT_TRUE(Anim()->IsPlayingOnce());
    // Enabling clears the flag: the cycle then holds at its end instead.
    gui->ExecuteElementCommand("A", 3, 0.0f);
    EXPECT_FALSE(Anim()->IsPlayingOnce());
    Run(6);
    EXPECT_TRUE(El("A")->IsVisible());
    EXPECT_EQ(Anim()->GetFrameIndex(), 3);
}

// The scrollbox parent is shown and then disabled by command 4. Only the child with
// "noparentenabled" set keeps advancing: 0.5 after two frames, against 0 for the other.
TEST_F(AnimTileTest, DisabledParentFreezesItOnlyWithoutNoParentEnabled)
{
    Add("scrollbox", "W");
    Place("W", GUIRECT(0, 0, 400, 400));
    gui->ExecuteElementCommand("W", 4, 0.0f);
    for (bool noParent : {true, false}) {
        const std::string id = noParent ? "In1" : "In2";
        Add("animtile", id, "W");
        Place(id, GUIRECT(0, 0, 40, 20));
        SetFrames(id);
        Set(id, "time_animcycle", 1.0f);
        Set(id, "noparentenabled", noParent);
    }
    Run(2);
    EXPECT_FLOAT_EQ(As<CGUIAnimTile>("In1")->GetCycleTime(), 0.5f);
    EXPECT_FLOAT_EQ(As<CGUIAnimTile>("In2")->GetCycleTime(), 0.0f);
    EXPECT_TRUE(El("In1")->IsEffectiveVisible());
    // Disabling the tile itself freezes it either way.
    gui->ExecuteElementCommand("In1", 4, 0.0f);
    Run(1);
    EXPECT_FLOAT_EQ(As<CGUIAnimTile>("In1")->GetCycleTime(), 0.5f);
}

TEST_F(AnimTileTest, CycleOfZeroOrLessIsStoredAsASmallPositiveTime)
{
    Set("A", "looped", true);
    gui->ExecuteElementCommand("A", 1, 0.0f);
    gui->ExecuteElementCommand("A", 3, 0.0f);
    // Zero, negative and NaN cycle times are all stored as kMinCycleTime, so the frame and curve
    // arithmetic never divides by zero.
    for (float bad : {0.0f, -2.0f, NAN}) {
        Set("A", "time_animcycle", bad);
        EXPECT_FLOAT_EQ(GetF("A", "time_animcycle"), CGUIAnimTile::kMinCycleTime);
        // A frame of 250 ms is 25 whole cycles: the time winds back into
        // the cycle and every value stays defined.
        Frame(250);
        const CGUIAnimTile* a = Anim();
        EXPECT_GE(a->GetCycleTime(), 0.0f);
        EXPECT_LT(a->GetCycleTime(), CGUIAnimTile::kMinCycleTime);
        EXPECT_GE(a->GetFrameIndex(), 0);
        EXPECT_LT(a->GetFrameIndex(), 4);
        EXPECT_FALSE(std::isnan(a->GetEffectiveColor().height));
    }
    // A tiny positive cycle, shorter than the hold margin, holds inside it.
    Set("A", "looped", false);
    // With an unlooped cycle shorter than the hold margin, the tile still holds within [0, cycle)
    // on the last frame, 3.
    Set("A", "time_animcycle", 0.00005f);
    Frame(20);
    EXPECT_GE(Anim()->GetCycleTime(), 0.0f);
    EXPECT_EQ(Anim()->GetFrameIndex(), 3);
    // Setting the cycle restarts it.
    Set("A", "time_animcycle", 1.0f);
    Frame(250);
    // After 250 ms into a 1 s cycle, setting a new time resets the cycle to 0.
    Set("A", "time_animcycle", 2.0f);
    EXPECT_FLOAT_EQ(Anim()->GetCycleTime(), 0.0f);
}

TEST_F(AnimTileTest, FramesAreAppendedAndCannotBeRead)
{
    EXPECT_EQ(Anim()->GetFrames().size(), 4u);
    SetFrames("A");
    // A second SetFrames appends: eight frames. Index 4 is again the red texture's ID.
    EXPECT_EQ(Anim()->GetFrames().size(), 8u);
    EXPECT_EQ(Anim()->GetFrames()[4], engine->TexGetID("TEX_RED"));
    CGUIValue null;
    null.SetEnum(nullptr);
    EXPECT_EQ(ThrownDescription([&] { gui->SetElementParam("A", "enum_frames", null); }),
              "CGUIEnum pointer is NULL!");
    // A frame that names no texture changes nothing.
    CGUIEnum bad;
    bad.Add("a", "TEX_BLUE");
    bad.Add("b", "TEX_NOWHERE");
    CGUIValue badValue;
    badValue.SetEnum(&bad);
    EXPECT_NE(ThrownDescription([&] { gui->SetElementParam("A", "enum_frames", badValue); }), "");
    EXPECT_EQ(Anim()->GetFrames().size(), 8u);
    // "enum_frames" is write-only; reading it throws with its parameter ID, 42.
    EXPECT_EQ(ThrownDescription([&] { gui->GetElementParam("A", "enum_frames"); }),
              "Cannot get GUI element param: unknown ID! ID = 42  Element ID = A");
    // Defaults: "noparentenabled" is on and the middle colour's alpha is 0.5.
    EXPECT_TRUE(gui->GetElementParam("A", "noparentenabled").GetBool());
    EXPECT_FLOAT_EQ(gui->GetElementParam("A", "color_middle").GetRect().height, 0.5f);
}

TEST_F(AnimTileTest, DrawsTheCurrentFrameScaledAndRotatedAboutItsCentre)
{
    const struct {
        float scale, angle;
        int scheme;
        struct {
            int x, y;
            bool lit;
        } probes[4];
    } cases[] = {
        // The tile at (100, 100, 40, 20), centre (120, 110).
        {1, 0, 1, {{101, 101, true}, {138, 118, true}, {99, 110, false}, {141, 110, false}}},
        // Twice the size about the centre: (80, 90) to (160, 130).
        {2, 0, 1, {{81, 91, true}, {158, 128, true}, {78, 110, false}, {120, 132, false}}},
        // A quarter turn: (110, 90) to (130, 130).
        {1, 90, 1, {{112, 92, true}, {128, 128, true}, {105, 110, false}, {135, 110, false}}},
        // Another scheme draws the plain rectangle: no scale, no turn.
        {2, 90, 4, {{101, 101, true}, {138, 118, true}, {99, 110, false}, {120, 92, false}}},
    };
    for (const auto& c : cases) {
        Set("A", "color_begin", GUIRECT(1, 1, 1, 1));
        Set("A", "color_middle", GUIRECT(1, 1, 1, 1));
        Set("A", "location_begin", GUIPOINT(100.0f, 100.0f));
        Set("A", "location_middle", GUIPOINT(100.0f, 100.0f));
        Set("A", "location_end", GUIPOINT(100.0f, 100.0f));
        Set("A", "location_center", GUIPOINT(20.0f, 10.0f));
        for (const char* p : {"scale_begin", "scale_middle", "scale_end"})
            Set("A", p, c.scale);
        for (const char* p : {"angle_begin", "angle_middle", "angle_end"})
            Set("A", p, c.angle);
        // Scheme 1 applies scale and rotation. In the fourth case scheme 4 ignores them: (120, 92)
        // lies above the plain rectangle and stays dark.
        Set("A", "drawscheme", float(c.scheme));
        Set("A", "drawparams", GUIRECT(4, 4, 1, 1));
        // Command 1 shows the tile, and one 1 ms frame keeps it on frame 0, the red texture, at
        // full colour. Lit probes therefore read 0xFF0000.
        gui->ExecuteElementCommand("A", 1, 0.0f);
        Frame(1);
        const auto px = Draw();
        for (const auto& p : c.probes)
            EXPECT_EQ(At(px, p.x, p.y), p.lit ? 0xFF0000u : 0u)
                << "scale " << c.scale << " angle " << c.angle << " at " << p.x << "," << p.y;
    }
}

}  // namespace

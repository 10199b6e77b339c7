// Tiles: the eight draw schemes (quads, order, texture rectangles) and their
// picture, "drawparams" checks and the draw-time scheme error; tool tips
// (placement at the cursor, fade-in); advanced tiles (focus, click, hot key).
#include "gui_a_fixture.h"

#include "tsngui_stdclass_tile.h"

namespace guia {
namespace {

// An expected quad: the screen rectangle as x, y, width and height, then the texture rectangle as
// left, top, right and bottom.
struct Q {
    float x, y, w, h, l, t, r, b;
};

// One draw scheme and the quads it must produce, in drawing order; an empty list means the scheme
// draws nothing.
struct SchemeCase {
    int32_t scheme;
    std::vector<Q> quads;
};

// Rectangle (10, 20, 100, 40), drawparams (32, 32, 8, 8): fu = fv = 0.25;
// texcoords (0, 0, 0.5, 1) for scheme 1.
const SchemeCase kSchemes[] = {
    {1, {{10, 20, 100, 40, 0, 0, 0.5f, 1}}},
    {2, {{10, 20, 8, 40, 0, 0, 0.25f, 1}, {18, 20, 84, 40, 0.25f, 0, 0.75f, 1}, {102, 20, 8, 40, 0.75f, 0, 1, 1}}},
    {3, {{10, 20, 100, 8, 0, 0, 1, 0.25f}, {10, 28, 100, 24, 0, 0.25f, 1, 0.75f}, {10, 52, 100, 8, 0, 0.75f, 1, 1}}},
    {4,
     {{10, 20, 8, 8, 0, 0, 0.25f, 0.25f},
      {18, 20, 84, 8, 0.25f, 0, 0.75f, 0.25f},
      {102, 20, 8, 8, 0.75f, 0, 1, 0.25f},
      {10, 28, 8, 24, 0, 0.25f, 0.25f, 0.75f},
      {18, 28, 84, 24, 0.25f, 0.25f, 0.75f, 0.75f},
      {102, 28, 8, 24, 0.75f, 0.25f, 1, 0.75f},
      {10, 52, 8, 8, 0, 0.75f, 0.25f, 1},
      {18, 52, 84, 8, 0.25f, 0.75f, 0.75f, 1},
      {102, 52, 8, 8, 0.75f, 0.75f, 1, 1}}},
    {5,
     {{10, 20, 8, 8, 0, 0, 0.25f, 0.25f},
      {18, 20, 84, 8, 0.25f, 0, 0.75f, 0.25f},
      {102, 20, 8, 8, 0.75f, 0, 1, 0.25f},
      {10, 28, 8, 24, 0, 0.25f, 0.25f, 0.75f},
      {102, 28, 8, 24, 0.75f, 0.25f, 1, 0.75f},
      {10, 52, 8, 8, 0, 0.75f, 0.25f, 1},
      {18, 52, 84, 8, 0.25f, 0.75f, 0.75f, 1},
      {102, 52, 8, 8, 0.75f, 0.75f, 1, 1}}},
    {6, {}},
    {7,
     {{10, 20, 8, 40, 0, 0.25f, 0.25f, 0.75f},
      {18, 20, 84, 40, 0.25f, 0.25f, 0.75f, 0.75f},
      {102, 20, 8, 40, 0.75f, 0.25f, 1, 0.75f}}},
    {8,
     {{10, 20, 100, 8, 0.25f, 0, 0.75f, 0.25f},
      {10, 28, 100, 24, 0.25f, 0.25f, 0.75f, 0.75f},
      {10, 52, 100, 8, 0.25f, 0.75f, 0.75f, 1}}},
};

// With a 100 x 40 rectangle at (10, 20), 8-pixel borders and 0.25 border fractions, the middle
// span is 100 - 16 = 84 wide from x 18, and the right border starts at 10 + 100 - 8 = 102.
// Vertically the middle is 40 - 16 = 24 high from y 28. Schemes 7 and 8 take the middle texture
// row or column of a three-part strip, and only scheme 1 uses the given texcoords.
TEST(TileSchemes, QuadsTheirOrderAndTextureRectangles)
{
    for (const SchemeCase& c : kSchemes) {
        SCOPED_TRACE("scheme " + std::to_string(c.scheme));
        // The output array must hold the most quads any scheme makes, which is nine for scheme 4.
        GUISchemeQuad out[GUI_SCHEME_MAX_QUADS];
        const int32_t n =
            GUITileSchemeQuads(c.scheme, GUIRECT(10, 20, 100, 40), 8, 8, 0.25f, 0.25f, GUIRECT(0, 0, 0.5f, 1), out);
        // Asserting the count first keeps the loop from reading expected quads that do not exist.
        ASSERT_EQ(n, int32_t(c.quads.size()));
        for (int32_t i = 0; i < n; ++i) {
            const Q& q = c.quads[size_t(i)];
            SCOPED_TRACE("quad " + std::to_string(i));
            EXPECT_FLOAT_EQ(out[i].screen.x, q.x);
            EXPECT_FLOAT_EQ(out[i].screen.y, q.y);
            EXPECT_FLOAT_EQ(out[i].screen.width, q.w);
            EXPECT_FLOAT_EQ(out[i].screen.height, q.h);
            EXPECT_FLOAT_EQ(out[i].left, q.l);
            EXPECT_FLOAT_EQ(out[i].top, q.t);
            EXPECT_FLOAT_EQ(out[i].right, q.r);
            EXPECT_FLOAT_EQ(out[i].bottom, q.b);
        }
    }
    GUISchemeQuad out[GUI_SCHEME_MAX_QUADS];
    // Scheme IDs outside 1 to 8 return -1 instead of a quad count.
    for (int32_t bad : {0, 9, -1, 100})
        EXPECT_EQ(GUITileSchemeQuads(bad, GUIRECT(0, 0, 10, 10), 1, 1, 0.1f, 0.1f, GUIRECT(0, 0, 1, 1), out), -1);
}

class TileTest : public GuiTest {
protected:
    // A visible tile with the frame texture, point-sampled.
    void FrameTile(const std::string& id, GUIRECT coords, float scheme)
    {
        Add("tile", id);
        Set(id, "coords", coords);
        Set(id, "technique", "TEQ_TEX");
        Set(id, "texture", "TEX_FRAME");
        // Drawparams (32, 32, 8, 8) describe a 32 x 32 texture with 8-texel borders, giving border
        // fractions of 8 / 32 = 0.25.
        Set(id, "drawparams", GUIRECT(32, 32, 8, 8));
        Set(id, "drawscheme", scheme);
        Set(id, "visible", true);
    }
    void SetUp() override
    {
        GuiTest::SetUp();
        engine->ResLoadResource("TEQ_GUITEST");
    }
};

// The nine-part example: a 100 x 40 rectangle with 8 x 8 corners and a
// (8, 8, 84, 24) centre; every screen region shows its texture region.
TEST_F(TileTest, NinePartSchemeShowsEachTextureRegionInItsPlace)
{
    FrameTile("T", GUIRECT(0, 0, 100, 40), 4);
    Frame(true);
    const auto px = Pixels();
    // Screen columns 0-7, 8-91 and 92-99 and rows 0-7, 8-31 and 32-39 map onto the nine texture
    // regions, whose colours kFrameColors lists row by row.
    const int xs[3][2] = {{0, 7}, {8, 91}, {92, 99}};
    const int ys[3][2] = {{0, 7}, {8, 31}, {32, 39}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            for (int x : xs[col])
                for (int y : ys[row])
                    EXPECT_EQ(At(px, x, y), kFrameColors[row * 3 + col]) << x << "," << y;
    // x 100 and y 40 are one past the rectangle, so nothing is drawn there.
    EXPECT_EQ(At(px, 100, 20), 0u);
    EXPECT_EQ(At(px, 50, 40), 0u);
}

TEST_F(TileTest, FrameLeavesTheCentreAndSchemeSixDrawsOnlyChildren)
{
    FrameTile("FRAME", GUIRECT(0, 0, 100, 40), 5);
    FrameTile("NONE", GUIRECT(200, 0, 100, 40), 6);
    // The child's coordinates are relative to its parent, so KID covers x 210-229 and y 10-29 on
    // screen. (215, 15) is therefore red even though scheme 6 draws no quad of its own.
    Add("tile", "KID", "NONE");
    Set("KID", "coords", GUIRECT(10, 10, 20, 20));
    Set("KID", "technique", "TEQ_TEX");
    Set("KID", "texture", "TEX_RED");
    Set("KID", "visible", true);
    Frame(true);
    const auto px = Pixels();
    // Scheme 5 keeps the corners but leaves the centre black.
    EXPECT_EQ(At(px, 3, 3), kFrameColors[0]);
    EXPECT_EQ(At(px, 50, 20), 0u) << "no centre";
    EXPECT_EQ(At(px, 96, 36), kFrameColors[8]);
    EXPECT_EQ(At(px, 202, 2), 0u) << "scheme 6 draws no quad";
    EXPECT_EQ(At(px, 215, 15), kRed) << "its child is drawn";
}

TEST_F(TileTest, SchemeOneShowsTheTextureCoordinatesStretched)
{
    FrameTile("T", GUIRECT(0, 0, 64, 64), 1);
    // Half of the 32-texel width is spread over 64 pixels, giving 4 pixels per texel column, while
    // the full height gives 2 pixels per row. (40, 40) therefore reads column 40 / 4 = 10 and row
    // 40 / 2 = 20.
    Set("T", "texcoords", GUIRECT(0, 0, 0.5f, 1));
    Frame(true);
    const auto px = Pixels();
    // the left half of the texture (columns 0-15) over 64 pixels
    EXPECT_EQ(At(px, 5, 5), kFrameColors[0]);   // texel column 2
    EXPECT_EQ(At(px, 40, 40), kFrameColors[4]);  // texel column 10, row 20
    EXPECT_EQ(At(px, 63, 63), kFrameColors[7]);  // texel column 15, row 31
}

TEST_F(TileTest, TileWithoutTextureDrawsWithWhateverStageZeroHolds)
{
    // A is added first, so its texture is on stage 0 when B, which has no texture of its own, is
    // drawn. B comes out green, and stage 0 still holds A's texture ID afterwards.
    Add("tile", "A");
    Set("A", "coords", GUIRECT(0, 0, 10, 10));
    Set("A", "technique", "TEQ_TEX");
    Set("A", "texture", "TEX_GREEN");
    Set("A", "visible", true);
    Add("tile", "B");
    Set("B", "coords", GUIRECT(20, 0, 10, 10));
    Set("B", "visible", true);
    Frame(true);
    const auto px = Pixels();
    EXPECT_EQ(At(px, 25, 5), kGreen);
    EXPECT_EQ(engine->TexGetCurrent(0), int32_t(Get("A", "texture").GetFloat()));
}

TEST_F(TileTest, InvalidSchemeIsAcceptedAndFailsWhenDrawn)
{
    // Scheme 9 is stored without complaint; the error comes only when the tile is rendered.
    FrameTile("T", GUIRECT(0, 0, 10, 10), 9);
    EXPECT_FLOAT_EQ(Get("T", "drawscheme").GetFloat(), 9);
    Frame();
    // Render is called by hand between SceneBegin and SceneEnd so that the exception can be
    // caught. It is an EHS_GAME error naming both the scheme and the element.
    engine->SceneBegin();
    int32_t type = 0;
    EXPECT_EQ(ThrownDescription([&] { gui->Render(); }, &type), "Invalid drawing scheme. Scheme ID = 9 Element ID = T");
    EXPECT_EQ(type, EHS_GAME);
    engine->SceneEnd();
    // Fractional schemes are truncated, so 2.9 is stored as 2.
    Set("T", "drawscheme", 2.9f);
    EXPECT_FLOAT_EQ(Get("T", "drawscheme").GetFloat(), 2);
}

TEST_F(TileTest, DrawParamsStoreTheNumbersButKeepTheFractionsWhenInvalid)
{
    Add("tile", "T");
    CGUITile* t = Get<CGUITile>("T");
    // A new tile starts with border fractions of 0.25. (40, 20, 10, 4) then gives 10 / 40 = 0.25
    // and 4 / 20 = 0.2.
    EXPECT_FLOAT_EQ(t->GetBorderFractionU(), 0.25f);
    Set("T", "drawparams", GUIRECT(40, 20, 10, 4));
    EXPECT_FLOAT_EQ(t->GetBorderFractionU(), 0.25f);
    EXPECT_FLOAT_EQ(t->GetBorderFractionV(), 0.2f);

    struct Bad {
        GUIRECT params;
        const char* error;
    };
    // A width of 0 or below, or a height of 0, throws an EHS_GENERAL error. The numbers are still
    // stored, as the x check shows, but the fractions keep their earlier values.
    for (const Bad& b : {Bad{GUIRECT(0, 32, 8, 8), "Invalid tile texture width!"},
                         Bad{GUIRECT(-5, 32, 8, 8), "Invalid tile texture width!"},
                         Bad{GUIRECT(32, 0, 8, 8), "Invalid tile texture height!"}}) {
        int32_t type = 0;
        EXPECT_EQ(ThrownDescription([&] { Set("T", "drawparams", b.params); }, &type), b.error);
        EXPECT_EQ(type, EHS_GENERAL);
        EXPECT_FLOAT_EQ(Get("T", "drawparams").GetRect().x, b.params.x);
        EXPECT_FLOAT_EQ(t->GetBorderFractionU(), 0.25f);
        EXPECT_FLOAT_EQ(t->GetBorderFractionV(), 0.2f);
    }
    // Parameters of other classes reach the base's error.
    EXPECT_EQ(ThrownDescription([&] { Set("T", "hotkey", 5.0f); }),
              "Cannot set GUI element param: unknown ID! ID = 17  Element ID = T");
}

// ---- Tool tip ----------------------------------------------------------------

class TipTest : public GuiTest {};

TEST_F(TipTest, PlacedBesideTheCursorAndKeptOnTheScreen)
{
    struct Case {
        int mx, my;
        GUIRECT coords;
        float x, y;
    };
    // Tip coords give an offset from the cursor and a size, so at (100, 100) the tip sits at 116.
    // At x 700, 700 + 16 + 100 = 816 passes the 800-pixel screen, so the tip goes left to 700 - 16
    // - 100 = 584. At 684 the right edge lands on exactly 800 and the tip stays. At y 580 it moves
    // up to 580 - 16 - 20 = 544. Results below 0, and a tip bigger than the screen, end at 0.
    const Case cases[] = {
        {100, 100, GUIRECT(16, 16, 100, 20), 116, 116},
        {700, 100, GUIRECT(16, 16, 100, 20), 584, 116},  // right edge: to the left of the cursor
        {684, 100, GUIRECT(16, 16, 100, 20), 700, 116},  // exactly fits
        {100, 580, GUIRECT(16, 16, 100, 20), 116, 544},  // bottom edge: above
        {10, 10, GUIRECT(-30, -30, 100, 20), 0, 0},      // never above or left of the screen
        {790, 590, GUIRECT(16, 16, 900, 700), 0, 0},
    };
    Add("tip", "TIP");
    CGUITip* tip = Get<CGUITip>("TIP");
    EXPECT_TRUE(gui->GetElement(0)->GetChildren().empty()) << "a tip is not a child of its parent";
    for (const Case& c : cases) {
        Set("TIP", "coords", c.coords);
        Replay("step 10\n1 mousemove " + std::to_string(c.mx) + " " + std::to_string(c.my) + "\n");
        // One step of the replay moves the cursor before the tip is placed.
        ASSERT_EQ(engine->UpdateAllSystems(), 1);
        // Update is called by hand because the tip is not in the element tree; it places itself
        // against the cursor from the step just run.
        tip->Update(GUIRECT(), GUIRECT(1, 1, 1, 1), true, true, 0, 0);
        EXPECT_FLOAT_EQ(tip->GetEffectiveRect().x, c.x) << c.mx << "," << c.my;
        EXPECT_FLOAT_EQ(tip->GetEffectiveRect().y, c.y) << c.mx << "," << c.my;
        // Ending the replay lets the next case start a fresh one.
        tsr::EndInputStream();
    }
}

TEST_F(TipTest, FadesInOverItsAppearTimeEachTimeItIsShown)
{
    Add("tip", "TIP");
    Set("TIP", "color", GUIRECT(1, 1, 1, 0.8f));
    Set("TIP", "tipappeartime", 0.5f);
    Set("TIP", "on_show", "on_show");
    CGUITip* tip = Get<CGUITip>("TIP");
    Replay("step 125\n");
    Frame();
    // Showing the tip fires on_show and sets its effective alpha to 0, so the fade starts over.
    Command("TIP", 1);
    EXPECT_EQ(Events(), "show ");
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_TRUE(tip->IsEnabled());
    EXPECT_FLOAT_EQ(tip->GetEffectiveColor().height, 0.0f);
    // With 0.125 s frames, alpha 0.8 and a 0.5 s appear time, each Update raises the alpha by 0.8
    // x 0.125 / 0.5 = 0.2 until it stops at 0.8.
    const float alphas[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.8f};
    for (float a : alphas) {
        Frame();
        tip->Update(GUIRECT(), GUIRECT(), false, false, 0, 0);
        EXPECT_FLOAT_EQ(tip->GetEffectiveColor().height, a);
    }
    // Appear times at or below 0 are raised to 0.01.
    Set("TIP", "tipappeartime", -1.0f);
    EXPECT_FLOAT_EQ(Get("TIP", "tipappeartime").GetFloat(), 0.01f);
    Set("TIP", "tipappeartime", 0.0f);
    EXPECT_FLOAT_EQ(Get("TIP", "tipappeartime").GetFloat(), 0.01f);
    // Command 2 hides the tip and records no event.
    Command("TIP", 2);
    EXPECT_FALSE(tip->IsVisible());
    EXPECT_EQ(Events(), "");
}

// Through the manager: the element's tip appears after the cursor rests on
// it for a second, and is drawn over everything.
TEST_F(TipTest, ElementTipIsShownAfterTheCursorRests)
{
    engine->ResLoadResource("TEQ_GUITEST");
    Add("tile", "T");
    Set("T", "coords", GUIRECT(100, 100, 50, 50));
    Set("T", "visible", true);
    Set("T", "tip", "TIP");
    Set("TIP", "coords", GUIRECT(10, 10, 30, 30));
    Set("TIP", "technique", "TEQ_TEX");
    Set("TIP", "texture", "TEX_BLUE");
    Set("TIP", "tipappeartime", 0.25f);
    // Frames are 250 ms. After three frames, 0.75 s at rest, the manager has picked the element's
    // tip but not shown it; the fourth frame reaches 1 s.
    Replay("step 250\n1 mousemove 120 120\n");
    Frames(3);
    EXPECT_EQ(gui->GetCurTip(), gui->GetElementIndex("TIP"));
    EXPECT_FALSE(Get<CGUITip>("TIP")->IsVisible());
    Frame(true);  // 1 s at rest: shown and, 0.25 s of fade later, opaque
    EXPECT_TRUE(Get<CGUITip>("TIP")->IsVisible());
    // Tip coords are an offset from the cursor at (120, 120), so the 30 x 30 tip covers 130-159
    // and (135, 135) shows its blue texture.
    EXPECT_EQ(At(Pixels(), 135, 135), kBlue);
}

// ---- Advanced tile ---------------------------------------------------------

class AdvTileTest : public GuiTest {
protected:
    // An advanced tile at (100, 100), 50 x 50, with every event handler named after its parameter
    // and F1 set by name as its hot key.
    void SetUp() override
    {
        GuiTest::SetUp();
        Add("advtile", "A");
        Set("A", "coords", GUIRECT(100, 100, 50, 50));
        On("A");
        for (const char* e : {"on_gotfocus", "on_lostfocus", "on_click", "on_hotkey"})
            Set("A", e, e);
        Set("A", "hotkey", "F1");
    }
};

TEST_F(AdvTileTest, FocusClickOnTheDownFrameAndHotKeyAnywhere)
{
    EXPECT_FLOAT_EQ(Get("A", "hotkey").GetFloat(), 0x3B);  // F1
    Replay("step 10\n"
           "1 mousemove 120 120\n"
           "3 buttondown 1\n"
           "6 buttonup 1\n"
           "8 mousemove 149 149\n"
           "9 mousemove 150 149\n"  // the right edge is outside
           "10 keydown F1\n"
           "11 keyup F1\n");
    // Entry i holds the events of frame i + 1. Focus comes on entering at frame 1, and the click
    // fires on the button-down frame 3, with nothing on release. Focus is lost at x 150 = 100 +
    // 50. The hot key fires at frame 10 even though the cursor is outside.
    const char* expected[] = {"gotfocus ", "", "click ", "", "", "", "", "", "lostfocus ", "hotkey ", ""};
    for (const char* e : expected) {
        Frame();
        EXPECT_EQ(Events(), e) << "frame " << tsr::GetInputStreamFrame();
    }
}

TEST_F(AdvTileTest, NothingWhileHiddenOrDisabledAndFocusCatchesUpAfterwards)
{
    Replay("step 10\n"
           "1 mousemove 120 120\n"
           "2 keydown F1\n"
           "3 keyup F1\n"
           "3 buttondown 1\n"
           "4 buttonup 1\n"
           "6 keydown F1\n"
           "7 keyup F1\n");
    // While commands 4, then 3 and 2, are in force, frames 1 to 5 record nothing, though the
    // cursor rests on the tile and F1 and a click arrive.
    Command("A", 4);
    Frames(4);
    EXPECT_EQ(Events(), "");
    Command("A", 3);
    Command("A", 2);
    Frame();
    EXPECT_EQ(Events(), "");
    // After command 1 the tile gains focus because the cursor is already over it, and F1 pressed
    // on frame 6 fires the hot key.
    Command("A", 1);
    Frame();  // frame 6: visible and enabled again; the cursor is over it
    EXPECT_EQ(Events(), "gotfocus hotkey ");
    Set("A", "hotkey", 999.0f);  // 8 bits of a key code
    // Of 999, only 999 & 255 = 231 is kept.
    EXPECT_FLOAT_EQ(Get("A", "hotkey").GetFloat(), 999 & 255);
    // An unknown key name stores 0, and a value of another type leaves that 0 as it is.
    Set("A", "hotkey", "NOSUCHKEY");
    EXPECT_FLOAT_EQ(Get("A", "hotkey").GetFloat(), 0);
    Set("A", "hotkey", true);  // another type leaves it
    EXPECT_FLOAT_EQ(Get("A", "hotkey").GetFloat(), 0);
    // on_click can be set, as in SetUp, but reading it back throws as an unknown parameter ID 15.
    EXPECT_EQ(ThrownDescription([&] { Get("A", "on_click"); }),
              "Cannot get GUI element param: unknown ID! ID = 15  Element ID = A");
}

} // namespace
} // namespace guia

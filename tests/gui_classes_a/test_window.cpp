// Windows: the four show states, the Bezier of colour and position over
// "time_showhide", reversal in mid-animation, events and sounds of the
// commands, no input while animating, nothing of a hidden window's children.
#include "gui_a_fixture.h"

#include "tsngui_stdclass_button.h"
#include "tsngui_stdclass_window.h"

namespace guia {
namespace {

// Each case starts with one window W, 200 x 100, with its own enabled flag set and still hidden; w
// is kept so cases read its state directly.
class WindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        // The base setup must run first, since Add, Set and Get all go through the GUI it creates.
        GuiTest::SetUp();
        Add("window", "W");
        // Only width and height matter here: a shown window's place comes from its location
        // parameters, which default to the parent's origin.
        Set("W", "coords", GUIRECT(500, 500, 200, 100));  // x, y are not used
        Set("W", "enabled", true);
        w = Get<CGUIWindow>("W");
    }
    CGUIWindow* w = nullptr;
};

TEST_F(WindowTest, DefaultsShowInOneFrameOpaqueAtTheParentsOrigin)
{
    EXPECT_EQ(w->GetShowState(), GUIWND_HIDDEN);
    // The window's own visible flag does not make it visible; only the show command does.
    Set("W", "visible", true);  // not consulted: still hidden
    Replay("step 10\n");
    Frame();
    EXPECT_FALSE(w->IsEffectiveVisible());
    // Command 1 shows. With the default "time_showhide" one frame is enough to reach SHOWN.
    Command("W", 1);
    Frame();
    EXPECT_EQ(w->GetShowState(), GUIWND_SHOWN);
    EXPECT_TRUE(w->IsEffectiveVisible());
    EXPECT_TRUE(w->IsEffectiveEnabled());
    EXPECT_FLOAT_EQ(w->GetEffectiveColor().height, 1.0f);
    EXPECT_FLOAT_EQ(w->GetEffectiveRect().x, 0.0f);
    EXPECT_FLOAT_EQ(w->GetEffectiveRect().y, 0.0f);
    EXPECT_FLOAT_EQ(w->GetEffectiveRect().width, 200.0f);
    // Zero and negative times both read back as 0.001, so the stored time is never zero or
    // negative.
    for (float t : {0.0f, -2.0f}) {
        Set("W", "time_showhide", t);
        EXPECT_FLOAT_EQ(Get("W", "time_showhide").GetFloat(), 0.001f);
    }
}

// Half way through a one-second show: B(a, b, c, 0.5) = a/4 + b/2 + c/4.
TEST_F(WindowTest, ColourAndPlaceFollowTheBezierThroughTheMiddle)
{
    struct Case {
        float middleAlpha;
        GUIPOINT middle;
        float alpha, x, y;
    };
    // For example, the third case at f = 0.5: alpha = 0/4 + 1/2 + 1/4 = 0.75, x = 0/4 + 400/2 +
    // 200/4 = 250, y = 0/4 - 100/2 + 100/4 = -25.
    const Case cases[] = {
        {0.5f, GUIPOINT(0.0f, 0.0f), 0.5f, 50.0f, 25.0f},
        {0.0f, GUIPOINT(0.0f, 0.0f), 0.25f, 50.0f, 25.0f},
        {1.0f, GUIPOINT(400.0f, -100.0f), 0.75f, 250.0f, -25.0f},
    };
    // The parent is shown at (10, 20) with alpha 0.8 and green 0.5. The children's effective
    // colour and place are scaled and offset by these.
    Add("window", "PARENT");
    Command("PARENT", 1);
    Set("PARENT", "enabled", true);
    Set("PARENT", "location_shown", GUIPOINT(10.0f, 20.0f));
    Set("PARENT", "color_shown", GUIRECT(1, 0.5f, 1, 0.8f));
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "C" + std::to_string(n++);
        Add("window", id, "PARENT");
        Set(id, "time_showhide", 1.0f);
        Set(id, "color_hidden", GUIRECT(1, 1, 1, 0));
        Set(id, "color_middle", GUIRECT(1, 1, 1, c.middleAlpha));
        Set(id, "color_shown", GUIRECT(1, 1, 1, 1));
        Set(id, "location_hidden", GUIPOINT(0.0f, 0.0f));
        Set(id, "location_middle", c.middle);
        Set(id, "location_shown", GUIPOINT(200.0f, 100.0f));
    }
    // With "step 125" each frame is 125 ms. The first frame finishes the parent's one-frame show
    // before any child starts.
    Replay("step 125\n");
    Frame();
    for (int i = 0; i < n; ++i)
        Command("C" + std::to_string(i), 1);
    Frames(4);  // 0.5 s
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        CGUIWindow* c = Get<CGUIWindow>("C" + std::to_string(i));
        EXPECT_EQ(c->GetShowState(), GUIWND_SHOWING);
        // The child's own curve value times the parent's alpha of 0.8: for example 0.8 * 0.75 =
        // 0.6 in the third case.
        EXPECT_FLOAT_EQ(c->GetEffectiveColor().height, 0.8f * cases[i].alpha);
        EXPECT_FLOAT_EQ(c->GetEffectiveColor().y, 0.5f);
        EXPECT_FLOAT_EQ(c->GetEffectiveRect().x, 10.0f + cases[i].x);
        EXPECT_FLOAT_EQ(c->GetEffectiveRect().y, 20.0f + cases[i].y);
        EXPECT_TRUE(c->IsEffectiveVisible());
        EXPECT_FALSE(c->IsEffectiveEnabled()) << "no input while animating";
    }
    // Four more frames make 1.0 s, the end of the show: alpha 0.8 * 1 and x = 10 + 200.
    Frames(4);
    CGUIWindow* c = Get<CGUIWindow>("C0");
    EXPECT_EQ(c->GetShowState(), GUIWND_SHOWN);
    EXPECT_FLOAT_EQ(c->GetEffectiveColor().height, 0.8f);
    EXPECT_FLOAT_EQ(c->GetEffectiveRect().x, 210.0f);
    EXPECT_FALSE(c->IsEffectiveEnabled()) << "its own enabled flag is false";
    // Command 3 enables the child. The change shows in the effective state only after the next
    // frame's update.
    Command("C0", 3);
    Frame();
    EXPECT_TRUE(c->IsEffectiveEnabled());
}

TEST_F(WindowTest, ReversedInMidAnimationRunsBackFromWhereItWas)
{
    Set("W", "time_showhide", 1.0f);
    Set("W", "on_show", "on_show");
    Set("W", "on_hide", "on_hide");
    Set("W", "sound_show", "SND_A");
    Set("W", "sound_hide", "SND_B");
    // 125 ms per frame against a 1 s show: each frame moves the animation time by 0.125.
    Replay("step 125\n");
    Frame();
    Command("W", 1);
    // Events() gives what was recorded since the last call. The show sound comes before the show
    // event.
    EXPECT_EQ(Events(), "+SND_A show ");
    Frames(3);
    EXPECT_FLOAT_EQ(w->GetAnimTime(), 0.375f);
    // Hiding from SHOWING keeps the time reached, 0.375, and runs it down: two frames give 0.125.
    Command("W", 2);
    EXPECT_EQ(Events(), "+SND_B hide ");
    Frames(2);
    EXPECT_FLOAT_EQ(w->GetAnimTime(), 0.125f);
    EXPECT_EQ(w->GetShowState(), GUIWND_HIDING);
    Command("W", 1);  // forward again from 0.125
    EXPECT_EQ(Events(), "+SND_A show ");
    // Six frames from 0.125 give 0.875. The next frame reaches 1.0, where the time stops and the
    // state becomes SHOWN.
    Frames(6);
    EXPECT_EQ(w->GetShowState(), GUIWND_SHOWING);
    EXPECT_FLOAT_EQ(w->GetAnimTime(), 0.875f);
    Frame();
    EXPECT_EQ(w->GetShowState(), GUIWND_SHOWN);
    EXPECT_FLOAT_EQ(w->GetAnimTime(), 1.0f);
    // Show while shown: no sound, no event; showing ends again next frame.
    Command("W", 1);
    EXPECT_EQ(w->GetShowState(), GUIWND_SHOWING);
    Frame();
    EXPECT_EQ(w->GetShowState(), GUIWND_SHOWN);
    EXPECT_EQ(Events(), "");
}

// A shorter "time_showhide" while shown: hiding starts from the new shown
// end, never beyond it (the curve would overshoot the shown colour).
TEST_F(WindowTest, ShorterShowHideTimeKeepsTheAnimationWithinItsEnds)
{
    Set("W", "time_showhide", 1.0f);
    Set("W", "color_middle", GUIRECT(1, 1, 1, 1));
    Replay("step 125\n");
    Command("W", 1);
    Frames(8);
    EXPECT_EQ(w->GetShowState(), GUIWND_SHOWN);
    // Shortening the time while shown pulls the animation time down to the new end, 0.5.
    Set("W", "time_showhide", 0.5f);
    EXPECT_FLOAT_EQ(w->GetAnimTime(), 0.5f);
    Command("W", 2);
    // One hiding frame takes 0.5 to 0.375, so f = 0.375 / 0.5 = 0.75. Then (1 - f)^2 * 0 + 2f(1 -
    // f) * 1 + f^2 * 1 = 0.375 + 0.5625.
    Frame();  // f = 0.75: B(0, 1, 1, 0.75) = 0.9375
    EXPECT_FLOAT_EQ(w->GetEffectiveColor().height, 0.9375f);
}

TEST_F(WindowTest, HideOnAHiddenWindowRunsNothingAndEnableRunsEveryTime)
{
    Set("W", "on_hide", "on_hide");
    Set("W", "sound_hide", "SND_B");
    Set("W", "on_enable", "on_enable");
    Set("W", "on_disable", "on_disable");
    // Hiding a hidden window still passes through HIDING for a frame, but it plays no sound and
    // raises no event.
    Command("W", 2);
    EXPECT_EQ(w->GetShowState(), GUIWND_HIDING);
    Replay("step 10\n");
    Frame();
    EXPECT_EQ(w->GetShowState(), GUIWND_HIDDEN);
    // Enable and disable fire their handlers on every command, even when the flag is already set.
    Command("W", 3);
    Command("W", 3);
    Command("W", 4);
    EXPECT_EQ(Events(), "enable enable disable ");
    EXPECT_FALSE(w->IsEnabled());
    EXPECT_EQ(ThrownDescription([&] { Command("W", 7); }),
              "Cannot execute GUI element command: unknown ID! ID = 7  Element ID = W");
    // "on_show" can be set but not read; reading it throws with the parameter's ID.
    EXPECT_EQ(ThrownDescription([&] { Get("W", "on_show"); }),
              "Cannot get GUI element param: unknown ID! ID = 26  Element ID = W");
    // A sound parameter reads back as the sound's index; an unset one reads as -1.
    EXPECT_FLOAT_EQ(Get("W", "sound_hide").GetFloat(), float(engine->SoundGetIndex("SND_B")));
    EXPECT_FLOAT_EQ(Get("W", "sound_show").GetFloat(), -1.0f);
}

// A button inside the window: no click while the window shows or hides;
// nothing at all (update or drawing) while it is hidden.
TEST_F(WindowTest, ChildrenGetNoInputWhileAnimatingAndNothingWhileHidden)
{
    engine->ResLoadResource("TEQ_GUITEST");
    // With 20 ms steps, 0.05 s of showing spans frames 2 and 3. At frame 4 the time is 0.06, past
    // the end, so the window is SHOWN.
    Set("W", "time_showhide", 0.05f);
    Add("button", "B", "W");
    Set("B", "coords", GUIRECT(10, 10, 50, 50));
    Set("B", "technique", "TEQ_TEX");
    Set("B", "texture", "TEX_RED");
    On("B");
    Set("B", "on_click", "on_click");
    CGUIButton* b = Get<CGUIButton>("B");
    // The first press and release, at frames 2 and 3, fall while the window is showing and give
    // nothing. The second press, at frame 5, lands once it is shown.
    Replay("step 20\n"
           "1 mousemove 30 30\n"
           "2 buttondown 1\n"
           "3 buttonup 1\n"
           "5 buttondown 1\n"
           "6 buttonup 1\n");
    Frame(true);
    EXPECT_EQ(At(Pixels(), 30, 30), 0u) << "hidden: the child is not drawn";
    EXPECT_FALSE(b->IsEffectiveVisible()) << "and never updated";
    Command("W", 1);
    Frame(true);  // frame 2: showing
    EXPECT_TRUE(b->IsEffectiveVisible());
    EXPECT_FALSE(b->IsEffectiveEnabled());
    EXPECT_NE(At(Pixels(), 30, 30), 0u);
    EXPECT_EQ(Events(), "");
    Frames(2);  // shown at frame 4
    EXPECT_EQ(w->GetShowState(), GUIWND_SHOWN);
    Frame();  // frame 5
    EXPECT_EQ(Events(), "click ");
    // Three 20 ms frames are 0.06 s, longer than the 0.05 s hide, so the window ends HIDDEN.
    Command("W", 2);
    Frames(3);
    EXPECT_EQ(w->GetShowState(), GUIWND_HIDDEN);
    Frame(true);
    EXPECT_EQ(At(Pixels(), 30, 30), 0u);
}

} // namespace
} // namespace guia

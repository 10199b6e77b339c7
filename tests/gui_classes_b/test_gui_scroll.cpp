// Scroll bars: thumb geometry, dragging, paging, the slider, wheel and keys,
// the value's range and when "on_scroll" runs, and the thumb's textures.
#include <gtest/gtest.h>

#include <string>

#include "gui_b_fixture.h"
#include "tsngui_stdclass_scroll.h"

namespace {

using guibtest::GuiTest;
using tsrtest::ThrownDescription;

class ScrollTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // ev logs in order the value seen by each on_scroll call, and the words got and lost for
        // focus changes; TakeEvents returns the log and clears it.
        Lua("ev = ''\n"
            "function OnScroll() ev = ev..TSNGUI_GetElementParam('S', 'curvalue')..' ' end\n"
            "function OnGot() ev = ev..'got ' end\n"
            "function OnLost() ev = ev..'lost ' end\n");
        // A vertical bar 16 x 200 at (100, 100), range 0 to 90, page 10.
        Add("verscroll", "S");
        Place("S", GUIRECT(100, 100, 16, 200));
        Set("S", "maxvalue", 90.0f);
        Set("S", "pagesize", 10.0f);
        Set("S", "on_scroll", "OnScroll");
        Set("S", "on_gotfocus", "OnGot");
        Set("S", "on_lostfocus", "OnLost");
        // The cursor is parked away from the bar and one frame is run, so each test starts with
        // the bar neither focused nor under the cursor.
        MoveTo(700, 500);
        Frame();
    }
    CGUIScrollBar* Bar(const std::string& id = "S") { return As<CGUIScrollBar>(id); }
    int Value() { return Bar()->GetValue(); }
    std::string TakeEvents()
    {
        const std::string ev = Eval("ev");
        Lua("ev = ''");
        return ev;
    }
};

TEST_F(ScrollTest, ThumbLengthAndOffset)
{
    // length and offset are the expected thumb size along the track and its distance from the
    // track's start, in pixels. In the first case a page of 10 over a range of 90 plus the page is
    // a tenth of the 200-pixel track, giving length 20. The 180 free pixels times 45 / 90 give
    // offset 90. With slidersize 30 the thumb is 30 long and sits at 170 x 5 / 10 = 85. A slider
    // size of 500 is cut to the 200-pixel track, and one of 4 is raised to the 16-pixel width.
    const struct {
        const char* cls;
        GUIRECT coords;
        float min, max, page, value;
        bool slider;
        float sliderSize;
        float length, offset;
    } cases[] = {
        {"verscroll", {0, 0, 16, 200}, 0, 90, 10, 45, false, 0, 20, 90},
        // Proportionally below the bar's width: a 16 x 16 thumb.
        {"verscroll", {0, 0, 16, 200}, 0, 1000, 1, 0, false, 0, 16, 0},
        {"verscroll", {0, 0, 16, 200}, 0, 1000, 1, 1000, false, 0, 16, 184},
        {"verscroll", {0, 0, 16, 200}, -50, 50, 100, 0, false, 0, 100, 50},
        // The page size never set: no proportion, the square thumb.
        {"verscroll", {0, 0, 16, 200}, 0, 50, -1, 25, false, 0, 16, 92},
        // Nothing to scroll: the whole track, offset 0.
        {"verscroll", {0, 0, 16, 200}, 5, 5, 10, 5, false, 0, 200, 0},
        {"verscroll", {0, 0, 16, 200}, 0, 10, 10, 5, true, 30, 30, 85},
        {"verscroll", {0, 0, 16, 200}, 0, 10, 10, 5, true, 500, 200, 0},
        {"verscroll", {0, 0, 16, 200}, 0, 10, 10, 5, true, 4, 16, 92},
        {"horscroll", {0, 0, 200, 16}, 0, 90, 10, 45, false, 0, 20, 90},
        // floor((1 - 2 / 3) x 300) in single precision is 99, not 100.
        {"horscroll", {0, 0, 300, 20}, 0, 2, 1, 1, false, 0, 99, 100.5f},
    };
    for (const auto& c : cases) {
        const std::string id = "B" + std::to_string(&c - cases);
        Add(c.cls, id);
        // Every bar is placed at (10, 30), so the expected thumb rectangle is that corner shifted
        // by the offset along the bar's own axis.
        Place(id, GUIRECT(10, 30, c.coords.width, c.coords.height));
        Set(id, "minvalue", c.min);
        Set(id, "maxvalue", c.max);
        // A negative page in the table leaves the page size unset.
        if (c.page >= 0)
            Set(id, "pagesize", c.page);
        Set(id, "curvalue", c.value);
        Set(id, "slider", c.slider);
        Set(id, "slidersize", c.sliderSize);
        // One frame lets the bar compute its thumb from the new settings before it is read.
        Frame();
        const CGUIScrollBar* b = Bar(id);
        SCOPED_TRACE(id);
        EXPECT_FLOAT_EQ(b->GetThumbLength(), c.length);
        EXPECT_FLOAT_EQ(b->GetThumbOffset(), c.offset);
        const GUIRECT& t = b->GetThumbRect();
        if (std::string(c.cls) == "verscroll") {
            EXPECT_FLOAT_EQ(t.x, 10);
            EXPECT_FLOAT_EQ(t.y, 30 + c.offset);
            EXPECT_FLOAT_EQ(t.width, c.coords.width);
            EXPECT_FLOAT_EQ(t.height, c.length);
        } else {
            EXPECT_FLOAT_EQ(t.x, 10 + c.offset);
            EXPECT_FLOAT_EQ(t.y, 30);
            EXPECT_FLOAT_EQ(t.width, c.length);
            EXPECT_FLOAT_EQ(t.height, c.coords.height);
        }
    }
}

TEST_F(ScrollTest, DraggingTheThumbTakesTheRoundedValueOncePerFrameOfMovement)
{
    // The thumb is (100, 100) to (116, 120); the free track is 180 pixels.
    MoveTo(108, 110);
    Frame();
    Button(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_TRUE(Bar()->IsDragging());
    MoveTo(108, 155, 0, 45);  // offset 45: 45 / 180 x 90 = 22.5, rounded 23
    Frame();
    Frame();                  // no movement, no event
    MoveTo(108, 200, 0, 45);  // the middle of the free track: 45
    Frame();
    MoveTo(300, 900, 0, 700); // off the bar (focus lost first) and beyond the end
    Frame();
    EXPECT_FLOAT_EQ(Bar()->GetThumbOffset(), 180.0f);
    Button(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_FALSE(Bar()->IsDragging());
    MoveTo(300, 100, 0, -800);
    Frame();
    // got comes before any value. lost is logged before 90 because the cursor left the bar in the
    // same frame that pushed the thumb to the end. The release and the later move add nothing.
    EXPECT_EQ(TakeEvents(), "got 23 45 lost 90 ");
    EXPECT_EQ(Value(), 90);
}

TEST_F(ScrollTest, ClickingTheTrackPagesTowardsTheCursor)
{
    // Value 45 puts the thumb at offset 90, screen y 190 to 210. A click at y 250 lies below it,
    // so one page of 10 is added.
    Set("S", "curvalue", 45.0f);  // thumb at 190 to 210
    TakeEvents();
    MoveTo(108, 250);
    Frame();
    Click();
    EXPECT_EQ(Value(), 55);
    MoveTo(108, 150);
    Frame();
    // Two clicks at y 150, above the thumb, each take off a page: 55 to 45 to 35. Paging never
    // starts a drag.
    Click();
    Click();
    EXPECT_EQ(Value(), 35);
    EXPECT_FALSE(Bar()->IsDragging());
    EXPECT_EQ(TakeEvents(), "got 55 45 35 ");
}

TEST_F(ScrollTest, SliderJumpsToTheClickAndDrags)
{
    Set("S", "slider", true);
    // With a 20-pixel slider thumb the free track is 180 pixels over a range of 0 to 100.
    Set("S", "slidersize", 20.0f);
    Set("S", "maxvalue", 100.0f);
    TakeEvents();
    // Centre the thumb on y 200: offset 200 - 100 - 10 = 90, value 50.5 -> 50.
    MoveTo(108, 200);
    Frame();
    Button(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_FLOAT_EQ(Bar()->GetThumbOffset(), 90.0f);
    EXPECT_EQ(Value(), 50);
    EXPECT_TRUE(Bar()->IsDragging());
    // Eighteen more pixels give offset 108, and 108 / 180 x 100 = 60.
    MoveTo(108, 218, 0, 18);
    Frame();
    EXPECT_EQ(Value(), 60);
    EXPECT_EQ(TakeEvents(), "got 50 60 ");
}

TEST_F(ScrollTest, WheelAndPageKeysStepOverTheActiveRectangle)
{
    // A range up to 1000 leaves room for every step below without clamping, and the active
    // rectangle lets input reach the bar while the cursor is elsewhere.
    Set("S", "maxvalue", 1000.0f);
    Set("S", "activerect", GUIRECT(0, 0, 400, 400));
    TakeEvents();
    MoveTo(300, 300);  // off the bar, inside its active rectangle
    Frame();
    const struct {
        const char* what;
        int wheel;  // notches, positive away from the user
        SDL_Scancode key;
        uint32_t ms;
        int value;
    } steps[] = {
        // 100 per second at 20 ms: 2 per step, tripled for the wheel.
        {"wheel towards the user", -1, SDL_SCANCODE_UNKNOWN, 20, 6},
        {"again", -1, SDL_SCANCODE_UNKNOWN, 20, 12},
        {"wheel away", 1, SDL_SCANCODE_UNKNOWN, 20, 6},
        // At 5 ms a step is 0.5, truncated to 0, then at least 1.
        {"wheel at 5 ms", -1, SDL_SCANCODE_UNKNOWN, 5, 7},
        {"page down", 0, SDL_SCANCODE_PAGEDOWN, 20, 17},
        {"page up", 0, SDL_SCANCODE_PAGEUP, 20, 7},
        // Page Down comes before the wheel.
        {"page down and wheel away", 1, SDL_SCANCODE_PAGEDOWN, 20, 17},
    };
    for (const auto& s : steps) {
        if (s.wheel != 0)
            Wheel(s.wheel);
        if (s.key != SDL_SCANCODE_UNKNOWN)
            Key(s.key, true);
        // Each step runs one frame with the input held and one after the key is released, both at
        // the step's frame time. The value is read after both frames.
        Frame(s.ms);
        if (s.key != SDL_SCANCODE_UNKNOWN)
            Key(s.key, false);
        Frame(s.ms);
        EXPECT_EQ(Value(), s.value) << s.what;
    }
    // A script's step is not tripled: 2 at 20 ms.
    gui->ExecuteElementCommand("S", 9, 0.0f);
    EXPECT_EQ(Value(), 19);
    gui->ExecuteElementCommand("S", 10, 0.0f);
    gui->ExecuteElementCommand("S", 12, 0.0f);
    EXPECT_EQ(Value(), 7);
    EXPECT_EQ(TakeEvents(), "6 12 6 7 17 7 17 19 17 7 ");

    // Outside the active rectangle nothing happens.
    MoveTo(600, 300);
    Frame();
    Wheel(-1);
    Frame();
    EXPECT_EQ(Value(), 7);
}

TEST_F(ScrollTest, ActiveRectangleFollowsTheCoordsUntilSet)
{
    // The active rectangle starts with the 200-pixel height from SetUp, and the first change of
    // coordinates leaves it at 200.
    EXPECT_FLOAT_EQ(gui->GetElementParam("S", "activerect").GetRect().height, 200.0f);
    Set("S", "coords", GUIRECT(100, 100, 16, 300));
    EXPECT_FLOAT_EQ(gui->GetElementParam("S", "activerect").GetRect().height, 200.0f);
    // After the active rectangle is set to an empty one, the next change of coordinates carries
    // the 300-pixel height into it.
    Set("S", "activerect", GUIRECT(0, 0, 0, 0));
    Set("S", "coords", GUIRECT(100, 100, 16, 300));
    EXPECT_FLOAT_EQ(gui->GetElementParam("S", "activerect").GetRect().height, 300.0f);
}

TEST_F(ScrollTest, ABarWithNothingToScrollIgnoresInputButStillDraws)
{
    // With minimum and maximum both 0 there is nothing to scroll. The bar reports itself disabled,
    // and clicks, the wheel, Page Down and command 9 change nothing.
    Set("S", "maxvalue", 0.0f);
    TakeEvents();
    MoveTo(108, 250);
    Frame();
    Click();
    Wheel(-1);
    Frame();
    Key(SDL_SCANCODE_PAGEDOWN, true);
    Frame();
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_FALSE(El("S")->IsEffectiveEnabled());
    gui->ExecuteElementCommand("S", 9, 0.0f);  // not while disabled
    EXPECT_EQ(TakeEvents(), "");
    const auto px = Draw();
    // The thumb fills the track, so the bar's last row at y 299 is white, while a pixel left of
    // the bar at x 99 stays black.
    EXPECT_EQ(At(px, 108, 299), 0xFFFFFFu);  // the thumb is the whole track
    EXPECT_EQ(At(px, 99, 150), 0u);
}

TEST_F(ScrollTest, RangeAndWhenOnScrollRuns)
{
    // Setting 80 twice logs 80 twice, so on_scroll runs on every set even when the value does not
    // change. 500 is clamped to 90 and is logged too.
    Set("S", "curvalue", 80.0f);
    Set("S", "curvalue", 80.0f);
    Set("S", "curvalue", 500.0f);
    EXPECT_EQ(Value(), 90);
    // Range changes clamp quietly.
    Set("S", "maxvalue", 50.0f);
    EXPECT_EQ(Value(), 50);
    // A minimum above the maximum raises the maximum to match it, while a maximum below the
    // minimum is refused. Neither change runs on_scroll.
    Set("S", "minvalue", 60.0f);
    EXPECT_FLOAT_EQ(GetF("S", "maxvalue"), 60.0f);
    EXPECT_EQ(Value(), 60);
    Set("S", "maxvalue", 10.0f);
    EXPECT_FLOAT_EQ(GetF("S", "maxvalue"), 60.0f);
    EXPECT_EQ(TakeEvents(), "80 80 90 ");
    Set("S", "pagesize", 0.0f);
    EXPECT_FLOAT_EQ(GetF("S", "pagesize"), 1.0f);
    EXPECT_FLOAT_EQ(GetF("S", "scrollspeed"), 100.0f);
    EXPECT_FALSE(gui->GetElementParam("S", "slider").GetBool());
    // Parameter numbers 13, 14 and 101 are unknown to the scroll bar, so reading them throws with
    // the number and the element ID in the message.
    for (int32_t number : {13, 14, 101})
        EXPECT_EQ(ThrownDescription([&] { gui->GetElementParam("S", number); }),
                  "Cannot get GUI element param: unknown ID! ID = " + std::to_string(number) + "  Element ID = S");
    // Steps near the ends of the 32-bit range do not overflow.
    Set("S", "minvalue", -2147483648.0f);
    Set("S", "maxvalue", 2147483647.0f);
    Set("S", "pagesize", 2147483647.0f);
    Frame();
    // With a page of 2147483647, command 11 at the largest int value and command 12 at the
    // smallest leave the value where it is.
    Set("S", "curvalue", 2147483647.0f);
    gui->ExecuteElementCommand("S", 11, 0.0f);
    EXPECT_EQ(Value(), 2147483647);
    Set("S", "curvalue", -2147483648.0f);
    gui->ExecuteElementCommand("S", 12, 0.0f);
    EXPECT_EQ(Value(), -2147483647 - 1);
}

TEST_F(ScrollTest, ThumbTextureByState)
{
    // Each texture is registered under a name with its own colour, so the drawn thumb pixel shows
    // which of them was used.
    const int32_t normal = Texture("TEX_N", 0xFFFFFF);
    const int32_t selected = Texture("TEX_S", 0x00FF00);
    const int32_t pressed = Texture("TEX_P", 0x0000FF);
    const int32_t disabled = Texture("TEX_D", 0x808080);
    // The normal texture fills the others; selected and pressed fill each other.
    Set("S", "texture_selected", "TEX_S");
    // Setting only the selected texture also fills the pressed one. Setting the normal one then
    // fills the disabled one but leaves selected as it was.
    EXPECT_FLOAT_EQ(GetF("S", "texture_pressed"), float(selected));
    Set("S", "texture", "TEX_N");
    EXPECT_FLOAT_EQ(GetF("S", "texture_normal"), float(normal));
    EXPECT_FLOAT_EQ(GetF("S", "texture_disabled"), float(normal));
    EXPECT_FLOAT_EQ(GetF("S", "texture_selected"), float(selected));
    Set("S", "texture_pressed", "TEX_P");
    Set("S", "texture_disabled", "TEX_D");
    Set("S", "technique", "TEQ_TEX");

    const struct {
        const char* what;
        int mx, my;
        bool button;
        bool enabled;
        uint32_t colour;
    } states[] = {
        {"normal", 300, 300, false, true, 0xFFFFFF},
        {"under the cursor", 108, 110, false, true, 0x00FF00},
        {"dragged", 108, 110, true, true, 0x0000FF},
        {"disabled", 108, 110, false, false, 0x808080},
    };
    // For each state the test sets enablement with command 3 or 4, moves the cursor and may press
    // the button. It then draws and checks both the thumb pixel at (104, 104) and the texture
    // bound to unit 0. The button is released and one more frame is run before the next state.
    for (const auto& s : states) {
        gui->ExecuteElementCommand("S", s.enabled ? 3 : 4, 0.0f);
        MoveTo(s.mx, s.my);
        if (s.button)
            Button(SDL_BUTTON_LEFT, true);
        Frame();
        const auto px = Draw();
        EXPECT_EQ(At(px, 104, 104), s.colour) << s.what;
        EXPECT_EQ(engine->TexGetCurrent(0), s.colour == 0xFFFFFF   ? normal
                                            : s.colour == 0x00FF00 ? selected
                                            : s.colour == 0x0000FF ? pressed
                                                                   : disabled);
        if (s.button)
            Button(SDL_BUTTON_LEFT, false);
        Frame();
    }
}

}  // namespace

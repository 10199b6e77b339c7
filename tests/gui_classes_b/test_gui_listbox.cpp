// List box and scroll box: cell arithmetic, events, keys, drawing of the
// visible cells, children inside and outside the scroll box's view, and
// the clipping of both.
#include <gtest/gtest.h>

#include <string>

#include "gui_b_fixture.h"
#include "tsngui_stdclass_listbox.h"

namespace {

using guibtest::GuiTest;
using tsrtest::ThrownDescription;

class ListBoxTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Lua("ev = ''\n"
            "function OnSel() ev = ev..'s'..TSNGUI_GetElementParam('L', 'selectedcell')..' ' end\n"
            "function OnChk() ev = ev..'c'..TSNGUI_GetElementParam('L', 'checkedcell')..' ' end\n"
            "function OnShift(y) ev = ev..'y'..y..' ' end\n"
            "function OnCell(i, x, y) ev = ev..'['..i..' '..x..' '..y..']' end\n"
            "function OnPrep(s, c, r, g, b, a, e) prep = s..' '..c..' '..r..' '..g..' '..b..' '..a..' '..tostring(e) end\n");
        Add("listbox", "L");
        Place("L", GUIRECT(50, 100, 200, 50));
        Set("L", "cellheight", 20.0f);
        Set("L", "cellscount", 10.0f);
        Set("L", "on_selectcell", "OnSel");
        Set("L", "on_checkcell", "OnChk");
        Set("L", "on_scrollshift", "OnShift");
        Set("L", "on_redrawcell", "OnCell");
        Set("L", "on_prepareframe", "OnPrep");
    }
    CGUIListBox* List() { return As<CGUIListBox>("L"); }
    std::string TakeEvents()
    {
        const std::string ev = Eval("ev");
        Lua("ev = ''");
        return ev;
    }
};

TEST_F(ListBoxTest, CellUnderTheCursorCountsTheScrollOffset)
{
    const struct {
        float coordsHeight;
        float scrollY;
        int cursorY;
        float count;
        int selected;
    } cases[] = {
        {50, 30, 125, 10, 2},   // (125 + 30 - 100) / 20 = 2.75
        {50, 0, 100, 10, 0},    // top edge is inside
        {50, 0, 149, 10, 2},
        {50, 0, 150, 10, -1},   // bottom edge is outside the list box
        {200, 0, 250, 5, -1},   // below the last of five cells
        {50, 1000, 100, 10, 7}, // the offset is clamped to 10 x 20 - 50 = 150
    };
    for (const auto& c : cases) {
        Set("L", "coords", GUIRECT(50, 100, 200, c.coordsHeight));
        Set("L", "cellscount", c.count);
        Set("L", "scrolly", c.scrollY);
        MoveTo(60, c.cursorY);
        Frame();
        EXPECT_EQ(List()->GetSelectedCell(), c.selected) << c.cursorY;
        EXPECT_FLOAT_EQ(GetF("L", "selectedcell"), float(c.selected));
    }
}

TEST_F(ListBoxTest, SelectRunsOnChangeOnlyAndCheckOnEveryClick)
{
    MoveTo(60, 105);
    Frame();
    Frame();
    MoveTo(60, 125);
    Frame();
    MoveTo(60, 128);
    Frame();
    Click();
    Click();
    MoveTo(300, 125);
    Frame();
    EXPECT_EQ(TakeEvents(), "s0 s1 c1 c1 s-1 ");
    // The checked cell stays when the mouse leaves.
    EXPECT_EQ(List()->GetCheckedCell(), 1);
}

TEST_F(ListBoxTest, ClickBelowTheLastCellChecksTheLastCell)
{
    Set("L", "coords", GUIRECT(50, 100, 200, 200));
    Set("L", "cellscount", 5.0f);
    MoveTo(60, 250);
    Frame();
    Click();
    EXPECT_EQ(List()->GetSelectedCell(), -1);
    EXPECT_EQ(List()->GetCheckedCell(), 4);
    EXPECT_EQ(TakeEvents(), "c4 ");
}

TEST_F(ListBoxTest, NoMouseWhileDisabledOrEmptyAndNothingWhileHidden)
{
    MoveTo(60, 105);
    gui->ExecuteElementCommand("L", 4, 0.0f);
    Frame();
    Click();
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(Eval("prep"), "-1 -1 1 1 1 1 false");
    gui->ExecuteElementCommand("L", 3, 0.0f);
    Set("L", "cellscount", 0.0f);
    Click();
    EXPECT_EQ(TakeEvents(), "");
    // Hidden: not even the prepare handler.
    Lua("prep = nil");
    Set("L", "cellscount", 10.0f);
    gui->ExecuteElementCommand("L", 2, 0.0f);
    Click();
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(Eval("prep"), "nil");
}

TEST_F(ListBoxTest, PrepareFrameGetsSelectionCheckColourAndEnablement)
{
    Set("L", "color", GUIRECT(0.5f, 1, 0.25f, 0.75f));
    Set("L", "checkedcell", 3.0f);
    MoveTo(60, 125);
    Frame();
    EXPECT_EQ(Eval("prep"), "1 3 0.5 1 0.25 0.75 true");
}

TEST_F(ListBoxTest, ArrowKeysMoveTheCheckedCellAndKeepItInView)
{
    Set("L", "scroll_enabled", true);
    MoveTo(400, 400);  // away: the mouse does not select
    // Nothing checked: the keys do nothing.
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(TakeEvents(), "");

    Set("L", "checkedcell", 1.0f);
    TakeEvents();
    // Each press: the offset reported, the cell checked, then the mouse
    // (away from the list box) takes back the selection the key moved.
    Press(SDL_SCANCODE_DOWN);  // cell 2 at y 40: 40 > 50 + 0 - 20, scrolly 20 + 40 - 50 = 10
    Press(SDL_SCANCODE_DOWN);  // cell 3 at y 60: scrolly 30
    Press(SDL_SCANCODE_UP);    // cell 2 at y 40: in view, scrolly stays 30
    Press(SDL_SCANCODE_UP);    // cell 1 at y 20 < 30: scrolly 20
    Press(SDL_SCANCODE_UP);    // cell 0: scrolly 0
    Press(SDL_SCANCODE_UP);    // stays at 0, still reported
    EXPECT_EQ(TakeEvents(), "y10 c2 s-1 y30 c3 s-1 y30 c2 s-1 y20 c1 s-1 y0 c0 s-1 y0 c0 s-1 ");
}

TEST_F(ListBoxTest, DownOnTheLastCellKeepsItAndStillReports)
{
    Set("L", "scroll_enabled", true);
    MoveTo(400, 400);
    Set("L", "checkedcell", 9.0f);
    Set("L", "scrolly", 150.0f);
    TakeEvents();
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(List()->GetCheckedCell(), 9);
    EXPECT_EQ(TakeEvents(), "y150 c9 s-1 ");
}

TEST_F(ListBoxTest, RedrawCellRunsForTheVisibleCellsWithTheirScreenTops)
{
    const struct {
        float scrollY;
        float count;
        const char* cells;
    } cases[] = {
        // n = truncate((10 + 50) / 20) + 1 = 4
        {0, 10, "[0 50 100][1 50 120][2 50 140][3 50 160]"},
        {30, 10, "[1 50 90][2 50 110][3 50 130][4 50 150]"},
        {0, 2, "[0 50 100][1 50 120]"},
        {0, 0, ""},
    };
    Frame();
    for (const auto& c : cases) {
        Set("L", "cellscount", c.count);
        Set("L", "scrolly", c.scrollY);
        Frame();
        TakeEvents();
        Draw();
        EXPECT_EQ(TakeEvents(), c.cells) << c.scrollY;
    }
}

TEST_F(ListBoxTest, CellDrawingIsClippedToTheListBox)
{
    // Each cell paints a full-screen quad; only the list box shows it, and
    // drawing after the list box reaches the whole screen again.
    Lua("function OnCell(i, x, y)\n"
        "  TSN_GFX_VQuadSetPos(0, 0, 800, 600) TSN_GFX_VQuadSetTexCoords(1, 0, 0, 1, 1)\n"
        "  TSN_GFX_VQuadSetColor(1, 0, 0) TSN_GFX_SceneRender()\n"
        "end\n"
        "function OnAfter()\n"
        "  TSN_GFX_VQuadSetPos(700, 500, 50, 50) TSN_GFX_VQuadSetColor(0, 1, 0) TSN_GFX_SceneRender()\n"
        "end\n");
    Add("flex", "After");
    Place("After", GUIRECT(0, 0, 1, 1));
    Set("After", "on_redraw", "OnAfter");
    Frame();
    const auto px = Draw();
    EXPECT_EQ(At(px, 50, 100), 0xFF0000u);
    EXPECT_EQ(At(px, 249, 149), 0xFF0000u);
    EXPECT_EQ(At(px, 250, 120), 0u);
    EXPECT_EQ(At(px, 100, 150), 0u);
    EXPECT_EQ(At(px, 49, 120), 0u);
    EXPECT_EQ(At(px, 725, 525), 0x00FF00u);
}

TEST_F(ListBoxTest, ParametersKeepTheirRanges)
{
    Set("L", "cellheight", 0.25f);
    EXPECT_FLOAT_EQ(GetF("L", "cellheight"), 1.0f);
    Set("L", "cellheight", 20.0f);
    Set("L", "cellscount", -3.0f);
    EXPECT_FLOAT_EQ(GetF("L", "cellscount"), 0.0f);
    Set("L", "cellscount", 10.0f);
    Set("L", "scrolly", -5.0f);
    EXPECT_FLOAT_EQ(GetF("L", "scrolly"), 0.0f);
    Set("L", "scrolly", 500.0f);
    EXPECT_FLOAT_EQ(GetF("L", "scrolly"), 150.0f);
    // Fewer cells than the list box shows: no offset at all.
    Set("L", "cellscount", 2.0f);
    Set("L", "scrolly", 10.0f);
    EXPECT_FLOAT_EQ(GetF("L", "scrolly"), 0.0f);

    // Cells outside the range become -1; shrinking the count drops them.
    Set("L", "cellscount", 10.0f);
    Set("L", "checkedcell", 12.0f);
    EXPECT_FLOAT_EQ(GetF("L", "checkedcell"), -1.0f);
    Set("L", "checkedcell", 7.0f);
    Set("L", "selectedcell", 8.0f);
    Set("L", "cellscount", 8.0f);
    EXPECT_FLOAT_EQ(GetF("L", "checkedcell"), 7.0f);
    EXPECT_FLOAT_EQ(GetF("L", "selectedcell"), -1.0f);
    Set("L", "cellscount", 7.0f);
    EXPECT_FLOAT_EQ(GetF("L", "checkedcell"), -1.0f);

    EXPECT_FLOAT_EQ(GetF("L", "sound_selectcell"), -1.0f);
    EXPECT_FALSE(gui->GetElementParam("L", "scroll_enabled").GetBool());
    for (int32_t number : {107, 108, 109, 110, 124})
        EXPECT_EQ(ThrownDescription([&] { gui->GetElementParam("L", number); }),
                  "Cannot get GUI element param: unknown ID! ID = " + std::to_string(number) + "  Element ID = L");
}

class ListBoxSoundTest : public GuiTest {
protected:
    ListBoxSoundTest() : GuiTest(true) {}
};

TEST_F(ListBoxSoundTest, SoundsForACellSelectedOrCheckedWhileEnabled)
{
    Add("listbox", "L");
    Place("L", GUIRECT(50, 100, 200, 100));
    Set("L", "cellheight", 20.0f);
    Set("L", "cellscount", 3.0f);
    Set("L", "sound_selectcell", "SND_A");
    Set("L", "sound_checkcell", "SND_B");
    EXPECT_FLOAT_EQ(GetF("L", "sound_selectcell"), float(engine->SoundGetIndex("SND_A")));
    const struct {
        const char* what;
        int y;           // cursor
        bool click;
        bool enabled;
        const char* playing;
    } steps[] = {
        {"onto cell 0", 105, false, true, "A"},
        {"staying", 106, false, true, ""},
        {"click on it", 106, true, true, "B"},
        {"cell 1, clicked", 125, true, true, "AB"},
        {"below the cells: none selected, the last checked", 180, true, true, "B"},
        {"off the list", 300, false, true, ""},
        {"disabled: nothing", 105, true, false, ""},
    };
    for (const auto& s : steps) {
        gui->ExecuteElementCommand("L", s.enabled ? 3 : 4, 0.0f);
        MoveTo(60, s.y);
        if (s.click)
            Button(SDL_BUTTON_LEFT, true);
        Frame();
        EXPECT_EQ(Playing(), s.playing) << s.what;
        if (s.click)
            Button(SDL_BUTTON_LEFT, false);
        Frame();
        Playing();
    }
    // Set while enabled: the same sounds; cell -1 none.
    gui->ExecuteElementCommand("L", 3, 0.0f);
    MoveTo(400, 400);
    Frame();
    Playing();
    Set("L", "checkedcell", 2.0f);
    EXPECT_EQ(Playing(), "B");
    Set("L", "checkedcell", -1.0f);
    EXPECT_EQ(Playing(), "");
    // Set while disabled: silent.
    gui->ExecuteElementCommand("L", 4, 0.0f);
    Frame();
    Set("L", "checkedcell", 1.0f);
    Set("L", "selectedcell", 1.0f);
    EXPECT_EQ(Playing(), "");
}

// ---- scroll box ----

class ScrollBoxTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Add("scrollbox", "B");
        Place("B", GUIRECT(100, 200, 300, 100));
    }
    void Child(const std::string& id, const GUIRECT& coords)
    {
        Add("flex", id, "B");
        Place(id, coords);
    }
};

TEST_F(ScrollBoxTest, ChildrenOutsideTheViewAreUpdatedInvisibleAndDisabled)
{
    const struct {
        GUIRECT coords;
        bool inView;
    } children[] = {
        {{0, 20, 50, 50}, false},    // entirely above the view
        {{0, 120, 50, 50}, true},    // drawn 100 pixels higher
        {{0, 50, 50, 50}, false},    // its bottom edge touches the view's top
        {{0, 51, 50, 50}, true},     // one pixel of it shows
        {{0, 200, 50, 50}, false},   // touches the bottom edge
        {{-40, 150, 50, 50}, true},  // partly left of the view
        {{300, 150, 50, 50}, false}, // right of it
    };
    for (const auto& c : children)
        Child("C" + std::to_string(&c - children), c.coords);
    Set("B", "scrolly", 100.0f);
    Frame();
    for (const auto& c : children) {
        const CGUIElement* e = El("C" + std::to_string(&c - children));
        EXPECT_EQ(e->IsEffectiveVisible(), c.inView) << e->GetID();
        EXPECT_EQ(e->IsEffectiveEnabled(), c.inView) << e->GetID();
        EXPECT_FLOAT_EQ(e->GetEffectiveRect().x, 100 + c.coords.x);
        EXPECT_FLOAT_EQ(e->GetEffectiveRect().y, 200 + c.coords.y - 100);
    }
    // Horizontal offset too.
    Set("B", "scrollx", 260.0f);
    Frame();
    EXPECT_FALSE(El("C1")->IsEffectiveVisible());  // x -260 .. -210
    EXPECT_TRUE(El("C6")->IsEffectiveVisible());   // x 40 .. 90, y 50 .. 100
    EXPECT_FLOAT_EQ(El("C6")->GetEffectiveRect().x, 140.0f);
    EXPECT_FLOAT_EQ(GetF("B", "scrollx"), 260.0f);
    EXPECT_FLOAT_EQ(GetF("B", "scrolly"), 100.0f);
}

TEST_F(ScrollBoxTest, HiddenBoxStillUpdatesItsChildrenAsInvisibleAndADisabledHiddenOneDoesNot)
{
    Child("C", GUIRECT(10, 10, 20, 20));
    Frame();
    EXPECT_TRUE(El("C")->IsEffectiveVisible());
    gui->ExecuteElementCommand("B", 2, 0.0f);
    Frame();
    EXPECT_FALSE(El("C")->IsEffectiveVisible());
    EXPECT_TRUE(El("C")->IsEffectiveEnabled());
    // Neither visible nor enabled: the children keep last frame's values.
    gui->ExecuteElementCommand("B", 4, 0.0f);
    Set("B", "coords", GUIRECT(300, 200, 300, 100));
    Frame();
    EXPECT_TRUE(El("C")->IsEffectiveEnabled());
    EXPECT_FLOAT_EQ(El("C")->GetEffectiveRect().x, 110.0f);
}

TEST_F(ScrollBoxTest, ChildrenAreDrawnClippedToTheBox)
{
    Lua("function Paint(x, y, w, h, r, g, b, a, v, e) px, py = x, y end\n"
        "function Draw() TSN_GFX_VQuadSetPos(px, py, 200, 200) TSN_GFX_VQuadSetTexCoords(1, 0, 0, 1, 1)\n"
        "  TSN_GFX_VQuadSetColor(0, 0, 1) TSN_GFX_SceneRender() end\n"
        "function DrawAfter() TSN_GFX_VQuadSetPos(0, 0, 50, 50) TSN_GFX_VQuadSetColor(0, 1, 0) TSN_GFX_SceneRender() end\n");
    Child("C", GUIRECT(250, 50, 200, 200));
    Set("C", "on_update", "Paint");
    Set("C", "on_redraw", "Draw");
    Set("B", "scrollx", 50.0f);
    Set("B", "scrolly", 10.0f);
    Add("flex", "After");
    Place("After", GUIRECT(0, 0, 1, 1));
    Set("After", "on_redraw", "DrawAfter");
    Frame();
    const auto px = Draw();
    // The child's quad starts at (300, 240) and is cut at the box's right
    // and bottom edges (400, 300).
    EXPECT_EQ(At(px, 300, 240), 0x0000FFu);
    EXPECT_EQ(At(px, 399, 299), 0x0000FFu);
    EXPECT_EQ(At(px, 400, 250), 0u);
    EXPECT_EQ(At(px, 350, 300), 0u);
    EXPECT_EQ(At(px, 299, 250), 0u);
    EXPECT_EQ(At(px, 25, 25), 0x00FF00u);
}

}  // namespace

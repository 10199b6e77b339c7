// The GUI manager and the element base: registries, adding and finding
// elements, parameters and commands with their errors, delayed commands,
// tool tips, z-order, effective values and input.
#include <functional>
#include <string>
#include <vector>

#include "gui_fixture.h"

namespace guitest {
namespace {

using ::testing::ElementsAre;

// Every test runs against a started manager, which then holds just the desktop at index 0, as the
// first test checks. So the first probe a test adds gets index 1.
class GuiManagerTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Start();
    }
};

TEST_F(GuiManagerTest, FreshManagerHasTheDesktopAndTheRegistries)
{
    EXPECT_EQ(CTesserGUI::GetInstance(), gui.get());
    ASSERT_EQ(gui->GetElementCount(), 1);
    EXPECT_EQ(gui->GetElementIndex("DESKTOP"), 0);
    EXPECT_EQ(gui->GetElementIndex("desktop"), -1);  // case-sensitive
    EXPECT_EQ(gui->GetElementIndex("nothing"), -1);
    // The desktop has no parent, so it is the root of every tree the tests build.
    const CGUIElement& desktop = *gui->GetElement(0);
    EXPECT_EQ(desktop.GetParent(), nullptr);
    EXPECT_FLOAT_EQ(desktop.GetCoords().width, 800.0f);
    EXPECT_FLOAT_EQ(desktop.GetCoords().height, 600.0f);
    EXPECT_TRUE(desktop.IsVisible());
    EXPECT_TRUE(desktop.IsEnabled());

    // Only the first 16 class names are compared, so later registrations, such as the probe class
    // the tests create elements from, may follow them. begin() + 16 needs at least 16 names.
    const std::vector<std::string> classes(gui->GetClassNames().begin(), gui->GetClassNames().begin() + 16);
    EXPECT_THAT(classes, ElementsAre("desktop", "tile", "tip", "advtile", "window", "animtile", "label", "textbox",
                                     "button", "checkbox", "verscroll", "horscroll", "listbox", "scrollbox", "flex",
                                     "timer"));
    const auto& params = gui->GetParamNames();
    // There are 125 names, and the loop below finds a type for every number from 1 to 125, so the
    // numbers run from 1 to 125 with no gaps.
    ASSERT_EQ(params.size(), 125u);
    // The index into GetParamNames is not the parameter number: "tip" sits at index 7 but has
    // number 8, as the unknown-ID text in ErrorTexts shows, while "tag" at index 8 has number 123.
    EXPECT_EQ(params[7], "tip");
    EXPECT_EQ(params[8], "tag");
    EXPECT_EQ(params[42], "enum_frames");
    EXPECT_EQ(params.back(), "on_randomaction");
    // Samples from both ends and the middle of the number range, each name with its number and the
    // type number registered for it.
    struct {
        const char* name;
        int32_t number, type;
    } spots[] = {{"zorder", 1, 1}, {"tag", 123, 1}, {"coords", 2, 6}, {"visible", 6, 2}, {"technique", 3, 3},
                 {"on_click", 15, 4}, {"location_shown", 23, 5}, {"enum_frames", 42, 7},
                 {"on_scrollshift", 124, 4}, {"scroll_enabled", 125, 2}, {"scrollx", 113, 1}};
    for (const auto& s : spots) {
        // Both lookups are checked: name to number, then number to type. The name is streamed into
        // the failure message to tell the spots apart.
        EXPECT_EQ(gui->GetParamNumber(s.name), s.number) << s.name;
        EXPECT_EQ(gui->GetParamType(s.number), s.type) << s.name;
    }
    // Every number 1..125 is registered once.
    for (int32_t n = 1; n <= 125; ++n)
        EXPECT_NE(gui->GetParamType(n), -1) << n;
}

TEST_F(GuiManagerTest, ASecondManagerFailsTheAssertionAndLeavesTheFirst)
{
    int32_t type = 0;
    // Constructing a second manager throws from its construction check, so the lambda's object is
    // never fully built.
    EXPECT_EQ(ThrownDescription([] { CTesserGUI second; }, &type), "EHS Assertion failed.");
    EXPECT_EQ(type, EHS_GENERAL);
    // The failed construction leaves the fixture's manager as the registered instance.
    EXPECT_EQ(CTesserGUI::GetInstance(), gui.get());
}

// An empty action function, only there to be registered twice under one name.
void Nothing() {}

// Every error of the manager and the element base, with its text.
TEST_F(GuiManagerTest, ErrorTexts)
{
    // A gets index 1, and `a` lets the cases reach the overloads that take an element index.
    const int32_t a = Probe("A", "DESKTOP");
    // The cases run in array order against one manager, so each case's successful steps stay. The
    // first case's first registration of "Act" succeeds and only the second throws, and the last
    // case adds C before re-parenting fails. X is never added, since every case that adds it
    // throws first.
    const struct {
        // The call that must throw. It captures `a` and the fixture by reference.
        std::function<void()> call;
        // The whole description, compared exactly, spacing included: the element-base texts have
        // two spaces before "Element ID".
        std::string text;
    } cases[] = {
        {[&] { gui->RegisterActionFunction(Nothing, "Act"), gui->RegisterActionFunction(Nothing, "Act"); },
         "Dublicated C++ Action function! ID = Act"},
        {[&] { gui->RegisterClass(CreateProbe, "tile"); }, "Dublicated GUI Element class !ID = tile"},
        {[&] { gui->RegisterParam("zorder", 500, 1); },
         "Dublicated GUI Element parameter(strID)! strID = zorder iID = 500"},
        {[&] { gui->RegisterParam("zzz", 1, 1); }, "Dublicated GUI Element parameter(iID)! strID = zzz iID = 1"},
        // In name order: "alignment" is met before the number 1 of "zorder".
        {[&] { gui->RegisterParam("alignment", 1, 1); },
         "Dublicated GUI Element parameter(strID)! strID = alignment iID = 1"},
        // ... and "activerect" (56) comes before "alignment" (54).
        {[&] { gui->RegisterParam("alignment", 56, 1); },
         "Dublicated GUI Element parameter(iID)! strID = alignment iID = 56"},
        {[&] { gui->AddNewElement("probe", "X", 7); },
         "Cannot add GUI element: invalid parent ID! Parent ID = 7 Element ID = X"},
        {[&] { gui->AddNewElement("probe", "X", -1); },
         "Cannot add GUI element: invalid parent ID! Parent ID = -1 Element ID = X"},
        {[&] { gui->AddNewElement("probe", "X", "NOBODY"); },
         "Cannot add GUI element: invalid parent ID! Parent ID = -1 Element ID = X"},
        {[&] { gui->AddNewElement("Tile", "X", 0); },
         "Cannot add GUI element: invalid class! Class ID = Tile Element ID = X"},
        {[&] { gui->AddNewElement("probe", "A", 0); },
         "Cannot add GUI element: dublicated element ID! Element ID = A"},
        {[&] { gui->AddNewElement("probe", "", 0); }, "Cannot add GUI element: element ID is null string!"},
        // The checks in order: parent before class, class before ID.
        {[&] { gui->AddNewElement("nope", "A", 9); },
         "Cannot add GUI element: invalid parent ID! Parent ID = 9 Element ID = A"},
        {[&] { gui->AddNewElement("nope", "A", 0); },
         "Cannot add GUI element: invalid class! Class ID = nope Element ID = A"},
        {[&] { gui->AddNewElement("nope", "", 0); },
         "Cannot add GUI element: invalid class! Class ID = nope Element ID = "},
        {[&] { gui->SetElementParam("B", "zorder", CGUIValue(1.0f)); },
         "Cannot set element param: invalid element ID! Element ID = B"},
        {[&] { gui->SetElementParam("B", 1, CGUIValue(1.0f)); },
         "Cannot set element param: invalid element ID! Element ID = B"},
        {[&] { gui->SetElementParam(5, "zorder", CGUIValue(1.0f)); },
         "Cannot set element param: invalid element ID! Element ID = 5"},
        {[&] { gui->SetElementParam(-2, 1, CGUIValue(1.0f)); },
         "Cannot set element param: invalid element ID! Element ID = -2"},
        {[&] { gui->GetElementParam("B", "zorder"); }, "Cannot get element param: invalid element ID! Element ID = B"},
        {[&] { gui->GetElementParam("B", 1); }, "Cannot get element param: invalid element ID! Element ID = B"},
        {[&] { gui->GetElementParam(2, "zorder"); }, "Cannot get element param: invalid element ID! Element ID = 2"},
        {[&] { gui->GetElementParam(2, 1); }, "Cannot get element param: invalid element ID! Element ID = 2"},
        {[&] { gui->ExecuteElementCommand("B", 1, 0.0f); },
         "Cannot pass command to element: invalid element ID! Element ID = B"},
        {[&] { gui->ExecuteElementCommand(3, 1, 0.5f); },
         "Cannot pass command to element: invalid element ID! Element ID = 3"},
        // Element first, then the parameter name.
        {[&] { gui->SetElementParam("B", "nope", CGUIValue(1.0f)); },
         "Cannot set element param: invalid element ID! Element ID = B"},
        {[&] { gui->SetElementParam("A", "nope", CGUIValue(1.0f)); },
         "Cannot set element param: invalid param ID! Param ID = nope"},
        {[&] { gui->SetElementParam(a, "Zorder", CGUIValue(1.0f)); },
         "Cannot set element param: invalid param ID! Param ID = Zorder"},
        {[&] { gui->GetElementParam("A", "nope"); }, "Cannot get element param: invalid param ID! Param ID = nope"},
        {[&] { gui->GetElementParam(a, "nope"); }, "Cannot get element param: invalid param ID! Param ID = nope"},
        // The element base.
        {[&] { gui->SetElementParam(a, 999, CGUIValue(1.0f)); },
         "Cannot set GUI element param: unknown ID! ID = 999  Element ID = A"},
        {[&] { gui->GetElementParam(a, "tip"); }, "Cannot get GUI element param: unknown ID! ID = 8  Element ID = A"},
        {[&] { gui->GetElementParam(0, 15); },
         "Cannot get GUI element param: unknown ID! ID = 15  Element ID = DESKTOP"},
        {[&] { gui->ExecuteElementCommand(0, 5, 0.0f); },
         "Cannot execute GUI element command: unknown ID! ID = 5  Element ID = DESKTOP"},
        {[&] { gui->SetElementParam(a, "visible", CGUIValue(1.0f)); },
         "CGUIValue error: current type is not boolean!"},
        {[&] { gui->SetElementParam(a, "coords", CGUIValue(1.0f)); }, "CGUIValue error: current type is not GUIRECT!"},
        {[&] { gui->SetElementParam(a, "zorder", CGUIValue(true)); }, "CGUIValue error: current type is not float!"},
        {[&] { gui->AddNewElement("probe", "C", 0), Element("A").SetParent(&Element("C")); },
         "Error in setting GUI element parent: possible element dublication!"},
    };
    for (const auto& c : cases) {
        // Reset for every case, so a case cannot pass on a type left over from the case before.
        int32_t type = -1;
        EXPECT_EQ(ThrownDescription(c.call, &type), c.text);
        // Only the CGUIValue type checks raise general errors, e.g. setting zorder from `true`
        // gives "current type is not float!". Every manager and element-base error is a game
        // error.
        const bool valueAssertion = c.text.starts_with("CGUIValue error");
        EXPECT_EQ(type, valueAssertion ? EHS_GENERAL : EHS_GAME) << c.text;
    }
}

TEST_F(GuiManagerTest, FailedChecksChangeNothing)
{
    // A starts at x = 1 with z-order 0, so any change a failed call made would show below.
    const int32_t a = Probe("A", "DESKTOP", GUIRECT(1, 2, 3, 4));
    // Each of the three calls must fail. Which text each one gives is covered by ErrorTexts.
    EXPECT_NE(ThrownDescription([&] { gui->AddNewElement("probe", "", a); }), "");
    EXPECT_NE(ThrownDescription([&] { gui->SetElementParam(a, "zorder", CGUIValue("x")); }), "");
    EXPECT_NE(ThrownDescription([&] { gui->SetElementParam(a, "coords", CGUIValue(2.0f)); }), "");
    // Still only the desktop and A: the failed add created nothing.
    EXPECT_EQ(gui->GetElementCount(), 2);
    EXPECT_EQ(Element("A").GetZOrder(), 0);
    EXPECT_FLOAT_EQ(Element("A").GetCoords().x, 1.0f);
}

TEST_F(GuiManagerTest, BaseParametersRoundTrip)
{
    const int32_t a = Probe("A", "DESKTOP", GUIRECT(10, 20, 100, 50));
    gui->SetElementParam(a, "zorder", CGUIValue(2.9f));
    // 2.9 is stored as 2, so zorder keeps only the whole part.
    EXPECT_FLOAT_EQ(gui->GetElementParam(a, "zorder").GetFloat(), 2.0f);
    gui->SetElementParam(a, "zorder", CGUIValue(-1.5f));
    // -1.5 gives -1, not -2, so the fraction is cut toward zero rather than floored. Number 1
    // reads back zorder.
    EXPECT_FLOAT_EQ(gui->GetElementParam(a, 1).GetFloat(), -1.0f);
    gui->SetElementParam("A", "tag", CGUIValue(41.7f));
    // tag cuts the same way: 41.7 reads back as 41.
    EXPECT_FLOAT_EQ(gui->GetElementParam("A", "tag").GetFloat(), 41.0f);
    // Number 5 is the color parameter, as reading it back by name shows. Its four floats go in a
    // GUIRECT.
    gui->SetElementParam("A", 5, CGUIValue(GUIRECT(1, 0, 0, 0.5f)));
    EXPECT_FLOAT_EQ(gui->GetElementParam("A", "color").GetRect().height, 0.5f);
    // Number 2 is coords, whose width still holds the 100 given at creation.
    EXPECT_FLOAT_EQ(gui->GetElementParam("A", 2).GetRect().width, 100.0f);
    EXPECT_TRUE(gui->GetElementParam(a, "visible").GetBool());
    gui->SetElementParam(a, "enabled", CGUIValue(false));
    EXPECT_FALSE(gui->GetElementParam(a, "enabled").GetBool());
    gui->SetElementParam(a, "texture", CGUIValue(7.9f));
    // texture also keeps only the whole part: 7.9 becomes 7.
    EXPECT_FLOAT_EQ(gui->GetElementParam(a, "texture").GetFloat(), 7.0f);
    gui->SetElementParam(a, "technique", CGUIValue(3.0f));
    EXPECT_FLOAT_EQ(gui->GetElementParam(a, "technique").GetFloat(), 3.0f);
    // A technique that is not loaded: -1 (with the engine's warning).
    gui->SetElementParam(a, "technique", CGUIValue("TEQ_NONE"));
    EXPECT_FLOAT_EQ(gui->GetElementParam(a, "technique").GetFloat(), -1.0f);
    // Commands 1-4.
    gui->ExecuteElementCommand(a, 2, 0.0f);
    EXPECT_FALSE(Element("A").IsVisible());
    gui->ExecuteElementCommand(a, 1, -1.0f);  // a negative delay runs at once
    EXPECT_TRUE(Element("A").IsVisible());
    gui->ExecuteElementCommand("A", 3, 0.0f);
    // Command 3 turns enabled back on after it was switched off above.
    EXPECT_TRUE(Element("A").IsEnabled());
    gui->ExecuteElementCommand("A", 4, 0.0f);
    EXPECT_FALSE(Element("A").IsEnabled());
}

TEST_F(GuiManagerTest, TipNamingNoElementMakesOneUnderTheDesktopAndReusesIt)
{
    const int32_t a = Probe("A", "DESKTOP");
    const int32_t b = Probe("B", "A");
    // No element is called TIP_HELLO, so the manager makes one with that ID. It takes the next
    // index, 3, after the desktop, A and B.
    gui->SetElementParam(a, "tip", CGUIValue("TIP_HELLO"));
    const int32_t tip = gui->GetElementIndex("TIP_HELLO");
    ASSERT_EQ(tip, 3);
    // The new tip hangs under the desktop, not under A.
    EXPECT_EQ(gui->GetElement(tip)->GetParent(), gui->GetElement(0));
    EXPECT_EQ(Element("A").GetTip(), tip);
    // The same name now finds the existing element, so no new one is made and the count stays 4.
    gui->SetElementParam(b, "tip", CGUIValue("TIP_HELLO"));
    EXPECT_EQ(gui->GetElementCount(), 4);
    EXPECT_EQ(Element("B").GetTip(), tip);
    // By index.
    gui->SetElementParam(b, "tip", CGUIValue(1.0f));
    // A float value is taken directly as an element index; here 1, which is A itself.
    EXPECT_EQ(Element("B").GetTip(), 1);
}

// Collects the child IDs in list order, which is the order the children are updated and rendered
// in.
std::vector<std::string> ChildIDs(const CGUIElement& parent)
{
    std::vector<std::string> ids;
    for (const CGUIElement* e : parent.GetChildren())
        ids.push_back(e->GetID());
    return ids;
}

TEST_F(GuiManagerTest, ZOrderSortIsStableAndOnlyRunsWhenAZOrderIsSet)
{
    // P's children are only the probes the test adds.
    Probe("P", "DESKTOP");
    // z-orders 5, 0, 5, each set as its element is made (as GUI data does).
    for (const auto& [id, z] : {std::pair{"A", 5.0f}, {"B", 0.0f}, {"C", 5.0f}})
        gui->SetElementParam(Probe(id, "P"), "zorder", CGUIValue(z));
    // The children are sorted ascending by z-order, stably: B (0) comes first, then A and C (both
    // 5) in the order they were made.
    EXPECT_THAT(ChildIDs(Element("P")), ElementsAre("B", "A", "C"));
    // Setting a z-order to the same value keeps equal ones in their order.
    gui->SetElementParam("A", "zorder", CGUIValue(5.0f));
    // The re-sort this set triggers keeps A before C.
    EXPECT_THAT(ChildIDs(Element("P")), ElementsAre("B", "A", "C"));
    // A child added later is appended until some z-order is set again.
    const int32_t d = Probe("D", "P");
    // D's z-order is 0, lower than A's and C's, yet D stays last: adding a child does not sort.
    EXPECT_THAT(ChildIDs(Element("P")), ElementsAre("B", "A", "C", "D"));
    gui->SetElementParam(d, "zorder", CGUIValue(0.0f));
    // Setting D's z-order sorts again. D ties with B at 0 and follows it as the later child.
    EXPECT_THAT(ChildIDs(Element("P")), ElementsAre("B", "D", "A", "C"));

    // Lower z-order is drawn first, update runs in the same order.
    Frame();
    // Drops the frame's lines so that only the render pass is compared.
    TakeTrace();
    gui->Render();
    // Each parent is drawn before its children, and no desktop line appears.
    EXPECT_THAT(TakeTrace(), ElementsAre("render P", "render B", "render D", "render A", "render C"));
}

TEST_F(GuiManagerTest, EffectiveValuesThroughATree)
{
    const int32_t p = Probe("P", "DESKTOP", GUIRECT(100, 100, 300, 300));
    const int32_t c = Probe("C", "P", GUIRECT(10, 20, 100, 50));
    // Each rect is relative to its parent: C sits at (10,20) inside P, and G at (1,2) inside C.
    const int32_t g = Probe("G", "C", GUIRECT(1, 2, 3, 4));
    gui->SetElementParam(p, "color", CGUIValue(GUIRECT(1, 0, 0, 1)));
    gui->SetElementParam(c, "color", CGUIValue(GUIRECT(1, 1, 1, 0.5f)));
    gui->SetElementParam(g, "color", CGUIValue(GUIRECT(0.5f, 1, 1, 0.5f)));
    // Effective values are computed in the update pass, so a frame must run before they are read.
    Frame();
    const GUIRECT& r = Element("C").GetEffectiveRect();
    // C's effective position adds P's: 100 + 10 = 110 and 100 + 20 = 120. The size is C's own.
    EXPECT_FLOAT_EQ(r.x, 110);
    EXPECT_FLOAT_EQ(r.y, 120);
    EXPECT_FLOAT_EQ(r.width, 100);
    EXPECT_FLOAT_EQ(r.height, 50);
    // G adds C's effective position: 110 + 1 = 111 and 120 + 2 = 122.
    EXPECT_FLOAT_EQ(Element("G").GetEffectiveRect().x, 111);
    EXPECT_FLOAT_EQ(Element("G").GetEffectiveRect().y, 122);
    // Effective color is the componentwise product down the tree: (1,0,0,1) × (1,1,1,0.5) =
    // (1,0,0,0.5) for C.
    const GUIRECT& col = Element("C").GetEffectiveColor();
    EXPECT_FLOAT_EQ(col.x, 1);
    EXPECT_FLOAT_EQ(col.y, 0);
    EXPECT_FLOAT_EQ(col.width, 0);
    EXPECT_FLOAT_EQ(col.height, 0.5f);
    // For G: 1 × 0.5 = 0.5 red and 0.5 × 0.5 = 0.25 alpha.
    EXPECT_FLOAT_EQ(Element("G").GetEffectiveColor().x, 0.5f);
    EXPECT_FLOAT_EQ(Element("G").GetEffectiveColor().height, 0.25f);

    // Hidden but enabled: the children are still updated, and invisible.
    gui->ExecuteElementCommand(p, GUICMD_HIDE, 0.0f);
    Frame();
    EXPECT_FALSE(Element("C").IsEffectiveVisible());
    EXPECT_TRUE(Element("C").IsEffectiveEnabled());
    EXPECT_FALSE(Element("G").IsEffectiveVisible());
    // Hidden and disabled: the children are left as they were.
    gui->ExecuteElementCommand(p, GUICMD_DISABLE, 0.0f);
    gui->ExecuteElementCommand(p, GUICMD_SHOW, 0.0f);
    TakeTrace();
    Frame();
    // A visible but disabled parent still has its children updated. They take on the disabled
    // state while showing as visible.
    EXPECT_THAT(TakeTrace(), ElementsAre("update P", "update C", "update G"));
    EXPECT_FALSE(Element("C").IsEffectiveEnabled());
    EXPECT_TRUE(Element("C").IsEffectiveVisible());
    // Only the second frame after hiding is traced, and it updates P alone.
    gui->ExecuteElementCommand(p, GUICMD_HIDE, 0.0f);
    Frame();
    TakeTrace();
    Frame();
    EXPECT_THAT(TakeTrace(), ElementsAre("update P"));
    EXPECT_TRUE(Element("C").IsEffectiveVisible());  // not touched since
    // Render draws nothing under a hidden element.
    gui->Render();
    // P is hidden, so neither it nor its children are drawn.
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(GuiManagerTest, MouseOverExcludesTheRightAndBottomEdges)
{
    // A covers x from 100 to 149 and y from 100 to 119. The left and top edges are inside; x +
    // width and y + height are not.
    Probe("A", "DESKTOP", GUIRECT(100, 100, 50, 20));
    const struct {
        int x, y;
        bool over;
    } cases[] = {{100, 100, true}, {149, 119, true}, {150, 110, false}, {120, 120, false}, {99, 110, false}};
    for (const auto& c : cases) {
        MoveTo(c.x, c.y);
        // Mouse-over is worked out during the frame, so a frame runs after each move.
        Frame();
        EXPECT_EQ(Element("A").IsMouseOver(), c.over) << c.x << "," << c.y;
    }
}

TEST_F(GuiManagerTest, OverlappingElementsBothReactToOneClickInUpdateOrder)
{
    Probe("Under", "DESKTOP", GUIRECT(100, 100, 100, 100));
    const int32_t over = Probe("Over", "DESKTOP", GUIRECT(150, 150, 100, 100));
    gui->SetElementParam(over, "zorder", CGUIValue(-1.0f));  // drawn first, updated first
    // Inner sits at Under's origin plus (50,50), covering 150 to 159 each way.
    Probe("Inner", "Under", GUIRECT(50, 50, 10, 10));
    // (155,155) is inside Under (100 to 199), Over (150 to 249) and Inner.
    MoveTo(155, 155);
    Frame();
    TakeTrace();
    Button(1, true);
    Frame();
    EXPECT_TRUE(engine->MouseIsKeyClicked(1));
    EXPECT_TRUE(Element("Over").IsMouseOver());
    EXPECT_TRUE(Element("Over").IsEffectiveEnabled());
    std::vector<std::string> clicks;
    for (const std::string& line : TakeTrace())
        if (line.starts_with("click"))
            clicks.push_back(line);
    // Every element under the mouse gets the click, in update order: Over first for its lower
    // z-order, then Under and its child. Being on top does not stop the elements below from
    // reacting.
    EXPECT_THAT(clicks, ElementsAre("click Over", "click Under", "click Inner"));
    Button(1, false);
    Frame();
}

TEST_F(GuiManagerTest, DelayedCommandsRunInExpiryOrderThenQueueOrder)
{
    const int32_t a = Probe("A", "DESKTOP");
    const int32_t b = Probe("B", "DESKTOP");
    // 0.5 s: runs in the first update at which the deltas add up to 0.5.
    gui->ExecuteElementCommand(a, GUICMD_HIDE, 0.5f);
    EXPECT_TRUE(Element("A").IsVisible());
    for (int i = 0; i < 3; ++i) {
        Frame(125);
        EXPECT_TRUE(Element("A").IsVisible()) << i;
    }
    Frame(125);
    EXPECT_FALSE(Element("A").IsVisible());
    // A command that has run leaves the queue.
    EXPECT_EQ(gui->GetDelayedCommandCount(), 0);

    // A's command waits 0.25 s and B's waits 0.125 s, with A queued first.
    gui->ExecuteElementCommand(a, 50, 0.25f);
    gui->ExecuteElementCommand(b, 50, 0.125f);
    TakeTrace();
    // The first 125 ms frame expires B's command and the second expires A's, so B runs first
    // despite being queued second.
    Frame(125);
    Frame(125);
    std::vector<std::string> commands;
    for (const std::string& line : TakeTrace())
        if (line.starts_with("command"))
            commands.push_back(line);
    EXPECT_THAT(commands, ElementsAre("command 50 B", "command 50 A"));

    // Both expire in one frame: queue order.
    gui->ExecuteElementCommand(a, 50, 0.25f);
    gui->ExecuteElementCommand(b, 50, 0.125f);
    // One 250 ms frame expires both commands, so run order follows the queue, with A first.
    Frame(250);
    commands.clear();
    for (const std::string& line : TakeTrace())
        if (line.starts_with("command"))
            commands.push_back(line);
    EXPECT_THAT(commands, ElementsAre("command 50 A", "command 50 B"));
}

TEST_F(GuiManagerTest, FrameDeltaIsTheEnginesAndStartsAtATenth)
{
    // Before any frame, the delta is 0.1 s.
    EXPECT_FLOAT_EQ(GUIGetFrameDelta(), 0.1f);
    Frame(40);
    EXPECT_FLOAT_EQ(GUIGetFrameDelta(), engine->TimerGetDelta());
    // The delta is in seconds, and the tolerance lets it differ a little from the 40 ms asked for.
    EXPECT_NEAR(GUIGetFrameDelta(), 0.04f, 0.0015f);
}

// Tip timing on the virtual clock.
class GuiTipTest : public GuiManagerTest {
protected:
    void SetUp() override
    {
        GuiManagerTest::SetUp();
        // WithTip covers (0,0) to (99,99) and names a tip that does not exist, so an element
        // called TIP is made. NoTip, at x 200 to 299, has no tip.
        Probe("WithTip", "DESKTOP", GUIRECT(0, 0, 100, 100));
        gui->SetElementParam("WithTip", "tip", CGUIValue("TIP"));
        tip = gui->GetElementIndex("TIP");
        Probe("NoTip", "DESKTOP", GUIRECT(200, 0, 100, 100));
    }
    // The tip counts as shown when the current tip is TIP and its countdown has run down to
    // exactly 0.
    bool Shown() { return gui->GetCurTip() == tip && gui->GetTipCountdown() == 0.0f; }
    int32_t tip = -1;
};

// Frames of 250 ms, a binary fraction, so the countdown reaches 0 exactly.
TEST_F(GuiTipTest, ShownAfterOneSecondAtRest)
{
    // The mouse moves to (50,50) over WithTip; the last two arguments are the movement for the
    // frame.
    MoveTo(50, 50, 5, 5);
    Frame(250);
    // After one frame the tip is chosen, but its one-second countdown still has 0.75 s left.
    EXPECT_EQ(gui->GetCurTip(), tip);
    EXPECT_FALSE(Shown());
    Frame(250);
    Frame(250);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(gui->GetElement(tip)->IsVisible());
    Frame(250);
    // Four frames of 0.25 s bring the countdown to 0.
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(gui->GetElement(tip)->IsVisible());  // command 1 sent
}

TEST_F(GuiTipTest, MovingRestartsTheWait)
{
    MoveTo(50, 50, 5, 5);
    Frame(250);
    Frame(250);
    // Moving two pixels at half a second restarts the wait: counting the frame that moved, four
    // frames are needed again.
    MoveTo(52, 50, 2, 0);
    Frame(250);
    Frame(250);
    Frame(250);
    EXPECT_FALSE(Shown());
    Frame(250);
    EXPECT_TRUE(Shown());
}

TEST_F(GuiTipTest, RightButtonShowsAtOnceAndLeavingHides)
{
    MoveTo(50, 50, 5, 5);
    Frame(250);
    Button(2, true);
    // Holding the right button shows the tip in this frame, without waiting out the 0.75 s left.
    Frame(250);
    EXPECT_TRUE(Shown());
    Button(2, false);
    Frame(250);
    // Releasing the button keeps the tip shown.
    EXPECT_TRUE(Shown());
    // Moving onto NoTip clears the current tip and resets the countdown to a full second.
    MoveTo(250, 50, 200, 0);
    Frame(250);
    EXPECT_EQ(gui->GetCurTip(), -1);
    EXPECT_FLOAT_EQ(gui->GetTipCountdown(), 1.0f);
}

TEST_F(GuiTipTest, TheLastElementUpdatedOwnsTheTip)
{
    // A child with its own tip, over the parent with a tip: the child wins.
    Probe("Child", "WithTip", GUIRECT(40, 40, 20, 20));
    // Child covers 40 to 59 each way inside WithTip, so (50,50) is over both. Child is updated
    // after its parent, and its tip is the one kept.
    gui->SetElementParam("Child", "tip", CGUIValue("TIP2"));
    MoveTo(50, 50, 5, 5);
    Frame(250);
    EXPECT_EQ(gui->GetCurTip(), gui->GetElementIndex("TIP2"));
    // At (10,10) only WithTip is under the mouse, and its tip comes back.
    MoveTo(10, 10, -40, -40);
    Frame(250);
    EXPECT_EQ(gui->GetCurTip(), tip);
}

TEST_F(GuiManagerTest, SetCurTipIgnoresUnknownElements)
{
    // Index 0, the desktop, is an element, so it is accepted.
    gui->SetCurTip(0);
    EXPECT_EQ(gui->GetCurTip(), 0);
    // Index 5, -1 and an unknown name match no element, and the current tip stays at 0.
    gui->SetCurTip(5);
    gui->SetCurTip(-1);
    gui->SetCurTip("nobody");
    EXPECT_EQ(gui->GetCurTip(), 0);
    // A name is looked up to its index, and DESKTOP gives 0.
    gui->SetCurTip("DESKTOP");
    EXPECT_EQ(gui->GetCurTip(), 0);
}

TEST_F(GuiManagerTest, TreeDepthIsLimited)
{
    int32_t parent = 0;
    // Each new element becomes the next parent, giving a chain that ends GUI_MAX_TREE_DEPTH levels
    // below the desktop.
    for (int i = 1; i <= GUI_MAX_TREE_DEPTH; ++i)
        parent = gui->AddNewElement("probe", "D" + std::to_string(i), parent);
    int32_t type = 0;
    // One level more is refused with a game error.
    EXPECT_EQ(ThrownDescription([&] { gui->AddNewElement("probe", "TooDeep", parent); }, &type),
              "Cannot add GUI element: element tree is too deep! Element ID = TooDeep");
    EXPECT_EQ(type, EHS_GAME);
    Frame();  // the deepest tree allowed updates fine
}

}  // namespace
}  // namespace guitest

// Handlers run in the middle of an update pass and may add elements, set
// parameters (re-sorting the list being walked), run or queue commands and
// call the script bridge again: every walk survives, and every element and
// command is visited once (those appended during a pass in that pass).
#include <string>
#include <vector>

#include "gui_fixture.h"

namespace guitest {
namespace {

using ::testing::ElementsAre;

class GuiReentryTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Start();
    }
    // The trace of one frame, only the lines that start with `what`.
    std::vector<std::string> FrameTrace(const std::string& what)
    {
        TakeTrace();
        Frame();
        std::vector<std::string> lines;
        for (const std::string& line : TakeTrace())
            if (line.starts_with(what))
                lines.push_back(line);
        return lines;
    }
};

TEST_F(GuiReentryTest, ElementsAddedDuringAPassAreUpdatedInThatPass)
{
    Probe("A", "DESKTOP");
    Probe("B", "DESKTOP");
    ProbeElement::OnUpdate()["A"] = [this] {
        if (gui->GetElementIndex("New") != -1)
            return;
        // A sibling after B, a child of A, and enough elements that the
        // lists being walked must grow (and move) under the walk.
        Probe("New", "DESKTOP");
        Probe("Kid", "A");
        for (int i = 0; i < 64; ++i)
            Probe("Many" + std::to_string(i), "B");
    };
    const auto updates = FrameTrace("update");
    ASSERT_EQ(updates.size(), 2u + 1 + 1 + 64);
    EXPECT_EQ(updates[0], "update A");
    EXPECT_EQ(updates[1], "update Kid");
    EXPECT_EQ(updates[2], "update B");
    EXPECT_EQ(updates[3], "update Many0");
    EXPECT_EQ(updates.back(), "update New");
}

TEST_F(GuiReentryTest, ZOrderChangedDuringTheWalkVisitsEveryChildOnce)
{
    for (const char* id : {"A", "B", "C", "D"})
        Probe(id, "DESKTOP");
    // A moves D to the front (not yet visited); C moves A to the back
    // (already visited).
    ProbeElement::OnUpdate()["A"] = [this] { gui->SetElementParam("D", "zorder", CGUIValue(-1.0f)); };
    ProbeElement::OnUpdate()["C"] = [this] { gui->SetElementParam("A", "zorder", CGUIValue(10.0f)); };
    EXPECT_THAT(FrameTrace("update"), ElementsAre("update A", "update D", "update B", "update C"));
    ProbeElement::OnUpdate().clear();
    EXPECT_THAT(FrameTrace("update"), ElementsAre("update D", "update B", "update C", "update A"));
}

TEST_F(GuiReentryTest, CommandsQueuedByADelayedCommandRunInTheSameWalk)
{
    Probe("A", "DESKTOP");
    Probe("B", "DESKTOP");
    ProbeElement::OnCommand()["A"] = [this] {
        gui->ExecuteElementCommand("B", 50, 0.01f);  // expires in this walk (16 ms frame)
        gui->ExecuteElementCommand("B", GUICMD_HIDE, 0.5f);  // stays
        gui->ExecuteElementCommand("A", GUICMD_DISABLE, 0.0f);  // at once
        Probe("C", "DESKTOP");
    };
    gui->ExecuteElementCommand("A", 50, 0.01f);
    gui->ExecuteElementCommand("B", 3, 0.01f);
    // A's own commands run inside its handler (C's show and enable too),
    // then the walk goes on in queue order to the entry A appended.
    EXPECT_THAT(FrameTrace("command"), ElementsAre("command 50 A", "command 4 A", "command 1 C", "command 3 C",
                                                   "command 3 B", "command 50 B"));
    EXPECT_EQ(gui->GetDelayedCommandCount(), 1);
    EXPECT_TRUE(Element("C").IsEffectiveVisible());  // added by the command, updated in the frame
}

TEST_F(GuiReentryTest, LuaHandlersReenterTheManagerAndTheBridge)
{
    Probe("A", "DESKTOP", GUIRECT(0, 0, 100, 100));
    Probe("B", "DESKTOP", GUIRECT(0, 0, 100, 100));
    // B's command 50 calls back into Lua through the bridge.
    ProbeElement::OnCommand()["B"] = [this] { engine->CallLuaFunction("Inner", -1); };
    Lua("log = ''\n"
        "function Inner() log = log .. 'inner;' TSNGUI_SetElementParam('A', 'tag', 9) end\n"
        "function OnA()\n"
        "  log = log .. 'A;'\n"
        "  TSNGUI_AddNewElement('probe', 'Made', 'DESKTOP')\n"
        "  TSNGUI_SetElementParam('Made', 'visible', true)\n"
        "  TSNGUI_SetElementParam('B', 'zorder', -5)\n"
        "  TSNGUI_ExecuteElementCommand('B', 50)\n"
        "  TSNGUI_ExecuteElementCommand('B', 2, 0.001)\n"
        "end\n"
        "TSNGUI_SetElementParam('A', 'on_click', 'OnA')\n");
    MoveTo(50, 50);
    Frame();
    Button(1, true);
    const auto updates = FrameTrace("update");
    EXPECT_EQ(LuaGlobal("log"), "A;inner;");
    EXPECT_EQ(Element("A").GetTag(), 9);
    // B went to the front after A had run; it is still updated once, and so
    // is the new element.
    EXPECT_THAT(updates, ElementsAre("update A", "update B", "update Made"));
    Button(1, false);
    Frame();
    EXPECT_FALSE(Element("B").IsVisible());  // the queued hide ran in the next walk
}

TEST_F(GuiReentryTest, UpdateFromInsideAnUpdateIsAGameError)
{
    Probe("A", "DESKTOP");
    ProbeElement::OnUpdate()["A"] = [this] { gui->Update(); };
    int32_t type = 0;
    EXPECT_EQ(ThrownDescription([&] { Frame(); }, &type), "Cannot update GUI: an update is already running!");
    EXPECT_EQ(type, EHS_GAME);
    // The manager is usable afterwards.
    ProbeElement::OnUpdate().clear();
    Frame();
}

}  // namespace
}  // namespace guitest

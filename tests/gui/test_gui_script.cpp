// The TSNGUI_ script functions, called from Lua as a script would.
#include <string>

#include "gui_fixture.h"

namespace guitest {
namespace {

// Each test runs after the base fixture's SetUp and then Start(), so every Lua chunk below acts on
// the same GUI that the checks read through Element() and gui.
class GuiScriptTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Start();
    }
    // Runs the chunk inside ThrownDescription and returns the text of the exception it throws.
    // When type is given, it receives that exception's type code, which ErrorTexts expects to be 1
    // for value errors and 2 for the rest.
    std::string Error(const std::string& chunk, int32_t* type = nullptr)
    {
        return ThrownDescription([&] { Lua(chunk); }, type);
    }
};

// Elements can be named by string or by number, and parameters by name or by number. The parent
// 'DESKTOP' or 0 puts an element at the top, while passing a, the number 1, makes C a child of A.
TEST_F(GuiScriptTest, AddFindAndParameters)
{
    Lua("a = TSNGUI_AddNewElement('probe', 'A', 'DESKTOP')\n"
        "b = TSNGUI_AddNewElement('probe', 'B', 0)\n"
        "c = TSNGUI_AddNewElement('probe', 'C', a)\n"
        "missing = TSNGUI_GetElementID('nobody')\n"
        "found = TSNGUI_GetElementID('B')\n"
        "TSNGUI_SetElementParam('A', 'coords', 10, 20, 100, 30)\n"
        "TSNGUI_SetElementParam(a, 'visible', true)\n"
        "TSNGUI_SetElementParam('A', 123, 7.9)\n"
        "TSNGUI_SetElementParam(c, 5, 1, 0.5, 0.25, 1)\n"
        "x, y, w, h = TSNGUI_GetElementParam('A', 'coords')\n"
        "vis = TSNGUI_GetElementParam(1, 'visible')\n"
        "tag = TSNGUI_GetElementParam('A', 123)\n"
        "_, g = TSNGUI_GetElementParam(c, 5)\n");
    // Numbers are given out in the order elements are added: A first as 1, then B as 2.
    EXPECT_EQ(LuaGlobal("a"), "1");
    EXPECT_EQ(LuaGlobal("b"), "2");
    // An unknown name is not an error: GetElementID returns -1.
    EXPECT_EQ(LuaGlobal("missing"), "-1");
    EXPECT_EQ(LuaGlobal("found"), "2");
    EXPECT_EQ(Element("C").GetParent(), &Element("A"));
    // A rectangle parameter comes back as four separate Lua results, joined here into one string.
    EXPECT_EQ(LuaGlobal("x .. ',' .. y .. ',' .. w .. ',' .. h"), "10,20,100,30");
    EXPECT_EQ(LuaGlobal("vis"), "true");
    // The 7.9 stored under parameter 123 reads back as 7, without its fraction.
    EXPECT_EQ(LuaGlobal("tag"), "7");
    // Parameter 5 also returns four results. The underscore drops the first, so g is the second of
    // the numbers 1, 0.5, 0.25, 1 given on the set.
    EXPECT_EQ(LuaGlobal("g"), "0.5");
    // The third of those numbers lands in the width field of the colour rectangle.
    EXPECT_FLOAT_EQ(Element("C").GetColor().width, 0.25f);
}

TEST_F(GuiScriptTest, CommandsAtOnceAndDelayed)
{
    Probe("A", "DESKTOP");
    Lua("TSNGUI_ExecuteElementCommand('A', 2, 0.5)");
    EXPECT_TRUE(Element("A").IsVisible());
    // Three frames of 125 leave A visible, and the fourth, bringing the total to 500, hides it.
    for (int i = 0; i < 3; ++i)
        Frame(125);
    EXPECT_TRUE(Element("A").IsVisible());
    Frame(125);
    EXPECT_FALSE(Element("A").IsVisible());
    // Command 1 with only two arguments acts at once and shows A again.
    Lua("TSNGUI_ExecuteElementCommand(1, 1)");
    EXPECT_TRUE(Element("A").IsVisible());
    // The delay is read only when exactly three arguments are given.
    Lua("TSNGUI_ExecuteElementCommand('A', 2, 0.5, 'extra')");
    // The hide happens inside the call, with no frame needed.
    EXPECT_FALSE(Element("A").IsVisible());
}

// The current tip is set by name or number. An unknown name or the unused number 7 leaves it at 1
// without an error, and 0 clears it.
TEST_F(GuiScriptTest, SetCurTip)
{
    Probe("A", "DESKTOP");
    Lua("TSNGUI_SetCurTip('A')");
    EXPECT_EQ(gui->GetCurTip(), 1);
    Lua("TSNGUI_SetCurTip('nobody') TSNGUI_SetCurTip(7)");
    EXPECT_EQ(gui->GetCurTip(), 1);
    Lua("TSNGUI_SetCurTip(0)");
    EXPECT_EQ(gui->GetCurTip(), 0);
}

// Every error of the six functions, with the type it is reported with.
TEST_F(GuiScriptTest, ErrorTexts)
{
    Probe("A", "DESKTOP");
    // One text covers every bad argument list of SetElementParam: a wrong count of values, a nil
    // or table value, or an element or parameter of an unusable type.
    const std::string comb = "Error in glue function glue_TSNGUI_SetElementParam: invalid combination of arguments!";
    const std::string getComb = "Error in glue function glue_TSNGUI_GetElementParam: invalid combination of arguments!";
    // Each case holds the chunk, the full text of its exception and the exception's type code.
    const struct {
        const char* chunk;
        std::string text;
        int32_t type;
    } cases[] = {
        {"TSNGUI_AddNewElement(1, 'X', 0)", "Error in glue function: glue_TSNGUI_AddNewElement.Invalid argument type. Index = 1", 2},
        {"TSNGUI_AddNewElement('probe', 5, 0)", "Error in glue function: glue_TSNGUI_AddNewElement.Invalid argument type. Index = 2", 2},
        {"TSNGUI_AddNewElement('probe', 'X')", "Error in glue function: glue_TSNGUI_AddNewElement.Invalid argument type. Index = 3", 2},
        {"TSNGUI_AddNewElement('probe', 'X', true)", "Error in glue function: glue_TSNGUI_AddNewElement.Invalid argument type. Index = 3", 2},
        {"TSNGUI_GetElementID(0)", "Error in glue function: glue_TSNGUI_GetElementID.Invalid argument type. Index = 1", 2},
        {"TSNGUI_ExecuteElementCommand('A', '2')", "Error in glue function: glue_TSNGUI_ExecuteElementCommand.Invalid argument type. Index = 2", 2},
        {"TSNGUI_ExecuteElementCommand('A', 2, '1')", "Error in glue function: glue_TSNGUI_ExecuteElementCommand.Invalid argument type. Index = 3", 2},
        {"TSNGUI_ExecuteElementCommand(nil, 2)", "Error in glue function: glue_TSNGUI_ExecuteElementCommand.Invalid argument type. Index = 1", 2},
        {"TSNGUI_SetCurTip(false)", "Error in glue function: glue_TSNGUI_SetCurTip.Invalid argument type. Index = 1", 2},
        {"TSNGUI_SetElementParam('A', 'coords', 10, 20, 100)", comb, 2},
        {"TSNGUI_SetElementParam('A', 'coords', 1, 2, 3, 4, 5)", comb, 2},
        {"TSNGUI_SetElementParam('A', 'zorder')", comb, 2},
        {"TSNGUI_SetElementParam('A', 'zorder', nil)", comb, 2},
        {"TSNGUI_SetElementParam('A', 'zorder', {})", comb, 2},
        {"TSNGUI_SetElementParam(true, 'zorder', 1)", comb, 2},
        {"TSNGUI_SetElementParam('A', nil, 1)", comb, 2},
        {"TSNGUI_GetElementParam({}, 'zorder')", getComb, 2},
        {"TSNGUI_GetElementParam('A')", getComb, 2},
        {"TSNGUI_GetElementParam('A', 998)", "Error in glue function glue_TSNGUI_GetElementParam: invalid value type!", 2},
        {"TSNGUI_GetElementParam(1, 999)", "Error in glue function glue_TSNGUI_GetElementParam: invalid value type!", 2},
        // The number 1 builds a float, which "visible" rejects.
        {"TSNGUI_SetElementParam('A', 'visible', 1)", "CGUIValue error: current type is not boolean!", 1},
        // Four numbers build a point.
        {"TSNGUI_SetElementParam('A', 'coords', 1, 2)", "CGUIValue error: current type is not GUIRECT!", 1},
        // An event parameter cannot be read: the element says so.
        {"TSNGUI_GetElementParam('A', 'on_click')", "Cannot get GUI element param: unknown ID! ID = 15  Element ID = A", 2},
        // Errors of the manager pass through.
        {"TSNGUI_AddNewElement('nothing', 'X', 0)", "Cannot add GUI element: invalid class! Class ID = nothing Element ID = X", 2},
        {"TSNGUI_AddNewElement('probe', 'X', 'NOBODY')", "Cannot add GUI element: invalid parent ID! Parent ID = -1 Element ID = X", 2},
        {"TSNGUI_SetElementParam('B', 'zorder', 1)", "Cannot set element param: invalid element ID! Element ID = B", 2},
        {"TSNGUI_SetElementParam(1, 'nope', 1)", "Cannot set element param: invalid param ID! Param ID = nope", 2},
        {"TSNGUI_GetElementParam(9, 1)", "Cannot get element param: invalid element ID! Element ID = 9", 2},
        {"TSNGUI_ExecuteElementCommand('A', 77)", "Cannot execute GUI element command: unknown ID! ID = 77  Element ID = A", 2},
        {"TSNGUI_ExecuteElementCommand(4, 1, 1)", "Cannot pass command to element: invalid element ID! Element ID = 4", 2},
    };
    for (const auto& c : cases) {
        // type starts at -1, a code no case expects, so a chunk that never writes it fails the
        // type check.
        int32_t type = -1;
        EXPECT_EQ(Error(c.chunk, &type), c.text) << c.chunk;
        EXPECT_EQ(type, c.type) << c.chunk;
    }
}

// A handler is named by a Lua function name set as the on_click parameter. One press at (10, 10)
// inside the 50 by 50 rectangle, plus its release, runs OnA once.
TEST_F(GuiScriptTest, EventHandlersGetTheirScriptFunctionEvenWhenUndefined)
{
    // a keeps A's number for the direct C++ call below.
    const int32_t a = Probe("A", "DESKTOP", GUIRECT(0, 0, 50, 50));
    Lua("clicks = 0 function OnA() clicks = clicks + 1 end TSNGUI_SetElementParam('A', 'on_click', 'OnA')");
    MoveTo(10, 10);
    Button(1, true);
    Frame();
    Button(1, false);
    Frame();
    EXPECT_EQ(LuaGlobal("clicks"), "1");
    // A name the script does not define is still a script action; the call
    // bridge skips a function that does not exist.
    gui->SetElementParam(a, "on_click", CGUIValue("Undefined"));
    // The check comes right after the press frame, so the handler is expected to run on the press,
    // not on the release.
    Button(1, true);
    Frame();
    EXPECT_EQ(engine->ScrGetLastCalledFunction(), "Undefined");
    Button(1, false);
    Frame();
}

}  // namespace
}  // namespace guitest

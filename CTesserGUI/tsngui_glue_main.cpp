// The GUI script functions (TSNGUI_*): the manager's element operations
// offered to Lua. An element argument is an ID (string) or an index
// (number); a parameter is a name (string) or a number.
#include "tsngui_glue_main.h"

#include "tsngui_ctessergui_main.h"

namespace {

// Identifies this file in the SetCheckpoint call that opens each glue function, paired with that
// function's own line.
constexpr int32_t kFileID = 804;

// Every glue function reaches the manager through this. It checks the singleton with EHS_ASSERT
// before dereferencing it, so a call made while no manager exists fails at the assertion.
CTesserGUI& GlueGUI()
{
    CTesserGUI* gui = CTesserGUI::GetInstance();
    EHS_ASSERT(gui != nullptr);
    return *gui;
}

// Raises a Game-category engine exception with code 0. [[noreturn]] lets a switch default end in
// it without a return after it.
[[noreturn]] void ThrowGlue(const char* text, const char* file, int line)
{
    throw CEHSException(EHS_GAME, 0, text, file, line);
}

// lua_type reports the value's own type, so a numeric string counts as a string here and selects
// the by-ID or by-name overload, not the numeric one.
bool IsStringOrNumber(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

}  // namespace

// The Lua type of the third argument picks the parent overload. A string is looked up as an
// element ID; a number is taken as an index. The new element's index is returned as a Lua number.
int glue_TSNGUI_AddNewElement(lua_State* L)
{
    SetCheckpoint(kFileID, __LINE__);
    int bad = 0;
    CheckArgType(L, 1, LUA_TSTRING, bad);
    CheckArgType(L, 2, LUA_TSTRING, bad);
    CheckArgTypeOneOf(L, 3, LUA_TSTRING, LUA_TNUMBER, bad);
    GLUE_CHECK_ARGS(bad);
    CTesserGUI& gui = GlueGUI();
    const int32_t index = lua_type(L, 3) == LUA_TSTRING
                              ? gui.AddNewElement(GlueToString(L, 1), GlueToString(L, 2), GlueToString(L, 3))
                              : gui.AddNewElement(GlueToString(L, 1), GlueToString(L, 2), GlueToInt(L, 3));
    lua_pushnumber(L, index);
    return 1;
}

// Despite its Lua name, this pushes the element's index as found by GetElementIndex.
int glue_TSNGUI_GetElementID(lua_State* L)
{
    SetCheckpoint(kFileID, __LINE__);
    int bad = 0;
    CheckArgType(L, 1, LUA_TSTRING, bad);
    GLUE_CHECK_ARGS(bad);
    lua_pushnumber(L, GlueGUI().GetElementIndex(GlueToString(L, 1)));
    return 1;
}

// The value's type comes from the Lua type of argument 3 and from the total argument count. No
// parameter registry is consulted here, so a value of the wrong form reaches the element as it is.
int glue_TSNGUI_SetElementParam(lua_State* L)
{
    SetCheckpoint(kFileID, __LINE__);
    static const char* const kInvalid =
        "Error in glue function glue_TSNGUI_SetElementParam: invalid combination of arguments!";
    // Counts every argument, element and parameter included. So 3 means one number, 4 a point and
    // 6 a rectangle. For example, ("btn", "rect", 0, 0, 64, 32) gives GUIRECT(0, 0, 64, 32). A
    // count of 5, or above 6, is rejected.
    const int count = lua_gettop(L);
    if (!IsStringOrNumber(L, 1) || !IsStringOrNumber(L, 2))
        ThrowGlue(kInvalid, __FILE__, __LINE__);
    CGUIValue value;
    switch (lua_type(L, 3)) {
    // The boolean and string branches do not look at the count, so any arguments after the third
    // are ignored.
    case LUA_TBOOLEAN:
        value.SetBool(GlueToBool(L, 3));
        break;
    case LUA_TSTRING:
        value.SetString(GlueToString(L, 3).c_str());
        break;
    case LUA_TNUMBER:
        if (count == 3)
            value.SetFloat(GlueToFloat(L, 3));
        else if (count == 4)
            value.SetPoint(GUIPOINT(GlueToFloat(L, 3), GlueToFloat(L, 4)));
        else if (count == 6)
            value.SetRect(GUIRECT(GlueToFloat(L, 3), GlueToFloat(L, 4), GlueToFloat(L, 5), GlueToFloat(L, 6)));
        else
            ThrowGlue(kInvalid, __FILE__, __LINE__);
        break;
    // Nil, tables, functions and any other Lua type cannot become a CGUIValue here.
    default:
        ThrowGlue(kInvalid, __FILE__, __LINE__);
    }
    CTesserGUI& gui = GlueGUI();
    // Each of the four ID/index and name/number combinations calls its own manager overload.
    const bool byID = lua_type(L, 1) == LUA_TSTRING;
    const bool byName = lua_type(L, 2) == LUA_TSTRING;
    if (byID && byName)
        gui.SetElementParam(GlueToString(L, 1), GlueToString(L, 2), value);
    else if (byID)
        gui.SetElementParam(GlueToString(L, 1), GlueToInt(L, 2), value);
    else if (byName)
        gui.SetElementParam(GlueToInt(L, 1), GlueToString(L, 2), value);
    else
        gui.SetElementParam(GlueToInt(L, 1), GlueToInt(L, 2), value);
    return 0;
}

// The arguments select the overload exactly as SetElementParam does. The value's type then decides
// how many Lua results are pushed.
int glue_TSNGUI_GetElementParam(lua_State* L)
{
    SetCheckpoint(kFileID, __LINE__);
    if (!IsStringOrNumber(L, 1) || !IsStringOrNumber(L, 2))
        ThrowGlue("Error in glue function glue_TSNGUI_GetElementParam: invalid combination of arguments!", __FILE__,
                  __LINE__);
    CTesserGUI& gui = GlueGUI();
    const bool byID = lua_type(L, 1) == LUA_TSTRING;
    const bool byName = lua_type(L, 2) == LUA_TSTRING;
    CGUIValue value;
    if (byID && byName)
        value = gui.GetElementParam(GlueToString(L, 1), GlueToString(L, 2));
    else if (byID)
        value = gui.GetElementParam(GlueToString(L, 1), GlueToInt(L, 2));
    else if (byName)
        value = gui.GetElementParam(GlueToInt(L, 1), GlueToString(L, 2));
    else
        value = gui.GetElementParam(GlueToInt(L, 1), GlueToInt(L, 2));
    // Float, bool and string give one result each, a point gives two (x, y) and a rectangle gives
    // four (x, y, width, height). This mirrors the argument forms SetElementParam accepts.
    switch (value.GetType()) {
    case GUIVAL_FLOAT:
        lua_pushnumber(L, value.GetFloat());
        return 1;
    case GUIVAL_BOOL:
        lua_pushboolean(L, value.GetBool() ? 1 : 0);
        return 1;
    case GUIVAL_STRING:
        lua_pushstring(L, value.GetString());
        return 1;
    case GUIVAL_POINT:
        lua_pushnumber(L, value.GetPoint().x);
        lua_pushnumber(L, value.GetPoint().y);
        return 2;
    case GUIVAL_RECT: {
        const GUIRECT& r = value.GetRect();
        lua_pushnumber(L, r.x);
        lua_pushnumber(L, r.y);
        lua_pushnumber(L, r.width);
        lua_pushnumber(L, r.height);
        return 4;
    }
    // Function, enum and untyped values have no Lua form here and end in this error.
    default:
        ThrowGlue("Error in glue function glue_TSNGUI_GetElementParam: invalid value type!", __FILE__, __LINE__);
    }
}

// A delay is read only when there are exactly three arguments. With two arguments, or with four or
// more, the delay is 0 and the third argument is not type-checked.
int glue_TSNGUI_ExecuteElementCommand(lua_State* L)
{
    SetCheckpoint(kFileID, __LINE__);
    const bool withDelay = lua_gettop(L) == 3;
    int bad = 0;
    CheckArgTypeOneOf(L, 1, LUA_TSTRING, LUA_TNUMBER, bad);
    CheckArgType(L, 2, LUA_TNUMBER, bad);
    if (withDelay)
        CheckArgType(L, 3, LUA_TNUMBER, bad);
    GLUE_CHECK_ARGS(bad);
    const float delay = withDelay ? GlueToFloat(L, 3) : 0.0f;
    CTesserGUI& gui = GlueGUI();
    if (lua_type(L, 1) == LUA_TSTRING)
        gui.ExecuteElementCommand(GlueToString(L, 1), GlueToInt(L, 2), delay);
    else
        gui.ExecuteElementCommand(GlueToInt(L, 1), GlueToInt(L, 2), delay);
    return 0;
}

// A string is looked up as an element ID and a number is taken as an index.
int glue_TSNGUI_SetCurTip(lua_State* L)
{
    SetCheckpoint(kFileID, __LINE__);
    int bad = 0;
    CheckArgTypeOneOf(L, 1, LUA_TSTRING, LUA_TNUMBER, bad);
    GLUE_CHECK_ARGS(bad);
    if (lua_type(L, 1) == LUA_TSTRING)
        GlueGUI().SetCurTip(GlueToString(L, 1));
    else
        GlueGUI().SetCurTip(GlueToInt(L, 1));
    return 0;
}

namespace {

// Builds one table row: the stringised function name, the glue_ function of the same name, three
// help texts, and a null last field.
#define TSNGUI_ENTRY(name, arguments, results, description)                                           \
    {#name, glue_##name, arguments, results, description, nullptr}

// The order here is both the registration order and the row order of the generated reference.
const ScrFunctionInfo kGUIFunctions[] = {
    TSNGUI_ENTRY(TSNGUI_AddNewElement, "class name, element ID (strings), parent (string ID or number index)",
                 "number: the new element's index",
                 "Creates a GUI element of a registered class under the parent (\"DESKTOP\" or 0 for the root)."),
    TSNGUI_ENTRY(TSNGUI_GetElementID, "element ID (string)", "number: the element's index, -1 when there is none",
                 "Finds an element by its ID (case-sensitive)."),
    TSNGUI_ENTRY(TSNGUI_SetElementParam,
                 "element (string ID or number index), parameter (string name or number), value: a boolean, "
                 "a string, one number, two numbers (a point) or four numbers (a rectangle or colour)",
                 "none",
                 "Sets an element parameter. The value's form decides its type: a parameter that wants a "
                 "boolean needs true or false, not 1 or 0. A string given for an event parameter names the "
                 "Lua function to call."),
    TSNGUI_ENTRY(TSNGUI_GetElementParam, "element (string ID or number index), parameter (string name or number)",
                 "the value: a boolean, a string, one number, two numbers (a point) or four numbers "
                 "(a rectangle or colour)",
                 "Reads an element parameter; event parameters cannot be read."),
    TSNGUI_ENTRY(TSNGUI_ExecuteElementCommand,
                 "element (string ID or number index), command (number: 1 show, 2 hide, 3 enable, 4 disable, "
                 "or a class's own) [, delay in seconds (number, default 0)]",
                 "none",
                 "Sends a command to an element, at once or (delay above 0) in the first GUI update at which "
                 "the delay has passed."),
    TSNGUI_ENTRY(TSNGUI_SetCurTip, "element (string ID or number index)", "none",
                 "Makes the element the current tool tip for this frame; an unknown element does nothing."),
};

#undef TSNGUI_ENTRY

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const ScrFunctionInfo> GUIGetScriptFunctionTable()
{
    return kGUIFunctions;
}

// Only the name and the function go to the engine; the help texts are used only by
// GUIMakeApiReference.
void GUIRegisterScriptFunctions(CTesser& engine)
{
    for (const ScrFunctionInfo& info : kGUIFunctions)
        engine.ScrRegisterFunction(info.name, info.function);
}

// The strings are copied into the Markdown table unescaped, so a '|' in any of them would be read
// as a column break.
std::string GUIMakeApiReference()
{
    std::string out;
    out += "\n## GUI\n\n";
    out += "Present when the program runs the GUI manager (the runner `tesseron` does). "
           "TSNGUI_SetElementParam and TSNGUI_GetElementParam decide by the Lua types of their arguments "
           "and report a wrong combination as \"Error in glue function glue_<name>: invalid combination of "
           "arguments!\"; the other four follow the argument convention above. "
           "In the runner, a GUI game (or a script that defines `OnDraw`) has its frames drawn for it: "
           "after `OnFrame` and the GUI update come scene begin, clear to black, the GUI, `OnDraw`, "
           "scene end and present.\n\n";
    out += "| function | arguments | results | what it does |\n";
    out += "|---|---|---|---|\n";
    for (const ScrFunctionInfo& info : kGUIFunctions)
        out += std::string("| `") + info.name + "` | " + info.arguments + " | " + info.results + " | " +
               info.description + " |\n";
    return out;
}

// GUI data files through the resource system: GUIDATA, GUISTYLEDATA and
// GUIENUMDATA, attribute order, styles, enumerations, element reuse and the
// loaders' errors.
#include <string>

#include "gui_fixture.h"
#include "tsngui_ctessergui_xmlload.h"

namespace guitest {
namespace {

// Adds to the GUI fixture only helpers that read results back; an empty string from Load means the
// resource loaded without throwing.
class GuiDataTest : public GuiTest {
protected:
    // Loads one resource, returning the error text ("" when none).
    std::string Load(const std::string& id) { return ThrownDescription([&] { engine->ResLoadResource(id); }); }
    // Reads the parameter by its name, so the lookup goes through the manager's name-to-number
    // table rather than a parameter number.
    GUIRECT Coords(const std::string& id) { return gui->GetElementParam(id, "coords").GetRect(); }
};

TEST_F(GuiDataTest, ScreenBuiltFromDataWithChildrenAndParameters)
{
    // Tag 1 puts GUI_MAIN in the group that ResLoadResources(1) loads below; the root's unknown
    // "ignored" attribute raises no error.
    Resource("GUI_MAIN", "GUIDATA", "main.xml",
             "<desktop ignored=\"1\">\n"
             "  <probe id=\"WND\" coords=\"100 50 300 200\" visible=\"1\" enabled=\"true\" tag=\"7\">\n"
             "    <probe id=\"BTN\" coords=\"10 10 80 20\" color=\"1 0 0 0.5\" visible=\"yes\"/>\n"
             "  </probe>\n"
             "</desktop>\n",
             1);
    Start();
    engine->ResLoadResources(1);
    // Three elements: the desktop at index 0 plus WND and BTN.
    ASSERT_EQ(gui->GetElementCount(), 3);
    EXPECT_EQ(Element("BTN").GetParent(), &Element("WND"));
    EXPECT_FLOAT_EQ(Coords("WND").x, 100);
    EXPECT_FLOAT_EQ(gui->GetElementParam("WND", "tag").GetFloat(), 7);
    EXPECT_TRUE(Element("WND").IsVisible());
    EXPECT_TRUE(Element("WND").IsEnabled());
    EXPECT_FALSE(Element("BTN").IsVisible());  // "yes" is false
    // The colour is held in a GUIRECT, so its fourth value, 0.5, lands in the height field.
    EXPECT_FLOAT_EQ(Element("BTN").GetColor().height, 0.5f);
    Frame();
    // Effective rects exist only after an update: BTN's x is WND's 100 plus its own 10, giving
    // 110.
    EXPECT_FLOAT_EQ(Element("BTN").GetEffectiveRect().x, 110);
}

TEST_F(GuiDataTest, BoolTextIsExactlyOneOrTrue)
{
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"1", true}, {"true", true}, {"True", false}, {"yes", false}, {"0", false}, {"TRUE", false},
                 {"1 ", false}};
    // One probe per case, named E0 to E6, so each text is checked on its own element; "1 " and
    // "True" show there is neither trimming nor case folding.
    std::string data = "<desktop>";
    for (size_t i = 0; i < std::size(cases); ++i)
        data += "<probe id=\"E" + std::to_string(i) + "\" visible=\"" + cases[i].text + "\"/>";
    Resource("GUI_B", "GUIDATA", "b.xml", data + "</desktop>");
    Start();
    ASSERT_EQ(Load("GUI_B"), "");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Element("E" + std::to_string(i)).IsVisible(), cases[i].value) << cases[i].text;
}

TEST_F(GuiDataTest, StylesApplyAtThePlaceOfTheirAttributeName)
{
    // STY_A sets a parameter that sorts before "style" (coords) and two that sort after it (tag,
    // zorder).
    Resource("STY_A", "GUISTYLEDATA", "a.xml", "<guistyle coords=\"1 2 3 4\" zorder=\"9\" tag=\"5\"/>");
    Resource("STY_B", "GUISTYLEDATA", "b.xml", "<guistyle tag=\"6\"/>");
    // "coords" sorts before "style": the style's coords win, wherever the
    // attribute stands; "zorder" sorts after: the node's wins.
    Resource("GUI_S", "GUIDATA", "s.xml",
             "<desktop>"
             "<probe style=\"STY_A\" coords=\"10 20 30 40\" zorder=\"2\" id=\"E1\"/>"
             "<probe zorder=\"2\" id=\"E2\" coords=\"10 20 30 40\" style=\"STY_A\"/>"
             // "style" before "style2", whatever the file says.
             "<probe style2=\"STY_A\" style=\"STY_B\" id=\"E3\"/>"
             "<probe style_b=\"STY_B\" style=\"STY_A\" id=\"E4\"/>"
             "</desktop>");
    Start();
    ASSERT_EQ(Load("GUI_S"), "");
    // E1 and E2 differ only in attribute order, yet both end with the style's x of 1 and the
    // node's zorder of 2, so attributes are applied in name order.
    for (const char* id : {"E1", "E2"}) {
        EXPECT_FLOAT_EQ(Coords(id).x, 1) << id;
        EXPECT_EQ(Element(id).GetZOrder(), 2) << id;
    }
    // E3: "style" (STY_B, tag 6) is applied before "style2" (STY_A, tag 5), so 5 wins; E4: "style"
    // (STY_A, 5) before "style_b" (STY_B, 6), so 6 wins.
    EXPECT_EQ(Element("E3").GetTag(), 5);
    EXPECT_EQ(Element("E4").GetTag(), 6);
}

TEST_F(GuiDataTest, EmptyValuesAndStylesOnlyWarn)
{
    Resource("STY_EMPTY", "GUISTYLEDATA", "e.xml", "<guistyle/>");
    // The second node repeats ID E, so it sets the first element's parameters again instead of
    // adding a new one.
    Resource("GUI_E", "GUIDATA", "g.xml",
             "<desktop><probe id=\"E\" tag=\"3\"/><probe id=\"E\" tag=\"\" style=\"STY_EMPTY\"/></desktop>");
    Start();
    ASSERT_EQ(Load("GUI_E"), "");
    // The empty tag value is skipped with a warning, leaving the 3 set by the first node.
    EXPECT_EQ(Element("E").GetTag(), 3);
    const std::string log = Log();
    EXPECT_NE(log.find("Cannot process GUI element param: value string is empty!"), std::string::npos);
    EXPECT_NE(log.find("Warning: an empty GUI style!"), std::string::npos);
}

TEST_F(GuiDataTest, ElementReuseAcrossFiles)
{
    Resource("GUI_1", "GUIDATA", "1.xml", "<desktop><probe id=\"W\" coords=\"5 5 50 50\"/></desktop>");
    // The node repeats W with another class name: W's parameters are set
    // again and the child joins W; DESKTOP itself can be named too.
    Resource("GUI_2", "GUIDATA", "2.xml",
             "<desktop><window id=\"W\" tag=\"4\"><probe id=\"C\"/></window>"
             "<desktop id=\"DESKTOP\"><probe id=\"D\"/></desktop></desktop>");
    Start();
    ASSERT_EQ(Load("GUI_1"), "");
    ASSERT_EQ(Load("GUI_2"), "");
    // Desktop, W, C and D: the repeated W and the named desktop add no elements.
    EXPECT_EQ(gui->GetElementCount(), 4);
    EXPECT_EQ(Element("W").GetTag(), 4);
    // The second file sets no coords, so W keeps the 5 from the first file.
    EXPECT_FLOAT_EQ(Coords("W").x, 5);
    EXPECT_EQ(Element("C").GetParent(), &Element("W"));
    EXPECT_EQ(Element("D").GetParent(), gui->GetElement(0));
}

TEST_F(GuiDataTest, EnumerationsInNameOrderLoadedOnDemandAndKeptOnce)
{
    // Values are ordered by attribute name (f01, f02, f03 give T1, T2, T3); the child node adds
    // nothing, as the count of 3 shows.
    Resource("ENM_F", "GUIENUMDATA", "f.xml", "<guienum f03=\"T3\" f01=\"T1\" f02=\"T2\"><x a=\"1\"/></guienum>");
    Resource("ENM_G", "GUIENUMDATA", "g.xml", "<guienum a=\"1\"/>");
    Start();
    CGUIValue value;
    int32_t number = 0;
    // Found on demand through the resource system.
    ASSERT_TRUE(gui->ProcessParam("enum_frames", "ENM_F", number, value));
    // "enum_frames" maps to parameter number 42, and ENM_F is loaded through the resource system
    // at this call.
    EXPECT_EQ(number, 42);
    CGUIEnum* frames = value.GetEnum();
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->GetCount(), 3);
    EXPECT_EQ(frames->GetValue(0), "T1");
    EXPECT_EQ(frames->GetValue(2), "T3");
    // Loading it again keeps the first object.
    ASSERT_EQ(Load("ENM_F"), "");
    EXPECT_EQ(gui->FindEnum("ENM_F"), frames);
    EXPECT_EQ(Load("ENM_G"), "");
    EXPECT_NE(gui->FindEnum("ENM_G"), nullptr);
}

TEST_F(GuiDataTest, StyleLoadedTwiceKeepsTheFirst)
{
    Resource("STY", "GUISTYLEDATA", "s.xml", "<guistyle tag=\"1\"/>");
    Start();
    ASSERT_EQ(Load("STY"), "");
    CGUIStyle* first = gui->FindStyle("STY");
    ASSERT_NE(first, nullptr);
    // A second load neither replaces the style object nor adds its tag again: the count stays 1.
    ASSERT_EQ(Load("STY"), "");
    EXPECT_EQ(gui->FindStyle("STY"), first);
    EXPECT_EQ(first->GetCount(), 1);
}

int g_nativeRuns = 0;
void NativeHandler()
{
    ++g_nativeRuns;
}

// A name registered as an action function is stored as that function; any other text stays a
// string.
TEST_F(GuiDataTest, EventTextIsANativeFunctionWhenRegisteredElseAScriptName)
{
    Start();
    gui->RegisterActionFunction(NativeHandler, "Native_Start");
    CGUIValue value;
    int32_t number = 0;
    ASSERT_TRUE(gui->ProcessParam("on_click", "Native_Start", number, value));
    EXPECT_EQ(value.GetType(), GUIVAL_FUNCTION);
    EXPECT_EQ(value.GetFunction(), &NativeHandler);
    ASSERT_TRUE(gui->ProcessParam("on_click", "NoSuchLuaFunction", number, value));
    EXPECT_EQ(value.GetType(), GUIVAL_STRING);
    // Every registered type's text form.
    ASSERT_TRUE(gui->ProcessParam("location_shown", "3 4", number, value));
    EXPECT_FLOAT_EQ(value.GetPoint().y, 4);
    ASSERT_TRUE(gui->ProcessParam("text", " two  words ", number, value));
    // String values keep their leading, trailing and doubled spaces.
    EXPECT_STREQ(value.GetString(), " two  words ");
    ASSERT_TRUE(gui->ProcessParam("zorder", "x", number, value));
    // Text that is not a number reads as 0 rather than failing.
    EXPECT_FLOAT_EQ(value.GetFloat(), 0);
    // An empty value is rejected with false; in a data file this shows up as the "value string is
    // empty" warning.
    EXPECT_FALSE(gui->ProcessParam("text", "", number, value));
}

// Every loader error, as a load of a real resource reports it.
TEST_F(GuiDataTest, LoaderErrorTexts)
{
    const struct {
        const char* type;
        const char* text;
        const char* error;
    } cases[] = {
        {"GUIDATA", "<Desktop/>", "Cannot load GUI data from XML file: invalid root node name!"},
        {"GUIENUMDATA", "<guienums/>", "Cannot load GUIENUM data from XML file: invalid root node name!"},
        {"GUISTYLEDATA", "<style/>", "Cannot load GUISTYLE data from XML file: invalid root node name!"},
        {"GUIDATA", "<desktop><probe id=\"A\" bogus=\"1\"/></desktop>",
         "Cannot process GUI element param: invalid param name! Param name = bogus"},
        {"GUISTYLEDATA", "<guistyle id=\"x\"/>", "Cannot process GUI element param: invalid param name! Param name = id"},
        {"GUIDATA", "<desktop><probe id=\"A\" style=\"STY_NONE\"/></desktop>", "Cannot find GUISTYLE data! ID = STY_NONE"},
        {"GUIDATA", "<desktop><probe id=\"A\" enum_frames=\"ENM_NONE\"/></desktop>",
         "Cannot find GUIENUM data! ID = ENM_NONE"},
        {"GUIDATA", "<desktop><probe/></desktop>", "Cannot add GUI element: element ID is null string!"},
        {"GUIDATA", "<desktop><nothing id=\"Z9\"/></desktop>",
         "Cannot add GUI element: invalid class! Class ID = nothing Element ID = Z9"},
        {"GUIDATA", "<desktop><probe id=\"A\" visible=\"2\"/></desktop>", ""},
        {"GUIDATA", "<desktop><probe id=\"A\" on_click=\"F\"/><desktop id=\"B\" on_click=\"F\"/></desktop>",
         "Cannot set GUI element param: unknown ID! ID = 15  Element ID = B"},
    };
    // Each case gets its own resource, R0 onward, and all of them are written before Start, which
    // writes the resource pack.
    int n = 0;
    for (const auto& c : cases) {
        Resource("R" + std::to_string(n), c.type, "r" + std::to_string(n) + ".xml", c.text);
        ++n;
    }
    Start();
    n = 0;
    for (const auto& c : cases) {
        int32_t type = 0;
        const std::string id = "R" + std::to_string(n++);
        // An empty expected text means the load succeeds: visible="2" simply reads as false; the
        // last case fails because the desktop class, unlike probe, has no parameter 15 (on_click).
        EXPECT_EQ(ThrownDescription([&] { engine->ResLoadResource(id); }, &type), c.error) << c.text;
        // The error type is checked only for cases that throw.
        if (*c.error) {
            EXPECT_EQ(type, EHS_GAME) << c.text;
        }
    }
}

TEST_F(GuiDataTest, ElementsMadeBeforeAnErrorStay)
{
    Resource("GUI_X", "GUIDATA", "x.xml", "<desktop><probe id=\"A\"/><probe id=\"B\" bogus=\"1\"/><probe id=\"C\"/></desktop>");
    Start();
    EXPECT_NE(Load("GUI_X"), "");
    // A gets index 1 after the desktop; B was created before its bogus parameter threw; C was
    // never reached, so the load stops at the first error.
    EXPECT_EQ(gui->GetElementIndex("A"), 1);
    EXPECT_EQ(gui->GetElementIndex("B"), 2);
    EXPECT_EQ(gui->GetElementIndex("C"), -1);
}

// Hostile nesting ends in a Game error, never in a stack overflow.
TEST_F(GuiDataTest, DeepNestingIsAGameError)
{
    std::string deep = "<desktop>";
    // 5000 levels of nesting; the error names N256, so the load stops at that element, long before
    // the parser's depth could matter.
    for (int i = 0; i < 5000; ++i)
        deep += "<probe id=\"N" + std::to_string(i) + "\">";
    for (int i = 0; i < 5000; ++i)
        deep += "</probe>";
    deep += "</desktop>";
    // One ID repeated: no tree depth, but the nesting of the file.
    std::string same = "<desktop>";
    // Every node reuses S, so the element tree is only one level deep, yet the file's nesting
    // still raises the same error.
    for (int i = 0; i < 5000; ++i)
        same += "<probe id=\"S\">";
    for (int i = 0; i < 5000; ++i)
        same += "</probe>";
    same += "</desktop>";
    Resource("GUI_DEEP", "GUIDATA", "deep.xml", deep);
    Resource("GUI_SAME", "GUIDATA", "same.xml", same);
    Start();
    int32_t type = 0;
    EXPECT_EQ(ThrownDescription([&] { engine->ResLoadResource("GUI_DEEP"); }, &type),
              "Cannot load GUI data: elements are nested too deep! Element ID = N256");
    EXPECT_EQ(type, EHS_GAME);
    EXPECT_EQ(ThrownDescription([&] { engine->ResLoadResource("GUI_SAME"); }, &type),
              "Cannot load GUI data: elements are nested too deep! Element ID = S");
    // After both errors a frame still runs, and Frame asserts that the engine update returns 1.
    Frame();
}

TEST_F(GuiDataTest, AManagerMadeAgainOnTheSameEngineLoadsGuiData)
{
    // "tile" is used because the manager made again below has no "probe" class registered.
    Resource("GUI_A", "GUIDATA", "a.xml", "<desktop><tile id=\"T\"/></desktop>");
    Start();
    ASSERT_EQ(Load("GUI_A"), "");
    gui.reset();
    // Destroying the manager clears the instance pointer, so the new manager is the only one in
    // use.
    EXPECT_EQ(CTesserGUI::GetInstance(), nullptr);
    gui = std::make_unique<CTesserGUI>();
    // The new manager starts with only its desktop; the elements from the earlier load are gone.
    EXPECT_EQ(gui->GetElementCount(), 1);
    ASSERT_EQ(Load("GUI_A"), "");
    EXPECT_EQ(gui->GetElementIndex("T"), 1);
}

TEST_F(GuiDataTest, ScrambledDataIsReadInScrambledMode)
{
    std::string text = "<desktop><probe id=\"SCR\" tag=\"2\"/></desktop>";
    // Every byte is XORed with 0x5C, so the file on disk is not plain XML.
    for (char& c : text)
        c = static_cast<char>(c ^ 0x5C);
    Resource("GUI_SCR", "GUIDATA", "scr.xml", text);
    Start();
    // The mode is switched on after Start and before the load, so only this read uses it.
    engine->SetXMLEncryptMode(true);
    ASSERT_EQ(Load("GUI_SCR"), "");
    EXPECT_EQ(Element("SCR").GetTag(), 2);
}

}  // namespace
}  // namespace guitest

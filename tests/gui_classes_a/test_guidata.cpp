// A screen described in GUI data, as a game ships it: the classes take
// their parameters from the file's text forms (in the names' sorted order),
// and the screen works once the window is shown.
#include "gui_a_fixture.h"

#include "tsngui_stdclass_button.h"
#include "tsngui_stdclass_label.h"
#include "tsngui_stdclass_window.h"

namespace guia {
namespace {

class GuiDataTest : public GuiTest {
protected:
    void WriteMoreData() override
    {
        WriteFile("DATA/screens.xml",
                  R"(<respack><g id="GUI_MAIN" typeid="GUIDATA" filename="gui\screen.xml"/></respack>)");
        WriteFile("DATA/gui/screen.xml", R"(<desktop>
    <window id="MAIN" coords="0 0 800 600" location_shown="100 50" time_showhide="0.25" on_show="on_show"
            enabled="true">
        <button id="OK" coords="10 10 100 30" hotkey="SPACE" on_hotkey="on_hotkey" sound_hotkey="SND_A"
                on_press="on_press" texture="TEX_RED" technique="TEQ_TEX" visible="1" enabled="1"/>
        <textbox id="NAME" coords="10 50 200 20" text="abcdefg" maxchars="5" font="FNT_SANS16" visible="true"/>
        <label id="SCORE" coords="10 80 101 20" font="FNT_SANS16" text="00000" alignment="2" visible="true"/>
    </window>
</desktop>)");
    }
};

TEST_F(GuiDataTest, ScreenFromDataShowsAndTakesInput)
{
    engine->ResLoadResource("TEQ_GUITEST");
    engine->ResLoadResource("GUI_MAIN");

    EXPECT_STREQ(Get("NAME", "text").GetString(), "abcde") << "maxchars sorts before text";
    EXPECT_FLOAT_EQ(Get("OK", "hotkey").GetFloat(), 0x39);  // SPACE
    Replay("step 125\n3 keydown SPACE\n4 keyup SPACE\n");
    Command("MAIN", 1);
    EXPECT_EQ(Events(), "show ");
    Frame();
    EXPECT_EQ(Get<CGUIWindow>("MAIN")->GetShowState(), GUIWND_SHOWING);
    Frame(true);
    EXPECT_EQ(Get<CGUIWindow>("MAIN")->GetShowState(), GUIWND_SHOWN);
    EXPECT_FLOAT_EQ(Get<CGUIButton>("OK")->GetEffectiveRect().x, 110);
    EXPECT_FLOAT_EQ(Get<CGUIButton>("OK")->GetEffectiveRect().y, 60);
    EXPECT_FLOAT_EQ(Get<CGUILabel>("SCORE")->GetTextX(), 140);
    EXPECT_EQ(At(Pixels(), 150, 75), kRed);
    Frame();
    EXPECT_EQ(Events(), "+SND_A hotkey ");
}

} // namespace
} // namespace guia

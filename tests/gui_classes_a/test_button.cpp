// Buttons and check boxes: event and sound sequences of press, release over,
// release elsewhere and entering while held; hold repeat timing; hot keys;
// state textures and their fall-backs; child tints; enable and disable
// events; check, uncheck, radio buttons and the tag passed to the script.
#include "gui_a_fixture.h"

#include "tsngui_stdclass_button.h"

namespace guia {
namespace {

// B spans x 100 to 200 and y 100 to 150, so (120, 120) is inside and (300, 300) outside; its hot
// key is H. The technique pack is loaded first because it defines TEQ_TEX, which every button
// uses.
class ButtonTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        engine->ResLoadResource("TEQ_GUITEST");
        MakeButton("button", "B", GUIRECT(100, 100, 100, 50), "H");
        b = Get<CGUIButton>("B");
    }
    // Each event parameter is given its own name as handler, and the fixture defines a logging on_
    // function for each. Each event also gets its own sound (click A, press B, gotfocus C,
    // lostfocus D, hotkey E), so the log shows which sound went with which event.
    void MakeButton(const char* cls, const std::string& id, GUIRECT coords, const char* hotkey)
    {
        Add(cls, id);
        Set(id, "coords", coords);
        Set(id, "technique", "TEQ_TEX");
        On(id);
        for (const char* e : {"on_click", "on_press", "on_gotfocus", "on_lostfocus", "on_hotkey"})
            Set(id, e, e);
        Set(id, "sound_click", "SND_A");
        Set(id, "sound_press", "SND_B");
        Set(id, "sound_gotfocus", "SND_C");
        Set(id, "sound_lostfocus", "SND_D");
        Set(id, "sound_hotkey", "SND_E");
        Set(id, "hotkey", hotkey);
    }
    // Runs the replay for `frames` frames; the events of all of them.
    std::string Run(const std::string& script, int frames)
    {
        // Events() drains the log, so the result holds only what these frames recorded.
        Replay("step 10\n" + script);
        Frames(frames);
        return Events();
    }
    CGUIButton* b = nullptr;
};

// The recorder sweeps playing sounds before logging each event, so a sound started with an event
// appears just ahead of it. The cases show: click when the button goes down, press only on a
// release over it, click again on re-entering while held, no click when the press began elsewhere,
// and a hot key with no focus events.
TEST_F(ButtonTest, EventSequencesWithTheirSoundsFirst)
{
    struct Case {
        const char* what;
        const char* script;
        const char* events;
    };
    const Case cases[] = {
        {"press and release over", "1 mousemove 120 120\n2 buttondown 1\n3 buttonup 1\n4 mousemove 300 300\n",
         "+SND_C gotfocus +SND_A click +SND_B press +SND_D lostfocus "},
        {"release elsewhere", "1 mousemove 120 120\n2 buttondown 1\n3 mousemove 300 300\n4 buttonup 1\n",
         "+SND_C gotfocus +SND_A click +SND_D lostfocus "},
        {"off and back on while held",
         "1 mousemove 120 120\n2 buttondown 1\n3 mousemove 300 300\n4 mousemove 120 120\n5 buttonup 1\n"
         "6 mousemove 300 300\n",
         "+SND_C gotfocus +SND_A click +SND_A click +SND_B press +SND_D lostfocus "},
        {"entering while held from elsewhere",
         "1 mousemove 300 300\n2 buttondown 1\n3 mousemove 120 120\n4 buttonup 1\n5 mousemove 300 300\n",
         "+SND_C gotfocus +SND_D lostfocus "},
        {"hot key with the mouse elsewhere", "1 mousemove 300 300\n2 keydown H\n3 keyup H\n", "+SND_E hotkey "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script, 6), c.events) << c.what;
        // Ending the stream lets the next case start its own replay.
        tsr::EndInputStream();
    }
}

// Frame 1 enters, 2 presses, 3 leaves while held (the press flag stays), 4 re-enters and 5
// releases. At frame 6, (199, 149) is still inside; at frame 7, x = 200 is past the right edge, so
// the state returns to normal.
TEST_F(ButtonTest, StatesAndThePressFlagAcrossFrames)
{
    Replay("step 10\n1 mousemove 120 120\n2 buttondown 1\n3 mousemove 300 300\n4 mousemove 120 120\n"
           "5 buttonup 1\n6 mousemove 199 149\n7 mousemove 200 149\n");
    struct Step {
        int32_t state;
        bool press;
    };
    const Step steps[] = {{GUIBTN_SELECTED, false}, {GUIBTN_PRESSED, true}, {GUIBTN_SELECTED, true},
                          {GUIBTN_PRESSED, true},   {GUIBTN_SELECTED, false}, {GUIBTN_SELECTED, false},
                          {GUIBTN_NORMAL, false}};
    for (const Step& s : steps) {
        Frame();
        EXPECT_EQ(b->GetState(), s.state) << "frame " << tsr::GetInputStreamFrame();
        EXPECT_EQ(b->IsPressFlagSet(), s.press) << "frame " << tsr::GetInputStreamFrame();
    }
}

// Once activerect is set, only (150, 100, 10, 10) takes the mouse. (120, 120), inside the
// coordinates, gets nothing, while (155, 105) gets the full sequence.
TEST_F(ButtonTest, ActiveRectIsTheClickableArea)
{
    Set("B", "activerect", GUIRECT(150, 100, 10, 10));
    Set("B", "coords", GUIRECT(100, 100, 100, 50));  // kept: the active rectangle is set
    EXPECT_FLOAT_EQ(Get("B", "activerect").GetRect().x, 150);
    EXPECT_EQ(Run("1 mousemove 120 120\n2 buttondown 1\n3 buttonup 1\n", 3), "");
    tsr::EndInputStream();
    EXPECT_EQ(Run("1 mousemove 155 105\n2 buttondown 1\n3 buttonup 1\n", 3),
              "+SND_C gotfocus +SND_A click +SND_B press ");
}

// The press comes at frame 2 and the release at 15, and no hold is reported from the release on.
// With start and interval both 0, a hold is reported every frame from the one after the press.
TEST_F(ButtonTest, HoldRepeatsAfterTheStartTimeEveryInterval)
{
    struct Case {
        float start, interval;
        std::vector<int> frames;  // press at frame 2, release at 15
    };
    const Case cases[] = {
        {0.5f, 0.1f, {7, 8, 9, 10, 11, 12, 13, 14}},
        {0.5f, 0.3f, {9, 12}},
        {0.0f, 0.0f, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    Add("button", "H");
    Set("H", "coords", GUIRECT(100, 100, 100, 50));
    On("H");
    Set("H", "on_hold", "on_hold");
    for (const Case& c : cases) {
        Set("H", "holdtime_start", c.start);
        Set("H", "holdtime_interval", c.interval);
        Replay("step 100\n1 mousemove 120 120\n2 buttondown 1\n15 buttonup 1\n");
        std::vector<int> got;
        for (int f = 1; f <= 20; ++f) {
            Frame();
            if (Events().find("hold") != std::string::npos)
                got.push_back(f);
        }
        EXPECT_EQ(got, c.frames) << c.start << " / " << c.interval;
        tsr::EndInputStream();
    }
    EXPECT_FLOAT_EQ(Get("H", "holdtime_start").GetFloat(), 0.0f);
}

// Setting texture_normal, or its other name texture, copies it into each state texture still
// unset, and a texture set earlier is kept. Setting selected or pressed first also fills the other
// of those two, as the third and fourth cases show.
TEST_F(ButtonTest, NormalTextureFillsTheOthersThatAreStillUnset)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> sets;
        const char* expected[4];  // normal, disabled, selected, pressed
    };
    const Case cases[] = {
        {{{"texture_normal", "TEX_RED"}}, {"TEX_RED", "TEX_RED", "TEX_RED", "TEX_RED"}},
        {{{"texture", "TEX_RED"}, {"texture_pressed", "TEX_BLUE"}}, {"TEX_RED", "TEX_RED", "TEX_RED", "TEX_BLUE"}},
        {{{"texture_pressed", "TEX_BLUE"}, {"texture_normal", "TEX_RED"}},
         {"TEX_RED", "TEX_RED", "TEX_BLUE", "TEX_BLUE"}},
        {{{"texture_selected", "TEX_GREEN"}, {"texture_disabled", "TEX_YELLOW"}, {"texture_normal", "TEX_RED"}},
         {"TEX_RED", "TEX_YELLOW", "TEX_GREEN", "TEX_GREEN"}},
    };
    // Each case gets a fresh button, X0 to X3, so no texture from an earlier case is already in
    // place.
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "X" + std::to_string(n++);
        Add("button", id);
        for (const auto& [param, tex] : c.sets)
            Set(id, param, tex);
        const char* params[4] = {"texture_normal", "texture_disabled", "texture_selected", "texture_pressed"};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(Get(id, params[i]).GetFloat(), float(engine->TexGetID(c.expected[i])))
                << id << " " << params[i];
        EXPECT_FLOAT_EQ(Get(id, "texture").GetFloat(), float(engine->TexGetID(c.expected[0])));
        EXPECT_EQ(Get<CGUIButton>(id)->GetTexture(), -1) << "the base texture is not used";
    }
}

// The child's effective colour is its own colour times the button's colour times the tint of the
// button's state. For pressed, red is 0.5 × 1 × 1 and alpha is 1 × 0.5 × 1.
TEST_F(ButtonTest, LookAndChildTintFollowTheState)
{
    Set("B", "texture_normal", "TEX_RED");
    Set("B", "texture_disabled", "TEX_GREEN");
    Set("B", "texture_selected", "TEX_BLUE");
    Set("B", "texture_pressed", "TEX_YELLOW");
    Set("B", "color", GUIRECT(1, 1, 1, 0.5f));
    Set("B", "childscolor_normal", GUIRECT(1, 0, 0, 1));
    Set("B", "childscolor_disabled", GUIRECT(0, 1, 0, 1));
    Set("B", "childscolor_selected", GUIRECT(0, 0, 1, 1));
    Set("B", "childscolor_pressed", GUIRECT(1, 1, 0, 1));
    Add("tile", "KID", "B");
    Set("KID", "color", GUIRECT(0.5f, 0.5f, 0.5f, 1));
    On("KID");
    // The move at frame 2 selects and the press at 3 presses. Command 4 before frame 4 disables
    // the button, so the release at 5 never reaches it.
    Replay("step 10\n2 mousemove 120 120\n3 buttondown 1\n5 buttonup 1\n");
    struct Step {
        uint32_t texture;
        GUIRECT tint;  // the button's colour times the tint of the state
        bool disable;
    };
    const Step steps[] = {
        {kRed, GUIRECT(1, 0, 0, 0.5f), false},     // 1: normal
        {kBlue, GUIRECT(0, 0, 1, 0.5f), false},    // 2: selected
        {kYellow, GUIRECT(1, 1, 0, 0.5f), false},  // 3: pressed
        {kGreen, GUIRECT(0, 1, 0, 0.5f), true},    // 4: disabled
    };
    for (const Step& s : steps) {
        if (s.disable)
            Command("B", 4);
        Frame(true);
        const GUIRECT& kid = Get<CGUIElement>("KID")->GetEffectiveColor();
        SCOPED_TRACE(tsr::GetInputStreamFrame());
        EXPECT_FLOAT_EQ(kid.x, s.tint.x * 0.5f);
        EXPECT_FLOAT_EQ(kid.y, s.tint.y * 0.5f);
        EXPECT_FLOAT_EQ(kid.width, s.tint.width * 0.5f);
        EXPECT_FLOAT_EQ(kid.height, s.tint.height);
        const uint32_t c = At(Pixels(), 195, 145);  // button only, half transparent over black
        // Half alpha over black halves each channel: kYellow 0xFFFF00 becomes 0x7F7F00, give or
        // take 2 per channel.
        const uint32_t want = ((s.texture >> 17 & 0x7F) << 16) | ((s.texture >> 9 & 0x7F) << 8) | (s.texture >> 1 & 0x7F);
        for (int sh : {16, 8, 0})
            EXPECT_NEAR(int(c >> sh & 255), int(want >> sh & 255), 2) << std::hex << c;
    }
    EXPECT_EQ(Events(), "+SND_C gotfocus +SND_A click ") << "a disabled button takes no input";
}

// Commands 3 and 4 enable and disable at once, with no frame. Of the five calls, only the first 4
// and the 3 after the second 4 change the state, so two events are logged. Handler parameters
// cannot be read back.
TEST_F(ButtonTest, EnableAndDisableEventsOnlyOnAChange)
{
    Set("B", "on_enable", "on_enable");
    Set("B", "on_disable", "on_disable");
    Command("B", 3);
    Command("B", 4);
    Command("B", 4);
    Command("B", 3);
    Command("B", 3);
    EXPECT_EQ(Events(), "disable enable ");
    EXPECT_EQ(ThrownDescription([&] { Get("B", "on_press"); }),
              "Cannot get GUI element param: unknown ID! ID = 71  Element ID = B");
}

// FIRST draws TEX_GREEN at z-order -1. B is disabled with only a disabled texture set, so it binds
// none of its own. At (150, 120), outside FIRST, B is expected to show green from the texture
// still in use.
TEST_F(ButtonTest, WithoutATextureNothingIsBound)
{
    Add("tile", "FIRST");
    Set("FIRST", "coords", GUIRECT(0, 0, 10, 10));
    Set("FIRST", "technique", "TEQ_TEX");
    Set("FIRST", "texture", "TEX_GREEN");
    Set("FIRST", "zorder", -1.0f);
    Set("FIRST", "visible", true);
    Set("B", "texture_disabled", "TEX_RED");  // ignored while the normal one is unset
    Command("B", 4);
    Replay("step 10\n");
    Frame(true);
    EXPECT_EQ(At(Pixels(), 150, 120), kGreen);
}

// ---- Check box ---------------------------------------------------------------

int g_nativeChecks = 0;
void NativeCheck() { ++g_nativeChecks; }

// C spans x 300 to 400, and kClick enters it at (320, 120), presses and releases. Focus sounds set
// to -1 leave only the gotfocus and lostfocus names in the log, and tag 5 is passed to the check
// handlers.
class CheckBoxTest : public ButtonTest {
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        MakeButton("checkbox", "C", GUIRECT(300, 100, 100, 50), "J");
        Set("C", "on_check", "on_check");
        Set("C", "on_uncheck", "on_uncheck");
        Set("C", "sound_check", "SND_B");
        Set("C", "sound_uncheck", "SND_D");
        Set("C", "sound_gotfocus", -1.0f);
        Set("C", "sound_lostfocus", -1.0f);
        Set("C", "tag", 5.0f);
        c = Get<CGUICheckBox>("C");
    }
    static constexpr const char* kClick = "1 mousemove 320 120\n2 buttondown 1\n3 buttonup 1\n";
    CGUICheckBox* c = nullptr;
};

// The check sound is logged after check(5), so it starts after the handler runs. The second click
// needs no gotfocus because the mouse never left.
TEST_F(CheckBoxTest, ClicksToggleWithTheTagAndTheSoundAfterTheEvent)
{
    EXPECT_EQ(Run(kClick, 3), "gotfocus +SND_A click check(5) +SND_B ");
    EXPECT_TRUE(Get("C", "checked").GetBool());
    tsr::EndInputStream();
    EXPECT_EQ(Run(kClick, 3), "+SND_A click uncheck(5) +SND_D ");
    EXPECT_FALSE(c->IsChecked());
    tsr::EndInputStream();
    // The hot key does not toggle; a release elsewhere neither.
    EXPECT_EQ(Run("1 mousemove 320 120\n1 keydown J\n2 keyup J\n3 buttondown 1\n4 mousemove 0 0\n5 buttonup 1\n", 5),
              "+SND_E hotkey +SND_A click lostfocus ");
    EXPECT_FALSE(c->IsChecked());
}

// Command 7 checks and 8 unchecks, and repeating one on an unchanged state logs nothing. A
// disabled box still changes state and logs the event, but without the sound.
TEST_F(CheckBoxTest, CommandsCheckOnceAndSoundOnlyWhileEnabled)
{
    Command("C", 7);
    Command("C", 7);
    EXPECT_EQ(Events(), "check(5) ") << "not effectively enabled before its first update: no sound";
    Replay("step 10\n");
    Frame();
    Command("C", 8);
    Command("C", 8);
    EXPECT_EQ(Events(), "uncheck(5) +SND_D ");
    Command("C", 4);
    Frame();
    Command("C", 7);
    EXPECT_EQ(Events(), "check(5) ");
    // A native handler is called without arguments.
    gui->RegisterActionFunction(NativeCheck, "NativeCheck");
    CGUIValue native;
    native.SetFunction(NativeCheck);
    // With the native handler on on_check, command 7 calls it once, while command 8 still runs the
    // script's on_uncheck.
    Set("C", "on_check", native);
    Command("C", 8);
    Command("C", 7);
    EXPECT_EQ(g_nativeChecks, 1);
    EXPECT_EQ(ThrownDescription([&] { Get("C", "on_check"); }),
              "Cannot get GUI element param: unknown ID! ID = 90  Element ID = C");
}

// Once a radio button is checked, clicks, focus and its hot key produce nothing and the state
// stays normal. Command 8 still unchecks it.
TEST_F(CheckBoxTest, CheckedRadioButtonIgnoresTheMouseAndItsHotKey)
{
    Set("C", "radiobutton", true);
    EXPECT_EQ(Run(kClick, 3), "gotfocus +SND_A click check(5) +SND_B ");
    tsr::EndInputStream();
    EXPECT_EQ(Run("1 mousemove 0 0\n2 mousemove 320 120\n3 buttondown 1\n4 buttonup 1\n5 keydown J\n", 5), "");
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(c->GetState(), GUIBTN_NORMAL);
    Command("C", 8);
    EXPECT_EQ(Events(), "uncheck(5) +SND_D ");
    EXPECT_TRUE(Get("C", "radiobutton").GetBool());
}

// When checked, texture_checked_normal and the checked tint (0, 0, 1, 1) take over, and the
// child's colour follows that tint. Hovering while checked uses texture_checked_selected.
TEST_F(CheckBoxTest, CheckedLookUsesTheCheckedTexturesAndTints)
{
    Set("C", "texture_normal", "TEX_RED");
    Set("C", "texture_checked_normal", "TEX_BLUE");
    Set("C", "texture_checked_selected", "TEX_GREEN");
    Set("C", "childscolor_normal", GUIRECT(1, 0, 0, 1));
    Set("C", "childscolor_checked_normal", GUIRECT(0, 0, 1, 1));
    Add("tile", "KID", "C");
    On("KID");
    EXPECT_FLOAT_EQ(Get("C", "texture_checked_pressed").GetFloat(), -1) << "not filled from the others";
    Replay("step 10\n");
    Frame(true);
    EXPECT_EQ(At(Pixels(), 350, 120), kRed);
    Command("C", 7);
    Frame(true);
    EXPECT_EQ(At(Pixels(), 350, 120), kBlue);
    EXPECT_FLOAT_EQ(Get<CGUIElement>("KID")->GetEffectiveColor().width, 1.0f);
    EXPECT_FLOAT_EQ(Get<CGUIElement>("KID")->GetEffectiveColor().x, 0.0f);
    tsr::EndInputStream();
    Replay("step 10\n1 mousemove 320 120\n");
    Frame(true);
    EXPECT_EQ(At(Pixels(), 350, 120), kGreen);
    // No checked texture for this look: the unchecked one.
    Command("C", 4);
    Frame(true);
    // The disabled look falls back to red, the unchecked texture filled from texture_normal.
    EXPECT_EQ(At(Pixels(), 350, 120), kRed);
}

} // namespace
} // namespace guia

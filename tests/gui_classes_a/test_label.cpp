// Labels and text boxes: alignment (floored), font colour index against the
// element colour, clipping to the rectangle, the font alpha; typing with
// Shift, "maxchars", Backspace, the ways editing ends, the cursor blink and
// "language".
#include "gui_a_fixture.h"

#include <cmath>

#include "tsngui_stdclass_label.h"

namespace guia {
namespace {

// Each test starts from one visible label "L" with its rectangle at (100, 100), 101 wide and 20
// high. The odd width makes centred text fall on a half pixel.
class LabelTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Add("label", "L");
        Set("L", "coords", GUIRECT(100, 100, 101, 20));
        Set("L", "visible", true);
        // The pointer is kept so tests can read values the label derives, such as text width and
        // text X, which are not parameters.
        label = Get<CGUILabel>("L");
    }
    // Pixels of the picture in a rectangle that are not black.
    struct Lit {
        int count = 0, reddish = 0, greenish = 0;
        int maxX = -1;
    };
    // Scans the half-open rectangle [x0, x1) x [y0, y1) of one grabbed picture. reddish counts
    // pixels whose only non-zero channel is red, greenish counts those whose green exceeds both
    // red and blue, and maxX stays -1 when nothing is lit.
    Lit LitIn(int x0, int y0, int x1, int y1)
    {
        const auto px = Pixels();
        Lit lit;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = At(px, x, y);
                // A zero pixel is taken as black background, so count measures only what was
                // drawn.
                if (c == 0)
                    continue;
                ++lit.count;
                const int r = int(c >> 16), g = int(c >> 8 & 255), b = int(c & 255);
                lit.reddish += r > 0 && g == 0 && b == 0;
                lit.greenish += g > r && g > b;
                lit.maxX = std::max(lit.maxX, x);
            }
        return lit;
    }
    CGUILabel* label = nullptr;
};

TEST_F(LabelTest, AlignmentPlacesTheTextOnWholePixels)
{
    Set("L", "font", "FNT_SANS16");
    Set("L", "text", "00000");
    struct Case {
        float alignment;
        float stored;
        float x;
    };
    // Text width 40 in a rectangle of width 101.
    const Case cases[] = {{1, 1, 100}, {2, 2, 130}, {3, 3, 161}, {0, 1, 100}, {4, 1, 100}, {2.7f, 2, 130}};
    Replay("step 10\n");
    // Worked through with x 100, width 101 and text width 40. Alignment 2 gives 100 + (101 - 40) /
    // 2 = 130.5, floored to 130, and alignment 3 gives 100 + 101 - 40 = 161. Alignments 0 and 4
    // fall back to 1, and 2.7 is stored as 2.
    for (const Case& c : cases) {
        Set("L", "alignment", c.alignment);
        Frame();
        EXPECT_FLOAT_EQ(Get("L", "alignment").GetFloat(), c.stored);
        // Left alignment leaves the reported width at 0; only the centred and right cases measure
        // the text.
        EXPECT_FLOAT_EQ(label->GetTextWidth(), c.stored == 1 ? 0.0f : 40.0f);
        EXPECT_FLOAT_EQ(label->GetTextX(), c.x) << "alignment " << c.alignment;
    }
    // The width follows the text, the scale and the spacing.
    Set("L", "alignment", 3.0f);
    // There is no Frame between these sets and the checks, so the width is recomputed as soon as
    // the scale or the text changes.
    Set("L", "font_scale", 2.0f);
    EXPECT_FLOAT_EQ(label->GetTextWidth(), engine->FontGetStringWidth("00000", label->GetFont(), 2.0f, 0.0f));
    Set("L", "text", "0");
    EXPECT_FLOAT_EQ(label->GetTextWidth(), engine->FontGetStringWidth("0", label->GetFont(), 2.0f, 0.0f));
}

TEST_F(LabelTest, ColourIndexOrElementColour)
{
    Set("L", "font", "FNT_SANS16");
    Set("L", "text", "00000");
    // The colour is passed as a GUIRECT read as red, green, blue and alpha, so this is opaque pure
    // red.
    Set("L", "color", GUIRECT(1, 0, 0, 1));
    Replay("step 10\n");
    Frame(true);
    // With font_color at its default, the element colour is used, so every lit pixel must be pure
    // red.
    Lit own = LitIn(100, 100, 200, 120);
    EXPECT_GT(own.count, 20);
    EXPECT_EQ(own.reddish, own.count) << "font_color -1: the element's colour";
    Set("L", "font_color", 3.0f);  // (0.25, 1, 0.25)
    Frame(true);
    Lit indexed = LitIn(100, 100, 200, 120);
    // The same count as before shows that the same glyphs were drawn and only their colour
    // changed.
    EXPECT_EQ(indexed.count, own.count);
    EXPECT_EQ(indexed.greenish, indexed.count) << "font_color 3: the font's colour 3";
    EXPECT_FLOAT_EQ(Get("L", "font_color").GetFloat(), 3);
}

TEST_F(LabelTest, WithoutAFontNothingIsDrawn)
{
    Set("L", "text", "00000");
    Set("L", "alignment", 2.0f);
    // Without a font the width stays 0 even for centred text, and the whole screen stays black.
    EXPECT_FLOAT_EQ(label->GetTextWidth(), 0.0f);
    Replay("step 10\n");
    Frame(true);
    EXPECT_EQ(LitIn(0, 0, 800, 600).count, 0);
}

TEST_F(LabelTest, LimitViewportClipsToTheRectangleAndRestoresTheScreen)
{
    Set("L", "font", "FNT_SANS16");
    Set("L", "text", "00000");
    // The label is 20 pixels wide and the text about 40, so unclipped glyphs reach past x = 125
    // and clipped ones stay below x = 120.
    Set("L", "coords", GUIRECT(100, 100, 20, 20));
    Add("label", "L2");
    Set("L2", "font", "FNT_SANS16");
    Set("L2", "text", "00000");
    // L2 is drawn after L. Its unclipped glyphs prove that the viewport is set back to the whole
    // screen once L is done.
    Set("L2", "coords", GUIRECT(300, 300, 20, 20));
    Set("L2", "visible", true);
    Replay("step 10\n");
    Frame(true);
    EXPECT_GT(LitIn(100, 100, 160, 120).maxX, 125) << "not clipped";
    Set("L", "limitviewport", true);
    Frame(true);
    const Lit clipped = LitIn(100, 100, 160, 120);
    EXPECT_GT(clipped.count, 0);
    EXPECT_LT(clipped.maxX, 120);
    EXPECT_GT(LitIn(300, 300, 360, 320).maxX, 325) << "the next element draws on the whole screen";
    // A rectangle far beyond the screen clips everything away.
    Set("L", "coords", GUIRECT(1e20f, -1e20f, 3e20f, 20));
    // Huge coordinates leave no glyphs anywhere in the checked area, which stops short of L2 at
    // (300, 300).
    Frame(true);
    EXPECT_EQ(LitIn(0, 0, 300, 300).count, 0);
}

TEST_F(LabelTest, FontAlphaIsScaledByTheParentsAlpha)
{
    // The parent tile's alpha 0.5 multiplies the child's font_alpha 0.6 into an effective 0.3,
    // while the stored parameter keeps 0.6.
    Add("tile", "P");
    Set("P", "color", GUIRECT(1, 1, 1, 0.5f));
    On("P");
    Add("label", "C", "P");
    Set("C", "font_alpha", 0.6f);
    Set("C", "visible", true);
    Replay("step 10\n");
    Frame();
    EXPECT_FLOAT_EQ(Get<CGUILabel>("C")->GetEffectiveFontAlpha(), 0.3f);
    EXPECT_FLOAT_EQ(Get("C", "font_alpha").GetFloat(), 0.6f);
}

// ---- Text box --------------------------------------------------------------

class TextBoxTest : public GuiTest {
protected:
    // A visible text box at (100, 100), 200 by 20. Each event handler is named after its
    // parameter, and the input sound SND_C appears in the recorded events as +SND_C.
    void SetUp() override
    {
        GuiTest::SetUp();
        Add("textbox", "T");
        Set("T", "coords", GUIRECT(100, 100, 200, 20));
        Set("T", "visible", true);
        Set("T", "font", "FNT_SANS16");
        for (const char* e : {"on_enable", "on_disable", "on_input"})
            Set("T", e, e);
        Set("T", "sound_input", "SND_C");
        t = Get<CGUITextBox>("T");
    }
    CGUITextBox* t = nullptr;
};

TEST_F(TextBoxTest, TextIsCutToMaxChars)
{
    struct Case {
        float maxchars;
        const char* text;
        const char* kept;
    };
    const Case cases[] = {{5, "abcdefg", "abcde"}, {5, "abc", "abc"}, {0, "abc", ""}, {-3, "abc", ""}};
    // Setting maxchars before text cuts the text on the set itself: 5 keeps "abcde", while 0 or a
    // negative maximum keeps nothing.
    for (const Case& c : cases) {
        Set("T", "maxchars", c.maxchars);
        Set("T", "text", c.text);
        EXPECT_STREQ(Get("T", "text").GetString(), c.kept) << c.maxchars << " " << c.text;
        EXPECT_EQ(t->GetDisplayedText(), c.kept);
    }
    EXPECT_FLOAT_EQ(Get("T", "maxchars").GetFloat(), 0) << "a negative maximum is 0";
    EXPECT_FLOAT_EQ(Get("T", "activerect").GetRect().width, 200) << "taken from the coords";
}

TEST_F(TextBoxTest, TypingWithShiftUpToMaxCharsAndBackspace)
{
    Set("T", "maxchars", 3.0f);
    // Frames are 10 ms. The click on the box starts editing, then a, B (with shift held) and 1
    // fill the three places. Z is refused, and four Backspaces remove the three characters and
    // fire once more on the empty text.
    Replay("step 10\n"
           "1 mousemove 110 105\n"
           "2 buttondown 1\n"
           "3 buttonup 1\n"
           "3 keydown A\n"
           "4 keyup A\n"
           "4 keydown LSHIFT\n"
           "5 keydown B\n"
           "6 keyup B\n"
           "6 keyup LSHIFT\n"
           "7 keydown 1\n"
           "8 keyup 1\n"
           "9 keydown Z\n"  // a fourth character: nothing
           "10 keyup Z\n"
           "11 keydown BACK\n"
           "12 keyup BACK\n"
           "13 keydown BACK\n"
           "14 keyup BACK\n"
           "15 keydown BACK\n"
           "16 keyup BACK\n"
           "17 keydown BACK\n"  // on an empty text: still a change
           "18 keyup BACK\n");
    Frame();
    EXPECT_EQ(Events(), "");
    Frame();
    EXPECT_EQ(Events(), "enable ");
    EXPECT_TRUE(t->IsEnabled());
    std::string typed;
    // Seven input events in all: three characters and four Backspaces. The refused Z gives neither
    // an event nor a sound.
    for (int f = 3; f <= 18; ++f) {
        Frame();
        typed += Events();
    }
    EXPECT_EQ(typed, "+SND_C input +SND_C input +SND_C input +SND_C input +SND_C input +SND_C input +SND_C input ");
    EXPECT_STREQ(Get("T", "text").GetString(), "");
}

TEST_F(TextBoxTest, TypedCharactersInOrder)
{
    // LSHIFT is held for B and again for 1, giving upper case and '!', while A and SPACE are typed
    // without it. The second LSHIFT is never released.
    Replay("step 10\n"
           "1 mousemove 110 105\n"
           "1 buttondown 1\n"
           "2 buttonup 1\n"
           "2 keydown A\n"
           "3 keyup A\n"
           "3 keydown LSHIFT\n"
           "4 keydown B\n"
           "5 keyup B\n"
           "5 keyup LSHIFT\n"
           "6 keydown SPACE\n"
           "7 keyup SPACE\n"
           "7 keydown LSHIFT\n"
           "8 keydown 1\n"
           "9 keyup 1\n");
    Frames(9);
    EXPECT_STREQ(Get("T", "text").GetString(), "aB !");
    EXPECT_EQ(Events(), "enable +SND_C input +SND_C input +SND_C input +SND_C input ");
}

TEST_F(TextBoxTest, CursorShowsAtOnceAndTogglesEveryBlinkTime)
{
    Set("T", "text", "ab");
    Set("T", "blink_time", 0.5f);
    // At 0.125 s per frame and a 0.5 s blink time, the cursor shows on the frame editing starts
    // and flips after every four frames, at frames 4 and 8.
    Replay("step 125\n"
           "1 mousemove 110 105\n"
           "1 buttondown 1\n"
           "2 buttonup 1\n");
    std::string shown;
    for (int f = 1; f <= 9; ++f) {
        Frame();
        shown += t->GetDisplayedText() + "|";
    }
    EXPECT_EQ(shown, "ab_|ab_|ab_|ab|ab|ab|ab|ab_|ab_|");
    Set("T", "blink_char", "#");
    // A blink time of 0 is raised to the 0.1 s minimum, and after these sets the cursor reads as
    // hidden. The next 0.125 s frame therefore makes exactly one toggle, showing the new
    // character.
    Set("T", "blink_time", 0.0f);
    EXPECT_FLOAT_EQ(Get("T", "blink_time").GetFloat(), 0.1f);
    EXPECT_FALSE(t->IsCursorShown());
    Frame();  // 0.125 s: one toggle
    EXPECT_EQ(t->GetDisplayedText(), "ab#");
    EXPECT_STREQ(Get("T", "text").GetString(), "ab") << "the text never holds the cursor";
    // A period far below a frame: one toggle per frame, no endless catch-up.
    Set("T", "blink_time", 1e-30f);
    Frame();
    EXPECT_EQ(t->GetDisplayedText(), "ab#");
    Frame();
    EXPECT_EQ(t->GetDisplayedText(), "ab");
}

TEST_F(TextBoxTest, EditingEndsOnReturnRightClickOrAClickElsewhere)
{
    const char* endings[] = {"3 keydown RETURN\n4 keyup RETURN\n", "3 buttondown 2\n4 buttonup 2\n",
                             "3 mousemove 400 400\n3 buttondown 1\n4 buttonup 1\n"};
    // Each ending is tried on a fresh replay. Editing starts at frame 1 showing only the cursor on
    // empty text, and two frames later the box is disabled with enable and then disable recorded.
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        Replay(std::string("step 10\n1 mousemove 110 105\n1 buttondown 1\n2 buttonup 1\n") + ending);
        Frame();
        EXPECT_TRUE(t->IsEnabled());
        EXPECT_EQ(t->GetDisplayedText(), "_");
        Frames(2);
        EXPECT_FALSE(t->IsEnabled());
        EXPECT_FALSE(t->IsEffectiveEnabled());
        EXPECT_EQ(t->GetDisplayedText(), "");
        EXPECT_EQ(Events(), "enable disable ");
        Frame();
        // The extra Frame and EndInputStream close this replay before the next ending starts its
        // own.
        tsr::EndInputStream();
    }
    // Each click outside ends editing again, with its event.
    Replay("step 10\n1 mousemove 400 400\n1 buttondown 1\n2 buttonup 1\n3 buttondown 1\n");
    // Two left clicks outside, at frames 1 and 3, give two disable events even though editing
    // never started.
    Frames(3);
    EXPECT_EQ(Events(), "disable disable ");
}

TEST_F(TextBoxTest, LanguageTwoTakesNoCharactersButBackspaceWorks)
{
    Set("T", "text", "xy");
    // Language 2 drops the typed A, yet Backspace still removes y and sounds once. Languages 0, 3
    // and -1 are all stored as 1.
    Set("T", "language", 2.0f);
    Replay("step 10\n"
           "1 mousemove 110 105\n"
           "1 buttondown 1\n"
           "2 buttonup 1\n"
           "2 keydown A\n"
           "3 keyup A\n"
           "3 keydown BACK\n"
           "4 keyup BACK\n");
    Frames(4);
    EXPECT_STREQ(Get("T", "text").GetString(), "x");
    EXPECT_EQ(Events(), "enable +SND_C input ");
    for (float l : {0.0f, 3.0f, -1.0f}) {
        Set("T", "language", l);
        EXPECT_FLOAT_EQ(Get("T", "language").GetFloat(), 1);
    }
}

} // namespace
} // namespace guia

// GUI values, the text forms of points and rectangles, enumerations and
// actions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/tsr_thrown.h"
#include "tsngui_datatypes.h"

using tsrtest::ThrownDescription;

namespace {

// One rectangle case: the text handed to ParseRect and the four fields it should yield, compared
// one by one.
struct RectCase {
    const char* text;
    GUIRECT expected;
};

TEST(GuiParse, RectTextForms)
{
    const RectCase cases[] = {
        {"10 20 200 32", {10, 20, 200, 32}},
        {"1 1 1 0.5", {1, 1, 1, 0.5f}},
        {"10 20 30 40 50", {10, 20, 30, 40}},      // a fifth number is ignored
        {"", {0, 0, 0, 0}},
        {"10   20 30 40", {10, 20, 30, 40}},       // a run of spaces counts once
        {" 10 20 30 40", {0, 10, 20, 30}},         // a leading space shifts the tokens
        {"-3 1e2 .5 7", {-3, 100, 0.5f, 7}},       // signs, exponents, decimals
        {"10\t20 30 40", {10, 30, 40, 0}},         // a tab is no separator: "10\t20" is one token
        {"12px 4", {12, 4, 0, 0}},                 // reading stops where the number ends
        {"abc 5", {0, 5, 0, 0}},                   // no number reads as 0
        {"5", {5, 0, 0, 0}},
    };
    // Each field is compared with EXPECT_FLOAT_EQ, so 0.5f and 1e2 match within float rounding.
    // The message quotes the text, so a leading space or a tab shows in a failure.
    for (const RectCase& c : cases) {
        const GUIRECT r = ParseRect(c.text);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << '"' << c.text << '"';
    }
}

struct PointCase {
    const char* text;
    float x, y;
};

TEST(GuiParse, PointTextForms)
{
    // Points follow the rectangle rules with two fields: a leading space puts 0 first, a third
    // number is dropped, and a trailing space after 10 leaves y at 0.
    const PointCase cases[] = {
        {"120 45", 120, 45},  {"10   20", 10, 20}, {" 10 20", 0, 10}, {"1 2 3", 1, 2},
        {"7", 7, 0},          {"", 0, 0},         {"-1.5 2e1", -1.5f, 20}, {"10 ", 10, 0},
    };
    for (const PointCase& c : cases) {
        const GUIPOINT p = ParsePoint(c.text);
        EXPECT_FLOAT_EQ(p.x, c.x) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(p.y, c.y) << '"' << c.text << '"';
    }
}

// The rectangle (0, 0, 10, 10) holds x and y from 0 up to, but not including, 10. So (0, 5) and
// (5, 0) are inside, while (10, 5), (5, 10) and (-0.5, 5) are outside.
TEST(GuiGeometry, PointInRectIncludesLeftAndTopEdgesOnly)
{
    const GUIRECT r(0, 0, 10, 10);
    EXPECT_TRUE(PointInRect(r, GUIPOINT(0.0f, 5.0f)));
    EXPECT_TRUE(PointInRect(r, GUIPOINT(5.0f, 0.0f)));
    EXPECT_FALSE(PointInRect(r, GUIPOINT(10.0f, 5.0f)));
    EXPECT_FALSE(PointInRect(r, GUIPOINT(5.0f, 10.0f)));
    EXPECT_FALSE(PointInRect(r, GUIPOINT(-0.5f, 5.0f)));
}

// Overlap needs a shared area. Rectangles meeting at x = 10 or y = 10 only touch, the one at (9,
// 9) shares a 1 by 1 square, and (2, 2, 2, 2) lies wholly inside.
TEST(GuiGeometry, RectsSharingAnEdgeDoNotOverlap)
{
    EXPECT_FALSE(RectsOverlap(GUIRECT(0, 0, 10, 10), GUIRECT(10, 0, 10, 10)));
    EXPECT_FALSE(RectsOverlap(GUIRECT(0, 0, 10, 10), GUIRECT(0, 10, 10, 10)));
    EXPECT_TRUE(RectsOverlap(GUIRECT(0, 0, 10, 10), GUIRECT(9, 9, 10, 10)));
    EXPECT_TRUE(RectsOverlap(GUIRECT(0, 0, 10, 10), GUIRECT(2, 2, 2, 2)));
}

// A value holds one typed payload. Each setter replaces the type, and a getter for any other type
// throws with its own text and type code 1.
TEST(GuiValue, EverySetterResetsTheOtherSlotsAndTheGetterChecksTheType)
{
    CGUIValue v(2.5f);
    EXPECT_EQ(v.GetType(), GUIVAL_FLOAT);
    v.SetString("text");
    EXPECT_EQ(v.GetType(), GUIVAL_STRING);
    EXPECT_STREQ(v.GetString(), "text");
    int32_t type = 0;
    EXPECT_EQ(ThrownDescription([&] { v.GetFloat(); }, &type), "CGUIValue error: current type is not float!");
    EXPECT_EQ(type, 1);  // an engine assertion: General

    // Every getter on a value of another type, with its own text.
    const CGUIValue none;
    EXPECT_EQ(none.GetType(), GUIVAL_NONE);
    EXPECT_EQ(ThrownDescription([&] { none.GetBool(); }), "CGUIValue error: current type is not boolean!");
    EXPECT_EQ(ThrownDescription([&] { none.GetString(); }), "CGUIValue error: current type is not string!");
    EXPECT_EQ(ThrownDescription([&] { none.GetFunction(); }),
              "CGUIValue error: current type is not function pointer!");
    EXPECT_EQ(ThrownDescription([&] { none.GetPoint(); }), "CGUIValue error: current type is not GUIPOINT!");
    EXPECT_EQ(ThrownDescription([&] { none.GetRect(); }), "CGUIValue error: current type is not GUIRECT!");
    EXPECT_EQ(ThrownDescription([&] { none.GetEnum(); }), "CGUIValue error: current type is not CGUIEnum*!");
    const CGUIValue flag(true);
    EXPECT_EQ(ThrownDescription([&] { flag.GetFloat(); }), "CGUIValue error: current type is not float!");
}

// An empty string stays a non-null empty text, and a copy keeps its own text when the original is
// set again.
TEST(GuiValue, EmptyStringIsEmptyNotNullAndCopiesDoNotShare)
{
    CGUIValue v("");
    ASSERT_NE(v.GetString(), nullptr);
    EXPECT_STREQ(v.GetString(), "");
    v.SetString("first");
    CGUIValue copy = v;
    v.SetString("second");
    EXPECT_STREQ(copy.GetString(), "first");
    // Set from its own text.
    v.SetString(v.GetString());
    // The text survives being set from a pointer into the value itself.
    EXPECT_STREQ(v.GetString(), "second");
}

// GetEnum gives back the very address passed to SetEnum, and each setter switches the reported
// type.
TEST(GuiValue, PointAndRectAndEnumPayloads)
{
    CGUIValue v(GUIPOINT(3, 4));
    EXPECT_FLOAT_EQ(v.GetPoint().y, 4.0f);
    v.SetRect(GUIRECT(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(v.GetRect().height, 4.0f);
    CGUIEnum e;
    v.SetEnum(&e);
    EXPECT_EQ(v.GetEnum(), &e);
    EXPECT_EQ(v.GetType(), GUIVAL_ENUM);
}

// Entries keep the order of Add, so index 1 is the second one added. An index past the end or
// below 0 throws std::out_of_range.
TEST(GuiEnum, ValuesByIndexAndOutOfRange)
{
    CGUIEnum e;
    EXPECT_EQ(e.GetCount(), 0);
    e.Add("f01", "TEX_A");
    e.Add("f02", "TEX_B");
    EXPECT_EQ(e.GetCount(), 2);
    EXPECT_EQ(e.GetValue(1), "TEX_B");
    EXPECT_EQ(e.GetName(0), "f01");
    EXPECT_THROW(e.GetValue(2), std::out_of_range);
    EXPECT_THROW(e.GetValue(-1), std::out_of_range);
}

int g_nativeCalls = 0;
void Native()
{
    ++g_nativeCalls;
}

// An action holds one kind at a time, and each setter switches it. SetFromValue accepts only a
// string (script) or a function value (native) and returns false for anything else. An empty
// action throws from Execute with type 2, while Run does nothing.
TEST(GuiAction, KindsAndTheFillingRule)
{
    CGUIAction a;
    EXPECT_EQ(a.GetKind(), GUIACTION_NONE);
    int32_t type = 0;
    EXPECT_EQ(ThrownDescription([&] { a.Execute(); }, &type), "Unknown action type!");
    EXPECT_EQ(type, 2);
    a.Run();  // no handler: nothing happens

    a.SetScriptFunction("OnThing");
    // Reset before Execute so the expected count of 1 comes from this call alone.
    g_nativeCalls = 0;
    a.SetNativeFunction(Native);  // the later one wins
    a.Execute();
    EXPECT_EQ(g_nativeCalls, 1);
    EXPECT_EQ(a.GetScriptFunction(), "OnThing");  // left as it was

    // A value of another type leaves the action unchanged.
    EXPECT_FALSE(a.SetFromValue(CGUIValue(1.0f)));
    EXPECT_EQ(a.GetKind(), GUIACTION_NATIVE);
    EXPECT_TRUE(a.SetFromValue(CGUIValue("Handler")));
    EXPECT_EQ(a.GetKind(), GUIACTION_SCRIPT);
    CGUIValue f;
    f.SetFunction(Native);
    EXPECT_TRUE(a.SetFromValue(f));
    EXPECT_EQ(a.GetKind(), GUIACTION_NATIVE);
}

}  // namespace

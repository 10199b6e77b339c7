// Flex and timer: what their handlers receive, frame by frame, on the
// virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "gui_b_fixture.h"
#include "tsngui_stdclass_flex.h"

namespace {

using guibtest::GuiTest;
using tsrtest::ThrownDescription;

// Counts calls of CountNative; the native-handler test zeroes it before its first frame, so the
// counts it checks start at 0.
int g_nativeCalls = 0;
void CountNative()
{
    ++g_nativeCalls;
}

class FlexTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Each handler writes to a Lua global that the tests read back with Eval: upd keeps the
        // latest ten update arguments joined by spaces, and red counts redraws.
        Lua("upd = '' red = 0\n"
            "function OnUpd(x, y, w, h, r, g, b, a, v, e)\n"
            "  upd = x..' '..y..' '..w..' '..h..' '..r..' '..g..' '..b..' '..a..' '..tostring(v)..' '..tostring(e)\n"
            "end\n"
            "function OnRedraw() red = red + 1 end\n");
        // F sits inside the scroll box W, so its coordinates are relative. The box at (100, 50)
        // plus F's (10, 20) gives the 110 70 that the handler receives.
        Add("scrollbox", "W");
        Place("W", GUIRECT(100, 50, 400, 300));
        Add("flex", "F", "W");
        Set("F", "coords", GUIRECT(10, 20, 30, 40));
        Set("F", "color", GUIRECT(1, 0.5f, 0.25f, 1));
        Set("F", "on_update", "OnUpd");
        Set("F", "on_redraw", "OnRedraw");
    }
};

TEST_F(FlexTest, UpdateHandlerGetsTenArgumentsEveryFrameAlsoWhileHiddenAndRedrawOnlyWhileVisible)
{
    Frame();
    // The last two arguments are visibility and enablement. A new flex starts with both false, yet
    // its update handler still runs, while Draw makes no redraw call.
    EXPECT_EQ(Eval("upd"), "110 70 30 40 1 0.5 0.25 1 false false");
    Draw();
    EXPECT_EQ(Eval("red"), "0");

    // After command 1 the visibility argument turns true, and the next Draw makes exactly one
    // redraw call.
    gui->ExecuteElementCommand("F", 1, 0.0f);
    Frame();
    EXPECT_EQ(Eval("upd"), "110 70 30 40 1 0.5 0.25 1 true false");
    Draw();
    EXPECT_EQ(Eval("red"), "1");

    gui->ExecuteElementCommand("F", 3, 0.0f);
    // F's enablement argument stays false while its parent W is disabled, and turns true only once
    // W is enabled again.
    Set("W", "enabled", false);
    Frame();
    EXPECT_EQ(Eval("upd"), "110 70 30 40 1 0.5 0.25 1 true false");
    Set("W", "enabled", true);
    Frame();
    EXPECT_EQ(Eval("upd"), "110 70 30 40 1 0.5 0.25 1 true true");
    // Nothing is left queued for the next script call.
    EXPECT_EQ(engine->GetCallParamCount(), 0u);
}

TEST_F(FlexTest, NativeHandlersGetNoArgumentsAndTheEventsCannotBeRead)
{
    gui->RegisterActionFunction(CountNative, "CountNative");
    CGUIValue native;
    native.SetFunction(CountNative);
    // The same native function serves as both handlers. It is called with nothing, so no
    // parameters are left queued on the engine.
    gui->SetElementParam("F", "on_update", native);
    gui->SetElementParam("F", "on_redraw", native);
    g_nativeCalls = 0;
    Frame();
    EXPECT_EQ(g_nativeCalls, 1);
    EXPECT_EQ(engine->GetCallParamCount(), 0u);
    Place("F", GUIRECT(0, 0, 5, 5));
    Frame();
    Draw();
    // One more frame and one draw after the placement bring the count from 1 to 3.
    EXPECT_EQ(g_nativeCalls, 3);

    // Parameter numbers 114 and 115 are unknown to the flex, so reading them throws with both the
    // number and the element ID in the message.
    for (int32_t number : {114, 115})
        EXPECT_EQ(ThrownDescription([&] { gui->GetElementParam("F", number); }),
                  "Cannot get GUI element param: unknown ID! ID = " + std::to_string(number) + "  Element ID = F");
}

TEST_F(FlexTest, NeitherUpdatesNorDrawsChildren)
{
    Lua("child = 0 function OnChild() child = child + 1 end");
    Add("flex", "C", "F");
    Place("F", GUIRECT(0, 0, 5, 5));
    Place("C", GUIRECT(0, 0, 5, 5));
    // C's handlers would raise child. Its staying at 0 after a frame and a draw shows that F
    // passes neither down.
    Set("C", "on_update", "OnChild");
    Set("C", "on_redraw", "OnChild");
    Frame();
    Draw();
    EXPECT_EQ(Eval("child"), "0");
}

// ---- timer ----

class TimerTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // factors collects the factor-action arguments in call order, separated by spaces; perm
        // and rnd count calls of the other two handlers.
        Lua("factors = '' perm = 0 rnd = 0\n"
            "function OnFactor(f) factors = factors..f..' ' end\n"
            "function OnPerm() perm = perm + 1 end\n"
            "function OnRandom() rnd = rnd + 1 end\n");
        Add("timer", "T");
        Set("T", "on_factoraction", "OnFactor");
        Set("T", "on_permanentaction", "OnPerm");
        Set("T", "on_randomaction", "OnRandom");
    }
    CGUITimer* Timer() { return As<CGUITimer>("T"); }
    // Each frame advances the virtual clock by 250 ms, so a 1 s period takes four frames and a 2 s
    // period eight.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame(250);
    }
};

TEST_F(TimerTest, FactorActionOverItsPeriodOnceOrLooped)
{
    const struct {
        float time;
        bool looped;
        int frames;
        const char* factors;
    } cases[] = {
        // Runs once through two seconds, then never again: no call at factor 1.
        {2.0f, false, 12, "0.125 0.25 0.375 0.5 0.625 0.75 0.875 "},
        // Looped: the frame that ends the period calls with factor 0.
        {1.0f, true, 9, "0.25 0.5 0.75 0 0.25 0.5 0.75 0 0.25 "},
    };
    for (const auto& c : cases) {
        Set("T", "factoraction_time", c.time);
        Set("T", "factoraction_looped", c.looped);
        // Commands 13 and 3 restart the period and let the timer run. Command 4 at the end of the
        // loop stops it, so the next case starts from a new period.
        gui->ExecuteElementCommand("T", 13, 0.0f);
        gui->ExecuteElementCommand("T", 3, 0.0f);
        Lua("factors = ''");
        Frames(c.frames);
        EXPECT_EQ(Eval("factors"), c.factors) << c.time;
        gui->ExecuteElementCommand("T", 4, 0.0f);
    }
    // Command 13 runs a finished period again.
    Set("T", "factoraction_looped", false);
    Set("T", "factoraction_time", 0.5f);
    gui->ExecuteElementCommand("T", 13, 0.0f);
    gui->ExecuteElementCommand("T", 3, 0.0f);
    Lua("factors = ''");
    // With a 0.5 s period the first frame reports 0.5 and the second ends the period without a
    // call; the two remaining frames add nothing.
    Frames(4);
    gui->ExecuteElementCommand("T", 13, 0.0f);
    Frames(2);
    EXPECT_EQ(Eval("factors"), "0.5 0.5 ");
}

TEST_F(TimerTest, PeriodOfZeroOrLessIsStoredAsASmallPositiveTime)
{
    // Zero, a negative time and NaN all end up as the class's minimum.
    for (float bad : {0.0f, -1.0f, NAN}) {
        Set("T", "factoraction_time", bad);
        EXPECT_FLOAT_EQ(GetF("T", "factoraction_time"), CGUITimer::kMinFactorTime);
    }
    Set("T", "factoraction_looped", true);
    gui->ExecuteElementCommand("T", 3, 0.0f);
    Frames(2);
    // Every frame ends a period: factor 0, never a division by zero.
    EXPECT_EQ(Eval("factors"), "0 0 ");
    Set("T", "factoraction_time", 0.25f);
    EXPECT_FLOAT_EQ(GetF("T", "factoraction_time"), 0.25f);
}

TEST_F(TimerTest, RunsOnlyWhileItAndItsAncestorsAreEnabled)
{
    // T2 sits under the scroll box W so that W's enablement can pause it. The fixture's timer T is
    // never enabled here, so perm counts only T2's calls.
    Add("scrollbox", "W");
    Place("W", GUIRECT(0, 0, 10, 10));
    Add("timer", "T2", "W");
    Set("T2", "coords", GUIRECT(0, 0, 1, 1));  // inside the box's view
    Set("T2", "on_permanentaction", "OnPerm");
    Set("T2", "factoraction_time", 1.0f);
    Set("T2", "on_factoraction", "OnFactor");
    Frames(2);
    EXPECT_EQ(Eval("perm"), "0");  // both start disabled
    gui->ExecuteElementCommand("T2", 3, 0.0f);
    Frames(1);
    EXPECT_EQ(Eval("perm"), "1");
    // Under a disabled parent it pauses: the factor does not move either.
    gui->ExecuteElementCommand("W", 4, 0.0f);
    Frames(3);
    gui->ExecuteElementCommand("W", 3, 0.0f);
    // With a 1 s period, the one enabled frame before the pause gave factor 0.25. The three paused
    // frames add nothing, so this frame gives 0.5.
    Frames(1);
    EXPECT_EQ(Eval("perm"), "2");
    EXPECT_EQ(Eval("factors"), "0.25 0.5 ");
}

TEST_F(TimerTest, RandomIntervalsAreTenthsFromTheMinimumBelowTheMaximum)
{
    // The first interval is 0.1 s.
    EXPECT_FLOAT_EQ(Timer()->GetRandomInterval(), 0.1f);
    const struct {
        float setMin, setMax;  // NAN: not set; the minimum is set first
        float min, max;
        std::set<int> tenths;  // the intervals seen, in tenths of a second
    } cases[] = {
        {1.0f, 1.5f, 1.0f, 1.5f, {10, 11, 12, 13, 14}},
        // A minimum at or above the maximum (0.1) raises it by 1 only.
        {3.0f, NAN, 3.0f, 1.1f, {30}},
        // A maximum not above the minimum becomes minimum + 1.
        {0.5f, 0.2f, 0.5f, 1.5f, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        // Below 0 the minimum is 0.
        {-2.0f, 0.3f, 0.0f, 0.3f, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        // Start from the defaults of a fresh timer.
        const std::string id = "R" + std::to_string(&c - cases);
        Add("timer", id);
        Set(id, "randomaction_mintime", c.setMin);
        if (!std::isnan(c.setMax))
            Set(id, "randomaction_maxtime", c.setMax);
        EXPECT_FLOAT_EQ(GetF(id, "randomaction_mintime"), c.min);
        EXPECT_FLOAT_EQ(GetF(id, "randomaction_maxtime"), c.max);
        std::set<int> seen;
        // Seeding the C random generator makes the 400 intervals repeat from run to run. After
        // each command 13 the interval is read, must lie within 1e-5 of a whole tenth, and that
        // tenth is collected.
        std::srand(7);
        for (int i = 0; i < 400; ++i) {
            gui->ExecuteElementCommand(id, 13, 0.0f);
            const float interval = As<CGUITimer>(id)->GetRandomInterval();
            const int tenths = static_cast<int>(std::lround(interval * 10.0f));
            EXPECT_NEAR(interval, tenths * 0.1f, 1e-5f);
            seen.insert(tenths);
        }
        EXPECT_EQ(seen, c.tenths) << id;
    }
}

TEST_F(TimerTest, RandomActionAtTheEndOfEachInterval)
{
    // min 0.5, max 0.6: one possible interval, 0.5 s.
    Set("T", "randomaction_mintime", 0.5f);
    Set("T", "randomaction_maxtime", 0.6f);
    gui->ExecuteElementCommand("T", 3, 0.0f);
    std::string fired;
    for (int i = 0; i < 6; ++i) {
        // With a 0.5 s interval and 250 ms frames the action fires on every second frame, after
        // frames 2, 4 and 6.
        Frame(250);
        fired += Eval("rnd");
    }
    EXPECT_EQ(fired, "011223");
}

}  // namespace

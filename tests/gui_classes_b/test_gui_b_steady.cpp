// A screen of every class of this folder, in the steady state: once the
// first frames have sized their buffers, a frame of update and drawing
// makes no heap allocation (handlers in Lua included; Lua's own memory is
// not C++'s operator new).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "gui_b_fixture.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace

// AddressSanitizer keeps its own operator new and delete, which a
// replacement here would mix with; under it the count is not taken.
#if defined(__SANITIZE_ADDRESS__)
#define GUI_B_COUNT_ALLOCATIONS 0
#else
#define GUI_B_COUNT_ALLOCATIONS 1

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The matching release of the replacement above (the compiler cannot see
// that the two belong together).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace {

using guibtest::GuiTest;

TEST_F(GuiTest, FramesOfEveryClassAllocateNothingOnceRunning)
{
    if (!GUI_B_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "the sanitizer's allocator is not counted";
    ASSERT_GE(Texture("TEX_A", 0xFF0000), 0);
    ASSERT_GE(Texture("TEX_B", 0x00FF00), 0);
    Lua("n = 0\n"
        "function Count() n = n + 1 end\n"
        "function Args(...) n = n + 1 end\n");
    Add("scrollbox", "BOX");
    Place("BOX", GUIRECT(0, 0, 400, 300));
    Set("BOX", "scrolly", 10.0f);

    Add("flex", "F", "BOX");
    Place("F", GUIRECT(10, 20, 30, 40));
    Set("F", "on_update", "Args");
    Set("F", "on_redraw", "Count");

    Add("timer", "T", "BOX");
    Place("T", GUIRECT(0, 0, 1, 1));
    Set("T", "on_permanentaction", "Count");
    Set("T", "on_factoraction", "Args");
    Set("T", "on_randomaction", "Count");
    Set("T", "factoraction_looped", true);
    Set("T", "randomaction_maxtime", 0.05f);

    CGUIEnum frames;
    frames.Add("a", "TEX_A");
    frames.Add("b", "TEX_B");
    CGUIValue framesValue;
    framesValue.SetEnum(&frames);
    Add("animtile", "A", "BOX");
    Place("A", GUIRECT(0, 0, 40, 40));
    gui->SetElementParam("A", "enum_frames", framesValue);
    Set("A", "looped", true);
    Set("A", "time_animcycle", 0.3f);
    Set("A", "scale_middle", 2.0f);
    Set("A", "angle_end", 90.0f);

    for (const char* cls : {"verscroll", "horscroll"}) {
        Add(cls, cls, "BOX");
        Place(cls, GUIRECT(100, 100, 100, 100));
        Set(cls, "maxvalue", 50.0f);
        Set(cls, "pagesize", 5.0f);
        Set(cls, "texture", "TEX_A");
        Set(cls, "on_scroll", "Count");
        Set(cls, "drawscheme", 4.0f);
    }

    Add("listbox", "L");
    Place("L", GUIRECT(450, 100, 200, 100));
    Set("L", "cellheight", 20.0f);
    Set("L", "cellscount", 20.0f);
    Set("L", "scroll_enabled", true);
    Set("L", "checkedcell", 3.0f);
    Set("L", "on_redrawcell", "Args");
    Set("L", "on_prepareframe", "Args");
    Set("L", "on_selectcell", "Count");

    // The mouse over the list and the bars, the wheel turning: the input
    // paths run too.
    MoveTo(150, 150);
    for (int i = 0; i < 5; ++i) {
        Frame();
        Draw();
    }
    // The whole frame is counted: the engine's update (messages, timer,
    // input, sound), the GUI's update and drawing, the scene around it.
    g_allocations = 0;
    for (int i = 0; i < 20; ++i) {
        tsr::AdvanceVirtualClock(i % 2 ? 16 : 17);
        g_counting = true;
        InputEngineTest::Frame();
        gui->Update();
        engine->SceneBegin();
        engine->TechApplyByStrID("TEQ_FLAT");
        gui->Render();
        engine->SceneEnd();
        g_counting = false;
    }
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_NE(Eval("n"), "0");
}

}  // namespace

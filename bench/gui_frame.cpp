// The GUI's cost per frame: Update + Render of a screen of 1,000 elements
// of every class (windows of tiles, buttons, check boxes, labels, text
// boxes, animated tiles, scroll bars, list boxes, scroll boxes, flex and
// timers), offscreen, beside the same frame without the GUI. Counters give
// the CPU time per element and the heap allocations per frame in the steady
// state (operator new is counted).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "ctesser.h"
#include "platform/clock/tsr_clock.h"
#include "platform/gfx/tsr_gfx.h"
#include "tsngui_ctessergui_main.h"

namespace {

// Bumped by every call to the replaced operator new below, and also by array new, whose default
// form calls it. It is only a running count read as differences, so relaxed ordering is enough.
std::atomic<uint64_t> g_allocations{0};

}  // namespace

// The replacements pair malloc with free, which the compiler cannot see
// across the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request still asks malloc for one byte, so each call returns a distinct pointer
    // that is not null. A failed malloc throws, as the standard operator new must.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

// One window of 50 elements, the mix of a real screen (a dialog of
// buttons, labels and a list).
std::string Window(int w)
{
    const std::string n = std::to_string(w);
    const int x = (w % 5) * 160, y = (w / 5) * 150;
    std::string s = "<window id=\"W" + n + "\" coords=\"" + std::to_string(x) + " " + std::to_string(y) +
                    " 150 140\" color_shown=\"1 1 1 1\" location_shown=\"" + std::to_string(x) + " " +
                    std::to_string(y) + "\" time_showhide=\"0.2\" visible=\"1\" enabled=\"1\">\n";
    auto el = [&](const std::string& cls, const std::string& id, int i, const std::string& extra) {
        // Children are laid out 5 per row at steps of 28 and 13; child i = 12 sits at (61, 31),
        // and the last child, 48, at (117, 122), which is still inside the 150 x 140 window. The
        // ids join class letter, window and index, e.g. "B3_20", so they stay unique across
        // windows.
        s += "  <" + cls + " id=\"" + id + n + "_" + std::to_string(i) + "\" coords=\"" + std::to_string(5 + (i % 5) * 28) +
             " " + std::to_string(5 + (i / 5) * 13) + " 26 12\" technique=\"TEQ_SOLID\" visible=\"1\" enabled=\"1\" " +
             extra + "/>\n";
    };
    int i = 0;
    for (int k = 0; k < 14; ++k)
        el("tile", "T", i++, "texture=\"TEX_F\" color=\"0.5 0.5 1 1\"");
    for (int k = 0; k < 6; ++k)
        el("advtile", "A", i++, "texture=\"TEX_F\" on_click=\"OnClick\"");
    for (int k = 0; k < 6; ++k)
        el("button", "B", i++,
           "texture_normal=\"TEX_F\" texture_selected=\"TEX_F\" texture_pressed=\"TEX_F\" on_click=\"OnClick\" "
           "tip=\"TIP" + n + "\"");
    for (int k = 0; k < 3; ++k)
        el("checkbox", "C", i++, "texture_normal=\"TEX_F\" texture_checked_normal=\"TEX_F\"");
    for (int k = 0; k < 8; ++k)
        el("label", "L", i++, "font=\"FNT_SANS16\" text=\"Label text\" font_color=\"0\"");
    for (int k = 0; k < 2; ++k)
        el("textbox", "X", i++, "font=\"FNT_SANS16\" text=\"typed\" maxchars=\"20\"");
    for (int k = 0; k < 2; ++k)
        el("animtile", "N", i++, "enum_frames=\"ENM_F\" time_animcycle=\"0.5\" looped=\"1\"");
    el("verscroll", "V", i++, "minvalue=\"0\" maxvalue=\"100\" pagesize=\"10\" texture=\"TEX_F\"");
    el("horscroll", "H", i++, "minvalue=\"0\" maxvalue=\"100\" pagesize=\"10\" texture=\"TEX_F\"");
    el("listbox", "LB", i++, "cellheight=\"4\" cellscount=\"10\" texture=\"TEX_F\"");
    el("scrollbox", "SB", i++, "");
    el("flex", "F", i++, "");
    for (int k = 0; k < 3; ++k)
        el("timer", "M", i++, "factoraction_time=\"1\" factoraction_looped=\"1\"");
    s += "</window>\n";
    return s;
}

class Fixture {
public:
    // setenv with overwrite 0 lets drivers already set in the environment win. The folder name
    // includes the pid, so concurrent runs do not share a folder.
    Fixture()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_dir = fs::temp_directory_path() / ("tsr_bench_gui_" + std::to_string(getpid()));
        const fs::path example = fs::path(TSR_BENCH_SOURCE_DIR) / "examples" / "hello" / "DATA";
        fs::create_directories(m_dir / "DATA" / "g");
        for (const char* sub : {"gfx", "fonts"})
            fs::copy(example / sub, m_dir / "DATA" / sub, fs::copy_options::recursive);
        std::ofstream(m_dir / "DATA" / "bench.xml")
            << "<respack>\n"
               "  <r id=\"TEQ_G\" typeid=\"TECHNIQUE\" filename=\"g\\tech.xml\" tag=\"1\"/>\n"
               "  <r id=\"TEX_F\" typeid=\"TEXTURE\" filename=\"gfx\\tile.png\" data1=\"3\" data2=\"1\"/>\n"
               "  <r id=\"FNT_SANS16\" typeid=\"FONT\" filename=\"fonts\\sans16.xml\"/>\n"
               "  <r id=\"TEX_FONT_SANS16\" typeid=\"TEXTURE\" filename=\"fonts\\sans16.png\" data1=\"3\" data2=\"1\"/>\n"
               "  <r id=\"TEQ_FONTPACK\" typeid=\"TECHNIQUE\" filename=\"fonts\\fonttech.xml\"/>\n"
               "  <r id=\"ENM_F\" typeid=\"GUIENUMDATA\" filename=\"g\\enm.xml\"/>\n"
               "  <r id=\"GUI_BENCH\" typeid=\"GUIDATA\" filename=\"g\\screen.xml\" tag=\"2\"/>\n"
               "</respack>\n";
        std::ofstream(m_dir / "DATA" / "g" / "tech.xml")
            << "<techniquespack><technique id=\"TEQ_SOLID\" alphablending=\"ON\" absrc=\"SRCALPHA\" "
               "abdest=\"INVSRCALPHA\" s0_colorop=\"MODULATE\" s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\" "
               "s1_colorop=\"DISABLE\"/></techniquespack>";
        std::ofstream(m_dir / "DATA" / "g" / "enm.xml") << "<guienum f1=\"TEX_F\" f2=\"TEX_F\"/>";
        std::string screen = "<desktop>\n";
        for (int w = 0; w < 20; ++w)
            screen += Window(w);
        std::ofstream(m_dir / "DATA" / "g" / "screen.xml") << screen << "</desktop>\n";
        // The engine reads DATA from the current folder, so the working directory must change
        // before ResInit.
        fs::current_path(m_dir);

        // A virtual clock makes time advance only by EngineStep's 16 ms, so every run sees the
        // same animation timings.
        tsr::UseVirtualClock(1000);
        tsr::gfx::SetFrameLimit(0);
        engine = std::make_unique<CTesser>();
        engine->ResInit();
        engine->GfxPreInit(800, 600);
        engine->GfxInit(3, true);
        engine->InpInit();
        engine->ScrInit();
        // The script defining OnClick is loaded before the tag-2 screen whose buttons and tiles
        // name it as their click handler.
        const std::string script = "clicks = 0 function OnClick() clicks = clicks + 1 end";
        engine->ScrLoadScript(script.data(), static_cast<int32_t>(script.size()), "BENCH");
        gui = std::make_unique<CTesserGUI>();
        // Tag 1 holds the technique and tag 2 the screen built from the generated windows.
        engine->ResLoadResources(1);
        engine->ResLoadResources(2);
        // Windows appear by their show command (with their animation).
        for (int w = 0; w < 20; ++w)
            gui->ExecuteElementCommand("W" + std::to_string(w), GUICMD_SHOW, 0.0f);
    }
    ~Fixture()
    {
        // The GUI is released before the engine. The working directory is left before the folder
        // is removed, and the error_code overloads keep the destructor from throwing.
        gui.reset();
        engine.reset();
        std::error_code ignored;
        fs::current_path(m_dir.parent_path(), ignored);
        fs::remove_all(m_dir, ignored);
    }

    // Elements besides the desktop (and the tool tips, drawn only when shown).
    int64_t Elements() const { return gui->GetElementCount() - 1; }

    void EngineStep()
    {
        // Each step is 16 ms of virtual time, so the windows' 0.2 s show animation ends after 13
        // steps, well within the 30 warm-up frames.
        tsr::AdvanceVirtualClock(16);
        engine->UpdateAllSystems();
    }
    void Frame(bool withGui)
    {
        EngineStep();
        if (withGui)
            gui->Update();
        // The scene is ended but never presented, so the figures leave out presentation.
        engine->SceneBegin();
        engine->SceneClearScreen(0.0f, 0.0f, 0.0f);
        if (withGui)
            gui->Render();
        engine->SceneEnd();
    }

    std::unique_ptr<CTesser> engine;
    std::unique_ptr<CTesserGUI> gui;

private:
    fs::path m_dir;
};

// A function-local static, built on the first benchmark's call outside its timed loop and shared
// by all of them, so the folder and engine are set up once.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Report(benchmark::State& state, uint64_t allocations, int64_t elements)
{
    const double frames = static_cast<double>(state.iterations());
    // allocs_per_frame is the measured delta divided by the iteration count.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    if (elements > 0)
        state.counters["ns_per_element"] =
            benchmark::Counter(static_cast<double>(elements) * frames, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
    state.counters["elements"] = static_cast<double>(elements);
}

// The whole frame: engine step, GUI update, scene with the GUI drawn.
void BM_FrameWithGui(benchmark::State& state)
{
    Fixture& f = Shared();
    for (int i = 0; i < 30; ++i)  // steady state: animations done, lazy loads made
        f.Frame(true);

    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        f.Frame(true);
    Report(state, g_allocations.load() - before, f.Elements());
}
BENCHMARK(BM_FrameWithGui)->Unit(benchmark::kMicrosecond);

// The same frame without the GUI.
void BM_FrameWithoutGui(benchmark::State& state)
{
    Fixture& f = Shared();
    // The GUI remains loaded but is neither updated nor drawn, so the difference from
    // BM_FrameWithGui is the GUI's cost.
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        f.Frame(false);
    Report(state, g_allocations.load() - before, 0);
}
BENCHMARK(BM_FrameWithoutGui)->Unit(benchmark::kMicrosecond);

// The GUI alone, Update and Render apart (Render inside an open scene);
// the rest of the frame runs untimed.
void GuiPart(benchmark::State& state, bool update)
{
    Fixture& f = Shared();
    for (int i = 0; i < 30; ++i)
        f.Frame(true);
    uint64_t allocations = 0;
    // Everything except the measured call runs paused, so each iteration is still a full frame.
    // For Render, Update runs first so the drawing reflects this frame's state; for Update, Render
    // follows inside the open scene. Allocations are counted only across the measured call.
    for (auto _ : state) {
        state.PauseTiming();
        f.EngineStep();
        if (!update)
            f.gui->Update();
        f.engine->SceneBegin();
        const uint64_t before = g_allocations.load();
        state.ResumeTiming();
        if (update)
            f.gui->Update();
        else
            f.gui->Render();
        state.PauseTiming();
        allocations += g_allocations.load() - before;
        if (update)
            f.gui->Render();
        f.engine->SceneEnd();
        state.ResumeTiming();
    }
    Report(state, allocations, f.Elements());
}
// Registers two benchmarks, GuiPart/Update and GuiPart/Render, each passing its bool as update.
BENCHMARK_CAPTURE(GuiPart, Update, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GuiPart, Render, false)->Unit(benchmark::kMicrosecond);

}  // namespace

// Kelpie as a player starts it, beside LOVE 11 starting a hello world, and
// the CPU cost of one of Kelpie's frames:
//  - BM_KelpieStartup / BM_LoveStartup: wall time from the start of the
//    process to the end of its first presented frame (the program quits
//    after that frame), headless, median of 11 runs of each with the runs
//    of the two alternating, with the median CPU time of the process
//    (cpu_ms); both also report the peak resident memory of a run of 30
//    frames (max_rss_MiB);
//  - BM_KelpieFrame/menu and /slide: CPU time of the main thread for one
//    frame of the game's own work (board input, GUI update, piece, drawing
//    up to the scene's end; present excluded), at the main menu and while
//    the piece slides across the board.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CTesser/ctesser.h"
#include "CTesserGUI/tsngui_ctessergui_main.h"
#include "Kelpie/cgame_element.h"
#include "Kelpie/engineroutine.h"
#include "Kelpie/gamelogic_main.h"
#include "Kelpie/gameplay_main.h"
#include "Kelpie/resload_functions.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 11; // runs of each program, alternating

fs::path MakeFolder(const char* what)
{
    std::string pattern = (fs::temp_directory_path() / (std::string("tsr_bench_") + what + "_XXXXXX")).string();
    return mkdtemp(pattern.data());
}

fs::path SourceDir()
{
    if (const char* dir = std::getenv("TSR_SOURCE_DIR"))
        return dir;
    return TSR_SOURCE_DIR_DEFAULT;
}

std::string Kelpie()
{
    // build/bench/bench_kelpie_game -> build/Kelpie/kelpie
    return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "Kelpie" / "kelpie").string();
}

struct RunResult {
    double seconds = -1.0;
    double cpuSeconds = 0.0; // user and system time of the whole process
    double maxRssMiB = 0.0;
};

// Runs a program headless in `dir` and waits; wall time and peak RSS.
RunResult Run(const std::vector<std::string>& argv, const fs::path& dir, const std::vector<std::string>& env)
{
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return result;
}

// One program's start-up: how to run it for one frame and for 30.
struct Program {
    std::vector<std::string> oneFrame, thirtyFrames;
    fs::path dir;
    std::vector<std::string> env1, env30;
};

struct StartupFigures {
    bool ok = false;
    std::vector<double> seconds, cpuSeconds;
    double maxRssMiB = 0.0;
};

// Both programs' runs alternate, so that a machine that speeds up or slows
// down meanwhile (other work, the host) weighs on both alike.
struct PairedStartup {
    StartupFigures kelpie, love;
};

PairedStartup MeasurePaired(const Program& kelpie, const Program* love)
{
    PairedStartup out;
    out.kelpie.ok = true;
    out.love.ok = love != nullptr;
    for (int i = 0; i < kRuns; ++i) {
        for (int which = 0; which < 2; ++which) {
            const Program* p = which == 0 ? &kelpie : love;
            StartupFigures& f = which == 0 ? out.kelpie : out.love;
            if (!p || !f.ok)
                continue;
            const RunResult r = Run(p->oneFrame, p->dir, p->env1);
            if (r.seconds < 0) {
                f.ok = false;
                continue;
            }
            f.seconds.push_back(r.seconds);
            f.cpuSeconds.push_back(r.cpuSeconds);
        }
    }
    out.kelpie.maxRssMiB = Run(kelpie.thirtyFrames, kelpie.dir, kelpie.env30).maxRssMiB;
    if (love && out.love.ok)
        out.love.maxRssMiB = Run(love->thirtyFrames, love->dir, love->env30).maxRssMiB;
    return out;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(benchmark::State& state, const StartupFigures& f)
{
    for (auto _ : state) {
        if (!f.ok || f.seconds.empty()) {
            state.SkipWithError("the program failed");
            return;
        }
        // On a busy machine the wall time mostly measures the wait for a
        // core; the process's own CPU time is the steadier figure.
        state.counters["cpu_ms"] = Median(f.cpuSeconds) * 1000.0;
        state.SetIterationTime(Median(f.seconds));
        state.counters["max_rss_MiB"] = f.maxRssMiB;
        state.counters["fastest_ms"] = *std::min_element(f.seconds.begin(), f.seconds.end()) * 1000.0;
    }
}

// LOVE 11's hello world: one line of text; it quits once its first frame
// has been presented (or after TSR_BENCH_FRAMES frames).
const char* kLoveMain = R"(local frames, limit = 0, tonumber(os.getenv("TSR_BENCH_FRAMES") or "1")
function love.draw()
    love.graphics.print("Hello World", 400, 300)
end
function love.update()
    if frames >= limit then love.event.quit() end
    frames = frames + 1
end
)";
const char* kLoveConf = R"(function love.conf(t)
    t.window.width = 800
    t.window.height = 600
    t.window.vsync = 0
end
)";

// Measured once, for both benchmarks.
const PairedStartup& Startup()
{
    static const PairedStartup figures = [] {
        const fs::path kdir = MakeFolder("kelpie");
        fs::copy(SourceDir() / "DATA", kdir / "DATA", fs::copy_options::recursive);
        fs::remove(kdir / "DATA" / "kelpiehs.dat");
        const std::vector<std::string> kenv = {"TSR_FRAME_LIMIT=0", "TSR_LOCK_DIR=" + kdir.string()};
        const Program kelpie{{Kelpie(), "--frames", "1"}, {Kelpie(), "--frames", "30"}, kdir, kenv, kenv};

        const bool haveLove = std::system("command -v love >/dev/null 2>&1") == 0;
        const fs::path ldir = MakeFolder("love");
        std::ofstream(ldir / "main.lua") << kLoveMain;
        std::ofstream(ldir / "conf.lua") << kLoveConf;
        const Program love{{"love", ldir.string()}, {"love", ldir.string()}, ldir, {"TSR_BENCH_FRAMES=1"},
                           {"TSR_BENCH_FRAMES=30"}};

        PairedStartup result = MeasurePaired(kelpie, haveLove ? &love : nullptr);
        fs::remove_all(kdir);
        fs::remove_all(ldir);
        return result;
    }();
    return figures;
}

void BM_KelpieStartup(benchmark::State& state)
{
    Report(state, Startup().kelpie);
}
BENCHMARK(BM_KelpieStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoveStartup(benchmark::State& state)
{
    if (std::system("command -v love >/dev/null 2>&1") != 0) {
        state.SkipWithError("love is not installed");
        return;
    }
    Report(state, Startup().love);
}
BENCHMARK(BM_LoveStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The game started in this process as kelpie starts it, up to its main
// window, in a folder of its own.
struct InProcessGame {
    InProcessGame()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("TSR_FRAME_LIMIT", "0", 0);
        old = fs::current_path();
        dir = MakeFolder("kelpieframe");
        fs::copy(SourceDir() / "DATA", dir / "DATA", fs::copy_options::recursive);
        fs::remove(dir / "DATA" / "kelpiehs.dat");
        fs::current_path(dir);
        Engine = new CTesser();
        Engine_InitResourcesSubsystem();
        Engine->GfxPreInit(800, 600);
        Engine->GfxInit(2, false);
        Engine->InpInit();
        Engine->SfxInit(44100);
        Engine->ScrInit();
        GUI = new CTesserGUI();
        RegisterGameActions();
        for (int32_t tag = 1; tag <= 9; ++tag)
            Engine->ResLoadResources(tag);
        GamePlay_Init();
        GuiCommand("WND_DTP_MAINWINDOW", 1);
        for (int i = 0; i < 120; ++i) // the main window's fade-in
            Step();
    }
    ~InProcessGame()
    {
        GameShutdown();
        delete Engine;
        Engine = nullptr;
        fs::current_path(old);
        fs::remove_all(dir);
    }
    static void Step()
    {
        Engine->UpdateAllSystems();
        FrameCallback();
    }
    fs::path old, dir;
};

InProcessGame& TheGame()
{
    static InProcessGame game;
    return game;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One frame, timed on the main thread's CPU clock; the engine's own
// per-frame step (messages, timer, input, sound) and the present run
// outside the timed part.
void TimedFrames(benchmark::State& state)
{
    for (auto _ : state) {
        Engine->UpdateAllSystems();
        const double start = ThreadSeconds();
        FrameUpdate();
        FrameDraw();
        state.SetIterationTime(ThreadSeconds() - start);
        Engine->ScenePresent();
    }
}

void BM_KelpieFrame_Menu(benchmark::State& state)
{
    TheGame();
    DeletePiece();
    GameState = GAME_NOTSTARTED;
    TimedFrames(state);
}
BENCHMARK(BM_KelpieFrame_Menu)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_KelpieFrame_Slide(benchmark::State& state)
{
    TheGame();
    // A whole board to cross, and a slide slow enough never to end here.
    ActionTime.SetFromText("100000");
    NewGame();
    Piece = std::make_unique<CGameElement>(0, 0);
    Board.At(0, 0) = CELL_COVERED;
    RequestedDirection = LevelDesc.sizeX > 1 && Board.At(1, 0) == CELL_FREE ? DIR_RIGHT : DIR_DOWN;
    GameState = GAME_MOVING;
    ProcessGameLogic();
    TimedFrames(state);
    if (GameState != GAME_MOVING || !Piece || Piece->GetState() != ELEMENT_MOVING)
        state.SkipWithError("the piece was not sliding");
    DeletePiece();
}
BENCHMARK(BM_KelpieFrame_Slide)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

#include "fuzz_engine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock/tsr_clock.h"

namespace fuzzeng {
namespace {

namespace fs = std::filesystem;

CTesser* g_engine = nullptr;
unsigned g_systems = 0;

fs::path& Folder()
{
    static fs::path folder;
    return folder;
}

void CopyTree(const fs::path& from, const fs::path& to)
{
    std::error_code ignored;
    fs::create_directories(to, ignored);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing, ignored);
}

} // namespace

CTesser* Start(const char* name, std::string_view pack, unsigned systems)
{
    if (g_engine != nullptr)
        return g_engine;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = std::string("/tmp/tsr_fuzz_") + name + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    const fs::path dir = pattern;
    Folder() = dir;
    const fs::path source = TSR_FUZZ_SOURCE_DIR;
    const fs::path hello = source / "examples" / "hello" / "DATA";
    CopyTree(hello / "gfx", dir / "DATA" / "gfx");
    CopyTree(hello / "fonts", dir / "DATA" / "fonts");
    CopyTree(source / "DATA" / "music", dir / "DATA" / "music");
    {
        std::ofstream(dir / "DATA" / "fuzz.xml", std::ios::binary) << pack;
    }
    fs::current_path(dir);
    tsr::UseVirtualClock(1000);
    g_systems = systems;
    g_engine = new CTesser();
    g_engine->ResInit();
    if (systems & kGraphics) {
        g_engine->GfxPreInit(800, 600);
        g_engine->GfxInit(3, true);
    }
    if (systems & kSound)
        g_engine->SfxInit(44100);
    // The drivers make their lazy allocations now, not inside an input's
    // leak check.
    Frames(3);
    // Only the folder goes at exit: the engine stays reachable, and the
    // drivers it loaded stay loaded for the final leak check, which would
    // otherwise find their unload-time allocations without a name to
    // suppress them by.
    std::atexit([] {
        std::error_code ignored;
        fs::current_path(Folder().parent_path(), ignored);
        fs::remove_all(Folder(), ignored);
    });
    return g_engine;
}

void Frames(int count)
{
    for (int frame = 0; frame < count; ++frame) {
        tsr::AdvanceVirtualClock(40);
        Clean([] { g_engine->UpdateAllSystems(); });
        if (g_systems & kGraphics) {
            Clean([] { g_engine->SceneBegin(); });
            Clean([] { g_engine->SceneEnd(); });
            g_engine->ScenePresent();
        }
    }
}

void TrimLog()
{
    std::error_code ignored;
    if (fs::file_size("gamelog.txt", ignored) > (1u << 20))
        fs::resize_file("gamelog.txt", 0, ignored);
}

} // namespace fuzzeng

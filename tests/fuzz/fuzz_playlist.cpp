// Fuzz target of the playlist loader ("PLAYLIST" resources): any document
// ends in a playlist or in the engine's error. An accepted playlist is
// chosen, played for a few frames on the virtual clock, moved to its next
// track and stopped. The tracks it names load on demand from the data
// folder (two music resources of one module file); a name of another
// type or of nothing is skipped.
#include <cstddef>
#include <cstdint>

#include "fuzz_bytes.h"
#include "fuzz_engine.h"

namespace {

const char* const kPack =
    "<respack>\n"
    "  <r id=\"MUS_A\" typeid=\"MUSIC\" filename=\"music\\kelpie.xm\"/>\n"
    "  <r id=\"MUS_B\" typeid=\"MUSIC\" filename=\"music\\kelpie.xm\" data1=\"1\"/>\n"
    "  <r id=\"TEX_NOT_MUSIC\" typeid=\"TEXTURE\" filename=\"gfx\\tile.png\" data1=\"3\" data2=\"1\"/>\n"
    "</respack>\n";

CTesser* g_engine = nullptr;

void Init() { g_engine = fuzzeng::Start("playlist", kPack, fuzzeng::kGraphics | fuzzeng::kSound); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_engine == nullptr)
        Init();
    const fuzzbytes::Exact exact(data, size);
    int playlist = -1;
    fuzzeng::Clean(
        [&] { playlist = g_engine->PlaylistLoad(exact.Data(), static_cast<int32_t>(size)); });
    if (playlist >= 0) {
        fuzzeng::Clean([&] { g_engine->PlaylistSet(playlist); });
        fuzzeng::Frames(2);
        fuzzeng::Clean([] { g_engine->PlaylistNext(); });
        fuzzeng::Frames(1);
        fuzzeng::Clean([] { g_engine->PlaylistStop(); });
        fuzzeng::Clean([] { g_engine->MusicStop(0); });
        fuzzeng::Frames(1);
    }
    fuzzeng::TrimLog();
    return 0;
}

// Fuzz target of the GUI data loaders: one input holds up to three
// documents separated by zero bytes, a GUISTYLEDATA, a GUIENUMDATA and a
// GUIDATA document. The first two become the resources STY_F and ENM_F of
// a data folder, loaded on demand when GUI data names them; the third is
// handed to the GUIDATA loader. A fresh manager takes each input, and the
// screen it built is updated and drawn for a few frames, so every class's
// parameters are reached at load and at work.
//
// A CEHSException (the engine's error) or a thrown message string (the XML
// reader's) is a clean outcome; a crash, a hang, a sanitizer report, a leak
// or any other exception is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "ctesser.h"
#include "platform/clock/tsr_clock.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_ctessergui_xmlload.h"

namespace {

namespace fs = std::filesystem;

// Resource files keep the size they had when the data folder was scanned:
// each document is written padded with spaces (and cut) to this size.
constexpr size_t kDocSize = 4096;

CTesser* g_engine = nullptr;

// The run's own folder, removed at exit.
fs::path& Folder()
{
    static fs::path folder;
    return folder;
}

void WriteDoc(const fs::path& path, std::string_view text)
{
    std::string bytes(text.substr(0, kDocSize));
    bytes.resize(kDocSize, ' ');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void NativeAction() {}

// The resources GUI data may name: the two fuzzed documents, a technique,
// a texture, a sound and a font (the last three from the example game).
const char* kPack =
    "<respack>\n"
    "  <r id=\"STY_F\" typeid=\"GUISTYLEDATA\" filename=\"f\\sty.xml\"/>\n"
    "  <r id=\"ENM_F\" typeid=\"GUIENUMDATA\" filename=\"f\\enm.xml\"/>\n"
    "  <r id=\"TEQ_F\" typeid=\"TECHNIQUE\" filename=\"f\\tech.xml\" tag=\"1\"/>\n"
    "  <r id=\"TEX_F\" typeid=\"TEXTURE\" filename=\"gfx\\tile.png\" data1=\"3\" data2=\"1\"/>\n"
    "  <r id=\"SND_F\" typeid=\"SOUND\" filename=\"sfx\\beep.wav\" data2=\"4\"/>\n"
    "  <r id=\"FNT_SANS16\" typeid=\"FONT\" filename=\"fonts\\sans16.xml\"/>\n"
    "  <r id=\"TEX_FONT_SANS16\" typeid=\"TEXTURE\" filename=\"fonts\\sans16.png\" data1=\"3\" data2=\"1\"/>\n"
    "  <r id=\"TEQ_FONTPACK\" typeid=\"TECHNIQUE\" filename=\"fonts\\fonttech.xml\"/>\n"
    "</respack>\n";

const char* kTechniques =
    "<techniquespack><technique id=\"TEQ_SOLID\" alphablending=\"ON\" absrc=\"SRCALPHA\" "
    "abdest=\"INVSRCALPHA\" s0_colorop=\"SELECTARG1\" s0_colorarg1=\"DIFFUSE\" s1_colorop=\"DISABLE\"/>"
    "</techniquespack>";

// A folder of its own with the data folder; the engine up to scripts.
void StartEngine()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char pattern[] = "/tmp/tsr_fuzz_gui_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        std::abort();
    const fs::path dir = pattern;
    Folder() = dir;
    const fs::path example = fs::path(TSR_FUZZ_SOURCE_DIR) / "examples" / "hello" / "DATA";
    fs::create_directories(dir / "DATA" / "f");
    for (const char* sub : {"gfx", "sfx", "fonts"})
        fs::copy(example / sub, dir / "DATA" / sub, fs::copy_options::recursive);
    std::ofstream(dir / "DATA" / "fuzz.xml") << kPack;
    std::ofstream(dir / "DATA" / "f" / "tech.xml") << kTechniques;
    WriteDoc(dir / "DATA" / "f" / "sty.xml", "<guistyle/>");
    WriteDoc(dir / "DATA" / "f" / "enm.xml", "<guienum/>");
    fs::current_path(dir);
    tsr::UseVirtualClock(1000);
    g_engine = new CTesser();
    g_engine->ResInit();
    g_engine->GfxPreInit(800, 600);
    g_engine->GfxInit(3, true);
    g_engine->InpInit();
    g_engine->SfxInit(44100);
    g_engine->ScrInit();
    g_engine->ResLoadResources(1);
    // One screen drawn before the first input: the graphics driver makes
    // its lazy allocations now, not inside an input's leak check.
    {
        CTesserGUI gui;
        const std::string warm = "<desktop><tile id=\"W\" technique=\"TEQ_SOLID\" texture=\"TEX_F\" "
                                 "coords=\"0 0 50 50\" visible=\"1\"/><label id=\"L\" font=\"FNT_SANS16\" "
                                 "text=\"Warm\" coords=\"0 0 50 50\" visible=\"1\"/></desktop>";
        GUILoadRes_GUIData(warm.data(), static_cast<int32_t>(warm.size()), "GUI_WARM", 0, 0, 0, 0);
        for (int frame = 0; frame < 3; ++frame) {
            tsr::AdvanceVirtualClock(40);
            g_engine->UpdateAllSystems();
            gui.Update();
            g_engine->SceneBegin();
            gui.Render();
            g_engine->SceneEnd();
        }
    }
    // The engine goes before the window layer's own statics at exit.
    std::atexit([] {
        delete g_engine;
        g_engine = nullptr;
        std::error_code ignored;
        fs::current_path(Folder().parent_path(), ignored);
        fs::remove_all(Folder(), ignored);
    });
}

// The log gains lines with every warning; keep it small.
void TrimLog()
{
    std::error_code ignored;
    if (fs::file_size("gamelog.txt", ignored) > (1u << 20))
        fs::resize_file("gamelog.txt", 0, ignored);
}

template <class F>
void Clean(F&& step)
{
    try {
        step();
    } catch (const CEHSException&) {
    } catch (const char*) {
    }
}

}  // namespace

// The engine starts once, before the first input (what the graphics and
// audio drivers keep for the life of the process is theirs).
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_engine == nullptr)
        StartEngine();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        if (start > input.size())
            break;
        const size_t end = i < 2 ? input.find('\0', start) : std::string_view::npos;
        parts[i] = input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) {
            // One part only: it is the GUI data.
            if (i == 0)
                std::swap(parts[0], parts[2]);
            break;
        }
        start = end + 1;
    }
    WriteDoc("DATA/f/sty.xml", parts[0]);
    WriteDoc("DATA/f/enm.xml", parts[1]);

    {
        std::unique_ptr<CTesserGUI> gui;
        Clean([&] { gui = std::make_unique<CTesserGUI>(); });
        if (!gui)
            std::abort();  // the manager must always start
        gui->RegisterActionFunction(NativeAction, "Native_F");
        Clean([&] {
            GUILoadRes_GUIData(parts[2].data(), static_cast<int32_t>(parts[2].size()), "GUI_F", 0, 0, 0, 0);
        });
        // A few frames of what was built, drawn as the game draws them.
        for (int frame = 0; frame < 3; ++frame) {
            tsr::AdvanceVirtualClock(40);
            Clean([&] {
                g_engine->UpdateAllSystems();
                gui->Update();
            });
            Clean([&] {
                g_engine->SceneBegin();
                gui->Render();
            });
            Clean([&] { g_engine->SceneEnd(); });
        }
    }
    TrimLog();
    return 0;
}

// kelpie [--frames N] [GAME_FOLDER]: the game, run in the folder that holds
// its DATA/ (the current folder unless one is given).
#include "engineroutine.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "CTesser/ctesser.h"
#include "CTesserGUI/tsngui_ctessergui_main.h"
#include "cgame_element.h"
#include "gamelogic_main.h"
#include "gameplay_main.h"
#include "platform/process/tsr_process.h"
#include "resload_functions.h"

namespace {

constexpr int32_t kFileID = 1500;

KelpieOptions g_options;
long long g_frames = 0;

// Graphics pre-initialisation at 800 x 600: the 32-bit full-screen mode,
// else the 16-bit one; false (after telling the player) with neither.
bool ChooseDisplayMode()
{
    SetCheckpoint(kFileID, __LINE__);
    Engine->GfxPreInit(800, 600);
    TSNVIDEOCAPS caps;
    Engine->GfxGetVideoCaps(caps);
    if (caps.Mode2.Valid) {
        DisplayMode = 2;
        return true;
    }
    if (caps.Mode1.Valid) {
        DisplayMode = 1;
        return true;
    }
    Engine->ShowMessageBox("No video modes available: your video card cannot handle 800x600x16bit resolution",
                           "No video modes available!", tsr::MB_OK);
    return false;
}

// The game's frame, and the frame limit of --frames.
bool LimitedFrameCallback()
{
    const bool goOn = FrameCallback();
    ++g_frames;
    return goOn && (g_options.frameLimit <= 0 || g_frames < g_options.frameLimit);
}

void PrintUsage(FILE* out)
{
    std::fputs("Usage: kelpie [--frames N] [GAME_FOLDER]\n"
               "\n"
               "Plays Kelpie from GAME_FOLDER/DATA (default: ./DATA). The log (gamelog.txt),\n"
               "crash records (ehslog.txt) and screenshots (F9) are written in the game\n"
               "folder; the best result is kept in DATA/kelpiehs.dat.\n"
               "\n"
               "  --frames N   quit after N frames\n"
               "  --help       show this text\n"
               "\n"
               "Input replay and recording: TSR_REPLAY=<file>, TSR_RECORD=<file>.\n",
               out);
}

bool ParseCount(std::string_view text, long long& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out > 0;
}

// The game folder holds DATA/; a DATA folder given itself means its parent.
std::filesystem::path GameFolder(const std::filesystem::path& given)
{
    std::filesystem::path path = std::filesystem::absolute(given).lexically_normal();
    if (path.filename().empty())
        path = path.parent_path();
    std::string name = path.filename().string();
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "DATA" ? path.parent_path() : path;
}

} // namespace

KelpieOptions& GetKelpieOptions()
{
    return g_options;
}

void Engine_InitResourcesSubsystem()
{
    SetCheckpoint(kFileID, __LINE__);
    EHS_CHECK(Engine != nullptr, EHS_GENERAL, "Error in Engine_InitResourcesSubsystem: pTSN == NULL!");
    Engine->ResInit();
    Engine->ResRegisterLoadRes(RESLOAD_Level, "LEVEL");
}

void GameShutdown()
{
    DeletePiece();
    if (Engine)
        Engine->MusicStop(3000);
    if (GUI) {
        CTesserGUI* gui = GUI;
        GUI = nullptr;
        delete gui;
    }
}

void GameMain(CTesser* engine)
{
    SetCheckpoint(kFileID, __LINE__);
    Engine = engine;
    EHS_CHECK(Engine != nullptr, EHS_GENERAL, "Error in Engine_InitResourcesSubsystem: pTSN == NULL!");
    Engine->SetApplicationInfo("GenKelpie", "v. 1.0");
    Engine->RegisterCallback(GameShutdown, CALLBACK_TERMINATION);
    Engine_InitResourcesSubsystem();

    if (!IsQuitRequested() && !ChooseDisplayMode())
        RequestQuit();

    if (!IsQuitRequested()) {
        Engine->GfxInit(DisplayMode, false);
        Engine->InpInit();
        Engine->SfxInit(44100);
        Engine->ScrInit();
        GUI = new CTesserGUI();
        EHS_CHECK(GUI != nullptr, EHS_GENERAL, "Cannot create GUI Manager object!");
    }

    if (!IsQuitRequested()) {
        RegisterGameActions();
        for (int32_t tag = 1; tag <= 9; ++tag)
            Engine->ResLoadResources(tag);
        GamePlay_Init();
        GuiCommand("WND_DTP_MAINWINDOW", 1);
        Engine->RunMainLoop(LimitedFrameCallback);
    }
    GameShutdown();
}

int main(int argc, char** argv)
{
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--frames") {
            if (i + 1 >= argc || !ParseCount(argv[i + 1], g_options.frameLimit)) {
                std::fprintf(stderr, "kelpie: --frames needs a positive whole number\n");
                return 2;
            }
            ++i;
            continue;
        }
        if (arg.starts_with("-") || !folder.empty()) {
            std::fprintf(stderr, "kelpie: unexpected argument '%s'\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
        folder = arg;
    }
    if (!folder.empty()) {
        const std::filesystem::path game = GameFolder(folder);
        if (chdir(game.c_str()) != 0) {
            std::fprintf(stderr, "kelpie: cannot enter '%s': %s\n", game.c_str(), std::strerror(errno));
            return 2;
        }
    }
    return TesseronMain(argc, argv);
}

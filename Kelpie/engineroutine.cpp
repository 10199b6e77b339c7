// The game's start-up in the engine's order, its loading, the main loop and
// its shut-down.
#include "engineroutine.h"

#include "CTesser/ctesser.h"
#include "CTesserGUI/tsngui_ctessergui_main.h"
#include "cgame_element.h"
#include "gamelogic_main.h"
#include "gameplay_main.h"
#include "platform/process/tsr_process.h"
#include "resload_functions.h"

namespace {

// Passed with __LINE__ to each SetCheckpoint call in this file.
constexpr int32_t kFileID = 1500;

// LimitedFrameCallback reads its frameLimit; callers reach it through GetKelpieOptions.
KelpieOptions g_options;
// The number of frames run so far, counted after each FrameCallback.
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
        // DisplayMode keeps the chosen mode for GfxInit in GameMain.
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
    // Stops when the game asks to stop or when the limit is reached; for example, a limit of 3
    // ends the loop after the third frame, when g_frames becomes 3.
    return goOn && (g_options.frameLimit <= 0 || g_frames < g_options.frameLimit);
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
        // GUI is cleared before the delete, so GUI helpers called during the deletion, or a second
        // shutdown, find no manager.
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
    // GameShutdown runs at termination and again when GameMain ends, so each of its steps must
    // tolerate a repeat.
    Engine->RegisterCallback(GameShutdown, CALLBACK_TERMINATION);
    Engine_InitResourcesSubsystem();

    // Each stage runs only while no quit is requested, so one failure skips the stages after it
    // while GameShutdown still runs.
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
        // Resource tags 1 to 9 are loaded in order before GamePlay_Init reads the board element.
        for (int32_t tag = 1; tag <= 9; ++tag)
            Engine->ResLoadResources(tag);
        GamePlay_Init();
        GuiCommand("WND_DTP_MAINWINDOW", 1);
        // Returns once LimitedFrameCallback returns false.
        Engine->RunMainLoop(LimitedFrameCallback);
    }
    GameShutdown();
}

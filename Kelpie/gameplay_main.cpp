/*
 * Holds the engine, the GUI manager and the frame time shared by the game, the native actions that
 * the screens call by name, and the frame callback. RegisterGameActions binds each function to its
 * action name once the GUI exists. The screen events then call these functions, and the dialog
 * actions switch GameState between paused and playing. Each frame FrameUpdate reads the timer,
 * handles board input, updates the GUI and the piece, and checks for game over. FrameDraw then
 * renders the GUI, whose board redraw action calls DrawBoard, followed by the cursor and, if
 * enabled, the frame rate.
 */
#include "gameplay_main.h"

#include <string>

#include "CTesser/ctesser.h"
#include "CTesser/ctesser_utils_csmartid.h"
#include "CTesserGUI/tsngui_ctessergui_main.h"
#include "CTesserGUI/tsngui_datatypes.h"
#include "cgame_element.h"
#include "gamelogic_main.h"
#include "highscore.h"
#include "platform/input/tsr_dik.h"

CTesser* Engine = nullptr;
CTesserGUI* GUI = nullptr;
int32_t DisplayMode = 1;
float FrameTime = 0.0f;
bool ShowFPS = false;
// GamePlay_Init requires this value to be 2.
CXMLVarInt KelpieGameID("kelpiegameid");
// The time per cell of a slide, read by CGameElement::Update.
CXMLVarFloat ActionTime("actiontime");

namespace {

constexpr int32_t kFileID = 1501;

CSmartID FntFont1("FNT_FONT1", SMARTID_DETECT);

// Native actions of the screens.
void OnMainWindowShow() {}

void OnStartPress()
{
    NewGame();
}

void OnHelpPress()
{
    // Help cannot be opened while the piece slides.
    if (GameState == GAME_MOVING)
        return;
    GuiCommand("WND_DTP_MAINWINDOW", 4);
    GuiCommand("WND_DTP_HELP", 1);
}

void OnExitPress()
{
    RequestQuit();
}

void OnBoardRedraw()
{
    DrawBoard();
}

void OnCompleteShow()
{
    // Pausing makes HandleBoardInput ignore board clicks behind the dialog.
    GameState = GAME_PAUSED;
}

void OnCompleteOkPress()
{
    GuiCommand("WND_DTP_COMPLETE", 2);
    GuiCommand("WND_DTP_MAINWINDOW", 3);
    NewGame();
}

// The OK button is usable only with a name typed.
void EnableHighscoreOk()
{
    // Sends 4 when the name box is empty and 3 otherwise.
    GuiCommand("BTN_HS_OK", GuiGetText("TBX_HS_NAME").empty() ? 4 : 3);
}

void OnHighscoreShow()
{
    // The name can be typed at once, without clicking into the box first.
    GuiCommand("TBX_HS_NAME", 3);
    EnableHighscoreOk();
    GameState = GAME_PAUSED;
}

void OnHighscoreOkPress()
{
    GuiCommand("WND_DTP_HIGHSCORE", 2);
    GuiCommand("WND_DTP_MAINWINDOW", 3);
    PlayerName = GuiGetText("TBX_HS_NAME");
    // The result is set before SaveFile writes it, and NewGame reloads it from the file into the
    // best-result tile.
    BestResult = MoveCounter;
    SaveFile();
    NewGame();
}

void OnNameInput()
{
    EnableHighscoreOk();
}

void OnHelpShow()
{
    // With a piece, or while placing one, the game pauses; otherwise it is marked not started, so
    // OnHelpOkPress leaves it that way.
    if (Piece)
        GameState = GAME_PAUSED;
    else
        GameState = GameState == GAME_PLACEPIECE ? GAME_PAUSED : GAME_NOTSTARTED;
}

void OnHelpOkPress()
{
    GuiCommand("WND_DTP_HELP", 2);
    GuiCommand("WND_DTP_MAINWINDOW", 3);
    // A paused game goes back to choosing when a piece exists and to placing when it does not.
    if (GameState == GAME_PAUSED)
        GameState = Piece ? GAME_CHOOSEDIR : GAME_PLACEPIECE;
}

void DrawFrameRate()
{
    CTesser& engine = *Engine;
    engine.FontSetByHandle(FntFont1);
    // The frame rate and the sound CPU value are drawn at fixed points near the top right of the
    // 800 x 600 screen.
    engine.FontDrawTextEx(std::to_string(engine.TimerGetFPS()), 690.0f, 20.0f, 0, 0, 1.0f, true, 0.5f, 0.0f, 0.0f);
    engine.FontDrawTextEx(std::to_string(engine.SfxGetCPU()), 690.0f, 40.0f, 0, 0, 1.0f, true, 0.5f, 0.0f, 0.0f);
}

} // namespace

void GuiCommand(const char* elementID, int32_t command)
{
    // The extra 0.0f is passed along with every command.
    if (GUI)
        GUI->ExecuteElementCommand(elementID, command, 0.0f);
}

void GuiSetText(const char* elementID, const std::string& text)
{
    if (GUI)
        GUI->SetElementParam(elementID, "text", CGUIValue(text.c_str()));
}

void GuiSetVisible(const char* elementID, bool visible)
{
    if (GUI)
        GUI->SetElementParam(elementID, "visible", CGUIValue(visible));
}

bool GuiHasElement(const char* elementID)
{
    // A negative index means that the screens have no such element.
    return GUI && GUI->GetElementIndex(elementID) >= 0;
}

std::string GuiGetText(const char* elementID)
{
    if (!GUI)
        return {};
    return GUI->GetElementParam(elementID, "text").GetString();
}

void RegisterGameActions()
{
    SetCheckpoint(kFileID, __LINE__);
    struct Action {
        GUIActionFunction function;
        const char* name;
    };
    static constexpr Action kActions[] = {
        {OnMainWindowShow, "WND_DTP_MAINWINDOW_ONSHOW"},
        {OnStartPress, "BTN_MW_START_ONPRESS"},
        {OnHelpPress, "BTN_MW_HELP_ONPRESS"},
        {OnExitPress, "BTN_MW_EXIT_ONPRESS"},
        {OnBoardRedraw, "FLX_MW_GAMEBOARD_ONREDRAW"},
        {OnCompleteShow, "WND_DTP_COMPLETE_ONSHOW"},
        {OnCompleteOkPress, "BTN_CMP_OK_ONPRESS"},
        {OnHighscoreShow, "WND_DTP_HIGHSCORE_ONSHOW"},
        {OnHighscoreOkPress, "BTN_HS_OK_ONPRESS"},
        {OnNameInput, "TBX_HS_NAME_ONINPUT"},
        {OnHelpShow, "WND_DTP_HELP_ONSHOW"},
        {OnHelpOkPress, "BTN_HLP_OK_ONPRESS"},
    };
    // GUI is dereferenced here, so this must run after GameMain has created it.
    for (const Action& action : kActions)
        GUI->RegisterActionFunction(action.function, action.name);
}

void GamePlay_Init()
{
    SetCheckpoint(kFileID, __LINE__);
    EHS_CHECK(KelpieGameID.GetValue() == 2, EHS_GAME, "Error in GamePlay_Init: invalid resource ID!");
    // The board element's coords give the origin of cell (0, 0) and one cell's size.
    const GUIRECT coords = GUI->GetElementParam("FLX_MW_GAMEBOARD", "coords").GetRect();
    SetBoardGeometry(coords.x, coords.y, coords.width, coords.height);
    Engine->MusicPlay("MUS_GAME", true, 3000);
    GuiSetText("L_MW_MOVES_MOVES", std::to_string(MoveCounter));
    LoadBestResult();
}

void FrameUpdate()
{
    SetCheckpoint(kFileID, __LINE__);
    // FrameTime is set before the input and the piece use it in this frame.
    FrameTime = Engine->TimerGetDelta();
    HandleBoardInput();
    GUI->Update();
    if (Piece) {
        Piece->Update();
        // The test runs only in GAME_CHOOSEDIR, so not during a slide or while paused; the
        // dialogs' show actions set GAME_PAUSED.
        if (Piece && GameState == GAME_CHOOSEDIR && IsPieceStuck())
            OnGameOver();
    }
    if (Engine->KeyboardIsKeyClicked(DIK_F2))
        ShowFPS = !ShowFPS;
}

void FrameDraw()
{
    SetCheckpoint(kFileID, __LINE__);
    CTesser& engine = *Engine;
    engine.SceneBegin();
    engine.SceneClearScreen(0.0f, 0.0f, 0.0f);
    // The cursor is drawn after the GUI so that it stays on top.
    GUI->Render();
    DrawCursor();
    if (ShowFPS)
        DrawFrameRate();
    engine.SceneEnd();
}

bool FrameCallback()
{
    FrameUpdate();
    FrameDraw();
    Engine->ScenePresent();
    if (Engine->KeyboardIsKeyClicked(DIK_F9))
        Engine->SceneMakeScreenshot();
    // The loop never stops here; quitting comes from RequestQuit or from the frame limit in
    // LimitedFrameCallback.
    return true;
}

/*
 * Turns mouse clicks into moves. HandleBoardInput records the cursor every frame. In the placing
 * state a click on a free cell creates the piece. In the choosing state a click in the piece's row
 * or column picks a direction, and ProcessGameLogic measures the slide up to the first cell that
 * is not free and starts it. The piece's Update ends the slide and returns to GAME_CHOOSEDIR,
 * after which FrameUpdate calls IsPieceStuck and, when it is true, OnGameOver. NewGame and
 * DeletePiece discard the piece and its slide timing before a fresh board.
 */
#include "gamelogic_main.h"

#include <cmath>
#include <string>

#include "CTesser/ctesser.h"
#include "CTesser/ctesser_utils_csmartid.h"
#include "cgame_element.h"
#include "gameplay_main.h"
#include "highscore.h"
#include "resload_functions.h"

int32_t GameState = GAME_NOTSTARTED;
int32_t MoveCounter = 0;
int32_t RequestedDirection = DIR_NONE;
std::unique_ptr<CGameElement> Piece;
float MouseX = 0.0f;
float MouseY = 0.0f;

namespace {

constexpr int32_t kFileID = 1502;

CSmartID SndPieceMove("SND_PIECEMOVE", SMARTID_DETECT);

// Any value other than CELL_FREE blocks, so barriers and covered cells both stop a slide.
bool IsBlocked(int32_t x, int32_t y)
{
    return Board.At(x, y) != CELL_FREE;
}

} // namespace

void ScreenToCell(float x, float y, int32_t& column, int32_t& row)
{
    const TBoardGeometry& g = BoardGeometry;
    // Uses floor rather than truncation: x = 90 with an origin of 100 and a width of 40 gives
    // -0.25, which floors to -1 instead of becoming cell 0.
    column = static_cast<int32_t>(std::floor((x - g.originX) / g.cellWidth));
    row = static_cast<int32_t>(std::floor((y - g.originY) / g.cellHeight));
}

void HandleBoardInput()
{
    SetCheckpoint(kFileID, __LINE__);
    CTesser& engine = *CTesser::GetInstance();
    int32_t cursorX = 0, cursorY = 0;
    // The cursor is stored before any state test, so DrawCursor follows the mouse in every state.
    engine.MouseGetCursorPos(cursorX, cursorY);
    MouseX = static_cast<float>(cursorX);
    MouseY = static_cast<float>(cursorY);

    if (!engine.MouseIsKeyClicked(1))
        return;
    if (GameState == GAME_MOVING || GameState == GAME_PAUSED || GameState == GAME_NOTSTARTED)
        return;
    int32_t column = 0, row = 0;
    ScreenToCell(MouseX, MouseY, column, row);
    // Clicks outside the level's size are ignored.
    if (column < 0 || column >= LevelDesc.sizeX || row < 0 || row >= LevelDesc.sizeY)
        return;

    if (GameState == GAME_PLACEPIECE) {
        if (Board.At(column, row) != CELL_FREE)
            return;
        Piece = std::make_unique<CGameElement>(column, row);
        Board.At(column, row) = CELL_COVERED;
        GameState = GAME_CHOOSEDIR;
        // Placing the piece covers one cell and counts as one.
        ++MoveCounter;
        GuiSetText("L_MW_MOVES_MOVES", std::to_string(MoveCounter));
        return;
    }
    if (GameState != GAME_CHOOSEDIR || !Piece)
        return;
    const int32_t px = Piece->GetCellX();
    const int32_t py = Piece->GetCellY();
    int32_t direction = DIR_NONE;
    // The click must share a row or column with the piece; for example, a piece at (2, 3) and a
    // click at (2, 0) give DIR_UP, while a diagonal click or a click on the piece itself gives
    // none.
    if (column == px && row < py)
        direction = DIR_UP;
    else if (row == py && column > px)
        direction = DIR_RIGHT;
    else if (column == px && row > py)
        direction = DIR_DOWN;
    else if (row == py && column < px)
        direction = DIR_LEFT;
    if (direction == DIR_NONE)
        return;
    RequestedDirection = direction;
    // Set before ProcessGameLogic, which puts it back to GAME_CHOOSEDIR when the first cell is
    // blocked.
    GameState = GAME_MOVING;
    ProcessGameLogic();
}

void ProcessGameLogic()
{
    SetCheckpoint(kFileID, __LINE__);
    EHS_CHECK(RequestedDirection >= DIR_UP && RequestedDirection <= DIR_LEFT, EHS_GAME,
              "Error in ProcessGameLogic : invalid move dir!");
    const int32_t dx = RequestedDirection == DIR_RIGHT ? 1 : RequestedDirection == DIR_LEFT ? -1 : 0;
    const int32_t dy = RequestedDirection == DIR_DOWN ? 1 : RequestedDirection == DIR_UP ? -1 : 0;
    const int32_t px = Piece->GetCellX();
    const int32_t py = Piece->GetCellY();
    if (IsBlocked(px + dx, py + dy)) {
        GameState = GAME_CHOOSEDIR;
        return;
    }
    int32_t cells = 0;
    // Counts free cells until the first non-free one; for example, a piece at (1, 1) moving right
    // with a barrier at (4, 1) gives 2.
    while (!IsBlocked(px + dx * (cells + 1), py + dy * (cells + 1)))
        ++cells;
    Piece->MoveElement(RequestedDirection, cells);
    CTesser::GetInstance()->SoundPlay(SndPieceMove, false, -1, -1, -101);
}

bool IsPieceStuck()
{
    const int32_t px = Piece->GetCellX();
    const int32_t py = Piece->GetCellY();
    // Stuck means that all four neighbours are blocked; Piece must exist.
    return IsBlocked(px, py - 1) && IsBlocked(px + 1, py) && IsBlocked(px, py + 1) && IsBlocked(px - 1, py);
}

void OnGameOver()
{
    SetCheckpoint(kFileID, __LINE__);
    GuiCommand("WND_DTP_MAINWINDOW", 4);
    // The dialogs repeat the result where the screens have a line for it.
    const std::string cells = std::to_string(MoveCounter) + (MoveCounter == 1 ? " cell" : " cells");
    if (GuiHasElement("L_CMP_MOVES"))
        GuiSetText("L_CMP_MOVES", cells + " covered.");
    if (GuiHasElement("L_HS_MOVES"))
        GuiSetText("L_HS_MOVES", "A new best result: " + cells + ".");
    // Only a strictly higher count opens the highscore dialog; a tie opens the complete dialog.
    GuiCommand(BestResult < MoveCounter ? "WND_DTP_HIGHSCORE" : "WND_DTP_COMPLETE", 1);
}

void NewGame()
{
    SetCheckpoint(kFileID, __LINE__);
    DeletePiece();
    // The best result is loaded before ResetBoard sets MoveCounter to 0; the label is then set to
    // show that 0.
    LoadBestResult();
    ResetBoard();
    GuiSetText("L_MW_MOVES_MOVES", std::to_string(MoveCounter));
}

void DeletePiece()
{
    Piece.reset();
    // Zeroing the timing makes the next slide start from the beginning.
    MoveElapsed = 0.0f;
    MoveDuration = 0.0f;
}

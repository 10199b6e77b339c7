// The rules: placing the piece, choosing a slide, the end of a game and a
// new game.
#pragma once

#include <cstdint>
#include <memory>

class CGameElement;

enum GameStateValue : int32_t {
    GAME_CHOOSEDIR = 1,
    GAME_MOVING = 2,
    GAME_PLACEPIECE = 3,
    GAME_PAUSED = 4,
    GAME_NOTSTARTED = 5,
};

extern int32_t GameState;         // GAME_NOTSTARTED at start
extern int32_t MoveCounter;       // cells covered in this game
extern int32_t RequestedDirection;
extern std::unique_ptr<CGameElement> Piece; // none until placed
// The mouse position in the window's client pixels, also the cursor's.
extern float MouseX;
extern float MouseY;

// The cell under a screen point, by the floor of the board coordinates, so
// points left of or above the board give negative cells.
void ScreenToCell(float x, float y, int32_t& column, int32_t& row);

void HandleBoardInput();
void ProcessGameLogic();
bool IsPieceStuck();
void OnGameOver();
void NewGame();
void DeletePiece();

// The board, its geometry and drawing, and the piece that slides on it.
#pragma once

#include <cstdint>

#include "CTesser/ctesser_utils_safearray.h"

enum CellValue : int {
    CELL_FREE = 0,
    CELL_BARRIER = 1,
    CELL_COVERED = 2,
};

enum Direction : int32_t {
    DIR_NONE = 0,
    DIR_UP = 1,
    DIR_RIGHT = 2,
    DIR_DOWN = 3,
    DIR_LEFT = 4,
};

enum ElementState : int32_t {
    ELEMENT_IDLE = 101,
    ELEMENT_MOVING = 102,
};

// The board: column-major, (column, row), 0-based; -1 outside.
using TBoard = T2DSafeArray<int, -1>;
extern TBoard Board;

// Board geometry in screen pixels: the origin of cell (0, 0) and the size
// of one cell, from the "coords" of the board's GUI element.
struct TBoardGeometry {
    float originX = 0.0f;
    float originY = 0.0f;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
};
extern TBoardGeometry BoardGeometry;

// Slide timing in seconds, shared by the piece: time since the slide began
// and the whole slide's time.
extern float MoveElapsed;
extern float MoveDuration;

// Sets the geometry; a cell width or height of 0 or less is refused with a
// Game error (mouse positions are divided by them).
void SetBoardGeometry(float x, float y, float width, float height);

class CGameElement {
public:
    CGameElement(int32_t cellX, int32_t cellY);

    void MoveElement(int32_t direction, int32_t cells);
    void Update();
    void Render() const;

    int32_t GetCellX() const { return m_cellX; }
    int32_t GetCellY() const { return m_cellY; }
    float GetPixelX() const { return m_pixelX; }
    float GetPixelY() const { return m_pixelY; }
    int32_t GetDirection() const { return m_direction; }
    int32_t GetMoveCells() const { return m_moveCells; }
    int32_t GetState() const { return m_state; }

private:
    void SnapToCell();

    int32_t m_cellX;
    int32_t m_cellY;
    float m_pixelX = 0.0f;
    float m_pixelY = 0.0f;
    int32_t m_direction = DIR_NONE;
    int32_t m_moveCells = 0;
    int32_t m_state = ELEMENT_IDLE;
};

// A fresh board for the current level: move counter 0, game state
// "placing", free cells, the level's barriers, the move panel visible.
void ResetBoard();
// The board element's redraw action: cells, then barriers, then the piece.
void DrawBoard();
// The mouse cursor, 32 x 32 with its hot spot at the top-left corner.
void DrawCursor();

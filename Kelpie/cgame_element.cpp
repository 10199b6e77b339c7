/*
 * Keeps the board grid, its pixel geometry and the sliding piece, and draws them. SnapToCell turns
 * a piece's cell into pixels using the geometry that SetBoardGeometry stores. MoveElement only
 * records a direction and a cell count. Update then moves the piece's pixels each frame using the
 * shared MoveElapsed and MoveDuration. When the time is up it marks each cell crossed as covered,
 * moves the piece's cell, adds to MoveCounter and returns the game to GAME_CHOOSEDIR. ResetBoard
 * rebuilds the grid from LevelDesc, and DrawBoard paints the cells, then the barriers, then the
 * piece.
 */
#include "cgame_element.h"

#include <string>

#include "CTesser/ctesser.h"
#include "CTesser/ctesser_utils_csmartid.h"
#include "gamelogic_main.h"
#include "gameplay_main.h"
#include "resload_functions.h"

TBoard Board;
TBoardGeometry BoardGeometry;
float MoveElapsed = 0.0f;
float MoveDuration = 0.0f;

namespace {

// Passed with __LINE__ to each SetCheckpoint call in this file.
constexpr int32_t kFileID = 1504;

CSmartID TexCell1("TEX_CELL1", SMARTID_DETECT);
CSmartID TexCell2("TEX_CELL2", SMARTID_DETECT);
CSmartID TexPiece1("TEX_PIECE1", SMARTID_DETECT);
CSmartID TexPiece2("TEX_PIECE2", SMARTID_DETECT);
CSmartID TexCursor("TEX_CURSOR", SMARTID_DETECT);
CSmartID TeqStd2("TEQ_STD2", SMARTID_DETECT);

// Every quad this file draws uses this depth: cells, barriers, the piece and the cursor.
constexpr float kDepth = 0.5f;

// The unit step of a direction in cells, with x growing to the right and y growing downwards;
// DIR_NONE and any other value give (0, 0).
void CellOffset(int32_t direction, int32_t& dx, int32_t& dy)
{
    dx = direction == DIR_RIGHT ? 1 : direction == DIR_LEFT ? -1 : 0;
    dy = direction == DIR_DOWN ? 1 : direction == DIR_UP ? -1 : 0;
}

} // namespace

void SetBoardGeometry(float x, float y, float width, float height)
{
    EHS_CHECK(width > 0.0f && height > 0.0f, EHS_GAME,
              "Error in GamePlay_Init: invalid cell size in FLX_MW_GAMEBOARD coords (width and height must be above 0)!");
    BoardGeometry = {x, y, width, height};
}

CGameElement::CGameElement(int32_t cellX, int32_t cellY) : m_cellX(cellX), m_cellY(cellY)
{
    // Snapping here lets the piece be drawn at its cell before its first Update.
    SnapToCell();
}

void CGameElement::SnapToCell()
{
    // For example, cell column 3 with a cell width of 40 and an origin x of 100 gives a pixel x of
    // 220.
    m_pixelX = static_cast<float>(m_cellX) * BoardGeometry.cellWidth + BoardGeometry.originX;
    m_pixelY = static_cast<float>(m_cellY) * BoardGeometry.cellHeight + BoardGeometry.originY;
}

void CGameElement::MoveElement(int32_t direction, int32_t cells)
{
    SetCheckpoint(kFileID, __LINE__);
    EHS_CHECK(direction >= 0 && direction <= 4, EHS_GAME, "Error in CGameElement::MoveElement - Invalid direction!");
    // A slide may span at most the level's size along its own axis.
    if (direction == DIR_UP || direction == DIR_DOWN)
        EHS_CHECK(cells <= LevelDesc.sizeY, EHS_GAME,
                  "Error in CGameElement::MoveElement - Invalid count of move cells (Y)!");
    else
        EHS_CHECK(cells <= LevelDesc.sizeX, EHS_GAME,
                  "Error in CGameElement::MoveElement - Invalid count of move cells (X)!");
    // Zero cells leaves the piece idle, and GameState is not touched.
    if (cells == 0)
        return;
    m_direction = direction;
    m_moveCells = cells;
    m_state = ELEMENT_MOVING;
}

void CGameElement::Update()
{
    SetCheckpoint(kFileID, __LINE__);
    // Idle pieces are snapped again every frame, so their pixels follow the cell and the current
    // geometry.
    if (m_state != ELEMENT_MOVING) {
        SnapToCell();
        return;
    }
    const bool vertical = m_direction == DIR_UP || m_direction == DIR_DOWN;
    const float distance =
        static_cast<float>(m_moveCells) * (vertical ? BoardGeometry.cellHeight : BoardGeometry.cellWidth);
    // ActionTime is the time per cell and the duration is recomputed every frame; for example, 3
    // cells at 0.2 gives 0.6.
    MoveDuration = static_cast<float>(m_moveCells) * ActionTime.GetValue();
    MoveElapsed += FrameTime;

    if (MoveElapsed < MoveDuration) {
        // t runs from 0 towards 1 over the slide.
        const float t = MoveElapsed / MoveDuration;
        // Snapping first makes p0 the start cell on every frame, so positions do not build on the
        // previous frame's result.
        SnapToCell();
        const float sign = (m_direction == DIR_UP || m_direction == DIR_LEFT) ? -1.0f : 1.0f;
        EHS_CHECK(m_direction >= DIR_UP && m_direction <= DIR_LEFT, EHS_GAME,
                  "Error in CGameElement::Update - Invalid direction!");
        float& along = vertical ? m_pixelY : m_pixelX;
        const float p0 = along;
        // With the control point halfway along, the curve reduces to p0 + sign * distance * t, so
        // the speed is constant; for example, t = 0.25 on a 64-pixel slide gives 16 pixels.
        const float p1 = along + sign * distance * 0.5f;
        const float p2 = along + sign * distance;
        const float u = 1.0f - t;
        along = u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
        return;
    }

    EHS_CHECK(m_direction >= DIR_UP && m_direction <= DIR_LEFT, EHS_GAME,
              "Error in CGameElement::Update - Invalid direction!");
    int32_t dx = 0, dy = 0;
    CellOffset(m_direction, dx, dy);
    // Marks cells 1 to m_moveCells along the path; the start cell was already covered, either when
    // the piece was placed or at the end of the previous slide.
    for (int32_t j = 1; j <= m_moveCells; ++j)
        Board.At(m_cellX + dx * j, m_cellY + dy * j) = CELL_COVERED;
    m_cellX += dx * m_moveCells;
    m_cellY += dy * m_moveCells;
    MoveCounter += m_moveCells;
    GuiSetText("L_MW_MOVES_MOVES", std::to_string(MoveCounter));
    // Clearing the timing and returning to GAME_CHOOSEDIR lets HandleBoardInput take the next
    // direction and lets FrameUpdate test for a stuck piece.
    MoveElapsed = 0.0f;
    m_state = ELEMENT_IDLE;
    GameState = GAME_CHOOSEDIR;
    m_moveCells = 0;
    m_direction = DIR_NONE;
}

void CGameElement::Render() const
{
    // Drawn at the pixel position, so a piece in mid-slide appears between cells.
    CTesser& engine = *CTesser::GetInstance();
    engine.VQuadSetColor(1.0f, 1.0f, 1.0f, 1.0f);
    engine.VQuadSetPos(m_pixelX, m_pixelY, BoardGeometry.cellWidth, BoardGeometry.cellHeight, kDepth);
    engine.VQuadSetTexCoords(1, 0.0f, 0.0f, 1.0f, 1.0f);
    engine.TechApplyByHandle(TeqStd2);
    engine.TexSet(TexPiece2, 0);
    engine.SceneRender();
}

void ResetBoard()
{
    SetCheckpoint(kFileID, __LINE__);
    MoveCounter = 0;
    GameState = GAME_PLACEPIECE;
    // The grid is recreated only for a positive level size; otherwise the existing grid is kept
    // and cleared.
    if (LevelDesc.sizeX > 0 && LevelDesc.sizeY > 0)
        Board.Create(LevelDesc.sizeX, LevelDesc.sizeY);
    for (int32_t x = 0; x < Board.GetWidth(); ++x)
        for (int32_t y = 0; y < Board.GetHeight(); ++y)
            Board.At(x, y) = CELL_FREE;
    // Barrier coordinates in the level are 1-based; for example, barrier (1, 1) marks cell (0, 0).
    for (const LevelBarrier& b : LevelDesc.barriers)
        Board.At(b.x - 1, b.y - 1) = CELL_BARRIER;
    GuiSetVisible("TILE_MW_MOVES", true);
}

void DrawBoard()
{
    SetCheckpoint(kFileID, __LINE__);
    // Nothing is drawn before the first game starts.
    if (GameState == GAME_NOTSTARTED)
        return;
    CTesser& engine = *CTesser::GetInstance();
    // Colour, texture coordinates and technique are set once, and only position and texture change
    // from quad to quad.
    engine.VQuadSetColor(1.0f, 1.0f, 1.0f, 1.0f);
    engine.VQuadSetTexCoords(1, 0.0f, 0.0f, 1.0f, 1.0f);
    engine.TechApplyByHandle(TeqStd2);
    const TBoardGeometry& g = BoardGeometry;
    const int32_t width = Board.GetWidth();
    const int32_t height = Board.GetHeight();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            engine.VQuadSetPos(g.originX + static_cast<float>(x) * g.cellWidth,
                               g.originY + static_cast<float>(y) * g.cellHeight, g.cellWidth, g.cellHeight, kDepth);
            engine.TexSet(Board.Get(x, y) == CELL_COVERED ? TexCell2 : TexCell1, 0);
            engine.SceneRender();
        }
    }
    // A second pass draws the barriers over the ground quads already rendered for their cells.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (Board.Get(x, y) != CELL_BARRIER)
                continue;
            engine.VQuadSetPos(g.originX + static_cast<float>(x) * g.cellWidth,
                               g.originY + static_cast<float>(y) * g.cellHeight, g.cellWidth, g.cellHeight, kDepth);
            engine.TexSet(TexPiece1, 0);
            engine.SceneRender();
        }
    }
    // The piece is drawn last, over the cells it has covered.
    if (Piece)
        Piece->Render();
}

void DrawCursor()
{
    CTesser& engine = *CTesser::GetInstance();
    engine.VQuadSetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The mouse point is the quad's top-left corner.
    engine.VQuadSetPos(MouseX, MouseY, 32.0f, 32.0f, kDepth);
    engine.VQuadSetTexCoords(1, 0.0f, 0.0f, 1.0f, 1.0f);
    engine.TexSet(TexCursor, 0);
    engine.TechApplyByHandle(TeqStd2);
    engine.SceneRender();
}

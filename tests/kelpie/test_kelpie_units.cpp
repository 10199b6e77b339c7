// The game's parts on their own: level packs, the board and the sliding
// piece, the mouse-to-cell mapping, and the best-result file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cgame_element.h"
#include "common/tsr_temp_dir.h"
#include "common/tsr_test_files.h"
#include "common/tsr_thrown.h"
#include "gamelogic_main.h"
#include "gameplay_main.h"
#include "highscore.h"
#include "resload_functions.h"

namespace fs = std::filesystem;
using tsrtest::ThrownDescription;

namespace {

// Passes the text's bytes and length to the level-pack reader. The result lands in the global
// LevelDesc, and later packs add their barriers to it.
void LoadLevel(const std::string& xml)
{
    RESLOAD_Level(xml.data(), static_cast<int32_t>(xml.size()), "LVL_TEST", 1, 0, 0, 0);
}

// Every test starts from the state of a fresh program.
class KelpieUnit : public ::testing::Test {
protected:
    // The level, board, state, counter and piece are globals, so each test clears them first.
    // ActionTime of 0.1 makes each cell of a slide take 0.1 s, which the slide timings below rely
    // on.
    void SetUp() override
    {
        LevelDesc = {};
        Board = TBoard();
        BoardGeometry = {};
        GameState = GAME_NOTSTARTED;
        MoveCounter = 0;
        DeletePiece();
        FrameTime = 0.0f;
        ActionTime.SetFromText("0.1");
    }
    void TearDown() override { DeletePiece(); }
};

TEST_F(KelpieUnit, LevelPackReadsSizesAndBarriersInOrderAndKeepsDuplicates)
{
    // The values " 8" and "6rows" still read as 8 and 6. The barrier at 8,6 comes twice and both
    // copies are kept, giving three.
    LoadLevel("<boarddata sizex=\" 8\" sizey=\"6rows\"><barier x=\"1\" y=\"1\"/><barier x=\"8\" y=\"6\"/>"
              "<barier x=\"8\" y=\"6\"/></boarddata>");
    EXPECT_EQ(LevelDesc.sizeX, 8);
    EXPECT_EQ(LevelDesc.sizeY, 6);
    ASSERT_EQ(LevelDesc.barriers.size(), 3u);
    EXPECT_EQ(LevelDesc.barriers[0].x, 1);
    EXPECT_EQ(LevelDesc.barriers[2].y, 6);
    // A second pack overwrites the sizes and appends its barriers.
    LoadLevel("<boarddata sizex=\"2\" sizey=\"2\"/>");
    EXPECT_EQ(LevelDesc.sizeX, 2);
    EXPECT_EQ(LevelDesc.barriers.size(), 3u);
}

TEST_F(KelpieUnit, LevelPackErrorsKeepWhatWasStoredBeforeThem)
{
    int32_t type = 0;
    // A null buffer is refused before any parsing, as an EHS_GAME error.
    EXPECT_EQ(ThrownDescription([] { RESLOAD_Level(nullptr, 0, "LVL", 1, 0, 0, 0); }, &type),
              "Error in RESLOAD_Level : Cannot load levelpack! (buffer is empty)");
    EXPECT_EQ(type, EHS_GAME);
    // A height of 1 is a general error, yet the sizes read before the check stay in LevelDesc as 5
    // and 1.
    EXPECT_EQ(ThrownDescription([] { LoadLevel("<boarddata sizex=\"5\" sizey=\"1\"/>"); }, &type),
              "Error in RESLOAD_Level: invalid level size Y!");
    EXPECT_EQ(type, EHS_GENERAL);
    EXPECT_EQ(LevelDesc.sizeX, 5);
    EXPECT_EQ(LevelDesc.sizeY, 1);
    // Just over the limit is refused before any board is made of it.
    EXPECT_EQ(ThrownDescription([] { LoadLevel("<boarddata sizex=\"1001\" sizey=\"1000\"/>"); }, &type),
              "Error in RESLOAD_Level: level is too large (more than 1000000 cells)!");
    EXPECT_EQ(type, EHS_GAME);
    // 1000 x 1000 is exactly 1,000,000 cells and loads. 1001 x 1000 is 1,001,000 and is refused.
    EXPECT_EQ(ThrownDescription([] { LoadLevel("<boarddata sizex=\"1000\" sizey=\"1000\"/>"); }), "");
}

TEST_F(KelpieUnit, ResetBoardPlacesTheOneBasedBarriersOnTheZeroBasedBoard)
{
    // Barriers are one-based in the pack: (1,1) becomes cell (0,0) and (3,2) becomes (2,1).
    // At(3,0) is one column past a width of 3 and reads -1.
    LoadLevel("<boarddata sizex=\"3\" sizey=\"2\"><barier x=\"1\" y=\"1\"/><barier x=\"3\" y=\"2\"/></boarddata>");
    ResetBoard();
    EXPECT_EQ(GameState, GAME_PLACEPIECE);
    EXPECT_EQ(Board.At(0, 0), CELL_BARRIER);
    EXPECT_EQ(Board.At(2, 1), CELL_BARRIER);
    EXPECT_EQ(Board.At(1, 0), CELL_FREE);
    EXPECT_EQ(Board.At(3, 0), -1);
}

TEST_F(KelpieUnit, MouseMapsToCellsByTheFloorSoOnlyTheBoardCounts)
{
    // Origin 36,52 with 56 x 56 cells, and cells found by flooring (pos - origin) / size. For x,
    // 91.9 gives 55.9 / 56, column 0, and 92 gives exactly 1. 35.9 gives -0.1 / 56, floored to -1
    // rather than truncated to 0, so a point left of the board never reads as column 0. Row -1 for
    // y 51.5 works the same way.
    SetBoardGeometry(36, 52, 56, 56);
    struct Case {
        float x, y;
        int column, row;
    };
    const Case cases[] = {
        {36, 52, 0, 0},   {91.9f, 107.9f, 0, 0}, {92, 108, 1, 1},
        {35.9f, 60, -1, 0}, {10, 60, -1, 0},     {60, 51.5f, 0, -1}, {60, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The outputs start at 99, so a call that leaves them unset cannot pass.
        int column = 99, row = 99;
        ScreenToCell(c.x, c.y, column, row);
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST_F(KelpieUnit, ACellWithoutWidthOrHeightIsRefused)
{
    const std::string expected =
        "Error in GamePlay_Init: invalid cell size in FLX_MW_GAMEBOARD coords (width and height must be above 0)!";
    // A zero width and a negative height give the same message. 0.5 by 0.5 is above 0 and is
    // accepted, so fractional sizes pass.
    EXPECT_EQ(ThrownDescription([] { SetBoardGeometry(0, 0, 0, 56); }), expected);
    EXPECT_EQ(ThrownDescription([] { SetBoardGeometry(0, 0, 56, -1); }), expected);
    EXPECT_EQ(ThrownDescription([] { SetBoardGeometry(0, 0, 0.5f, 0.5f); }), "");
}

TEST_F(KelpieUnit, ASlideGlidesAtConstantSpeedAndCoversItsCellsWhenItEnds)
{
    LoadLevel("<boarddata sizex=\"8\" sizey=\"8\"/>");
    // With origin 10,20 and cells 40 wide and 30 high, cell (4,5) draws at 10 + 4 x 40 = 170
    // across and 20 + 5 x 30 = 170 down.
    SetBoardGeometry(10, 20, 40, 30);
    ResetBoard();
    CGameElement piece(4, 5);
    EXPECT_FLOAT_EQ(piece.GetPixelX(), 170.0f);
    EXPECT_FLOAT_EQ(piece.GetPixelY(), 170.0f);
    GameState = GAME_MOVING;
    piece.MoveElement(DIR_UP, 3);
    EXPECT_EQ(piece.GetState(), ELEMENT_MOVING);

    // Three cells at 0.1 s take 0.3 s, so 0.15 s is halfway: 1.5 cells of 30 pixels, 45 up, with x
    // unchanged.
    FrameTime = 0.15f; // half of 3 x 0.1 s
    piece.Update();
    EXPECT_FLOAT_EQ(piece.GetPixelY(), 170.0f - 45.0f);
    EXPECT_FLOAT_EQ(piece.GetPixelX(), 170.0f);
    EXPECT_EQ(Board.At(4, 4), CELL_FREE) << "cells are covered when the slide ends";

    FrameTime = 0.5f; // crosses the end: the excess is dropped
    piece.Update();
    // Only 0.15 s was left, so the piece stops at row 5 - 3 = 2. The three cells passed are
    // covered, MoveCounter gains 3, and the state returns to choosing a direction.
    EXPECT_EQ(piece.GetState(), ELEMENT_IDLE);
    EXPECT_EQ(piece.GetCellX(), 4);
    EXPECT_EQ(piece.GetCellY(), 2);
    EXPECT_EQ(Board.At(4, 4), CELL_COVERED);
    EXPECT_EQ(Board.At(4, 3), CELL_COVERED);
    EXPECT_EQ(Board.At(4, 2), CELL_COVERED);
    EXPECT_EQ(Board.At(4, 1), CELL_FREE);
    EXPECT_EQ(MoveCounter, 3);
    EXPECT_EQ(GameState, GAME_CHOOSEDIR);
    EXPECT_FLOAT_EQ(MoveElapsed, 0.0f);
    // The next update brings the picture to the new cell.
    piece.Update();
    // Row 2 sits 20 + 2 x 30 = 80 pixels down.
    EXPECT_FLOAT_EQ(piece.GetPixelY(), 20.0f + 2 * 30.0f);
}

TEST_F(KelpieUnit, MoveElementChecksDirectionAndLength)
{
    LoadLevel("<boarddata sizex=\"4\" sizey=\"3\"/>");
    ResetBoard();
    CGameElement piece(0, 0);
    // A count of 0 starts no slide. Counts beyond the board's extent along the direction throw and
    // name the axis: 4 down on a height of 3, and 5 left on a width of 4. A direction of 5 is
    // refused outright.
    piece.MoveElement(DIR_RIGHT, 0);
    EXPECT_EQ(piece.GetState(), ELEMENT_IDLE);
    EXPECT_EQ(ThrownDescription([&] { piece.MoveElement(DIR_DOWN, 4); }),
              "Error in CGameElement::MoveElement - Invalid count of move cells (Y)!");
    EXPECT_EQ(ThrownDescription([&] { piece.MoveElement(DIR_LEFT, 5); }),
              "Error in CGameElement::MoveElement - Invalid count of move cells (X)!");
    EXPECT_EQ(ThrownDescription([&] { piece.MoveElement(5, 1); }),
              "Error in CGameElement::MoveElement - Invalid direction!");
    EXPECT_EQ(ThrownDescription([&] { piece.MoveElement(DIR_RIGHT, 4); }), "");
}

TEST_F(KelpieUnit, ThePieceIsStuckOnlyWithAllFourNeighboursBlocked)
{
    // The one-based barrier (2,1) is cell (1,0). From (0,0), up and left are the edge and right is
    // the barrier, so only down stays open until (0,1) is covered.
    LoadLevel("<boarddata sizex=\"3\" sizey=\"3\"><barier x=\"2\" y=\"1\"/></boarddata>");
    ResetBoard();
    Piece = std::make_unique<CGameElement>(0, 0);
    Board.At(0, 0) = CELL_COVERED;
    EXPECT_FALSE(IsPieceStuck());
    Board.At(0, 1) = CELL_COVERED;
    EXPECT_TRUE(IsPieceStuck()) << "edge, barrier and covered cells all block";
}

// The best-result file in a folder of its own, as ".\data\kelpiehs.dat".
class KelpieBestResult : public KelpieUnit {
protected:
    // The base reset runs first. m_dir has already entered a fresh temporary folder, so "data" is
    // made there.
    void SetUp() override
    {
        KelpieUnit::SetUp();
        fs::create_directories("data");
    }
    tsrtest::TempCurrentDir m_dir;
    const fs::path m_file = "data/kelpiehs.dat";
};

TEST_F(KelpieBestResult, SaveWritesTheExactBytesAndLoadReadsThemBack)
{
    // With no file yet, LoadFile returns false and falls back to "Unknown" and 0.
    EXPECT_FALSE(LoadFile());
    EXPECT_EQ(PlayerName, "Unknown");
    EXPECT_EQ(BestResult, 0);

    PlayerName = "Ann";
    BestResult = 42;
    SaveFile();
    // The layout is the name, a NUL, then the result as four little-endian bytes: 42 is 0x2A,
    // written 2A 00 00 00. Later, 0x01020304 is written 04 03 02 01.
    EXPECT_EQ(tsrtest::ReadFile(m_file), std::string("Ann\0\x2A\0\0\0", 8));
    // A successful save leaves no .new file beside the record.
    EXPECT_FALSE(fs::exists("data/kelpiehs.dat.new"));
    // The values are changed first, so the load is seen to replace them.
    PlayerName = "x";
    BestResult = 1;
    EXPECT_TRUE(LoadFile());
    EXPECT_EQ(PlayerName, "Ann");
    EXPECT_EQ(BestResult, 42);

    BestResult = 0x01020304;
    SaveFile();
    EXPECT_EQ(tsrtest::ReadFile(m_file), std::string("Ann\0\x04\x03\x02\x01", 8));
}

TEST_F(KelpieBestResult, AFailedSaveLeavesTheOldFileWhole)
{
    PlayerName = "Ann";
    BestResult = 42;
    SaveFile();
    // The new bytes cannot be written beside the old file.
    fs::create_directory("data/kelpiehs.dat.new");
    PlayerName = "Zoe";
    BestResult = 50;
    int32_t type = 0;
    // A directory at the .new path makes the write fail. SaveFile throws an EHS_GAME error, and
    // the old eight bytes stay whole.
    EXPECT_EQ(ThrownDescription([] { SaveFile(); }, &type), "Can't writing file kelpiehs.dat!");
    EXPECT_EQ(type, EHS_GAME);
    EXPECT_EQ(tsrtest::ReadFile(m_file), std::string("Ann\0\x2A\0\0\0", 8));
}

TEST_F(KelpieBestResult, DamagedFiles)
{
    struct Case {
        std::string bytes;
        const char* thrown; // "" when LoadFile returns false instead
    };
    // An empty name, a count of 0 and a count of FF FF FF FF throw. Files that end early make
    // LoadFile return false instead: empty, the name alone, the name with its NUL, or a count of
    // only three bytes.
    const Case cases[] = {
        {std::string("\0\x05\0\0\0", 5), "Error in LoadFile: Invalid player name!"},
        {std::string("Bob\0\0\0\0\0", 8), "Error in LoadFile: Invalid count moves!"},
        {std::string("Bob\0\xFF\xFF\xFF\xFF", 8), "Error in LoadFile: Invalid count moves!"},
        {"", ""},
        {"Bob", ""},
        {std::string("Bob\0", 4), ""},
        {std::string("Bob\0\x07\0\0", 7), ""},
    };
    for (const Case& c : cases) {
        tsrtest::WriteFile(m_file, c.bytes);
        // These values are set away from the defaults each time, so a fallback to them is visible.
        PlayerName = "x";
        BestResult = 9;
        bool loaded = true;
        EXPECT_EQ(ThrownDescription([&] { loaded = LoadFile(); }), c.thrown) << c.bytes.size() << " bytes";
        // Only cases that return false are checked for the fallback name and result.
        if (c.thrown[0] == '\0') {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(PlayerName, "Unknown");
            EXPECT_EQ(BestResult, 0);
        }
    }
}

} // namespace

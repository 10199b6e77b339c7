// The shipped level can be covered completely: a solver finds a complete
// cover of it, and the real program, clicked along that cover, ends the
// game with every free cell covered and the full score saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/tsr_test_files.h"
#include "kelpie_game_run.h"
#include "resload_functions.h"

using namespace kelpietest;

namespace {

struct Board {
    int width = 0;
    int height = 0;
    std::vector<char> blocked; // row-major
    bool Blocked(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height || blocked[static_cast<size_t>(y * width + x)];
    }
};

constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {-1, 0, 1, 0};

// Depth-first search for slides that cover every free cell; `path` gets
// the cells to click: the start, then one neighbour per slide.
bool Cover(Board& board, int x, int y, int left, std::vector<Point>& path)
{
    bool moved = false;
    for (int d = 0; d < 4; ++d) {
        int n = 0;
        while (!board.Blocked(x + kDx[d] * (n + 1), y + kDy[d] * (n + 1)))
            ++n;
        if (n == 0)
            continue;
        moved = true;
        for (int j = 1; j <= n; ++j)
            board.blocked[static_cast<size_t>((y + kDy[d] * j) * board.width + x + kDx[d] * j)] = 1;
        path.push_back({x + kDx[d], y + kDy[d]});
        if (Cover(board, x + kDx[d] * n, y + kDy[d] * n, left - n, path))
            return true;
        path.pop_back();
        for (int j = 1; j <= n; ++j)
            board.blocked[static_cast<size_t>((y + kDy[d] * j) * board.width + x + kDx[d] * j)] = 0;
    }
    return !moved && left == 0;
}

TEST(KelpieLevel, TheShippedLevelIsCoveredCompletelyThroughTheProgram)
{
    // The level as the game reads it.
    const std::string xml =
        tsrtest::ReadFile(std::filesystem::path(std::getenv("TSR_SOURCE_DIR")) / "DATA" / "levels" / "level1.xml");
    LevelDesc = {};
    RESLOAD_Level(xml.data(), static_cast<int32_t>(xml.size()), "LVL", 1, 0, 0, 0);
    Board board{LevelDesc.sizeX, LevelDesc.sizeY,
                std::vector<char>(static_cast<size_t>(LevelDesc.sizeX * LevelDesc.sizeY), 0)};
    for (const LevelBarrier& b : LevelDesc.barriers)
        board.blocked[static_cast<size_t>((b.y - 1) * board.width + b.x - 1)] = 1;
    int freeCells = 0;
    for (char cell : board.blocked)
        freeCells += cell == 0;

    std::vector<Point> path;
    int starts = 0;
    for (int y = 0; y < board.height; ++y) {
        for (int x = 0; x < board.width; ++x) {
            if (board.Blocked(x, y))
                continue;
            std::vector<Point> attempt{{x, y}};
            board.blocked[static_cast<size_t>(y * board.width + x)] = 1;
            if (Cover(board, x, y, freeCells - 1, attempt)) {
                ++starts;
                if (path.empty())
                    path = attempt;
            }
            board.blocked.assign(board.blocked.size(), 0);
            for (const LevelBarrier& b : LevelDesc.barriers)
                board.blocked[static_cast<size_t>((b.y - 1) * board.width + b.x - 1)] = 1;
        }
    }
    ASSERT_FALSE(path.empty()) << "no complete cover exists";
    // Not obvious: few start cells lead to a complete cover.
    EXPECT_LE(starts, 3);

    GameFolder game;
    Replay r;
    r.StartGame();
    for (const Point& cell : path)
        r.Click(CellCentre(cell.x, cell.y)).MoveTo(kAway).Wait(8);
    r.Screenshot().Wait(4).Type("nessie").Key("RETURN").Wait(6).Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shots.size(), 1u);
    // Every free cell covered; the dialog hides the board's middle, so the
    // cells to its left are checked on the screen and the score proves the rest.
    const Image& shot = run.shots[0];
    for (int row = 0; row < board.height; ++row) {
        for (int column = 0; column < 2; ++column) {
            const CellLook look = LookOfCell(shot, column, row);
            const bool barrier = board.Blocked(column, row);
            EXPECT_TRUE(barrier ? look == CellLook::Barrier : look == CellLook::Covered || look == CellLook::Piece)
                << "cell " << column << "," << row << "\n"
                << BoardPicture(shot, 2, board.height);
        }
    }
    EXPECT_EQ(run.bestFile, BestFileBytes("nessie", freeCells));
}

} // namespace

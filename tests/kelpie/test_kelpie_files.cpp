// The real kelpie program on damaged or unusual data: a bad best-result
// file or level pack ends the start-up with the matching fatal report, a
// cut best-result file is set aside, and the start-up refuses a board
// geometry that would divide by zero or game data that is not Kelpie's.
#include <gtest/gtest.h>

#include <string>

#include "kelpie_game_run.h"

using namespace kelpietest;

namespace {

struct FatalCase {
    const char* name;
    const char* file;  // under DATA/
    std::string bytes;
    const char* type;  // "General." or "Game."
    const char* description;
};

void PrintTo(const FatalCase& c, std::ostream* os)
{
    *os << c.name;
}

class KelpieFatalData : public ::testing::TestWithParam<FatalCase> {};

std::string Level(const std::string& root, const std::string& children)
{
    return "<" + root + ">\n" + children + "</boarddata>\n";
}

const FatalCase kFatalCases[] = {
    {"ResultZero", "kelpiehs.dat", BestFileBytes("Bob", 0), "Game.", "Error in LoadFile: Invalid count moves!"},
    {"ResultNegative", "kelpiehs.dat", BestFileBytes("Bob", -5), "Game.", "Error in LoadFile: Invalid count moves!"},
    {"EmptyName", "kelpiehs.dat", BestFileBytes("", 12), "Game.", "Error in LoadFile: Invalid player name!"},
    {"LevelRoot", "levels/level1.xml", "<board sizex=\"3\" sizey=\"3\"/>\n", "General.",
     "Cannot load level data: invalid XML root node name!"},
    {"LevelNoSizeX", "levels/level1.xml", "<boarddata sizey=\"3\"/>\n", "General.",
     "Error in RESLOAD_Level : There is no level size X in XML!"},
    {"LevelSizeX1", "levels/level1.xml", "<boarddata sizex=\"1\" sizey=\"3\"/>\n", "General.",
     "Error in RESLOAD_Level: invalid level size X!"},
    {"LevelEmptySizeY", "levels/level1.xml", "<boarddata sizex=\"3\" sizey=\"\"/>\n", "General.",
     "Error in RESLOAD_Level : There is no level size Y in XML!"},
    {"LevelSizeYLetters", "levels/level1.xml", "<boarddata sizex=\"3\" sizey=\"abc\"/>\n", "General.",
     "Error in RESLOAD_Level: invalid level size Y!"},
    {"LevelBarrierX0", "levels/level1.xml",
     Level("boarddata sizex=\"3\" sizey=\"3\"", "<barier x=\"0\" y=\"1\"/>\n"), "Game.",
     "Error in RESLOAD_Level: invalid barier X coord!"},
    {"LevelBarrierYBeyond", "levels/level1.xml",
     Level("boarddata sizex=\"3\" sizey=\"3\"", "<barier x=\"3\" y=\"4\"/>\n"), "Game.",
     "Error in RESLOAD_Level: invalid barier Y coord!"},
    {"LevelBarrierNoX", "levels/level1.xml",
     Level("boarddata sizex=\"3\" sizey=\"3\"", "<barier x=\"\" y=\"1\"/>\n"), "General.",
     "Error in RESLOAD_Level : There is no barier param X in XML!"},
    {"LevelChildName", "levels/level1.xml",
     Level("boarddata sizex=\"3\" sizey=\"3\"", "<barrier x=\"1\" y=\"1\"/>\n"), "General.",
     "Cannot load level data: invalid XML child node name!"},
    {"LevelTooLarge", "levels/level1.xml", "<boarddata sizex=\"100000\" sizey=\"100000\"/>\n", "Game.",
     "Error in RESLOAD_Level: level is too large (more than 1000000 cells)!"},
    {"NotKelpiesData", "gamedata/kelpie.xml", "<xmldata><game kelpiegameid=\"3\" actiontime=\"0.07\"/></xmldata>\n",
     "Game.", "Error in GamePlay_Init: invalid resource ID!"},
    // A later screen file may change the board element; a cell without
    // width would divide every mouse position by zero.
    {"CellWidthZero", "gui/zz_board.xml",
     "<desktop><flex id=\"FLX_MW_GAMEBOARD\" coords=\"36 52 0 56\"/></desktop>\n", "Game.",
     "Error in GamePlay_Init: invalid cell size in FLX_MW_GAMEBOARD coords (width and height must be above 0)!"},
    {"CellHeightNegative", "gui/zz_board.xml",
     "<desktop><flex id=\"FLX_MW_GAMEBOARD\" coords=\"36 52 56 -4\"/></desktop>\n", "Game.",
     "Error in GamePlay_Init: invalid cell size in FLX_MW_GAMEBOARD coords (width and height must be above 0)!"},
};

TEST_P(KelpieFatalData, EndsTheStartUpWithItsFatalReport)
{
    const FatalCase& c = GetParam();
    GameFolder game;
    game.WriteData(c.file, c.bytes);
    if (std::string(c.file).starts_with("gui/"))
        game.WriteData("zz_test.xml", "<respack><gui id=\"GUI_ZZ_TEST\" typeid=\"GUIDATA\" filename=\"gui\\zz_board.xml\" "
                                      "tag=\"3\"/></respack>\n");
    Replay r;
    r.Wait(30).Close();
    const GameRun run = game.Play(r);

    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.log.find("Fatal error!"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(std::string("Error type: ") + c.type), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(std::string("Error desc: ") + c.description), std::string::npos) << run.log;
    EXPECT_NE(run.ehslog.find(c.description), std::string::npos);
    EXPECT_NE(run.log.find("End of log."), std::string::npos) << "the shut-down ran to its end";
}

INSTANTIATE_TEST_SUITE_P(Cases, KelpieFatalData, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A best-result file that ends before its last byte (left by an older
// version that saved in place, or by a full disk) does not stop the game:
// it plays as if there were no best result, and the next record replaces
// the file.
TEST(KelpieBestFile, ACutFileIsSetAsideWithAWarningAndTheNextRecordReplacesIt)
{
    for (const std::string& cut : {std::string("Bo"), std::string("Bob\0\x07\x00", 6), std::string()}) {
        GameFolder game;
        game.SetLevel(2, 2);
        game.SetBestFile(cut);
        Replay r;
        r.StartGame();
        for (const Point& cell : {Point{0, 0}, Point{1, 0}, Point{1, 1}, Point{0, 1}})
            r.Click(CellCentre(cell.x, cell.y)).MoveTo(kAway).Wait(6);
        r.Type("eve").Key("RETURN").Wait(4).Close();
        const GameRun run = game.Play(r);

        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.log.find("Fatal error!"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("kelpiehs.dat ends inside the"), std::string::npos) << run.log;
        EXPECT_EQ(run.bestFile, BestFileBytes("eve", 4)) << "after a cut file of " << cut.size() << " bytes";
    }
}

// A level at the allowed limit, with a barrier in its last cell, is a
// level like any other.
TEST(KelpieBestFile, AnEdgeBarrierAndALongNameAreKept)
{
    GameFolder game;
    game.SetLevel(2, 2, {{2, 2}});
    game.SetBestFile(BestFileBytes("Bob", 2));
    Replay r;
    r.StartGame();
    for (const Point& cell : {Point{1, 0}, Point{0, 0}, Point{0, 1}})
        r.Click(CellCentre(cell.x, cell.y)).MoveTo(kAway).Wait(6);
    r.Type("abcdefghijklmnopqrstuvwxyz").Key("RETURN").Wait(4).Close();
    const GameRun run = game.Play(r);

    EXPECT_EQ(run.status, 0) << run.log;
    // 3 cells beat 2; the name box keeps its first 20 letters.
    EXPECT_EQ(run.bestFile, BestFileBytes("abcdefghijklmnopqrst", 3));
}

} // namespace

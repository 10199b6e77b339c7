// The rules as a player meets them: the real kelpie program, headless,
// clicked through small fixture levels under replays, judged by its
// screenshots and its best-result file.
#include <gtest/gtest.h>

#include <string>

#include "kelpie_game_run.h"

using namespace kelpietest;

namespace {

// Frames a slide of a whole 9-cell row needs at the default 100 ms step.
constexpr uint32_t kSlideFrames = 8;

// Clicks a cell and lets a slide it starts finish.
void Send(Replay& r, int column, int row)
{
    r.Click(CellCentre(column, row)).MoveTo(kAway).Wait(kSlideFrames);
}

TEST(KelpiePlay, ThreeByThreeBoardCoveredInFiveSlidesEndsWithNineAndSavesTheName)
{
    GameFolder game;
    game.SetLevel(3, 3);
    Replay r;
    r.StartGame().Screenshot();
    Send(r, 1, 1); // place in the centre: 1
    r.Screenshot();
    Send(r, 1, 0); // up 1: 2
    r.Screenshot();
    Send(r, 0, 0); // left 1: 3
    r.Screenshot();
    Send(r, 0, 1); // down 2: 5
    r.Screenshot();
    Send(r, 1, 2); // right 2: 7
    r.Screenshot();
    Send(r, 2, 1); // up 2: 9, stuck
    r.Screenshot().Wait(6).Type("ann").Key("RETURN").Wait(8).Screenshot().Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shots.size(), 8u);
    EXPECT_EQ(BoardPicture(run.shots[0], 3, 3), "...\n...\n...\n");
    EXPECT_EQ(BoardPicture(run.shots[1], 3, 3), "...\n.K.\n...\n");
    EXPECT_EQ(BoardPicture(run.shots[2], 3, 3), ".K.\n.o.\n...\n");
    EXPECT_EQ(BoardPicture(run.shots[3], 3, 3), "Ko.\n.o.\n...\n");
    EXPECT_EQ(BoardPicture(run.shots[4], 3, 3), "oo.\noo.\nK..\n");
    EXPECT_EQ(BoardPicture(run.shots[5], 3, 3), "oo.\noo.\nooK\n");
    EXPECT_EQ(BoardPicture(run.shots[6], 3, 3), "ooK\nooo\nooo\n");
    // 9 cells beat no best result at all: the name was asked for and saved,
    // byte for byte, and a new game began on a fresh board.
    ASSERT_TRUE(run.bestFile.has_value());
    EXPECT_EQ(*run.bestFile, BestFileBytes("ann", 9));
    EXPECT_EQ(BoardPicture(run.shots[7], 3, 3), "...\n...\n...\n");
    // The best-result panel was hidden before and shows the record now.
    EXPECT_FALSE(run.shots[0].SameArea(run.shots[7], 576, 184, 200, 100));
}

TEST(KelpiePlay, PlacingOnABarrierOrBesideTheBoardDoesNothing)
{
    GameFolder game;
    game.SetLevel(3, 3, {{2, 2}});
    Replay r;
    r.StartGame().Screenshot();
    r.Click(CellCentre(1, 1));                      // the barrier
    r.Click({kBoardX - kCell / 2, kBoardY + 10});   // half a cell left of column 0
    r.Click({kBoardX + 10, kBoardY - kCell / 2});   // half a cell above row 0
    r.Click({kBoardX - 1, kBoardY - 1});            // just outside the corner
    r.MoveTo(kAway).Wait(2).Screenshot();
    Send(r, 0, 0); // a free cell still places the piece
    r.Screenshot().Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shots.size(), 3u);
    EXPECT_EQ(BoardPicture(run.shots[0], 3, 3), "...\n.#.\n...\n");
    EXPECT_EQ(BoardPicture(run.shots[1], 3, 3), "...\n.#.\n...\n");
    EXPECT_TRUE(run.shots[0].SameArea(run.shots[1], 0, 0, 800, 600)) << "nothing changed on screen";
    EXPECT_EQ(BoardPicture(run.shots[2], 3, 3), "K..\n.#.\n...\n");
}

TEST(KelpiePlay, DiagonalClicksAndClicksOnThePieceDoNothingAndASlideGoesAsFarAsItCan)
{
    GameFolder game;
    game.SetLevel(5, 3);
    Replay r;
    r.StartGame();
    Send(r, 0, 0);
    r.Screenshot();
    Send(r, 1, 1); // diagonal
    Send(r, 0, 0); // the piece itself
    Send(r, 4, 2); // neither row nor column
    r.Screenshot();
    Send(r, 2, 0); // two cells right: slides to the end of the row
    r.Screenshot().Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shots.size(), 3u);
    EXPECT_EQ(BoardPicture(run.shots[0], 5, 3), "K....\n.....\n.....\n");
    EXPECT_TRUE(run.shots[0].SameArea(run.shots[1], 0, 0, 800, 600));
    EXPECT_EQ(BoardPicture(run.shots[2], 5, 3), "ooooK\n.....\n.....\n");
}

TEST(KelpiePlay, ABlockedNeighbourIgnoresTheClickAndLeavesTheDirectionOpen)
{
    GameFolder game;
    game.SetLevel(4, 2);
    Replay r;
    r.StartGame();
    Send(r, 1, 0);
    Send(r, 0, 0); // left: the right neighbour is covered now
    r.Screenshot();
    Send(r, 3, 0); // right, blocked at once
    r.Screenshot();
    Send(r, 0, 1); // down still works
    Send(r, 3, 1); // and then right
    r.Screenshot().Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shots.size(), 3u);
    EXPECT_EQ(BoardPicture(run.shots[0], 4, 2), "Ko..\n....\n");
    EXPECT_TRUE(run.shots[0].SameArea(run.shots[1], 0, 0, 800, 600)) << "the blocked click changed the screen";
    EXPECT_EQ(BoardPicture(run.shots[2], 4, 2), "oo..\noooK\n");
}

// The 3 x 3 game of 9 against a stored best result of 9: equal is not
// better, so the completion window comes, and Return there starts a new
// game without asking for a name; the letters typed go nowhere.
TEST(KelpiePlay, AScoreEqualToTheBestResultShowsTheCompletionWindow)
{
    GameFolder game;
    game.SetLevel(3, 3);
    game.SetBestFile(BestFileBytes("Bob", 9));
    Replay r;
    r.StartGame();
    for (const Point& cell : {Point{1, 1}, Point{1, 0}, Point{0, 0}, Point{0, 1}, Point{1, 2}, Point{2, 1}})
        Send(r, cell.x, cell.y);
    r.Wait(4).Screenshot().Type("zed").Key("RETURN").Wait(8).Screenshot().Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shots.size(), 2u);
    EXPECT_EQ(run.bestFile, BestFileBytes("Bob", 9));
    EXPECT_EQ(BoardPicture(run.shots[1], 3, 3), "...\n...\n...\n") << "OK started a new game";
}

TEST(KelpiePlay, ClosingTheWindowWithTheBestResultWindowOpenSavesNothing)
{
    GameFolder game;
    game.SetLevel(2, 2);
    Replay r;
    r.StartGame();
    Send(r, 0, 0);
    Send(r, 1, 0);
    Send(r, 1, 1);
    Send(r, 0, 1); // 4 cells, stuck
    r.Wait(4).Type("kim").Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.bestFile.has_value());
    EXPECT_NE(run.log.find("End of log."), std::string::npos);
}

// Help while the piece waits to be placed pauses the board; OK returns to
// placing. The same presses during a slide change nothing at all, which
// shows as the very same screen as a run without them.
TEST(KelpiePlay, HelpPausesPlacingAndIsIgnoredDuringASlide)
{
    GameFolder game;
    game.SetLevel(9, 3);
    {
        Replay r;
        r.StartGame().Click(kHelpButton).MoveTo(kAway).Wait(8).Screenshot();
        Send(r, 0, 0); // ignored behind the help window
        r.Click(kHelpOk).MoveTo(kAway).Wait(8).Screenshot();
        Send(r, 0, 0);
        r.Screenshot().Close();
        const GameRun run = game.Play(r);
        ASSERT_EQ(run.status, 0) << run.log;
        ASSERT_EQ(run.shots.size(), 3u);
        EXPECT_FALSE(run.shots[0].SameArea(run.shots[1], 160, 90, 480, 420)) << "the help window was not shown";
        EXPECT_EQ(BoardPicture(run.shots[1], 9, 3), ".........\n.........\n.........\n");
        EXPECT_EQ(BoardPicture(run.shots[2], 9, 3), "K........\n.........\n.........\n");
    }

    auto slideRun = [&](bool pressHelp) {
        Replay r;
        r.StartGame();
        Send(r, 0, 0);
        r.Click(CellCentre(8, 0)).Wait(1);
        if (pressHelp)
            r.Click(kHelpButton);
        else
            r.MoveTo(kHelpButton).Wait(2);
        r.MoveTo(kAway).Wait(10).Screenshot().Close();
        return game.Play(r);
    };
    const GameRun plain = slideRun(false);
    const GameRun pressed = slideRun(true);
    ASSERT_EQ(plain.status, 0) << plain.log;
    ASSERT_EQ(pressed.status, 0) << pressed.log;
    ASSERT_EQ(plain.shots.size(), 1u);
    ASSERT_EQ(pressed.shots.size(), 1u);
    EXPECT_EQ(BoardPicture(pressed.shots[0], 9, 3), "ooooooooK\n.........\n.........\n");
    EXPECT_TRUE(plain.shots[0].SameArea(pressed.shots[0], 0, 0, 800, 600)) << "help reacted during the slide";
}

TEST(KelpiePlay, HotKeysStartAGameAndOpenAndCloseHelp)
{
    GameFolder game;
    game.SetLevel(3, 3);
    Replay r;
    r.Wait(10).MoveTo(kAway).Key("N").Wait(2);
    Send(r, 0, 0);
    r.Screenshot().Key("F1").Wait(8).Screenshot().Key("RETURN").Wait(8).Screenshot();
    Send(r, 2, 0);
    r.Screenshot().Close();
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shots.size(), 4u);
    EXPECT_EQ(BoardPicture(run.shots[0], 3, 3), "K..\n...\n...\n");
    EXPECT_FALSE(run.shots[0].SameArea(run.shots[1], 160, 90, 480, 420)) << "F1 showed no help";
    EXPECT_TRUE(run.shots[0].SameArea(run.shots[2], 0, 0, 800, 600)) << "Enter did not close the help";
    EXPECT_EQ(BoardPicture(run.shots[3], 3, 3), "ooK\n...\n...\n") << "play goes on after the help";
}

TEST(KelpiePlay, F2TogglesTheFrameRateOncePerPressAndF9SavesOneScreenshotPerPress)
{
    GameFolder game;
    Replay r;
    r.Wait(12).MoveTo(kAway).Screenshot();         // 1: no overlay
    r.Key("F2", 4).Wait(12).Screenshot();           // 2: held for 5 frames: on
    r.Key("F2").Wait(12).Screenshot();              // 3: off again
    r.Key("F2").Key("F2").Wait(12).Screenshot();    // 4: on and off: off
    r.Key("F9", 6).Close();                         // 5: held, one file
    const GameRun run = game.Play(r);

    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.shotFiles, 5);
    const int x = 680, y = 14, w = 120, h = 60; // where the overlay is drawn
    EXPECT_FALSE(run.shots[0].SameArea(run.shots[1], x, y, w, h)) << "F2 showed no overlay";
    EXPECT_TRUE(run.shots[0].SameArea(run.shots[2], x, y, w, h)) << "a second F2 did not hide it";
    EXPECT_TRUE(run.shots[0].SameArea(run.shots[3], x, y, w, h));
}

} // namespace

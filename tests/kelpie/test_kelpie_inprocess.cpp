// The game started inside the test process as kelpie starts it, on the
// shipped data, for what the screen cannot show: the move sound.
#include <gtest/gtest.h>

#include <filesystem>

#include "CTesser/ctesser.h"
#include "CTesserGUI/tsngui_ctessergui_main.h"
#include "cgame_element.h"
#include "common/tsr_temp_dir.h"
#include "engineroutine.h"
#include "gamelogic_main.h"
#include "gameplay_main.h"
#include "platform/audio/tsr_audio.h"

namespace fs = std::filesystem;

namespace {

// Builds the engine, GUI and game inside the test process. m_dir is a member, so it is constructed
// before SetUp runs, and the relative "DATA" paths land in its temporary folder.
class KelpieInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(fs::path(std::getenv("TSR_SOURCE_DIR")) / "DATA", "DATA", fs::copy_options::recursive);
        // With no stored best result, each run starts the same whatever the source tree holds.
        fs::remove("DATA/kelpiehs.dat");
        Engine = new CTesser();
        Engine_InitResourcesSubsystem();
        Engine->GfxPreInit(800, 600);
        Engine->GfxInit(2, false);
        Engine->InpInit();
        Engine->SfxInit(44100);
        Engine->ScrInit();
        GUI = new CTesserGUI();
        RegisterGameActions();
        for (int32_t tag = 1; tag <= 9; ++tag)
            Engine->ResLoadResources(tag);
        GamePlay_Init();
    }
    void TearDown() override
    {
        GameShutdown();
        delete Engine;
        Engine = nullptr;
    }
    tsrtest::TempCurrentDir m_dir;
};

TEST_F(KelpieInProcess, ASlidePlaysTheMoveSoundAndABlockedDirectionPlaysNothing)
{
    // Without a sound card, the sound status says nothing about a move, so the test stops here.
    ASSERT_FALSE(Engine->SfxHasNoSoundCard());
    NewGame();
    Piece = std::make_unique<CGameElement>(0, 0);
    Board.At(0, 0) = CELL_COVERED;

    // The piece sits on row 0, so up leaves the board at once. No slide starts, the state falls
    // back to choosing a direction, and the move sound stays stopped.
    RequestedDirection = DIR_UP; // the board's edge
    GameState = GAME_MOVING;
    ProcessGameLogic();
    EXPECT_EQ(GameState, GAME_CHOOSEDIR);
    EXPECT_EQ(Piece->GetState(), ELEMENT_IDLE);
    EXPECT_EQ(Engine->SoundGetStatus("SND_PIECEMOVE"), tsr::audio::ACTIVE_STOPPED);

    // The right neighbour of (0,0) is free on the new board, so this slide starts, the state stays
    // moving, and the sound plays.
    RequestedDirection = DIR_RIGHT;
    GameState = GAME_MOVING;
    ProcessGameLogic();
    EXPECT_EQ(GameState, GAME_MOVING);
    EXPECT_EQ(Piece->GetState(), ELEMENT_MOVING);
    EXPECT_EQ(Engine->SoundGetStatus("SND_PIECEMOVE"), tsr::audio::ACTIVE_PLAYING);
}

} // namespace

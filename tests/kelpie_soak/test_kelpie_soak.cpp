// A shorter soak of the real kelpie program, unpaced, on a replay of real
// play generated from the shipped data (tools/soak): many games, slides,
// ignored clicks, help, the frame-rate overlay and new best results typed
// and saved. The run ends cleanly with the best result the rules say, and
// a second run leaves the very same log, screenshots and files. Under the
// sanitizer configuration a leak or any other report fails the run. The
// full run of 100,000 frames with memory samples is tools/soak's
// kelpie_soak.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "common/tsr_run_program.h"
#include "common/tsr_temp_dir.h"
#include "common/tsr_test_files.h"
#include "soak_process.h"
#include "soak_replay.h"

namespace fs = std::filesystem;

namespace {

struct SoakRun {
    int status = -1;
    std::map<std::string, std::string> files; // every file of the game folder
};

SoakRun PlayReplay(const tsrtest::TempDir& work, const std::string& name, const fs::path& replay)
{
    const fs::path game = work.Path() / name;
    fs::create_directories(game);
    fs::copy(fs::path(std::getenv("TSR_SOURCE_DIR")) / "DATA", game / "DATA", fs::copy_options::recursive);
    fs::remove(game / "DATA" / "kelpiehs.dat");
    SoakRun run;
    run.status = tsrtest::RunProgram(TSR_KELPIE_PATH, {}, game,
                                     {{"TSR_LOCK_DIR", work.Path().string()},
                                      {"TSR_REPLAY", replay.string()},
                                      {"TSR_RECORD", {}},
                                      {"TSR_FRAME_LIMIT", "0"}});
    run.files = kelpiesoak::GameFolderFiles(game);
    return run;
}

TEST(KelpieSoak, ManyGamesEndWithTheExpectedRecordAndTwoRunsLeaveTheSameFiles)
{
    const kelpiesoak::GameData data =
        kelpiesoak::ReadGameData(fs::path(std::getenv("TSR_SOURCE_DIR")) / "DATA");
    kelpiesoak::SoakOptions options;
    // 50 ms frames: the play of 100 s in few frames, so that the test stays
    // short under the sanitizers too.
    options.stepMs = 50;
    options.frames = 2000;
    options.seed = 16;
    options.screenshotEvery = 400;
    const kelpiesoak::SoakPlan plan = kelpiesoak::MakeSoakReplay(data, options);
    // The replay really is a session of play.
    ASSERT_GE(plan.finished, 5);
    ASSERT_GE(plan.records, 2);
    ASSERT_GE(plan.helps, 1);
    ASSERT_GE(plan.screenshots, 2);

    tsrtest::TempDir work;
    const fs::path replay = work.Path() / "soak.rpl";
    tsrtest::WriteFile(replay, plan.replay);
    const SoakRun first = PlayReplay(work, "first", replay);
    const SoakRun second = PlayReplay(work, "second", replay);

    ASSERT_EQ(first.status, 0);
    const std::string& log = first.files.at("gamelog.txt");
    EXPECT_EQ(log.find("Fatal error!"), std::string::npos) << log;
    EXPECT_NE(log.find("End of log."), std::string::npos) << log;
    EXPECT_EQ(tsrtest::CountOf(log, "Loading highscore data..."), static_cast<size_t>(1 + plan.games + plan.finished))
        << "once at start-up, once per New game and once per game ended with OK";
    ASSERT_TRUE(first.files.contains("DATA/kelpiehs.dat"));
    EXPECT_EQ(first.files.at("DATA/kelpiehs.dat"), kelpiesoak::BestFileBytes(plan.bestName, plan.bestResult))
        << "the last record of the rules: " << plan.bestName << " " << plan.bestResult;
    EXPECT_TRUE(first.files.contains("screenshot" + std::to_string(plan.screenshots) + ".bmp"));

    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(first.files.size(), second.files.size());
    for (const auto& [path, bytes] : first.files) {
        ASSERT_TRUE(second.files.contains(path)) << path;
        EXPECT_TRUE(second.files.at(path) == bytes) << path << " differs between the two runs";
    }
}

} // namespace

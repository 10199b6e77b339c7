// Crash safety of the best-result file: the real kelpie program is killed
// with SIGKILL at each system call of the save of a new best result in
// turn. Afterwards the file holds the old record or the new one, byte for
// byte, and the game starts again on it without a fatal error. The full
// run (1,000 kills at random points) is tools/soak's kelpie_crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "common/tsr_temp_dir.h"
#include "soak_crash.h"

namespace {

TEST(KelpieCrash, AKillAtAnyPointOfTheSaveLeavesTheOldOrTheNewRecordAndTheGameStarts)
{
    tsrtest::TempDir work;
    kelpiesoak::CrashOptions options;
    options.kelpie = TSR_KELPIE_PATH;
    options.sourceData = std::filesystem::path(std::getenv("TSR_SOURCE_DIR")) / "DATA";
    options.work = work.Path();
    options.everyStop = true;
    options.kills = 0;
    const kelpiesoak::CrashReport report = kelpiesoak::RunCrashHarness(options);

    std::ostringstream stops;
    for (const std::string& stop : report.saveStops)
        stops << "  " << stop << "\n";
    for (const std::string& failure : report.failures)
        ADD_FAILURE() << failure;
    ASSERT_GT(report.window, 0) << "the save was never traced";
    EXPECT_EQ(report.killed, report.window + 1) << stops.str();
    EXPECT_EQ(report.lost, 0);
    EXPECT_EQ(report.startFailures, 0);
    // The kill points span the moment the new record replaces the old one:
    // before it the old record stays, after it the new one is there.
    EXPECT_GT(report.keptOld, 0) << stops.str();
    EXPECT_GT(report.keptNew, 0) << stops.str();
}

} // namespace

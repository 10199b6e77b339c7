// kelpie_crash: kills the real game with SIGKILL while it saves a new best
// result, again and again, at random system calls of the save; afterwards
// the best-result file must hold the old record or the new one and the
// game must start again.
//
//   kelpie_crash [--kills N] [--seed S] [--kelpie PATH] [--data DIR] --work DIR
//
// Exit status 0 when no record was lost and every start succeeded.
#include <filesystem>
#include <iostream>
#include <string>

#include "soak_crash.h"

namespace fs = std::filesystem;
using namespace kelpiesoak;

int main(int argc, char** argv)
{
    CrashOptions options;
    options.kelpie = TSR_KELPIE_PATH;
    options.sourceData = fs::path(TSR_SOURCE_DIR) / "DATA";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--kills")
            options.kills = std::stoi(value);
        else if (arg == "--seed")
            options.seed = static_cast<uint32_t>(std::stoul(value));
        else if (arg == "--kelpie")
            options.kelpie = value;
        else if (arg == "--data")
            options.sourceData = value;
        else if (arg == "--work")
            options.work = value;
        else
            break;
    }
    if (options.work.empty() || argc % 2 == 0) {
        std::cerr << "usage: kelpie_crash [--kills N] [--seed S] [--kelpie PATH] [--data DIR] --work DIR\n";
        return 2;
    }
    fs::remove_all(options.work);
    fs::create_directories(options.work);
    options.progress = &std::cout;

    const CrashReport report = RunCrashHarness(options);
    std::cout << "the save, as traced (kill points):\n";
    for (size_t i = 0; i < report.saveStops.size(); ++i) {
        const auto at = report.killsAt.find(static_cast<int>(i));
        std::cout << "  " << i << ": " << report.saveStops[i] << ", "
                  << (at == report.killsAt.end() ? 0 : at->second) << " kills\n";
    }
    for (const std::string& failure : report.failures)
        std::cout << "FAULT: " << failure << "\n";
    std::cout << report.runs << " runs, " << report.killed << " killed during the save; afterwards the file held the "
              << "old record " << report.keptOld << " times, the new one " << report.keptNew << " times, anything else "
              << report.lost << " times; the game failed to start " << report.startFailures << " times" << std::endl;
    const bool ok = report.failures.empty() && report.killed == options.kills;
    std::cout << (ok ? "crash safety: PASSED" : "crash safety: FAILED") << std::endl;
    return ok ? 0 : 1;
}

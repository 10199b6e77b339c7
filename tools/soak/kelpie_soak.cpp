// kelpie_soak: the real game replayed for a long time, unpaced. Generates a
// replay of real play from the game's data, runs kelpie on it twice in
// fresh copies of the game folder while sampling its resident memory, and
// checks that both runs end cleanly, save the best result the rules
// expect, and leave identical logs and files.
//
//   kelpie_soak [--frames N] [--step-ms MS] [--seed S] [--runs R] [--sample-ms MS]
//               [--screenshot-every N] [--kelpie PATH] [--data DIR] --work DIR
//
// Exit status 0 when every check holds. The samples and the verdicts go to
// standard output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "soak_process.h"
#include "soak_replay.h"

namespace fs = std::filesystem;
using namespace kelpiesoak;

namespace {

int Usage()
{
    std::cerr << "usage: kelpie_soak [--frames N] [--step-ms MS] [--seed S] [--runs R] [--sample-ms MS] [--screenshot-every N]\n"
                 "                   [--kelpie PATH] [--data DIR] --work DIR\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    SoakOptions options;
    options.screenshotEvery = 10000;
    int runs = 2;
    long sampleMs = 2000;
    fs::path kelpie = TSR_KELPIE_PATH;
    fs::path data = fs::path(TSR_SOURCE_DIR) / "DATA";
    fs::path work;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--frames")
            options.frames = static_cast<uint32_t>(std::stoul(value));
        else if (arg == "--step-ms")
            options.stepMs = static_cast<uint32_t>(std::stoul(value));
        else if (arg == "--seed")
            options.seed = static_cast<uint32_t>(std::stoul(value));
        else if (arg == "--runs")
            runs = std::max(1, std::stoi(value));
        else if (arg == "--sample-ms")
            sampleMs = std::stol(value);
        else if (arg == "--screenshot-every")
            options.screenshotEvery = static_cast<uint32_t>(std::stoul(value));
        else if (arg == "--kelpie")
            kelpie = value;
        else if (arg == "--data")
            data = value;
        else if (arg == "--work")
            work = value;
        else
            return Usage();
    }
    if (work.empty())
        return Usage();

    const SoakPlan plan = MakeSoakReplay(ReadGameData(data), options);
    fs::create_directories(work);
    const fs::path replay = work / "soak.rpl";
    std::ofstream(replay, std::ios::binary) << plan.replay;
    std::cout << "replay " << replay.string() << ": " << options.frames << " frames at " << options.stepMs
              << " ms (seed " << options.seed << "); " << plan.games << " games started, " << plan.finished
              << " played to the end, " << plan.records << " new best results typed and saved, " << plan.abandoned
              << " abandoned, " << plan.slides << " slides, " << plan.ignoredClicks << " ignored clicks, " << plan.helps
              << " help windows, " << plan.overlayToggles << " F2 toggles, " << plan.screenshots << " screenshots"
              << "; expected best result: " << plan.bestName << " " << plan.bestResult << std::endl;

    bool ok = true;
    std::vector<std::map<std::string, std::string>> results;
    for (int run = 1; run <= runs; ++run) {
        const fs::path folder = work / ("run" + std::to_string(run));
        fs::remove_all(folder);
        fs::create_directories(folder / "lock");
        fs::create_directories(folder / "game");
        fs::copy(data, folder / "game" / "DATA", fs::copy_options::recursive);
        fs::remove(folder / "game" / "DATA" / "kelpiehs.dat");
        RunSpec spec;
        spec.program = kelpie;
        spec.folder = folder / "game";
        spec.output = folder / "output.txt";
        spec.env = {{"TSR_LOCK_DIR", (folder / "lock").string()},
                    {"TSR_REPLAY", replay.string()},
                    {"TSR_RECORD", ""},
                    {"TSR_FRAME_LIMIT", "0"}};
        spec.timeout = std::chrono::hours{3};
        std::cout << "run " << run << " started" << std::endl;
        const RunResult result = RunProgram(spec, std::chrono::milliseconds{sampleMs}, &std::cout);

        std::cout << "\nrun " << run << ": exit status " << result.status << (result.signal ? " signal " : "")
                  << (result.signal ? std::to_string(result.signal) : "") << ", " << result.seconds << " s ("
                  << static_cast<long>(options.frames / std::max(result.seconds, 0.001)) << " frames/s)\n";
        std::cout << "resident memory (s: kB):";
        for (size_t i = 0; i < result.samples.size(); ++i)
            std::cout << (i % 8 == 0 ? "\n  " : "  ") << static_cast<long>(result.samples[i].seconds) << ": "
                      << result.samples[i].kb;
        std::cout << "\n";
        // Warm-up: the first tenth of the run (start-up, first textures,
        // first dialogs). After it the resident memory should stay flat.
        const size_t warm = result.samples.size() / 10;
        if (result.samples.size() > warm + 1) {
            long lo = result.samples[warm].kb, hi = lo;
            for (size_t i = warm; i < result.samples.size(); ++i) {
                lo = std::min(lo, result.samples[i].kb);
                hi = std::max(hi, result.samples[i].kb);
            }
            const long growth = result.samples.back().kb - result.samples[warm].kb;
            const bool flat = growth <= 1024;
            std::cout << "after warm-up (" << result.samples.size() - warm << " samples from "
                      << static_cast<long>(result.samples[warm].seconds) << " s): min " << lo << " kB, max " << hi
                      << " kB, first " << result.samples[warm].kb << " kB, last " << result.samples.back().kb
                      << " kB, growth " << growth << " kB: " << (flat ? "flat" : "GROWING") << "\n";
            ok = ok && flat;
        }

        const std::string log = ReadFile(folder / "game" / "gamelog.txt");
        const bool ended = log.find("End of log.") != std::string::npos;
        const bool fatal = log.find("Fatal error!") != std::string::npos;
        const std::string best = ReadFile(folder / "game" / "DATA" / "kelpiehs.dat");
        const bool bestOk = plan.records == 0 ? best.empty() : best == BestFileBytes(plan.bestName, plan.bestResult);
        std::cout << "log ended: " << (ended ? "yes" : "NO") << ", fatal error: " << (fatal ? "YES" : "no")
                  << ", best-result file as expected: " << (bestOk ? "yes" : "NO") << std::endl;
        ok = ok && result.status == 0 && ended && !fatal && bestOk;
        results.push_back(GameFolderFiles(folder / "game"));
    }
    for (size_t run = 1; run < results.size(); ++run) {
        std::vector<std::string> differ;
        for (const auto& [path, bytes] : results[0])
            if (!results[run].contains(path) || results[run].at(path) != bytes)
                differ.push_back(path);
        for (const auto& [path, bytes] : results[run])
            if (!results[0].contains(path))
                differ.push_back(path);
        std::cout << "run " << run + 1 << " against run 1: " << results[0].size() << " files, "
                  << (differ.empty() ? "all identical" : "DIFFERENT:");
        for (const std::string& path : differ)
            std::cout << " " << path;
        std::cout << std::endl;
        ok = ok && differ.empty();
    }
    std::cout << (ok ? "soak: PASSED" : "soak: FAILED") << std::endl;
    return ok ? 0 : 1;
}

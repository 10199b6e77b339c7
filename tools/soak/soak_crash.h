// The crash-safety harness: the real kelpie program saves a new best
// result and is killed with SIGKILL at a system call of that save; the
// best-result file must then hold the old record or the new one, byte for
// byte, and the game must start again on what was left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kelpiesoak {

struct CrashOptions {
    std::filesystem::path kelpie;
    std::filesystem::path sourceData; // the shipped DATA/ to copy
    std::filesystem::path work;       // an empty folder of the harness's own
    int kills = 1000;
    uint32_t seed = 1;
    // Kill at every stop of the save in turn instead of at random ones;
    // with kills <= 0, once at each.
    bool everyStop = false;
    std::ostream* progress = nullptr;
};

struct CrashReport {
    int runs = 0;
    int killed = 0;
    int keptOld = 0;        // the file held the old record afterwards
    int keptNew = 0;        // ... the new one
    int lost = 0;           // anything else: a lost or damaged record
    int startFailures = 0;  // the game did not start cleanly afterwards
    int window = 0;         // the kill points 0..window of the save
    std::vector<std::string> saveStops;  // the save's system calls, as traced once
    std::map<int, int> killsAt;          // kill point -> kills there
    std::vector<std::string> failures;   // one line per fault
};

CrashReport RunCrashHarness(const CrashOptions& options);

} // namespace kelpiesoak

// Running the real kelpie program for the soak and crash-safety tools:
// headless, in its game folder, with its output kept in a file; sampling
// its resident memory while it runs, or killing it with SIGKILL at a
// chosen system call of its best-result save.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelpiesoak {

struct RunSpec {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::filesystem::path folder;                          // the current folder of the program
    std::filesystem::path output;                          // its stdout and stderr; /dev/null when empty
    std::vector<std::pair<std::string, std::string>> env;  // after the headless defaults
    std::chrono::milliseconds timeout{600000};
};

struct RssSample {
    double seconds = 0; // since the start
    long kb = 0;        // VmRSS
};

struct RunResult {
    int status = -1;      // exit status, -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if one did
    bool timedOut = false;
    double seconds = 0;
    std::vector<RssSample> samples;
};

// Runs the program to its end; with `sampleEvery` above zero, reads its
// resident memory at that interval (and writes each sample to `live`).
RunResult RunProgram(const RunSpec& spec, std::chrono::milliseconds sampleEvery = std::chrono::milliseconds{0},
                     std::ostream* live = nullptr);

// One system-call stop of the main thread of the traced program, counted
// from the entry of the open of the best-result file's temporary copy.
struct SyscallStop {
    long nr = 0;
    bool entry = true;
};
std::string StopName(const SyscallStop& stop);

struct KillRun {
    RunResult run;
    bool saveSeen = false;   // the save began
    bool killed = false;     // SIGKILL was sent at the chosen stop
    std::vector<SyscallStop> stops; // from the save's start to the kill (or `watch` stops)
};

// Traces the main thread's system calls; once it opens the best-result
// file's temporary copy (the save begins), sends SIGKILL at stop
// `killAt` (0: the entry of that open). With killAt < 0 it kills nothing,
// records `watch` stops and lets the program go on untraced.
KillRun RunAndKillDuringSave(const RunSpec& spec, int killAt, int watch = 64);

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Every file below a game folder by relative path, the log without the
// banner's date and time of day (the only lines two runs may differ in).
std::map<std::string, std::string> GameFolderFiles(const std::filesystem::path& root);

} // namespace kelpiesoak

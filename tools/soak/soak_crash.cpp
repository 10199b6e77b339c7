/*
 * Drives the crash-safety check. RunCrashHarness builds a private copy of the game's data whose
 * first level is a 2 x 2 board. It traces one uninterrupted save of a new best result to learn
 * that save's system calls. It then repeats a cycle many times: write an old record, replay a game
 * that saves a new record, and SIGKILL the game at one chosen stop of that save. After each kill
 * it sorts what is left in kelpiehs.dat into old, new or neither, then starts the game again with
 * a short replay to see that it reads the file cleanly.
 */
#include "soak_crash.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "soak_process.h"
#include "soak_replay.h"

namespace fs = std::filesystem;

namespace kelpiesoak {

namespace {

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // Truncates and writes the whole string; the result of opening or writing is not checked.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Hex(const std::string& bytes)
{
    // Each byte becomes two lowercase hex digits and a space, e.g. "A\n" gives "41 0a ", so binary
    // file contents can go into a failure line.
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

// The board of the harness: 2 x 2 cells without rocks; the kelpie placed
// top-left and sent right, down and left covers all 4.
constexpr const char* kLevel = "<boarddata sizex=\"2\" sizey=\"2\"/>\n";
// The result saved with every new record; old records get 1 to 3, never this value.
constexpr int32_t kNewResult = 4;

// At 100 ms a frame a window shows within 8 frames.
std::string SaveReplay(const std::string& name)
{
    // Builds replay text: a "step 100" line, then one "frame event" line per event, with f
    // advancing by one per event.
    std::ostringstream r;
    int f = 1;
    auto add = [&](const std::string& event) { r << f++ << ' ' << event << '\n'; };
    // Each click moves onto the cell, presses and releases button 1, moves the pointer aside to
    // 790 590, then skips 3 frames, so one click spans 7 frame numbers.
    auto click = [&](int x, int y) {
        add("mousemove " + std::to_string(x) + " " + std::to_string(y));
        add("buttondown 1");
        add("buttonup 1");
        add("mousemove 790 590");
        f += 3;
    };
    r << "step 100\n";
    // N goes down at frame 12 and up at 13, and f moves on to 16, so the first click takes frames
    // 16 to 19 and the second starts at 23.
    f = 12;
    add("keydown N");
    add("keyup N");
    f += 2;
    // Cell centres use a 36/52 pixel origin, 56-pixel cells and a 28-pixel half cell: x0 = 64, x1
    // = 120, y0 = 80, y1 = 136. The clicks go top-left, top-right, bottom-right, bottom-left.
    const int x0 = 36 + 28, x1 = 36 + 56 + 28, y0 = 52 + 28, y1 = 52 + 56 + 28;
    click(x0, y0);
    click(x1, y0);
    click(x1, y1);
    click(x0, y1);
    f += 10;
    // With four clicks ending at frame 40 and ten idle frames, the name's first keydown falls on
    // frame 54; each letter is a keydown and keyup on consecutive frames.
    for (const char c : name) {
        add(std::string("keydown ") + c);
        add(std::string("keyup ") + c);
    }
    add("keydown RETURN");
    add("keyup RETURN");
    f += 10;
    add("close");
    return r.str();
}

// Starts the game, begins a game (which reads the best result again) and
// closes the window.
constexpr const char* kStartReplay = "step 100\n12 keydown N\n13 keyup N\n20 close\n";

// 1 to 20 lowercase letters, all drawn from rng, so the names in a run depend only on the seed.
std::string RandomName(std::mt19937& rng)
{
    std::string name;
    const size_t length = 1 + rng() % 20;
    for (size_t i = 0; i < length; ++i)
        name += static_cast<char>('a' + rng() % 26);
    return name;
}

} // namespace

CrashReport RunCrashHarness(const CrashOptions& options)
{
    CrashReport report;
    const fs::path game = options.work / "game";
    const fs::path data = game / "DATA";
    fs::create_directories(game);
    // Copies the shipped data over any earlier copy, removes any best-result file and replaces
    // level1.xml with the 2 x 2 board, so every save is played on the same level.
    fs::copy(options.sourceData, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(data / "kelpiehs.dat");
    WriteFile(data / "levels" / "level1.xml", kLevel);
    const fs::path best = data / "kelpiehs.dat";
    const fs::path saveReplay = options.work / "save.rpl";
    const fs::path startReplay = options.work / "start.rpl";
    WriteFile(startReplay, kStartReplay);

    RunSpec spec;
    spec.program = options.kelpie;
    spec.folder = game;
    spec.output = options.work / "output.txt";
    // Both specs share the lock folder, the environment and the output file; the save and start
    // runs differ only in the TSR_REPLAY they append.
    spec.env = {{"TSR_LOCK_DIR", options.work.string()}, {"TSR_FRAME_LIMIT", "0"}, {"TSR_RECORD", ""}};
    spec.timeout = std::chrono::milliseconds{240000};
    RunSpec saveSpec = spec;
    saveSpec.env.emplace_back("TSR_REPLAY", saveReplay.string());
    RunSpec startSpec = spec;
    startSpec.env.emplace_back("TSR_REPLAY", startReplay.string());

    std::mt19937 rng(options.seed);

    // One save traced to its end tells where the save begins and ends.
    {
        const std::string oldBytes = BestFileBytes("old", 3);
        WriteFile(best, oldBytes);
        WriteFile(saveReplay, SaveReplay("new"));
        // killAt -1 never kills: recording starts when the save opens kelpiehs.dat.new, and after
        // 48 recorded stops the game is detached and left to finish.
        const KillRun traced = RunAndKillDuringSave(saveSpec, -1, 48);
        // The traced save must exit with status 0 and leave exactly the "new" record with
        // kNewResult; otherwise the harness has no baseline and returns with this one failure.
        if (!traced.saveSeen || traced.run.status != 0 || ReadFile(best) != BestFileBytes("new", kNewResult)) {
            report.failures.push_back("the untouched save run did not save the new record (status " +
                                      std::to_string(traced.run.status) + ", file " + Hex(ReadFile(best)) + ")");
            return report;
        }
        // The kill points: every stop up to the exit of the last fsync of the
        // save (the folder's), and a few beyond it.
        int lastSync = 0;
        // Only exits of stops whose name starts with "fsync" count, so lastSync ends up as the
        // index of the last fsync exit among the traced stops.
        for (size_t i = 0; i < traced.stops.size(); ++i) {
            report.saveStops.push_back(StopName(traced.stops[i]));
            if (StopName(traced.stops[i]).starts_with("fsync") && !traced.stops[i].entry)
                lastSync = static_cast<int>(i);
        }
        // The window runs 4 stops past that fsync exit, capped at the last traced stop. For
        // example, lastSync 20 with 48 stops gives window 24 and keeps stop names 0..24. With no
        // fsync seen, lastSync stays 0 and the window is 4.
        report.window = std::min(lastSync + 4, static_cast<int>(traced.stops.size()) - 1);
        report.saveStops.resize(static_cast<size_t>(report.window) + 1);
    }

    // everyStop with kills <= 0 gives one run per kill point, window + 1 in all; otherwise
    // options.kills runs.
    const int kills = options.everyStop && options.kills <= 0 ? report.window + 1 : options.kills;
    for (int i = 0; i < kills; ++i) {
        const std::string oldBytes = BestFileBytes(RandomName(rng), static_cast<int32_t>(1 + rng() % 3));
        const std::string newName = RandomName(rng);
        const std::string newBytes = BestFileBytes(newName, kNewResult);
        // everyStop cycles through the kill points 0, 1, ..., window in order; otherwise each kill
        // point is rng() modulo window + 1.
        const int killAt = options.everyStop ? i % (report.window + 1)
                                             : static_cast<int>(rng() % static_cast<uint32_t>(report.window + 1));
        WriteFile(best, oldBytes);
        WriteFile(saveReplay, SaveReplay(newName));

        const KillRun run = RunAndKillDuringSave(saveSpec, killAt);
        ++report.runs;
        const std::string where = "kill " + std::to_string(i + 1) + " at stop " + std::to_string(killAt);
        // A run that never opened kelpiehs.dat.new, or ended before reaching killAt, counts in
        // runs but not in killed; main then reports FAILED because killed differs from kills.
        if (!run.saveSeen || !run.killed) {
            report.failures.push_back(where + ": the save was not reached (status " + std::to_string(run.run.status) +
                                      ", see " + spec.output.string() + ")");
            continue;
        }
        ++report.killed;
        ++report.killsAt[killAt];
        const std::string left = ReadFile(best);
        // Because the process died at a system call, the file must match one full record byte for
        // byte; any other content counts as lost.
        if (left == oldBytes) {
            ++report.keptOld;
        } else if (left == newBytes) {
            ++report.keptNew;
        } else {
            ++report.lost;
            report.failures.push_back(where + ": the file holds neither record: " + Hex(left) + "(old " + Hex(oldBytes) +
                                      ", new " + Hex(newBytes) + ")");
        }

        // The start replay begins a game, which reads the best file again. It fails on a nonzero
        // status, a fatal-error line, a missing end-of-log line, or a log line containing
        // "kelpiehs.dat ends inside".
        const RunResult start = RunProgram(startSpec);
        const std::string log = ReadFile(game / "gamelog.txt");
        if (start.status != 0 || log.find("Fatal error!") != std::string::npos ||
            log.find("End of log.") == std::string::npos || log.find("kelpiehs.dat ends inside") != std::string::npos) {
            ++report.startFailures;
            report.failures.push_back(where + ": the game did not start cleanly afterwards (status " +
                                      std::to_string(start.status) + ")\n" + log);
        }
        // A progress line every 50 kill attempts, whether or not they reached the save.
        if (options.progress && (i + 1) % 50 == 0)
            *options.progress << "  " << (i + 1) << " kills: " << report.keptOld << " old, " << report.keptNew
                              << " new, " << report.lost << " lost, " << report.startFailures << " failed starts"
                              << std::endl;
    }
    return report;
}

} // namespace kelpiesoak

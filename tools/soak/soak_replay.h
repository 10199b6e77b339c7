// Long replays of real Kelpie play, made from the game's own data: many
// games on the shipped board, slides, ignored clicks, help, the frame-rate
// overlay, abandoned games, and new best results typed and saved. The
// generator plays the rules itself, so it knows every game's score and the
// best result the game must have saved at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kelpiesoak {

// What the generator needs to know of a game folder's DATA/.
struct GameData {
    int sizeX = 0;
    int sizeY = 0;
    std::vector<std::pair<int, int>> barriers; // 1-based, as in the level pack
    int originX = 0;                           // the board element's coords
    int originY = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    double actionTime = 0.0;                   // seconds per cell of a slide
};

// Reads the level pack, the board element and the slide time from the
// shipped layout of DATA/ (levels/level1.xml, gui/mainwindow.xml,
// gamedata/kelpie.xml). Throws std::runtime_error when one is missing.
GameData ReadGameData(const std::filesystem::path& dataDir);

struct SoakOptions {
    uint32_t frames = 100000;      // the replay closes the window at this frame
    uint32_t seed = 1;
    int stepMs = 16;               // 60 frames per second
    uint32_t screenshotEvery = 0;  // F9 about this often (frames), 0 never
    int32_t startBest = 0;         // the best result stored when the run begins
};

// The replay and what the rules say it does.
struct SoakPlan {
    std::string replay;
    int games = 0;       // games started
    int finished = 0;    // games played until the kelpie was stuck
    int records = 0;     // new best results typed and saved
    int abandoned = 0;   // games left for a new one
    int slides = 0;
    int ignoredClicks = 0;
    int helps = 0;
    int overlayToggles = 0;
    int screenshots = 0;
    std::string bestName; // the best result saved last (empty: none)
    int32_t bestResult = 0;
};

SoakPlan MakeSoakReplay(const GameData& data, const SoakOptions& options);

// The best-result file's bytes: the name, a zero byte, the result as 4
// little-endian bytes.
std::string BestFileBytes(const std::string& name, int32_t result);

} // namespace kelpiesoak

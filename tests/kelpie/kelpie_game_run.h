// Playing the real kelpie program headless: a game folder made from the
// shipped DATA/ with the test's own changes, a replay of clicks and keys
// on the virtual clock, and what the run leaves behind (exit status, log,
// screenshots, best-result file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/tsr_temp_dir.h"

namespace kelpietest {

// The shipped screens' board: the top-left cell's corner and the cell size.
constexpr int kBoardX = 36;
constexpr int kBoardY = 52;
constexpr int kCell = 56;

// Screen points of the shipped main window.
struct Point {
    int x = 0;
    int y = 0;
};
inline Point CellCentre(int column, int row)
{
    return {kBoardX + kCell * column + kCell / 2, kBoardY + kCell * row + kCell / 2};
}
constexpr Point kStartButton{676, 428};
constexpr Point kHelpButton{676, 488};
constexpr Point kHelpOk{400, 464};     // the help window's OK, once shown
constexpr Point kAway{790, 590};       // over nothing that reacts

// A replay file, built frame by frame. The default step of 100 ms keeps the
// frame count (and the test's time) low; windows animate within 8 frames.
class Replay {
public:
    explicit Replay(int stepMs = 100);
    uint32_t Frame() const { return m_frame; }
    Replay& Wait(uint32_t frames);
    Replay& MoveTo(Point p);
    // Move, press, release: one frame each.
    Replay& Click(Point p);
    // Key down, key up the next frame; `hold` frames between them.
    Replay& Key(const std::string& name, uint32_t hold = 0);
    Replay& Type(const std::string& letters);
    Replay& Screenshot() { return Key("F9"); }
    // Starts a game: waits for the main window, presses New game.
    Replay& StartGame();
    Replay& Close();
    const std::string& Text() const { return m_text; }

private:
    void Add(uint32_t frame, const std::string& event);
    std::string m_text;
    uint32_t m_frame = 1;
};

// A decoded 24-bit screenshot.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    bool Valid() const { return width > 0; }
    void Pixel(int x, int y, int& r, int& g, int& b) const;
    // True when the rectangle holds the same pixels in both images.
    bool SameArea(const Image& other, int x, int y, int w, int h) const;
};
Image DecodeBmp(const std::string& bytes);

// What a board cell shows: the nearest of the colours the shipped art has
// at a cell's centre (free, covered, rock, kelpie).
enum class CellLook { Free, Covered, Barrier, Piece, Unknown };
CellLook LookOfCell(const Image& shot, int column, int row);
const char* LookName(CellLook look);
// The board as rows of letters: . free, o covered, # barrier, K piece.
std::string BoardPicture(const Image& shot, int columns, int rows);

struct GameRun {
    int status = -1;
    std::string log;
    std::string ehslog;
    std::vector<Image> shots;          // screenshot1.bmp, screenshot2.bmp, ...
    int shotFiles = 0;
    std::optional<std::string> bestFile; // DATA/kelpiehs.dat, when there is one
};

// A game folder of its own per test, made from the shipped DATA/.
class GameFolder {
public:
    GameFolder();
    const std::filesystem::path& Path() const { return m_dir; }
    std::filesystem::path Data() const { return m_dir / "DATA"; }
    // Replaces the level with a board of that size and barriers (1-based).
    void SetLevel(int sizeX, int sizeY, const std::vector<Point>& barriers = {});
    // Writes a file under DATA/ (any sub-folders are made).
    void WriteData(const std::string& relative, const std::string& bytes);
    void SetBestFile(const std::string& bytes) { WriteData("kelpiehs.dat", bytes); }
    GameRun Play(const Replay& replay) const;

private:
    tsrtest::TempDir m_temp;
    std::filesystem::path m_dir;
};

// The best-result file's bytes for a name and a result.
std::string BestFileBytes(const std::string& name, int32_t result);

} // namespace kelpietest

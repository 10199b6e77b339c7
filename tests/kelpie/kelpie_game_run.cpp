/*
 * Builds what the kelpie tests play with. Replay collects a replay text whose events are stamped
 * from a running frame counter. GameFolder copies the shipped DATA into a temporary folder, runs
 * the kelpie program on a replay and gathers its log, screenshots and best-result file into a
 * GameRun. DecodeBmp turns screenshots into top-down RGB Images. LookOfCell and BoardPicture read
 * board cells by matching them against colours computed from the shipped art.
 */
#include "kelpie_game_run.h"

#include <cstdlib>
#include <cstring>

#include "common/tsr_run_program.h"
#include "common/tsr_test_files.h"
#include "platform/image/tsr_image.h"

namespace fs = std::filesystem;

namespace kelpietest {

// The step line comes first, so every event added later follows it; the frame counter starts at 1.
Replay::Replay(int stepMs) : m_text("step " + std::to_string(stepMs) + "\n") {}

void Replay::Add(uint32_t frame, const std::string& event)
{
    m_text += std::to_string(frame) + " " + event + "\n";
}

// Adds no event and only moves the counter, so the next event lands that many frames later.
Replay& Replay::Wait(uint32_t frames)
{
    m_frame += frames;
    return *this;
}

// Each method that adds an event uses the current frame and then advances the counter, so two
// calls in a row never share a frame.
Replay& Replay::MoveTo(Point p)
{
    Add(m_frame++, "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
    return *this;
}

// Starting at frame 5, the move goes at 5, the press at 6 and the release at 7, and the counter
// ends at 8.
Replay& Replay::Click(Point p)
{
    MoveTo(p);
    Add(m_frame++, "buttondown 1");
    Add(m_frame++, "buttonup 1");
    return *this;
}

// With hold 0 at frame 5, key down is at 5, key up at 6 and the counter ends at 7; with hold 2,
// key up is at 8.
Replay& Replay::Key(const std::string& name, uint32_t hold)
{
    Add(m_frame, "keydown " + name);
    m_frame += 1 + hold;
    Add(m_frame++, "keyup " + name);
    return *this;
}

// Each character is sent as a key name of its own, one character long, so "eve" becomes three
// presses of e, v and e.
Replay& Replay::Type(const std::string& letters)
{
    for (char c : letters)
        Key(std::string(1, c));
    return *this;
}

// Waits longer than the 8 frames the header gives for window animations, then parks the cursor at
// kAway after the click.
Replay& Replay::StartGame()
{
    Wait(10);
    Click(kStartButton);
    return MoveTo(kAway);
}

Replay& Replay::Close()
{
    Add(m_frame++, "close");
    return *this;
}

// Nothing here checks bounds, so the caller keeps x and y inside the image; rgb holds rows
// top-down with 3 bytes per pixel.
void Image::Pixel(int x, int y, int& r, int& g, int& b) const
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    r = rgb[at];
    g = rgb[at + 1];
    b = rgb[at + 2];
}

// Both images have equal sizes past this check, so one offset per row serves both; the rectangle
// must lie inside them.
bool Image::SameArea(const Image& other, int x, int y, int w, int h) const
{
    if (width != other.width || height != other.height)
        return false;
    for (int row = y; row < y + h; ++row) {
        const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        if (std::memcmp(&rgb[at], &other.rgb[at], static_cast<size_t>(w) * 3) != 0)
            return false;
    }
    return true;
}

Image DecodeBmp(const std::string& bytes)
{
    Image image;
    // Reads little-endian from any offset, whatever the host's byte order or alignment.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    // Short, non-BMP or non-24-bit input gives an empty Image whose Valid() is false.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || static_cast<uint8_t>(bytes[28]) != 24)
        return image;
    const uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int32_t rawHeight = static_cast<int32_t>(u32(22));
    // A negative height marks rows stored top-down.
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    // Rows are padded to a multiple of 4 bytes: a width of 801 gives 2403 bytes, stored as 2404.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    if (bytes.size() < offset + stride * static_cast<size_t>(height))
        return image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int row = 0; row < height; ++row) {
        // For a bottom-up file, output row 0 comes from the last stored row.
        const int source = rawHeight < 0 ? row : height - 1 - row;
        const char* line = bytes.data() + offset + stride * static_cast<size_t>(source);
        for (int x = 0; x < width; ++x) {
            uint8_t* out = &image.rgb[(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            // BMP stores blue, green, red; this swaps them into RGB.
            out[0] = static_cast<uint8_t>(line[x * 3 + 2]);
            out[1] = static_cast<uint8_t>(line[x * 3 + 1]);
            out[2] = static_cast<uint8_t>(line[x * 3]);
        }
    }
    return image;
}

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The colour a texture shows at the middle of a board cell: the image
// scaled to the cell's size, its centre texel, laid over `under`.
Rgb CellCentreColour(const char* file, const Rgb& under)
{
    const std::string bytes = tsrtest::ReadFile(fs::path(std::getenv("TSR_SOURCE_DIR")) / "DATA" / "gfx" / file);
    tsr::image::Image image;
    // A failed decode gives a colour far from any real pixel, so that look is never the nearest.
    if (!tsr::image::Decode(bytes.data(), bytes.size(), image))
        return {-1000, -1000, -1000};
    const tsr::image::Image scaled = tsr::image::Scale(image, kCell, kCell);
    const uint8_t* p = scaled.Pixel(kCell / 2, kCell / 2);
    // Alpha blending over `under`: a texel of red 200 with alpha 128 over red 0 gives 200 * 128 /
    // 255 = 100.
    const int a = p[3];
    return {(p[0] * a + under.r * (255 - a)) / 255, (p[1] * a + under.g * (255 - a)) / 255,
            (p[2] * a + under.b * (255 - a)) / 255};
}

// The four looks of a cell in the shipped art: free and covered water, a
// rock on free water, the kelpie on covered water.
struct Looks {
    Rgb colour[4];
    Looks()
    {
        colour[0] = CellCentreColour("cell1.png", {});
        colour[1] = CellCentreColour("cell2.png", {});
        // Each piece is laid over the water it is drawn on: the rock over free water, the kelpie
        // over covered water.
        colour[2] = CellCentreColour("piece1.png", colour[0]);
        colour[3] = CellCentreColour("piece2.png", colour[1]);
    }
};

} // namespace

CellLook LookOfCell(const Image& shot, int column, int row)
{
    // Static, so the art is decoded and scaled only once per test process.
    static const Looks looks;
    const Point c = CellCentre(column, row);
    // The mean of a 3 x 3 patch, so filtering differences of a pixel do not count.
    int r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int pr = 0, pg = 0, pb = 0;
            shot.Pixel(c.x + dx, c.y + dy, pr, pg, pb);
            r += pr;
            g += pg;
            b += pb;
        }
    }
    r /= 9;
    g /= 9;
    b /= 9;
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < 4; ++i) {
        const Rgb& ref = looks.colour[i];
        const int d = (r - ref.r) * (r - ref.r) + (g - ref.g) * (g - ref.g) + (b - ref.b) * (b - ref.b);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Anything far from all four (a dialog in front, say) is no cell look.
    if (bestDistance > 40 * 40 * 3)
        return CellLook::Unknown;
    // Same order as the colour indices set in Looks.
    constexpr CellLook kLooks[4] = {CellLook::Free, CellLook::Covered, CellLook::Barrier, CellLook::Piece};
    return kLooks[best];
}

const char* LookName(CellLook look)
{
    switch (look) {
    case CellLook::Free: return ".";
    case CellLook::Covered: return "o";
    case CellLook::Barrier: return "#";
    case CellLook::Piece: return "K";
    default: return "?";
    }
}

// Rows outer, columns inner, each row ending in a newline; an empty 2 x 2 board gives "..\n..\n".
std::string BoardPicture(const Image& shot, int columns, int rows)
{
    std::string picture;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            picture += LookName(LookOfCell(shot, column, row));
        picture += "\n";
    }
    return picture;
}

// m_dir is declared after m_temp, so m_temp is built first and its Path() exists here.
GameFolder::GameFolder() : m_dir(m_temp.Path() / "game")
{
    const fs::path source = fs::path(std::getenv("TSR_SOURCE_DIR")) / "DATA";
    fs::create_directories(m_dir);
    // Copies the contents of the shipped DATA into the new DATA folder.
    fs::copy(source, Data(), fs::copy_options::recursive);
    // A best result a developer left in the source tree is not the test's.
    fs::remove(Data() / "kelpiehs.dat");
}

void GameFolder::SetLevel(int sizeX, int sizeY, const std::vector<Point>& barriers)
{
    std::string xml = "<boarddata sizex=\"" + std::to_string(sizeX) + "\" sizey=\"" + std::to_string(sizeY) + "\">\n";
    for (const Point& b : barriers)
        xml += "  <barier x=\"" + std::to_string(b.x) + "\" y=\"" + std::to_string(b.y) + "\"/>\n";
    xml += "</boarddata>\n";
    WriteData("levels/level1.xml", xml);
}

void GameFolder::WriteData(const std::string& relative, const std::string& bytes)
{
    const fs::path path = Data() / relative;
    fs::create_directories(path.parent_path());
    tsrtest::WriteFile(path, bytes);
}

GameRun GameFolder::Play(const Replay& replay) const
{
    // The replay is written beside the game folder, not inside it.
    const fs::path replayFile = m_temp.Path() / "input.rpl";
    tsrtest::WriteFile(replayFile, replay.Text());
    // Only the folder's top level is cleared, so a second Play neither counts the last run's
    // screenshots nor reads its logs.
    for (const auto& entry : fs::directory_iterator(m_dir))
        if (entry.path().extension() == ".bmp" || entry.path().extension() == ".txt")
            fs::remove(entry.path());

    GameRun run;
    const tsrtest::EnvChanges env{{"TSR_LOCK_DIR", m_temp.Path().string()},
                                  {"TSR_REPLAY", replayFile.string()},
                                  {"TSR_RECORD", {}},
                                  {"TSR_FRAME_LIMIT", "0"}};
    run.status = tsrtest::RunProgram(TSR_KELPIE_PATH, {}, m_dir, env);
    run.log = tsrtest::ReadFile(m_dir / "gamelog.txt");
    if (fs::exists(m_dir / "ehslog.txt"))
        run.ehslog = tsrtest::ReadFile(m_dir / "ehslog.txt");
    // Counts screenshots upward from 1 and stops at the first missing number.
    for (int i = 1; fs::exists(m_dir / ("screenshot" + std::to_string(i) + ".bmp")); ++i) {
        run.shots.push_back(DecodeBmp(tsrtest::ReadFile(m_dir / ("screenshot" + std::to_string(i) + ".bmp"))));
        ++run.shotFiles;
    }
    // bestFile stays empty when the game left no file.
    if (fs::exists(Data() / "kelpiehs.dat"))
        run.bestFile = tsrtest::ReadFile(Data() / "kelpiehs.dat");
    return run;
}

std::string BestFileBytes(const std::string& name, int32_t result)
{
    // The name, a NUL, then the result's 4 bytes low first: "Bob" and 2 give B o b 0 2 0 0 0, and
    // -5 gives FB FF FF FF after the NUL.
    std::string bytes = name;
    bytes.push_back('\0');
    const uint32_t value = static_cast<uint32_t>(result);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes;
}

} // namespace kelpietest

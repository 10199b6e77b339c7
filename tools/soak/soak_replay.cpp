/*
 * Builds a seeded, reproducible replay script of play from the game's own data files, together
 * with a tally of what that script will do. ReadGameData pulls the board size, barriers, board
 * geometry and slide time out of three XML files with regexes. Generator plays the rules on its
 * own Board and writes each input event through Writer as a frame-numbered text line. Before each
 * game it snapshots itself and rolls back if that game would pass the frame limit. Games aimed at
 * a new best use GameFinder to find a slide sequence that scores exactly one above the current
 * best. BestFileBytes gives the bytes the game's best-result file should hold afterwards.
 */
#include "soak_replay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kelpiesoak {

namespace {

// Throws instead of returning empty, so ReadGameData fails outright when any of its three files is
// missing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The value of attribute `name` inside one element's text.
std::string Attribute(const std::string& element, const std::string& name, const fs::path& where)
{
    std::smatch m;
    // The leading \s keeps a short name from matching inside a longer one: searching for x does
    // not match the x at the end of sizex, because an e precedes it.
    if (!std::regex_search(element, m, std::regex("\\s" + name + "=\"([^\"]*)\"")))
        throw std::runtime_error(where.string() + ": no " + name + " in " + element);
    return m[1];
}

// The text of the first element that `pattern` finds, up to its '>'.
std::string Element(const std::string& text, const std::string& pattern, const fs::path& where)
{
    std::smatch m;
    // Only the first match counts, and the text returned runs from the pattern through the end of
    // that start tag.
    if (!std::regex_search(text, m, std::regex(pattern + "[^>]*>")))
        throw std::runtime_error(where.string() + ": no element " + pattern);
    return m[0];
}

// The screen points of the shipped dialogs and buttons (gui/dialogs.xml,
// gui/mainwindow.xml): a button's centre is its window's shown location
// plus the button's coords plus half its size.
struct Point {
    int x = 0;
    int y = 0;
};
constexpr Point kStartButton{676, 428};
constexpr Point kHelpButton{676, 488};
constexpr Point kHelpOk{400, 464};
constexpr Point kCompleteOk{400, 378};
constexpr Point kRecordOk{400, 391};
constexpr Point kAway{790, 590};
// Hover targets; the first two are the start and help button centres and the last is kAway.
constexpr std::array<Point, 6> kHoverPoints{{{676, 428}, {676, 488}, {676, 548}, {700, 40}, {650, 240}, {790, 590}}};

// Frames for a window to show or hide (0.45 s for the dialogs, 0.8 s for
// the main window) with a margin.
constexpr uint32_t kWindowSeconds = 1;

// The 26-letter entry is longer than kNameBoxChars, so typing it exercises the box's limit.
constexpr std::array<const char*, 12> kNames{{"ann", "bob", "morag", "eilidh", "calum", "iona", "ruaridh", "kirsty",
                                              "fergus", "isla", "abcdefghijklmnopqrstuvwxyz", "mairi"}};
constexpr size_t kNameBoxChars = 20; // the name box's maxchars

// Accumulates the replay text, which starts with a step line and then has one line per event, each
// prefixed with its frame. Add writes at the current frame and advances by one, so consecutive
// events fall on consecutive frames, while Wait only advances the frame.
class Writer {
public:
    explicit Writer(int stepMs) : m_stepMs(stepMs), m_text("step " + std::to_string(stepMs) + "\n") {}

    uint32_t Frame() const { return m_frame; }
    void Wait(uint32_t frames) { m_frame += frames; }
    // Rounds up and adds two frames of margin: 1 s at 16 ms gives ceil(62.5) = 63, plus 2, so 65
    // frames.
    void WaitSeconds(double seconds) { Wait(static_cast<uint32_t>(std::ceil(seconds * 1000.0 / m_stepMs)) + 2); }
    void MoveTo(Point p) { Add("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    void Click(Point p)
    {
        MoveTo(p);
        Add("buttondown 1");
        Add("buttonup 1");
    }
    void Key(const std::string& name)
    {
        // The keydown and keyup land on two consecutive frames; a Click takes three (move, down,
        // up).
        m_text += std::to_string(m_frame) + " keydown " + name + "\n";
        m_frame += 1;
        Add("keyup " + name);
    }
    // Writes at the current frame without advancing it, so close is the last line.
    void Close() { m_text += std::to_string(m_frame) + " close\n"; }
    const std::string& Text() const { return m_text; }

private:
    void Add(const std::string& event)
    {
        m_text += std::to_string(m_frame) + " " + event + "\n";
        ++m_frame;
    }
    int m_stepMs;
    std::string m_text;
    uint32_t m_frame = 1;
};

// Cells hold 0 for free, 1 for a barrier (set in the Board constructor) and 2 for covered by the
// path; At returns -1 off the board. Run, Stuck and FreeCells test only for kFree, so barriers and
// covered cells block alike.
constexpr int kFree = 0;
constexpr int kCovered = 2;
// Index 0 is unused, so directions 1 to 4 index the arrays directly.
constexpr std::array<int, 5> kDX{0, 0, 1, 0, -1}; // by direction 1 up, 2 right, 3 down, 4 left
constexpr std::array<int, 5> kDY{0, -1, 0, 1, 0};

// The board as the rules see it.
class Board {
public:
    // Barriers are 1-based and are shifted to 0-based here; m_empty keeps this barriers-only board
    // for Reset.
    explicit Board(const GameData& data) : m_w(data.sizeX), m_h(data.sizeY), m_cells(static_cast<size_t>(m_w * m_h), kFree)
    {
        for (const auto& [x, y] : data.barriers)
            m_cells[static_cast<size_t>((y - 1) * m_w + (x - 1))] = 1;
        m_empty = m_cells;
    }
    void Reset() { m_cells = m_empty; }
    // Only At checks bounds; Set must be given an on-board cell.
    int At(int x, int y) const { return x < 0 || y < 0 || x >= m_w || y >= m_h ? -1 : m_cells[static_cast<size_t>(y * m_w + x)]; }
    void Set(int x, int y, int v) { m_cells[static_cast<size_t>(y * m_w + x)] = v; }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    // Free cells ahead of (x, y) in direction d.
    int Run(int x, int y, int d) const
    {
        int n = 0;
        // Example: from (0, 0) moving right on an empty 5-wide row, cells 1 to 4 are free and cell
        // 5 is off the board (-1), so Run returns 4.
        while (At(x + kDX[d] * (n + 1), y + kDY[d] * (n + 1)) == kFree)
            ++n;
        return n;
    }
    bool Stuck(int x, int y) const
    {
        for (int d = 1; d <= 4; ++d)
            if (At(x + kDX[d], y + kDY[d]) == kFree)
                return false;
        return true;
    }
    int FreeCells() const { return static_cast<int>(std::count(m_cells.begin(), m_cells.end(), kFree)); }
    std::vector<Point> FreeList() const
    {
        std::vector<Point> list;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if (At(x, y) == kFree)
                    list.push_back({x, y});
        return list;
    }

private:
    int m_w;
    int m_h;
    std::vector<int> m_cells;
    std::vector<int> m_empty;
};

// A depth-first search for a whole game from one start cell whose score is
// exactly `target`: the slides in order, or false within the node budget.
class GameFinder {
public:
    // The board is a copy, so the search's marks never reach the generator's board. The rng is
    // shared by reference, so the search draws from the generator's stream and the replay stays
    // fixed per seed.
    GameFinder(Board board, std::mt19937& rng, long budget) : m_board(std::move(board)), m_rng(rng), m_budget(budget) {}

    bool Find(Point start, int target, std::vector<int>& slides)
    {
        // The start cell is covered and counts as score 1, matching PlayGame's m_score = 1.
        m_board.Set(start.x, start.y, kCovered);
        m_target = target;
        m_slides.clear();
        const bool found = Search(start.x, start.y, 1, m_board.FreeCells());
        // On failure every push has been popped, so slides comes back empty.
        slides = m_slides;
        return found;
    }

private:
    bool Search(int x, int y, int score, int freeLeft)
    {
        // The budget is one counter for the whole search, not per branch. The last test prunes
        // branches that cannot reach the target: with target 10, score 4 and 5 free cells left, 4
        // + 5 = 9 < 10, so the branch is cut.
        if (--m_budget < 0 || score > m_target || score + freeLeft < m_target)
            return false;
        // A stuck kelpie ends the game, so this counts only an exact score.
        if (m_board.Stuck(x, y))
            return score == m_target;
        std::array<int, 4> dirs{1, 2, 3, 4};
        // The shuffled order lets different seeds and start cells yield different games.
        std::shuffle(dirs.begin(), dirs.end(), m_rng);
        for (const int d : dirs) {
            const int n = m_board.Run(x, y, d);
            if (n == 0)
                continue;
            for (int j = 1; j <= n; ++j)
                m_board.Set(x + kDX[d] * j, y + kDY[d] * j, kCovered);
            m_slides.push_back(d);
            // Each slide always goes the full run n, the same as Slide does when the plan is
            // replayed.
            if (Search(x + kDX[d] * n, y + kDY[d] * n, score + n, freeLeft - n))
                return true;
            // Backtracking unmarks the run so that sibling directions see the board as it was.
            m_slides.pop_back();
            for (int j = 1; j <= n; ++j)
                m_board.Set(x + kDX[d] * j, y + kDY[d] * j, kFree);
        }
        return false;
    }

    Board m_board;
    std::mt19937& m_rng;
    long m_budget;
    int m_target = 0;
    std::vector<int> m_slides;
};

class Generator {
public:
    // Seeding from options.seed makes the same data and options produce the same replay.
    Generator(const GameData& data, const SoakOptions& options)
        : m_data(data), m_options(options), m_rng(options.seed), m_board(data), m_out(options.stepMs)
    {
        // Starting from the stored best means the first record needs a score above it.
        m_plan.bestResult = options.startBest;
    }

    SoakPlan Run()
    {
        // Waits for the main window to show; unlike WaitSeconds, this adds no two-frame margin.
        m_out.Wait(static_cast<uint32_t>(std::ceil(kWindowSeconds * 1000.0 / m_options.stepMs)));
        uint32_t nextShot = m_options.screenshotEvery;
        for (;;) {
            // A game is written whole or not at all, so the replay closes
            // the window between games.
            const Generator saved = *this;
            // Screenshots are checked only between games, so they land at or after each multiple
            // of screenshotEvery, not exactly on it.
            if (m_options.screenshotEvery != 0 && m_out.Frame() >= nextShot) {
                // The overlay shows the mixer's processor load, which no
                // two runs share: screenshots are taken without it.
                if (m_plan.overlayToggles % 2 != 0) {
                    m_out.Key("F2");
                    ++m_plan.overlayToggles;
                }
                m_out.Key("F9");
                ++m_plan.screenshots;
                nextShot += m_options.screenshotEvery;
            }
            PlayGame();
            if (m_out.Frame() + 2 > m_options.frames) {
                *this = saved;
                break;
            }
        }
        // Idles until exactly options.frames, then writes close at that frame.
        m_out.Wait(m_options.frames - m_out.Frame());
        m_out.Close();
        m_plan.replay = m_out.Text();
        return m_plan;
    }

private:
    Point Centre(int column, int row) const
    {
        // Columns and rows are 0-based. Example: with originX 100 and cellWidth 40, column 2 gives
        // 100 + 80 + 20 = 200.
        return {m_data.originX + m_data.cellWidth * column + m_data.cellWidth / 2,
                m_data.originY + m_data.cellHeight * row + m_data.cellHeight / 2};
    }
    // True for random values 0 to percent-1 of 100, so Chance(34) holds for 34 of the 100 values.
    bool Chance(int percent) { return static_cast<int>(m_rng() % 100) < percent; }
    // n must be above zero; each caller passes the size of a list or run that is known to be
    // non-empty.
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    void Settle() { m_out.WaitSeconds(kWindowSeconds); }

    void Hover()
    {
        m_out.MoveTo(kHoverPoints[static_cast<size_t>(Pick(static_cast<int>(kHoverPoints.size())))]);
        m_out.Wait(static_cast<uint32_t>(Pick(20)));
        m_out.MoveTo(kAway);
    }

    void Help()
    {
        // Counted whether help is opened with F1 or with the button.
        ++m_plan.helps;
        if (Chance(50))
            m_out.Key("F1");
        else
            m_out.Click(kHelpButton);
        m_out.MoveTo(kAway);
        Settle();
        if (Chance(50))
            m_out.Key("RETURN");
        else
            m_out.Click(kHelpOk);
        m_out.MoveTo(kAway);
        Settle();
    }

    void NewGame()
    {
        if (Chance(50))
            m_out.Key("N");
        else
            m_out.Click(kStartButton);
        m_out.MoveTo(kAway);
        m_out.Wait(2);
        // The rules' board starts fresh with each new game.
        m_board.Reset();
        ++m_plan.games;
    }

    // The extras a player does between moves.
    void Interlude(bool placed, int x, int y)
    {
        // These odds apply once before placing and once before every slide.
        if (Chance(4))
            Help();
        if (Chance(2)) {
            m_out.Key("F2");
            ++m_plan.overlayToggles;
        }
        if (Chance(5))
            Hover();
        if (placed && Chance(8)) {
            // A click on the piece, or diagonal to it: nothing happens.
            const int dx = Chance(50) ? 0 : (Chance(50) ? 1 : -1);
            const int dy = dx == 0 ? 0 : (Chance(50) ? 1 : -1);
            if (m_board.At(x + dx, y + dy) != -1) {
                m_out.Click(Centre(x + dx, y + dy));
                m_out.MoveTo(kAway);
                m_out.Wait(1);
                ++m_plan.ignoredClicks;
            }
        }
        if (placed && Chance(8)) {
            // Towards a blocked neighbour that is still on the board.
            for (int d = 1; d <= 4; ++d) {
                const int bx = x + kDX[d], by = y + kDY[d];
                // A value above zero is a barrier or a covered cell; the first such neighbour in
                // the order up, right, down, left is clicked.
                if (m_board.At(bx, by) > 0) {
                    m_out.Click(Centre(bx, by));
                    m_out.MoveTo(kAway);
                    m_out.Wait(1);
                    ++m_plan.ignoredClicks;
                    break;
                }
            }
        }
    }

    void Slide(int& x, int& y, int d)
    {
        // n is how far the kelpie actually moves, while reach counts every on-board cell in that
        // line, blocked ones included. Example: a piece at column 1 of a 6-wide row moving right
        // has reach 4 (columns 2 to 5); with a barrier at column 3, n is 1, but a click on column
        // 5 still picks right.
        const int n = m_board.Run(x, y, d);
        // Any cell of the row or column beyond the piece picks the direction.
        int reach = 0;
        while (m_board.At(x + kDX[d] * (reach + 1), y + kDY[d] * (reach + 1)) != -1)
            ++reach;
        const int k = 1 + Pick(reach);
        m_out.Click(Centre(x + kDX[d] * k, y + kDY[d] * k));
        m_out.MoveTo(kAway);
        // Waits out the slide. Example: 3 cells at an actionTime of 0.1 and 16 ms steps gives
        // ceil(18.75) = 19, plus 2, so 21 frames.
        m_out.WaitSeconds(n * m_data.actionTime);
        for (int j = 1; j <= n; ++j)
            m_board.Set(x + kDX[d] * j, y + kDY[d] * j, kCovered);
        x += kDX[d] * n;
        y += kDY[d] * n;
        m_score += n;
        ++m_plan.slides;
    }

    void PlayGame()
    {
        NewGame();
        m_score = 0;
        // Every third game aims one above the best result, while the board
        // has room for that; the others wander.
        std::vector<int> planned;
        Point start{};
        bool aimed = false;
        const int target = m_plan.bestResult + 1;
        // This draws a 34% chance per game and tries it only when the board has room for the
        // target. It tries up to 12 shuffled start cells with a 40000-node budget each; planned
        // then holds the found game's slides.
        if (Chance(34) && target <= m_board.FreeCells()) {
            std::vector<Point> starts = m_board.FreeList();
            std::shuffle(starts.begin(), starts.end(), m_rng);
            for (size_t i = 0; i < starts.size() && i < 12 && !aimed; ++i) {
                // Each try gets its own copy of the freshly reset board.
                GameFinder finder(m_board, m_rng, 40000);
                if (finder.Find(starts[i], target, planned)) {
                    start = starts[i];
                    aimed = true;
                }
            }
        }
        if (!aimed) {
            const std::vector<Point> free = m_board.FreeList();
            start = free[static_cast<size_t>(Pick(static_cast<int>(free.size())))];
        }

        Interlude(false, 0, 0);
        // The barrier is converted to 0-based for Centre and clicked before the kelpie is placed,
        // so the click is counted as ignored.
        if (!m_data.barriers.empty() && Chance(10)) {
            // A rock cannot hold the kelpie.
            const auto& [bx, by] = m_data.barriers[static_cast<size_t>(Pick(static_cast<int>(m_data.barriers.size())))];
            m_out.Click(Centre(bx - 1, by - 1));
            ++m_plan.ignoredClicks;
        }
        int x = start.x, y = start.y;
        m_out.Click(Centre(x, y));
        m_out.MoveTo(kAway);
        m_out.Wait(1);
        m_board.Set(x, y, kCovered);
        m_score = 1;

        // A found game ends exactly when the kelpie is stuck, so planned has one entry per step.
        // Interlude clicks never change the board, so the plan stays valid.
        for (size_t step = 0; !m_board.Stuck(x, y); ++step) {
            Interlude(true, x, y);
            // Aimed games are never abandoned, so their predicted record always happens. An
            // abandoned game skips the score check, and the next game's New game starts over.
            if (!aimed && Chance(1)) {
                ++m_plan.abandoned;
                return;
            }
            int d = 0;
            if (aimed) {
                d = planned[step];
            } else {
                std::vector<int> open;
                for (int dir = 1; dir <= 4; ++dir)
                    if (m_board.Run(x, y, dir) > 0)
                        open.push_back(dir);
                // open cannot be empty, because the loop runs only while the kelpie is not stuck.
                d = open[static_cast<size_t>(Pick(static_cast<int>(open.size())))];
            }
            Slide(x, y, d);
        }
        ++m_plan.finished;
        Settle();
        // The comparison is strict, so a tie gets the completion dialog, not a record.
        if (m_plan.bestResult < m_score) {
            // The name box keeps what was typed last; a new player clears it.
            if (m_nameBox.empty() || Chance(50)) {
                // Erases exactly what the box holds, which is at most 20 characters.
                for (size_t i = 0; i < m_nameBox.size(); ++i)
                    m_out.Key("BACKSPACE");
                m_nameBox = kNames[static_cast<size_t>(Pick(static_cast<int>(kNames.size())))];
                for (const char c : m_nameBox)
                    m_out.Key(std::string(1, c));
                // For the 26-letter name the box holds only 20 letters, so the kept text, bestName
                // and later backspaces all use the truncated 20.
                m_nameBox.resize(std::min(m_nameBox.size(), kNameBoxChars));
            }
            if (Chance(50))
                m_out.Key("RETURN");
            else
                m_out.Click(kRecordOk);
            m_plan.bestName = m_nameBox;
            m_plan.bestResult = m_score;
            ++m_plan.records;
        } else if (Chance(50)) {
            m_out.Key("RETURN");
        } else {
            m_out.Click(kCompleteOk);
        }
        m_out.MoveTo(kAway);
        Settle();
        // OK began a new game already; the next game's New game begins
        // another, as a player who presses it anyway would.
    }

    GameData m_data;
    SoakOptions m_options;
    std::mt19937 m_rng;
    Board m_board;
    Writer m_out;
    SoakPlan m_plan;
    std::string m_nameBox;
    int m_score = 0;
};

} // namespace

GameData ReadGameData(const fs::path& dataDir)
{
    GameData data;
    const fs::path levelPath = dataDir / "levels" / "level1.xml";
    const std::string level = ReadText(levelPath);
    const std::string root = Element(level, "<boarddata", levelPath);
    data.sizeX = std::stoi(Attribute(root, "sizex", levelPath));
    data.sizeY = std::stoi(Attribute(root, "sizey", levelPath));
    const std::regex barrier("<barier[^>]*>");
    for (auto it = std::sregex_iterator(level.begin(), level.end(), barrier); it != std::sregex_iterator(); ++it) {
        const std::string element = it->str();
        data.barriers.emplace_back(std::stoi(Attribute(element, "x", levelPath)),
                                   std::stoi(Attribute(element, "y", levelPath)));
    }

    const fs::path guiPath = dataDir / "gui" / "mainwindow.xml";
    const std::string gui = ReadText(guiPath);
    // The four coords numbers are read as originX, originY, cellWidth and cellHeight. A failed
    // read stores 0, which the check below rejects.
    std::istringstream coords(Attribute(Element(gui, "<flex id=\"FLX_MW_GAMEBOARD\"", guiPath), "coords", guiPath));
    coords >> data.originX >> data.originY >> data.cellWidth >> data.cellHeight;

    const fs::path settingsPath = dataDir / "gamedata" / "kelpie.xml";
    const std::string settings = ReadText(settingsPath);
    data.actionTime = std::stod(Attribute(Element(settings, "<game", settingsPath), "actiontime", settingsPath));
    // A missing or non-numeric attribute has already thrown from Attribute or std::stoi/std::stod;
    // this catches values that parsed but cannot make a playable board.
    if (data.sizeX < 2 || data.sizeY < 2 || data.cellWidth <= 0 || data.cellHeight <= 0 || data.actionTime <= 0)
        throw std::runtime_error("unexpected game data in " + dataDir.string());
    return data;
}

SoakPlan MakeSoakReplay(const GameData& data, const SoakOptions& options)
{
    return Generator(data, options).Run();
}

std::string BestFileBytes(const std::string& name, int32_t result)
{
    std::string bytes = name;
    bytes.push_back('\0');
    // Example: "ann" with 300 gives a, n, n, 0, then 0x2C, 0x01, 0x00, 0x00. A negative result
    // keeps its two's-complement bits, so -1 gives four 0xFF bytes.
    const uint32_t value = static_cast<uint32_t>(result);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes;
}

} // namespace kelpiesoak

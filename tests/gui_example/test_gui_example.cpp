// The example GUI game end to end: examples/gui copied to a folder of its
// own, run by tesseron under a replayed session of a player (clicks, hot
// keys, typing, the wheel, a rest for the tool tip), then its log and
// screenshots checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/tsr_run_program.h"
#include "common/tsr_temp_dir.h"
#include "common/tsr_test_files.h"

namespace fs = std::filesystem;

namespace {

using tsrtest::ReadFile;
using tsrtest::WriteFile;

// 16 ms frames. The menu animates in over 0.6 s (frames 1 to 38); F9 in
// frame 10 catches it on the way. Positions are screen pixels of the
// window shown at (20, 20).
const char* kSession =
    "step 16\n"
    "10 keydown F9\n11 keyup F9\n"
    "50 keydown F9\n51 keyup F9\n"
    "55 mousemove 160 98\n57 buttondown 1\n58 buttonup 1\n"  // Play, clicked
    "60 keydown P\n61 keyup P\n"                             // Play, hot key
    "65 mousemove 62 332\n66 buttondown 1\n67 buttonup 1\n"  // radio Hard
    "70 mousemove 62 232\n71 buttondown 1\n72 buttonup 1\n"  // check box off
    "75 mousemove 188 376\n76 buttondown 1\n77 buttonup 1\n" // into the text box
    "79 keydown LSHIFT\n80 keydown A\n81 keyup A\n82 keydown B\n83 keyup B\n84 keyup LSHIFT\n"
    "86 keydown RETURN\n87 keyup RETURN\n"
    "90 mousemove 215 440\n91 buttondown 1\n92 buttonup 1\n" // slider jumps
    "95 mousemove 400 188\n96 buttondown 1\n97 buttonup 1\n" // list cell 3
    "99 keydown DOWN\n100 keyup DOWN\n"                      // ... then cell 4
    "103 mousemove 650 180\n104 wheel -1\n106 wheel -1\n"    // news scrolled
    "110 mousemove 326 326\n111 buttondown 1\n112 buttonup 1\n"  // the star
    "115 mousemove 160 98\n"                                 // rest over Play
    "200 keydown F9\n201 keyup F9\n"
    "205 keydown R\n206 keyup R\n"                           // Reset, hot key
    "210 keydown ESCAPE\n211 keyup ESCAPE\n";                // Quit, hot key

// What the handlers wrote, in order.
const std::vector<std::string> kExpectedLog = {
    "volume 50",
    "menu shown",
    "started",
    "Played 1 time(s) on Normal.",
    "Played 2 time(s) on Normal.",
    "Difficulty: Hard.",
    "Click sounds off.",
    "name is now PlayerA",
    "name is now PlayerAB",
    "Hello, PlayerAB!",
    // Clicked 165 pixels along the 220-pixel track, a 24-pixel thumb
    // centred there: 153 / 196 of the range, rounded.
    "volume 78",
    "Level: Orchard.",
    "Level: Lighthouse.",
    // 200 per second x 16 ms = 3, tripled for the wheel.
    "news at 9",
    "news at 18",
    "hint 1",
    "volume 50",
    "Reset.",
    "quit",
};

struct Rgb {
    int r, g, b;
};

// A 24-bit bottom-up BMP.
class Shot {
public:
    explicit Shot(const fs::path& path) : m_bytes(ReadFile(path)) {}
    bool Valid() const
    {
        return m_bytes.size() == 54 + 800 * 600 * 3 && Get32(18) == 800 && Get32(22) == 600;
    }
    Rgb At(int x, int y) const
    {
        const size_t p = Get32(10) + size_t(599 - y) * 2400 + size_t(x) * 3;
        return {uint8_t(m_bytes[p + 2]), uint8_t(m_bytes[p + 1]), uint8_t(m_bytes[p])};
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    uint32_t Get32(size_t at) const
    {
        uint32_t v = 0;
        std::memcpy(&v, m_bytes.data() + at, 4);
        return v;
    }
    std::string m_bytes;
};

::testing::AssertionResult Near(Rgb c, int r, int g, int b)
{
    if (std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << c.r << ", " << c.g << ", " << c.b << ") is not (" << r << ", "
                                         << g << ", " << b << ")";
}

class GuiExampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(fs::path(std::getenv("TSR_SOURCE_DIR")) / "examples" / "gui" / "DATA", m_dir / "DATA",
                 fs::copy_options::recursive);
        WriteFile(m_dir / "replay.txt", kSession);
    }
    int Run()
    {
        return tsrtest::RunProgram(TSR_TESSERON_PATH, {"--frames", "400"}, m_dir,
                                   {{"TSR_LOCK_DIR", m_dir.string()}, {"TSR_REPLAY", "replay.txt"}, {"TSR_RECORD", {}}});
    }
    std::vector<std::string> DemoLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(m_dir / "gamelog.txt"));
        const std::string prefix = "GUI demo: ";
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line.substr(prefix.size()));
        return lines;
    }

    tsrtest::TempDir m_temp;
    const fs::path m_dir = m_temp.Path();
};

TEST_F(GuiExampleTest, ReplayedSessionRunsEveryHandlerAndTheScreenshotsShowIt)
{
    ASSERT_EQ(Run(), 0);
    const std::string log = ReadFile(m_dir / "gamelog.txt");
    EXPECT_EQ(log.find("Fatal error!"), std::string::npos) << log;
    // The only warnings: the font's texture and technique looked up before
    // their first-use load.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(" !: ", 0) == 0) {
            EXPECT_EQ(line.rfind(" !: Cannot find iID of ", 0), 0u) << line;
        }
    }
    EXPECT_NE(log.find("--==: End of log.\n"), std::string::npos);
    // Escape (the Quit button's hot key) ended it, not the frame limit.
    EXPECT_EQ(DemoLines(), kExpectedLog);

    const Shot moving(m_dir / "screenshot1.bmp");
    const Shot shown(m_dir / "screenshot2.bmp");
    const Shot played(m_dir / "screenshot3.bmp");
    ASSERT_TRUE(moving.Valid());
    ASSERT_TRUE(shown.Valid());
    ASSERT_TRUE(played.Valid());
    const Rgb rim{150, 170, 230};
    // The window's left rim at y 400: still above it while it slides in
    // (the backdrop shows), in place once shown.
    EXPECT_TRUE(Near(moving.At(21, 400), 26, 38, 69));
    EXPECT_TRUE(Near(shown.At(21, 400), rim.r, rim.g, rim.b));
    // The meter the flex draws: half of its 220 pixels at volume 50, then
    // 171 at volume 78 (green 0.8, blue 0.3; red pulses with the timer).
    EXPECT_EQ(shown.At(100, 467).g, 204);
    EXPECT_EQ(shown.At(100, 467).b, 76);
    EXPECT_TRUE(Near(shown.At(200, 467), 12, 12, 25));
    EXPECT_EQ(played.At(215, 467).g, 204);
    EXPECT_TRUE(Near(played.At(225, 467), 12, 12, 25));
    // The checked list cell (4, moved there by the Down key) in the
    // script's highlight colour.
    EXPECT_TRUE(Near(played.At(480, 212), 229, 178, 51));
    EXPECT_FALSE(Near(shown.At(480, 212), 229, 178, 51));
    // After resting over Play the tip is drawn at the cursor + (16, 20),
    // over everything, fully faded in.
    EXPECT_TRUE(Near(played.At(177, 130), rim.r, rim.g, rim.b));
    EXPECT_FALSE(Near(shown.At(177, 130), rim.r, rim.g, rim.b));

    // On the virtual clock the same session gives the same pictures.
    fs::rename(m_dir / "screenshot3.bmp", m_dir / "first.bmp");
    fs::remove(m_dir / "screenshot1.bmp");
    fs::remove(m_dir / "screenshot2.bmp");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(ReadFile(m_dir / "screenshot3.bmp"), ReadFile(m_dir / "first.bmp"));
    EXPECT_EQ(DemoLines(), kExpectedLog);
}

}  // namespace

// The game's media pack as a player's copy of the game meets it: the runner
// starts on a folder holding DATA/media.xml with its files and the art
// showcase script, loads every resource, draws the main screen and saves a
// screenshot, which is checked where the board's pieces of art must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/tsr_run_program.h"
#include "common/tsr_temp_dir.h"
#include "common/tsr_test_files.h"
#include "platform/image/tsr_image.h"

namespace fs = std::filesystem;

namespace {

fs::path SourceDir() { return std::getenv("TSR_SOURCE_DIR"); }

struct Rgb {
    int r, g, b;
};

Rgb At(const tsr::image::Image& img, int x, int y)
{
    const uint8_t* p = img.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

} // namespace

TEST(MediaPack, EveryResourceLoadsAndTheBoardArtShowsOnScreen)
{
    tsrtest::TempDir game;
    const fs::path data = SourceDir() / "DATA";
    fs::create_directories(game.Path() / "DATA" / "scripts");
    fs::copy_file(data / "media.xml", game.Path() / "DATA" / "media.xml");
    for (const char* sub : {"gfx", "fonts", "sfx", "music"})
        fs::copy(data / sub, game.Path() / "DATA" / sub, fs::copy_options::recursive);
    fs::copy_file(SourceDir() / "tools/art/showcase/showcase.xml", game.Path() / "DATA" / "showcase.xml");
    fs::copy_file(SourceDir() / "tools/art/showcase/showcase.lua", game.Path() / "DATA" / "scripts" / "showcase.lua");

    const tsrtest::EnvChanges env{{"TSR_LOCK_DIR", game.Path().string()}, {"TSR_REPLAY", {}}, {"TSR_RECORD", {}}};
    ASSERT_EQ(tsrtest::RunProgram(TSR_TESSERON_PATH, {"--frames", "8"}, game.Path(), env), 0);

    const std::string log = tsrtest::ReadFile(game.Path() / "gamelog.txt");
    const size_t declared = tsrtest::CountOf(tsrtest::ReadFile(data / "media.xml"), "typeid=");
    EXPECT_NE(log.find(std::to_string(declared) + " resources found."), std::string::npos);
    EXPECT_NE(log.find(std::to_string(declared) + " resources with Tag = 1 loaded."), std::string::npos);
    EXPECT_NE(log.find("Loading music: MUS_GAME"), std::string::npos);
    EXPECT_EQ(log.find("Cannot"), std::string::npos) << "a resource failed to load or was missing";
    EXPECT_EQ(log.find("Failed"), std::string::npos);

    const std::string shot = tsrtest::ReadFile(game.Path() / "screenshot1.bmp");
    tsr::image::Image img;
    ASSERT_TRUE(tsr::image::Decode(shot.data(), shot.size(), img)) << "no screenshot";
    ASSERT_EQ(img.width, 800);
    ASSERT_EQ(img.height, 600);
    // The showcase's board: 56-pixel cells from (36, 52); cell (0, 0) is
    // free water, (1, 3) covered, (0, 5) holds a stone.
    const Rgb free = At(img, 36 + 20, 52 + 40);
    const Rgb covered = At(img, 36 + 56 + 28, 52 + 3 * 56 + 40);
    const Rgb stone = At(img, 36 + 24, 52 + 5 * 56 + 24);
    EXPECT_TRUE(free.b > free.r + 15 && free.b < 110) << "free cell " << free.r << "," << free.g << "," << free.b;
    EXPECT_TRUE(covered.g > covered.r + 60 && covered.g > 110)
        << "covered cell " << covered.r << "," << covered.g << "," << covered.b;
    EXPECT_TRUE(std::abs(stone.r - stone.b) < 30 && stone.r > 80)
        << "stone " << stone.r << "," << stone.g << "," << stone.b;
}

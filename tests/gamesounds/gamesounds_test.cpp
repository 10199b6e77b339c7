// The game's sound effects: short, audible, unclipped, free of clicks at
// either end, listed in DATA/media.xml under their identifiers, and the
// committed files are what the generator makes now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "common/tsr_test_files.h"
#include "platform/audio/tsr_audio_sources.h"
#include "tools/sfxgen/gamesounds.h"

namespace gen = tsr::sfxgen;
namespace fs = std::filesystem;

namespace {

// The checkout root comes from the TSR_SOURCE_DIR environment variable; both the media pack and
// the committed DATA/sfx files are read relative to it.
fs::path SourceDir() { return std::getenv("TSR_SOURCE_DIR"); }

} // namespace

// Checks every generated sound in one pass. SCOPED_TRACE tags each failure with the sound's
// identifier, and the set catches an identifier given to two sounds.
TEST(GameSounds, EachIsShortAudibleUnclippedAndStartsAndEndsAtRest)
{
    std::set<std::string> ids;
    for (const gen::GameSound& s : gen::GameSounds()) {
        SCOPED_TRACE(s.id);
        EXPECT_TRUE(ids.insert(s.id).second) << "identifier used twice";
        // The length in seconds is the frame count divided by kGameRate, with one value per frame
        // in s.frames.
        const double seconds = double(s.frames.size()) / gen::kGameRate;
        EXPECT_GE(seconds, 0.02);
        EXPECT_LE(seconds, 0.6);
        float peak = 0.0f;
        for (float v : s.frames)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.6f) << "leave room for the music and other sounds";
        // The first and last values must lie within 0.02 of zero, so that starting or stopping the
        // sound does not jump from silence to a large value, which would be heard as a click.
        EXPECT_LT(std::fabs(s.frames.front()), 0.02f);
        EXPECT_LT(std::fabs(s.frames.back()), 0.02f);
    }
}

TEST(GameSounds, CommittedFilesAreCurrentAndListedInTheMediaPack)
{
    const std::string media = tsrtest::ReadFile(SourceDir() / "DATA/media.xml");
    for (const gen::GameSound& s : gen::GameSounds()) {
        SCOPED_TRACE(s.file);
        // The media pack entry must match character for character, attribute order and the
        // backslash before the file name included. For a sound with id A and file b.wav the text
        // searched for is id="A" typeid="SOUND" filename="sfx\b.wav".
        EXPECT_NE(media.find("id=\"" + s.id + "\" typeid=\"SOUND\" filename=\"sfx\\" + s.file + "\""),
                  std::string::npos);
        const fs::path path = SourceDir() / "DATA/sfx" / s.file;
        int32_t err = 0;
        // Opening and decoding both report into err, which is printed only when decoding gives
        // back no data.
        auto data = tsr::audio::detail::DecodeSample(
            tsr::audio::detail::OpenRange(false, path.c_str(), 0, 0, &err), &err);
        ASSERT_TRUE(data) << "cannot decode, error " << err;
        EXPECT_EQ(data->rate, uint32_t(gen::kGameRate));
        ASSERT_EQ(data->count, s.frames.size())
            << "DATA/sfx is not what the generator makes: run sfxgen --game DATA/sfx";
        float worst = 0.0f;
        for (size_t i = 0; i < data->count; ++i)
            worst = std::max(worst, std::fabs(data->frames[2 * i] - s.frames[i]));
        // The tolerance is two steps on a scale of 32768 per unit, which leaves room for rounding
        // to stored integer samples but catches any real change in the sound.
        EXPECT_LT(worst, 2.0f / 32768.0f) << "DATA/sfx is not what the generator makes: run sfxgen --game DATA/sfx";
    }
}

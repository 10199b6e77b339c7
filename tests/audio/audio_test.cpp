// The audio library rendered offline: levels, pitch, timing and lifetimes of
// what would be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/tsr_temp_dir.h"
#include "common/tsr_test_files.h"
#include "platform/audio/tsr_audio.h"
#include "tools/sfxgen/sfxgen.h"

namespace fs = std::filesystem;
namespace au = tsr::audio;
namespace gen = tsr::sfxgen;

namespace {

// The mixing rate for every offline test and the rate the fixtures are written at, so one frame of
// output is one frame of a file: a 441 Hz tone takes exactly 100 frames a cycle, and Ms converts
// durations with it.
constexpr uint32_t kRate = 44100;
constexpr float kAmp = 0.5f; // amplitude of the square fixtures

// One rendered stretch of output; frame i's left value is pcm[2 * i] and its right value pcm[2 * i
// + 1].
struct Block {
    std::vector<float> pcm; // interleaved stereo
    size_t Frames() const { return pcm.size() / 2; }
    float PeakL(size_t from = 0, size_t to = SIZE_MAX) const { return Peak(0, from, to); }
    float PeakR(size_t from = 0, size_t to = SIZE_MAX) const { return Peak(1, from, to); }
    // Largest absolute value on one side (0 left, 1 right) over frames [from, to); `to` is clamped
    // to the block, so the SIZE_MAX default means "to the end", and an empty or reversed range
    // gives 0.
    float Peak(int side, size_t from, size_t to) const
    {
        float p = 0.0f;
        to = std::min(to, Frames());
        for (size_t i = from; i < to; ++i)
            p = std::max(p, std::fabs(pcm[2 * i + static_cast<size_t>(side)]));
        return p;
    }
    // Sign changes of the left side, a measure of pitch.
    size_t Crossings(size_t from, size_t to) const
    {
        size_t n = 0;
        // Compares each frame with the one before, so counting starts at from + 1; zero counts as
        // positive. A 441 Hz square changes sign twice per 100-frame cycle, so 441 frames (10 ms)
        // give about 8.82.
        for (size_t i = from + 1; i < std::min(to, Frames()); ++i)
            if ((pcm[2 * i] >= 0.0f) != (pcm[2 * (i - 1)] >= 0.0f))
                ++n;
        return n;
    }
};

// Frames in a duration, rounded to nearest: Ms(10) = 441, Ms(95) = 4189.5 rounded to 4190.
size_t Ms(double ms) { return static_cast<size_t>(std::llround(ms * kRate / 1000.0)); }

// Each call advances the mixer, so successive renders continue in time from where the last one
// stopped. A failed render is recorded but the block is still returned.
Block Render(double ms)
{
    Block b;
    b.pcm.resize(2 * Ms(ms));
    EXPECT_TRUE(au::Render(b.pcm.data(), b.Frames()));
    return b;
}

// Renders in 10 ms blocks until the handle is inactive; returns the ms played.
double PlayTime(au::Handle h, double limitMs = 5000)
{
    // Counts in whole 10 ms blocks, so the result can overshoot the real end by up to 10 ms, which
    // is why callers allow about 15 ms. Returns 0 when the handle is already stopped and limitMs
    // when it never stops.
    double t = 0;
    while (au::ChannelIsActive(h) != au::ACTIVE_STOPPED && t < limitMs) {
        Render(10);
        t += 10;
    }
    return t;
}

// Fixture for tests that render without a device: each test gets its own InitOffline/Start and
// Free, while the fixture files are written once for the whole suite.
class AudioOffline : public ::testing::Test {
protected:
    // One folder of generated fixtures for the whole suite.
    static inline std::optional<tsrtest::TempDir> dir;
    // Valid only once SetUpTestSuite has created the folder.
    static std::string Path(const char* name) { return (dir->Path() / name).string(); }

    static void SetUpTestSuite()
    {
        dir.emplace("tsr_audio");
        gen::Tone square;
        square.shape = gen::Shape::Square;
        square.frequency = 441.0; // 100 frames a cycle
        square.amplitude = kAmp;
        // 250 ms of sound, the length the PlayTime expectations below are measured against.
        square.seconds = 0.25;
        ASSERT_TRUE(gen::WriteTone(Path("square.wav"), gen::Container::Wav, square));
        ASSERT_TRUE(gen::WriteTone(Path("square.aiff"), gen::Container::Aiff, square));
        ASSERT_TRUE(gen::WriteTone(Path("square.flac"), gen::Container::Flac, square));
        gen::Tone sine;
        sine.frequency = 441.0;
        sine.amplitude = kAmp;
        sine.seconds = 0.5;
        // Stereo and half a second long: the stream tests expect 500 ms of play.
        sine.channels = 2;
        ASSERT_TRUE(gen::WriteTone(Path("sine.ogg"), gen::Container::Ogg, sine));
        // Not asserted: MP3 writing may be unavailable, and the Formats test skips that file when
        // this is false.
        haveMp3 = gen::WriteTone(Path("sine.mp3"), gen::Container::Mp3, sine);
        ASSERT_TRUE(gen::WriteModule(Path("tune.mod")));
        // A pack-like file: junk, the sound, junk; the sound is read as a range.
        std::vector<uint8_t> junk(1000, 0xAB);
        // The pack is 1000 junk bytes, the WAV file, 1000 more junk bytes; offset 1000 with length
        // wavSize addresses exactly the WAV.
        std::vector<uint8_t> wav;
        {
            // Copies square.wav byte by byte into memory so it can be embedded in the pack.
            FILE* f = std::fopen(Path("square.wav").c_str(), "rb");
            ASSERT_NE(f, nullptr);
            int c;
            while ((c = std::fgetc(f)) != EOF)
                wav.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
        wavSize = static_cast<uint32_t>(wav.size());
        std::vector<uint8_t> pack = junk;
        pack.insert(pack.end(), wav.begin(), wav.end());
        pack.insert(pack.end(), junk.begin(), junk.end());
        ASSERT_TRUE(gen::WriteBytes(Path("pack.bin"), pack));
        // Only the 1000 junk bytes, with no audio header at all, for the wrong-format cases.
        ASSERT_TRUE(gen::WriteBytes(Path("garbage.bin"), junk));
    }
    // Drops the fixture folder once every test of the suite has run.
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override
    {
        // No output device: sound is produced only when a test calls Render, which keeps timing
        // exact.
        ASSERT_TRUE(au::InitOffline(kRate));
        ASSERT_TRUE(au::Start());
    }
    void TearDown() override { au::Free(); }

    // By default up to 4 simultaneous playbacks, with a new one taking over the oldest; EXPECT
    // rather than ASSERT, so a failed load lets the test go on with handle 0.
    au::Handle LoadSquare(uint32_t max = 4, uint32_t flags = au::SAMPLE_TAKE_OVER_OLDEST)
    {
        au::Handle s = au::SampleLoad(false, Path("square.wav").c_str(), 0, 0, max, flags);
        EXPECT_NE(s, 0u) << au::ErrorGetCode();
        return s;
    }

    static uint32_t wavSize;
    static bool haveMp3;
};
uint32_t AudioOffline::wavSize = 0;
bool AudioOffline::haveMp3 = false;

// The peak each side should reach when the 0.5-amplitude square plays at that volume and pan.
struct VolPanCase {
    int volume, pan;
    float left, right; // expected peaks
};

// Lets gtest print a case readably when a parameterised test fails.
void PrintTo(const VolPanCase& c, std::ostream* os)
{
    *os << "volume " << c.volume << ", pan " << c.pan;
}

class VolumeAndPan : public AudioOffline, public ::testing::WithParamInterface<VolPanCase> {};

// The channel level packs the left side into the low 16 bits and the right into the high 16, each
// on a 32768 scale: a peak of 0.5 reads as 16384.
TEST_P(VolumeAndPan, LevelsOnEachSide)
{
    const VolPanCase c = GetParam();
    au::Handle s = LoadSquare();
    au::Handle ch = au::SamplePlayEx(s, 0, -1, c.volume, c.pan, false);
    ASSERT_NE(ch, 0u);
    Block b = Render(100);
    EXPECT_NEAR(b.PeakL(), c.left, 0.01f);
    EXPECT_NEAR(b.PeakR(), c.right, 0.01f);
    uint32_t level = au::ChannelGetLevel(ch);
    EXPECT_NEAR((level & 0xFFFF) / 32768.0f, c.left, 0.01f);
    EXPECT_NEAR((level >> 16) / 32768.0f, c.right, 0.01f);
}

// Pan only turns down the far side: pan 50 leaves the right at full level and halves the left.
// Volume -1 and pan -101 mean "use the sample's own values" (100 and centre here); out-of-range
// values are clamped to 100 and -100.
INSTANTIATE_TEST_SUITE_P(Table, VolumeAndPan,
                         ::testing::Values(VolPanCase{100, 0, kAmp, kAmp}, VolPanCase{50, 0, kAmp / 2, kAmp / 2},
                                           VolPanCase{0, 0, 0.0f, 0.0f}, VolPanCase{100, -100, kAmp, 0.0f},
                                           VolPanCase{100, 100, 0.0f, kAmp}, VolPanCase{100, 50, kAmp / 2, kAmp},
                                           VolPanCase{-1, -101, kAmp, kAmp}, // the sample's own values
                                           VolPanCase{250, -300, kAmp, 0.0f}), // clamped into range
                         [](const auto& info) {
                             // Negative values get an "m" prefix, since a test name cannot hold a
                             // minus sign: volume -1, pan -101 becomes "volm1_panm101".
                             auto n = [](int v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
                             return "vol" + n(info.param.volume) + "_pan" + n(info.param.pan);
                         });

// Attributes set on the sample handle itself become the defaults of later playbacks: volume 40 and
// pan -100 give 0.5 * 0.4 = 0.2 on the left and silence on the right.
TEST_F(AudioOffline, SampleDefaultsComeFromItsAttributes)
{
    au::Handle s = LoadSquare();
    ASSERT_TRUE(au::ChannelSetAttributes(s, -1, 40, -100));
    au::SamplePlayEx(s, 0, -1, -1, -101, false);
    Block b = Render(50);
    EXPECT_NEAR(b.PeakL(), kAmp * 0.4f, 0.01f);
    EXPECT_NEAR(b.PeakR(), 0.0f, 0.01f);
}

// One playback rate and what it should do to the 250 ms square.
struct FreqCase {
    int frequency;
    double playMs;      // how long the 250 ms sample lasts
    double crossingsPer10ms; // 441 Hz square: 8.82 sign changes per 10 ms at the file's rate
};

void PrintTo(const FreqCase& c, std::ostream* os) { *os << "frequency " << c.frequency; }

class Frequency : public AudioOffline, public ::testing::WithParamInterface<FreqCase> {};

// Crossings over the first 100 ms (4410 frames) divided by 10 give the rate per 10 ms; the 100 ms
// already rendered is added back to PlayTime to get the whole length.
TEST_P(Frequency, ChangesLengthAndPitch)
{
    const FreqCase c = GetParam();
    au::Handle s = LoadSquare();
    au::Handle ch = au::SamplePlayEx(s, 0, c.frequency, 100, 0, false);
    ASSERT_NE(ch, 0u);
    Block b = Render(100);
    EXPECT_NEAR(static_cast<double>(b.Crossings(0, b.Frames())) / 10.0, c.crossingsPer10ms, 0.6);
    EXPECT_NEAR(100 + PlayTime(ch), c.playMs, 15.0);
}

// -1 and 0 both keep the file's 44100 Hz. 22050 plays at half speed: twice as long (500 ms) and
// half the sign changes (4.41); 88200 doubles the speed: 125 ms and 17.64.
INSTANTIATE_TEST_SUITE_P(Table, Frequency,
                         ::testing::Values(FreqCase{-1, 250, 8.82}, FreqCase{0, 250, 8.82},
                                           FreqCase{22050, 500, 4.41}, FreqCase{88200, 125, 17.64}),
                         [](const auto& info) {
                             int f = info.param.frequency;
                             return f < 0 ? std::string("own") : "hz" + std::to_string(f);
                         });

// Looping playback slides from volume 100, pan 0 to volume 20, pan 100 over 200 ms. At 95 to 100
// ms it is about halfway: volume 60, pan 50, so right 0.5 * 0.6 = 0.3 and left half of that, 0.15.
TEST_F(AudioOffline, VolumeAndPanSlidesReachTheirTargetsInTime)
{
    au::Handle s = LoadSquare();
    au::Handle ch = au::SamplePlayEx(s, 0, -1, 100, 0, true);
    ASSERT_TRUE(au::ChannelSlideAttributes(ch, -1, 20, 100, 200));
    Block half = Render(100);
    // Halfway: volume 60, pan 50 (left at half of that).
    EXPECT_NEAR(half.PeakR(Ms(95), Ms(100)), kAmp * 0.6f, 0.02f);
    EXPECT_NEAR(half.PeakL(Ms(95), Ms(100)), kAmp * 0.6f * 0.5f, 0.02f);
    // Continues to 250 ms: from 110 ms into this block (210 ms in all) the slide has ended at
    // volume 20, fully right, so right 0.1 and left silent; looping keeps it playing.
    Block end = Render(150);
    EXPECT_NEAR(end.PeakR(Ms(110), Ms(150)), kAmp * 0.2f, 0.01f);
    EXPECT_NEAR(end.PeakL(Ms(110), Ms(150)), 0.0f, 0.01f);
    EXPECT_EQ(au::ChannelIsActive(ch), au::ACTIVE_PLAYING);
}

// The pitch slide to 22050 ends at 100 ms; measuring 200 to 300 ms reads only the settled rate,
// about 4.41 sign changes per 10 ms, and looping keeps the square going that long.
TEST_F(AudioOffline, FrequencySlideBendsThePitch)
{
    au::Handle s = LoadSquare();
    au::Handle ch = au::SamplePlayEx(s, 0, -1, 100, 0, true);
    ASSERT_TRUE(au::ChannelSlideAttributes(ch, 22050, -1, -101, 100));
    Block b = Render(300);
    EXPECT_NEAR(b.Crossings(Ms(200), Ms(300)) / 10.0, 4.41, 0.6);
}

// A target volume of -2 fades the stream out over 150 ms and then stops it: it is loud in the
// first 20 ms, quieter by 90 to 100 ms, still playing at 100 ms, and stopped and silent well
// before 200 ms.
TEST_F(AudioOffline, FadeOutStopsTheChannelAndKeepsItsVolumeForTheNextStart)
{
    au::Handle stream = au::StreamCreateFile(false, Path("sine.ogg").c_str(), 0, 0, au::STREAM_DECODE_ON_PLAY);
    ASSERT_NE(stream, 0u) << au::ErrorGetCode();
    ASSERT_TRUE(au::StreamPlay(stream, true, au::PLAY_LOOP));
    ASSERT_TRUE(au::ChannelSlideAttributes(stream, -1, -2, -101, 150));
    Block fading = Render(100);
    EXPECT_GT(fading.PeakL(0, Ms(20)), 0.4f);
    EXPECT_LT(fading.PeakL(Ms(90), Ms(100)), 0.25f);
    EXPECT_EQ(au::ChannelIsActive(stream), au::ACTIVE_PLAYING);
    Block after = Render(100);
    EXPECT_EQ(au::ChannelIsActive(stream), au::ACTIVE_STOPPED);
    EXPECT_EQ(after.PeakL(Ms(60), Ms(100)), 0.0f);
    // A stopped channel reports a level of all ones, unlike a paused one (see
    // PauseHoldsThePosition).
    EXPECT_EQ(au::ChannelGetLevel(stream), 0xFFFFFFFFu);

    // Restarting without a slide plays at the volume from before the fade, not at zero.
    ASSERT_TRUE(au::StreamPlay(stream, true, 0));
    EXPECT_GT(Render(50).PeakL(), 0.4f);
}

TEST_F(AudioOffline, StreamsLoopOnRequestAndEndOtherwise)
{
    au::Handle stream = au::StreamCreateFile(false, Path("sine.ogg").c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(au::StreamPlay(stream, true, 0));
    // Played once without PLAY_LOOP, the 500 ms sine ends after its own length.
    EXPECT_NEAR(PlayTime(stream), 500, 15);

    ASSERT_TRUE(au::StreamPlay(stream, true, au::PLAY_LOOP));
    // 1600 ms of looping crosses the wraps at 500, 1000 and 1500 ms; each 100 ms window below
    // straddles one of them, so a gap at a wrap would lower its peak.
    Block b = Render(1600);
    EXPECT_EQ(au::ChannelIsActive(stream), au::ACTIVE_PLAYING);
    for (double t : {450.0, 950.0, 1450.0}) // across each wrap
        EXPECT_GT(b.PeakL(Ms(t), Ms(t + 100)), 0.4f) << t;
    ASSERT_TRUE(au::ChannelStop(stream));
    EXPECT_EQ(au::ChannelIsActive(stream), au::ACTIVE_STOPPED);

    // Without flush a stopped stream goes on from where it stopped.
    ASSERT_TRUE(au::StreamPlay(stream, true, 0));
    Render(100);
    ASSERT_TRUE(au::ChannelStop(stream));
    // A false second argument resumes rather than restarting: 100 of 500 ms were played, so about
    // 400 ms remain.
    ASSERT_TRUE(au::StreamPlay(stream, false, 0));
    EXPECT_NEAR(PlayTime(stream), 400, 35);
    ASSERT_TRUE(au::StreamPlay(stream, false, 0)); // played to its end: from the start
    EXPECT_NEAR(PlayTime(stream), 500, 15);
}

TEST_F(AudioOffline, SoundsAreReadFromAByteRangeOfALargerFile)
{
    au::Handle s = au::SampleLoad(false, Path("pack.bin").c_str(), 1000, wavSize, 1, 0);
    ASSERT_NE(s, 0u) << au::ErrorGetCode();
    au::Handle stream = au::StreamCreateFile(false, Path("pack.bin").c_str(), 1000, wavSize, 0);
    ASSERT_NE(stream, 0u) << au::ErrorGetCode();
    // The sample at volume 50 (0.25) and the stream at 100 (0.5) play the same square in step, so
    // their peaks add to 0.75, kAmp * 1.5.
    au::SamplePlayEx(s, 0, -1, 50, 0, false);
    au::StreamPlay(stream, true, 0);
    EXPECT_NEAR(Render(100).PeakL(), kAmp * 1.5f, 0.01f);
    // The stream stops at the end of its range, not at the end of the file.
    EXPECT_NEAR(100 + PlayTime(stream), 250, 15);
}

TEST_F(AudioOffline, MusicPlaysOnceOrLoops)
{
    au::Handle music = au::MusicLoad(false, Path("tune.mod").c_str(), 0, 0, 0);
    ASSERT_NE(music, 0u) << au::ErrorGetCode();
    ASSERT_TRUE(au::MusicPlayEx(music, 0, 0, true));
    Block start = Render(200);
    EXPECT_GT(start.PeakL(), 0.01f);
    // The 200 ms rendered first plus what PlayTime adds should match the module's length as
    // reported by the generator.
    double played = 200 + PlayTime(music);
    EXPECT_NEAR(played, gen::ModuleSeconds() * 1000, 100);

    ASSERT_TRUE(au::MusicPlayEx(music, 0, au::PLAY_LOOP, true));
    // Three times the module's length: it must still be playing and sounding in the last 200 ms.
    Block looped = Render(gen::ModuleSeconds() * 3000);
    EXPECT_EQ(au::ChannelIsActive(music), au::ACTIVE_PLAYING);
    double end = gen::ModuleSeconds() * 3000;
    EXPECT_GT(looped.PeakL(Ms(end - 200), Ms(end)), 0.01f);
    uint32_t level = au::ChannelGetLevel(music);
    EXPECT_NE(level, 0xFFFFFFFFu);
    EXPECT_GT(level & 0xFFFF, 0u);
}

// A module loaded ahead on the worker plays exactly as one loaded now;
// bytes the renderer cannot read still fail as a wrong file format.
TEST_F(AudioOffline, MusicLoadedAheadPlaysAsIfLoadedNow)
{
    const std::string file = tsrtest::ReadFile(Path("tune.mod"));
    ASSERT_FALSE(file.empty());
    const std::vector<uint8_t> tune(file.begin(), file.end());
    // Hands the worker two byte blobs, the module and 1000 junk bytes; MusicDropAhead at the end
    // discards what is still held.
    au::MusicLoadAhead({tune, std::vector<uint8_t>(1000, 0xAB)});
    std::vector<float> heard[2];
    // The first pass may use what was loaded ahead; the second loads again after the first was
    // freed. The two renders must match sample for sample.
    for (std::vector<float>& pcm : heard) { // first from the worker, then loaded now
        au::Handle music = au::MusicLoad(false, Path("tune.mod").c_str(), 0, 0, 0);
        ASSERT_NE(music, 0u) << au::ErrorGetCode();
        ASSERT_TRUE(au::MusicPlayEx(music, 0, 0, true));
        pcm = Render(300).pcm;
        ASSERT_TRUE(au::MusicFree(music));
    }
    EXPECT_GT(*std::max_element(heard[0].begin(), heard[0].end()), 0.01f);
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_EQ(au::MusicLoad(false, Path("garbage.bin").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_FILEFORM);
    au::MusicDropAhead();
}

// Pausing through the sample handle pauses all its playbacks; after 100 of 250 ms, resuming leaves
// about 150 ms to play.
TEST_F(AudioOffline, PauseHoldsThePosition)
{
    au::Handle s = LoadSquare();
    au::Handle ch = au::SamplePlayEx(s, 0, -1, 100, 0, false);
    Render(100);
    ASSERT_TRUE(au::ChannelPause(s)); // through the sample: all its playbacks
    EXPECT_EQ(au::ChannelIsActive(ch), au::ACTIVE_PAUSED);
    EXPECT_EQ(au::ChannelIsActive(s), au::ACTIVE_PAUSED);
    EXPECT_EQ(Render(500).PeakL(), 0.0f);
    // A paused channel reports level 0, not the all-ones level of a stopped one.
    EXPECT_EQ(au::ChannelGetLevel(ch), 0u);
    ASSERT_TRUE(au::ChannelResume(ch));
    EXPECT_NEAR(PlayTime(ch), 150, 15);
}

// Pause holds the whole output: renders are silent while channels still report playing, and after
// Start the channel continues from its 100 ms position.
TEST_F(AudioOffline, OutputPauseHoldsEverythingUntilStart)
{
    au::Handle s = LoadSquare();
    au::Handle ch = au::SamplePlayEx(s, 0, -1, 100, 0, false);
    Render(100);
    ASSERT_TRUE(au::Pause());
    EXPECT_EQ(Render(300).PeakL(), 0.0f);
    EXPECT_EQ(au::ChannelIsActive(ch), au::ACTIVE_PLAYING);
    ASSERT_TRUE(au::Start());
    EXPECT_NEAR(PlayTime(ch), 150, 15);
}

// The arguments of SetGlobalVolumes are music, samples and streams, as the expectations show: (0,
// 100, 40) leaves the sample at 0.5, the stream at 0.2 and the music silent.
TEST_F(AudioOffline, GlobalVolumesScaleMusicSamplesAndStreamsSeparately)
{
    au::Handle s = LoadSquare();
    au::Handle stream = au::StreamCreateFile(false, Path("square.wav").c_str(), 0, 0, 0);
    au::Handle music = au::MusicLoad(false, Path("tune.mod").c_str(), 0, 0, 0);
    ASSERT_TRUE(s && stream && music);
    auto peakAlone = [&](auto start) {
        start();
        return Render(100).PeakL();
    };
    ASSERT_TRUE(au::SetGlobalVolumes(0, 100, 40));
    EXPECT_NEAR(peakAlone([&] { au::SamplePlayEx(s, 0, -1, 100, 0, false); }), kAmp, 0.01f);
    au::SampleStop(s);
    EXPECT_NEAR(peakAlone([&] { au::StreamPlay(stream, true, 0); }), kAmp * 0.4f, 0.01f);
    au::ChannelStop(stream);
    EXPECT_EQ(peakAlone([&] { au::MusicPlayEx(music, 0, au::PLAY_LOOP, true); }), 0.0f);
    // Now music is at 100 and samples at 0; the looping music keeps going and becomes audible,
    // while a new sample playback is silent.
    ASSERT_TRUE(au::SetGlobalVolumes(100, 0, -1)); // -1 keeps the stream volume
    EXPECT_GT(Render(100).PeakL(), 0.01f);
    au::ChannelStop(music);
    au::SamplePlayEx(s, 0, -1, 100, 0, false);
    EXPECT_EQ(Render(100).PeakL(), 0.0f);
}

// With room for 2: first starts at 0 ms, second at 50 ms, and at 100 ms a third play restarts
// first. After 210 more ms (310 ms in all) second, begun at 50, has ended at 300, while first,
// begun again at 100, runs until 350.
TEST_F(AudioOffline, TakeOverFlagLimitsSimultaneousPlaybacks)
{
    au::Handle steal = LoadSquare(2, au::SAMPLE_TAKE_OVER_OLDEST);
    au::Handle first = au::SamplePlayEx(steal, 0, -1, 100, 0, false);
    Render(50);
    au::Handle second = au::SamplePlayEx(steal, 0, -1, 100, 0, false);
    ASSERT_TRUE(first && second && first != second);
    Render(50);
    // The third playback takes over the oldest one: still two voices.
    EXPECT_EQ(au::SamplePlayEx(steal, 0, -1, 100, 0, false), first);
    // The first restarted, so it now ends 50 ms after the second.
    Render(210);
    EXPECT_EQ(au::ChannelIsActive(second), au::ACTIVE_STOPPED);
    EXPECT_EQ(au::ChannelIsActive(first), au::ACTIVE_PLAYING);

    // Without the take-over flag a third playback is refused with ERR_NOCHAN; 300 ms later both
    // have ended and a new one gets a place.
    au::Handle keep = LoadSquare(2, 0);
    ASSERT_NE(au::SamplePlayEx(keep, 0, -1, 100, 0, false), 0u);
    ASSERT_NE(au::SamplePlayEx(keep, 0, -1, 100, 0, false), 0u);
    EXPECT_EQ(au::SamplePlayEx(keep, 0, -1, 100, 0, false), 0u);
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_NOCHAN);
    // Playbacks that finished free their places.
    Render(300);
    EXPECT_NE(au::SamplePlayEx(keep, 0, -1, 100, 0, false), 0u);
}

// Both playbacks loop, so only SampleStop can end them. Freeing a sample that is still playing
// silences it at once, and freeing it again fails as a wrong handle.
TEST_F(AudioOffline, SampleStopAndFreeEndAllPlaybacks)
{
    au::Handle s = LoadSquare();
    au::Handle a = au::SamplePlayEx(s, 0, -1, 100, 0, true);
    au::Handle b = au::SamplePlayEx(s, 0, -1, 100, 0, true);
    EXPECT_EQ(au::ChannelIsActive(s), au::ACTIVE_PLAYING);
    ASSERT_TRUE(au::SampleStop(s));
    EXPECT_EQ(au::ChannelIsActive(a), au::ACTIVE_STOPPED);
    EXPECT_EQ(au::ChannelIsActive(b), au::ACTIVE_STOPPED);
    EXPECT_EQ(au::ChannelIsActive(s), au::ACTIVE_STOPPED);
    au::SamplePlayEx(s, 0, -1, 100, 0, true);
    ASSERT_TRUE(au::SampleFree(s));
    EXPECT_EQ(Render(50).PeakL(), 0.0f);
    EXPECT_FALSE(au::SampleFree(s));
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_HANDLE);
}

class Formats : public AudioOffline, public ::testing::WithParamInterface<const char*> {};

TEST_P(Formats, DecodeAsSampleAndStream)
{
    std::string file = Path(GetParam());
    // Skipped rather than failed when the MP3 fixture could not be written in SetUpTestSuite.
    if (file.ends_with(".mp3") && !haveMp3)
        GTEST_SKIP() << "this libsndfile has no MP3 encoder";
    au::Handle s = au::SampleLoad(false, file.c_str(), 0, 0, 1, 0);
    ASSERT_NE(s, 0u) << au::ErrorGetCode();
    au::SamplePlayEx(s, 0, -1, 100, 0, false);
    EXPECT_NEAR(Render(100).PeakL(), kAmp, 0.05f);
    au::SampleFree(s);
    au::Handle stream = au::StreamCreateFile(false, file.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << au::ErrorGetCode();
    au::StreamPlay(stream, true, 0);
    EXPECT_NEAR(Render(100).PeakL(), kAmp, 0.05f);
}

// Dots are replaced because a gtest test name may not contain them.
INSTANTIATE_TEST_SUITE_P(Files, Formats, ::testing::Values("square.wav", "square.aiff", "square.flac", "sine.ogg", "sine.mp3"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

struct BadLoad {
    const char* file;
    uint32_t offset, length;
    int32_t error;
};

void PrintTo(const BadLoad& c, std::ostream* os)
{
    *os << c.file << " at " << c.offset << ", " << c.length << " bytes";
}

// Picked by parameter index, so this list must stay in the same order as the Failures table.
const char* const kBadLoadNames[] = {"missing_file", "range_past_end", "offset_past_end", "not_audio",
                                     "truncated"};

class Failures : public AudioOffline, public ::testing::WithParamInterface<BadLoad> {};

TEST_P(Failures, LoadsReportTheirErrorCode)
{
    const BadLoad c = GetParam();
    std::string file = Path(c.file);
    EXPECT_EQ(au::SampleLoad(false, file.c_str(), c.offset, c.length, 1, 0), 0u);
    EXPECT_EQ(au::ErrorGetCode(), c.error);
    EXPECT_EQ(au::StreamCreateFile(false, file.c_str(), c.offset, c.length, 0), 0u);
    EXPECT_EQ(au::ErrorGetCode(), c.error);
    EXPECT_EQ(au::MusicLoad(false, file.c_str(), c.offset, c.length, 0), 0u);
    EXPECT_EQ(au::ErrorGetCode(), c.error);
}

// A range running or starting beyond the end of the file is a position error; 20 bytes at offset
// 1000 cut the WAV short inside its header, so it is a format error, as is the junk file.
INSTANTIATE_TEST_SUITE_P(Table, Failures,
                         ::testing::Values(BadLoad{"missing.wav", 0, 0, au::ERR_FILEOPEN},
                                           BadLoad{"pack.bin", 1000, 1000000, au::ERR_POSITION},
                                           BadLoad{"pack.bin", 5000000, 0, au::ERR_POSITION},
                                           BadLoad{"garbage.bin", 0, 0, au::ERR_FILEFORM},
                                           BadLoad{"pack.bin", 1000, 20, au::ERR_FILEFORM}),
                         [](const auto& info) { return std::string(kBadLoadNames[info.index]); });

// Each kind of handle is accepted only by its own calls. Handle 0 and 9999, which these tests
// never got, fail everywhere, read as stopped and report the all-ones level.
TEST_F(AudioOffline, CallsOnWrongHandlesFail)
{
    au::Handle s = LoadSquare();
    au::Handle music = au::MusicLoad(false, Path("tune.mod").c_str(), 0, 0, 0);
    EXPECT_FALSE(au::StreamPlay(music, true, 0)); // a music is not a stream
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_HANDLE);
    EXPECT_FALSE(au::MusicPlayEx(s, 0, 0, true));
    EXPECT_EQ(au::SamplePlayEx(music, 0, -1, -1, -101, false), 0u);
    for (au::Handle bad : {0u, 9999u}) {
        EXPECT_FALSE(au::ChannelStop(bad));
        EXPECT_FALSE(au::ChannelPause(bad));
        EXPECT_FALSE(au::ChannelSetAttributes(bad, -1, 50, -101));
        EXPECT_EQ(au::ChannelIsActive(bad), au::ACTIVE_STOPPED);
        EXPECT_EQ(au::ChannelGetLevel(bad), 0xFFFFFFFFu);
        EXPECT_EQ(au::ErrorGetCode(), au::ERR_HANDLE);
    }
    // Pausing a music that is not playing succeeds without an error.
    EXPECT_TRUE(au::ChannelPause(music)); // not playing: nothing to hold, no error
}

// Without the fixture the library starts uninitialised, so every call fails with ERR_INIT. After
// InitOffline a second Init fails with ERR_ALREADY until Free.
TEST(AudioLibrary, NothingWorksBeforeInitAndInitTwiceFails)
{
    EXPECT_FALSE(au::Start());
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_INIT);
    EXPECT_EQ(au::SampleLoad(false, "x.wav", 0, 0, 1, 0), 0u);
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_INIT);
    ASSERT_TRUE(au::InitOffline(kRate));
    EXPECT_FALSE(au::Init(au::DEVICE_SILENT, kRate, au::INIT_DEFAULT_FLAGS, nullptr));
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_ALREADY);
    EXPECT_TRUE(au::Free());
}

// Opens the real default output with a buffer of under 30 ms, which mixes on its own thread, so
// Render is refused. The loop then changes playbacks and slides from the test's thread about once
// a millisecond while that thread mixes.
TEST(AudioLibrary, DummyDriverOpensARealOutputWithShortBuffers)
{
    ASSERT_TRUE(au::Init(au::DEVICE_DEFAULT, kRate, au::INIT_DEFAULT_FLAGS, nullptr)) << au::ErrorGetCode();
    ASSERT_TRUE(au::Start());
    au::OutputInfo info = au::GetOutputInfo();
    EXPECT_EQ(info.frequency, kRate);
    EXPECT_GT(info.bufferFrames, 0u);
    EXPECT_LT(info.latencyMs, 30.0f);
    float no[2];
    EXPECT_FALSE(au::Render(no, 1)); // the device mixes by itself
    // The engine thread changes what plays while the output thread mixes it.
    fs::path tmp = fs::temp_directory_path() / ("tsr_audio_dev_" + std::to_string(::getpid()) + ".wav");
    gen::Tone tone;
    // The default tone is written to a file that is removed right after loading, before anything
    // plays.
    ASSERT_TRUE(gen::WriteTone(tmp.string(), gen::Container::Wav, tone));
    au::Handle s = au::SampleLoad(false, tmp.string().c_str(), 0, 0, 4, au::SAMPLE_TAKE_OVER_OLDEST);
    au::Handle stream = au::StreamCreateFile(false, tmp.string().c_str(), 0, 0, 0);
    fs::remove(tmp);
    ASSERT_TRUE(s && stream);
    ASSERT_TRUE(au::StreamPlay(stream, true, au::PLAY_LOOP));
    for (int i = 0; i < 100; ++i) {
        // Over the 100 rounds the rate runs from 22050 to 31950, pan from -100 to -1, and every
        // even round loops.
        au::Handle ch = au::SamplePlayEx(s, 0, 22050 + i * 100, 50, i % 200 - 100, i % 2 == 0);
        EXPECT_NE(ch, 0u);
        au::ChannelSlideAttributes(stream, 44100 - i * 10, i % 100, -101, 20);
        au::ChannelGetLevel(stream);
        usleep(1000);
    }
    EXPECT_EQ(au::ChannelIsActive(stream), au::ACTIVE_PLAYING);
    EXPECT_GE(au::GetCPU(), 0.0f);
    EXPECT_TRUE(au::Pause());
    EXPECT_TRUE(au::Start());
    EXPECT_TRUE(au::Stop());
    EXPECT_TRUE(au::Free());
}

// Free leaves the device to close beside whatever comes next; the next
// Init must still start from nothing, whichever output it opens.
TEST(AudioLibrary, AFreedDeviceCanBeOpenedAgainAtOnce)
{
    // Repeats Init and Free back to back, mixing in the silent device, which reports no buffer;
    // after each Free, calls fail with ERR_INIT again.
    const int devices[] = {au::DEVICE_DEFAULT, au::DEVICE_DEFAULT, au::DEVICE_SILENT, au::DEVICE_DEFAULT};
    for (int device : devices) {
        SCOPED_TRACE(device);
        ASSERT_TRUE(au::Init(device, kRate, au::INIT_DEFAULT_FLAGS, nullptr)) << au::ErrorGetCode();
        ASSERT_TRUE(au::Start());
        EXPECT_EQ(au::GetOutputInfo().bufferFrames > 0, device == au::DEVICE_DEFAULT);
        EXPECT_TRUE(au::Free());
        EXPECT_FALSE(au::Start());
        EXPECT_EQ(au::ErrorGetCode(), au::ERR_INIT);
    }
    ASSERT_TRUE(au::InitOffline(kRate));
    // Offline rendering works again after the device runs; only the return value is checked.
    float out[2] = {1.0f, 1.0f};
    EXPECT_TRUE(au::Render(out, 1));
    EXPECT_TRUE(au::Free());
}

TEST(AudioLibrary, WithoutAnyDeviceOnlyTheSilentDeviceOpens)
{
    // The driver variable is saved so it can be put back at the end; every check before that is an
    // EXPECT, so the restore always runs.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // With an unknown driver the default device fails with ERR_DRIVER, while the silent device
    // still opens, starts and reports no buffer.
    EXPECT_FALSE(au::Init(au::DEVICE_DEFAULT, kRate, au::INIT_DEFAULT_FLAGS, nullptr));
    EXPECT_EQ(au::ErrorGetCode(), au::ERR_DRIVER);
    EXPECT_TRUE(au::Init(au::DEVICE_SILENT, kRate, au::INIT_DEFAULT_FLAGS, nullptr));
    EXPECT_TRUE(au::Start());
    EXPECT_TRUE(au::SetGlobalVolumes(100, 100, 100));
    EXPECT_EQ(au::GetOutputInfo().bufferFrames, 0u);
    EXPECT_TRUE(au::Free());
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace

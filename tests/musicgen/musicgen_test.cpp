// The music writer: score parsing and its errors, and the game's own module
// as the engine's music decoder plays it (length, loudness, no clipping).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/tsr_test_files.h"
#include "platform/audio/tsr_audio_sources.h"
#include "tools/musicgen/musicgen.h"

namespace mg = tsr::musicgen;

namespace {

std::filesystem::path SourceDir() { return std::getenv("TSR_SOURCE_DIR"); }

// A score around one pattern of four rows.
std::string Score(const std::string& patternLines, const std::string& order = "order p\n")
{
    return "speed 6\nbpm 120\nchannels 2\nrows 4\npattern p\n" + patternLines + "end\n" + order;
}

struct Rendered {
    double seconds = 0.0;
    float peak = 0.0f;
    double quietestWindowRms = 1.0; // over windows of four seconds
};

// Plays a module once through, without looping, as the engine would.
Rendered Render(std::vector<uint8_t> bytes)
{
    int32_t err = 0;
    auto music = tsr::audio::detail::MakeMusicSource(std::move(bytes), 44100, &err);
    EXPECT_TRUE(music) << "decoder error " << err;
    Rendered r;
    if (!music)
        return r;
    music->SetSelfLoop(false);
    const size_t window = 4 * 44100;
    std::vector<float> buf(2 * 4096);
    size_t frames = 0, inWindow = 0;
    double sum = 0.0;
    for (;;) {
        const size_t got = music->Read(buf.data(), 4096);
        for (size_t i = 0; i < got * 2; ++i) {
            r.peak = std::max(r.peak, std::fabs(buf[i]));
            sum += double(buf[i]) * buf[i];
        }
        frames += got;
        inWindow += got;
        if (inWindow >= window) {
            r.quietestWindowRms = std::min(r.quietestWindowRms, std::sqrt(sum / (2.0 * inWindow)));
            inWindow = 0;
            sum = 0.0;
        }
        if (got < 4096 || frames > 600 * 44100)
            break;
    }
    r.seconds = double(frames) / 44100.0;
    return r;
}

// The left channel of a module's first `seconds`.
std::vector<float> RenderLeft(std::vector<uint8_t> bytes, double seconds)
{
    int32_t err = 0;
    auto music = tsr::audio::detail::MakeMusicSource(std::move(bytes), 44100, &err);
    std::vector<float> left;
    if (!music)
        return left;
    std::vector<float> buf(2 * 44100 * 4);
    const size_t got = music->Read(buf.data(), std::min<size_t>(size_t(seconds * 44100), 44100 * 4));
    for (size_t i = 0; i < got; ++i)
        left.push_back(buf[2 * i]);
    return left;
}

// The fundamental between 40 Hz and 2 kHz, in Hz: the shortest lag whose
// autocorrelation peaks near the strongest one (longer lags repeat it at
// every multiple), refined between samples by a parabola.
double Pitch(const std::vector<float>& s, size_t from, size_t length)
{
    const size_t lo = 44100 / 2000, hi = 44100 / 40;
    std::vector<double> r(hi + 2, 0.0);
    double top = 0.0;
    for (size_t lag = lo - 1; lag <= hi + 1; ++lag) {
        for (size_t i = from; i < from + length; ++i)
            r[lag] += double(s[i]) * s[i + lag];
        if (lag >= lo && lag <= hi)
            top = std::max(top, r[lag]);
    }
    for (size_t lag = lo; lag <= hi; ++lag)
        if (r[lag] >= 0.85 * top && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double den = r[lag - 1] - 2.0 * r[lag] + r[lag + 1];
            const double shift = den != 0.0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / den : 0.0;
            return 44100.0 / (double(lag) + shift);
        }
    return 0.0;
}

} // namespace

TEST(MusicgenNotes, NamesBecomeNoteNumbers)
{
    const struct {
        const char* name;
        int number;
    } cases[] = {{"C4", 49}, {"A4", 58}, {"C0", 1}, {"B7", 96}, {"F#3", 43}, {"Bb2", 35},
                 {"Cb4", 48}, {"H4", 0}, {"C8", 0}, {"C", 0}, {"C#", 0}, {"Cx4", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(mg::NoteNumber(c.name), c.number) << c.name;
}

TEST(MusicgenScore, ChannelLinesFillTheirRows)
{
    mg::Song song;
    std::string error;
    ASSERT_TRUE(mg::ParseScore(Score("  1 harp v30 : D4/2 | r off@10\n  2 bell : A4/3@12 C5\n"), song, &error))
        << error;
    ASSERT_EQ(song.patterns.size(), 1u);
    const auto& ch = song.patterns[0].channels;
    EXPECT_EQ(ch[0][0].note, mg::NoteNumber("D4"));
    EXPECT_EQ(ch[0][0].volume, 30);
    EXPECT_EQ(ch[0][0].instrument, 1);
    EXPECT_EQ(ch[0][1].note, 0);  // held
    EXPECT_EQ(ch[0][2].note, 0);  // rest
    EXPECT_EQ(ch[0][3].note, 97); // key off
    EXPECT_EQ(ch[1][0].volume, 12);
    EXPECT_EQ(ch[1][0].instrument, 2);
    EXPECT_EQ(ch[1][3].note, mg::NoteNumber("C5"));
    EXPECT_EQ(ch[1][3].volume, -1);
    EXPECT_EQ(song.instruments, (std::vector<std::string>{"harp", "bell"}));
}

TEST(MusicgenScore, PatternFromAnotherKeepsTheChannelsItDoesNotList)
{
    mg::Song song;
    std::string error;
    const std::string text = Score("  1 harp : D4/4\n  2 bass : D2/4\n") +
                             "pattern q from p\n  2 bass : A2/4\nend\norder q\n";
    ASSERT_TRUE(mg::ParseScore(text, song, &error)) << error;
    ASSERT_EQ(song.order, (std::vector<int>{0, 1}));
    EXPECT_EQ(song.patterns[1].channels[0][0].note, mg::NoteNumber("D4"));
    EXPECT_EQ(song.patterns[1].channels[1][0].note, mg::NoteNumber("A2"));
    EXPECT_DOUBLE_EQ(mg::SongSeconds(song), 8 * 6 * 2.5 / 120);
}

TEST(MusicgenScore, MistakesAreReportedWithTheirLine)
{
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {Score("  1 harp : D4/3\n"), "line 6: notes fill 3 of 4 rows"},
        {Score("  1 harp : D4/5\n"), "line 6: notes run past the pattern's 4 rows"},
        {Score("  1 harp : H4/4\n"), "line 6: 'H4' is not a note"},
        {Score("  1 kazoo : D4/4\n"), "line 6: unknown instrument 'kazoo'"},
        {Score("  3 harp : D4/4\n"), "line 6: channel must be 1..2"},
        {Score("  1 harp v65 : D4/4\n"), "line 6: volume must be v0..v64"},
        {Score("  1 harp : D4/0 r/4\n"), "line 6: bad length in 'D4/0'"},
        {Score("  1 harp D4/4\n"), "line 6: a channel line needs ':' before its notes"},
        {Score("", "order p x\n"), "line 7: no pattern called 'x'"},
        {Score("", ""), "line 6: the score has no 'order'"},
        {"pattern p\n  1 harp : D4/64\n", "line 1: pattern 'p' has no 'end'"},
        {"tempo 5\n", "line 1: unknown word 'tempo'"},
        {"bpm 20\n", "line 1: bpm must be 32..255"},
        {"channels 3\n", "line 1: channels must be an even 2..32, before the first pattern"},
        {"rows 4\npattern p\nend\npattern p\nend\n", "line 4: a pattern needs a new name"},
    };
    for (const auto& c : cases) {
        mg::Song song;
        std::string error;
        EXPECT_FALSE(mg::ParseScore(c.text, song, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(MusicgenModule, HeaderDescribesTheSong)
{
    mg::Song song;
    std::string error;
    ASSERT_TRUE(mg::ParseScore("title Test\n" + Score("  1 harp : D4/4\n", "order p p\n"), song, &error)) << error;
    const std::vector<uint8_t> xm = mg::WriteXM(song);
    ASSERT_GT(xm.size(), 336u);
    EXPECT_EQ(std::string(xm.begin(), xm.begin() + 17), "Extended Module: ");
    EXPECT_EQ(std::string(xm.begin() + 17, xm.begin() + 21), "Test");
    auto le16 = [&](size_t at) { return xm[at] | xm[at + 1] << 8; };
    EXPECT_EQ(le16(64), 2);   // orders
    EXPECT_EQ(le16(68), 2);   // channels
    EXPECT_EQ(le16(70), 1);   // patterns
    EXPECT_EQ(le16(72), 1);   // instruments
    EXPECT_EQ(le16(76), 6);   // speed
    EXPECT_EQ(le16(78), 120); // bpm
    const Rendered r = Render(xm);
    EXPECT_NEAR(r.seconds, 2 * 4 * 6 * 2.5 / 120, 0.05);
    EXPECT_GT(r.peak, 0.01f);
}

// Each tuned instrument sounds the note it is given: the samples are made
// at their own pitch and rate and the module's tuning must undo both.
TEST(MusicgenModule, InstrumentsPlayInTune)
{
    const struct {
        const char* instrument;
        const char* note;
        double hertz;
    } cases[] = {{"flute", "A4", 440.0}, {"flute", "D5", 587.33}, {"harp", "A3", 220.0}, {"harp", "E4", 329.63},
                 {"bass", "D2", 73.42},  {"pad", "A3", 220.0}};
    // (The bell's partials are not harmonic, so it has no one period to
    // measure; it is tuned by the same code as the others.)
    for (const auto& c : cases) {
        mg::Song song;
        std::string error;
        const std::string line = std::string("  1 ") + c.instrument + " : " + c.note + "/4\n";
        ASSERT_TRUE(mg::ParseScore(Score(line), song, &error)) << error;
        const std::vector<float> left = RenderLeft(mg::WriteXM(song), 0.45);
        ASSERT_GE(left.size(), size_t(0.45 * 44100) - 1) << c.instrument;
        // Half a percent is well under a tenth of a semitone.
        EXPECT_NEAR(Pitch(left, 4410, 4410), c.hertz, c.hertz * 0.005)
            << c.instrument << " " << c.note;
    }
}

// The game's music: its score is current with the committed module, and
// the module plays for more than a minute, audibly throughout, unclipped.
TEST(MusicgenGameMusic, ScoreMatchesTheModuleThatPlaysAMinuteAndMore)
{
    mg::Song song;
    std::string error;
    ASSERT_TRUE(mg::ParseScore(tsrtest::ReadFile(SourceDir() / "tools/musicgen/kelpie.score"), song, &error))
        << error;
    EXPECT_GE(mg::SongSeconds(song), 60.0);
    const std::vector<uint8_t> xm = mg::WriteXM(song);
    const std::string committed = tsrtest::ReadFile(SourceDir() / "DATA/music/kelpie.xm");
    EXPECT_TRUE(committed == std::string(xm.begin(), xm.end()))
        << "DATA/music/kelpie.xm is not what the score makes: run tools/musicgen's musicgen again";

    const Rendered r = Render(xm);
    std::printf("kelpie.xm: %.1f s, peak %.3f, quietest 4 s rms %.4f\n", r.seconds, r.peak, r.quietestWindowRms);
    EXPECT_GE(r.seconds, 60.0);
    EXPECT_NEAR(r.seconds, mg::SongSeconds(song), 1.0);
    EXPECT_LT(r.peak, 1.0f) << "the mix clips";
    EXPECT_GT(r.peak, 0.2f);
    EXPECT_GT(r.quietestWindowRms, 0.01) << "a stretch of the music is nearly silent";
}

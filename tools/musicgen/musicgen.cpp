// Score parsing, instrument synthesis and the extended-module writer.
#include "tools/musicgen/musicgen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace tsr::musicgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 22050;         // every sample is made at this rate
constexpr double kMiddleC = 261.6256; // the pitch of note 49 (C-4)

// ---------------------------------------------------------------- synthesis

struct EnvPoint {
    // Position in tracker ticks, written unchanged into the instrument header by WriteInstrument.
    int tick;
    int level; // 0..64
};

// A synthesised sample plus the settings WriteInstrument stores in the instrument and sample
// headers. Positions are in frames; the writer doubles them because samples go out as 16-bit.
struct Instrument {
    std::string name;
    std::vector<float> data; // -1..1 at kRate
    size_t loopStart = 0;
    size_t loopLength = 0; // 0: plays once
    double pitch = kMiddleC; // the pitch recorded in `data`
    std::vector<EnvPoint> envelope;
    // Index into `envelope`; WriteInstrument writes -1 as point 0 and leaves the sustain flag
    // clear.
    int sustain = -1; // envelope point held until key off; -1 none
    int fadeout = 0;
    int volume = 64;
    int panning = 128;
    int vibratoDepth = 0, vibratoRate = 0, vibratoSweep = 0;
};

// Deterministic noise from a 32-bit linear congruential step that wraps modulo 2^32. Equal seeds
// give equal streams, so every run builds the same samples.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    double Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        // state >> 8 lies in [0, 2^24); dividing by 2^23 gives [0, 2), and subtracting one shifts
        // that to [-1, 1).
        return static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t m_state;
};

// Rounds to the nearest frame: Frames(1.0) is 22050 and Frames(0.1) is 2205.
size_t Frames(double seconds) { return static_cast<size_t>(std::llround(seconds * kRate)); }

// Adds a decaying sine partial: frequency f, amplitude a, time constant tau
// (0: no decay), from frame `from` to the end.
void AddPartial(std::vector<float>& s, double f, double a, double tau, size_t from = 0)
{
    // Partials at or above 0.45 * kRate (about 9922 Hz) are dropped, keeping everything clear of
    // the 11025 Hz Nyquist limit.
    if (f >= kRate * 0.45)
        return;
    for (size_t i = from; i < s.size(); ++i) {
        const double t = static_cast<double>(i - from) / kRate;
        // Decay is timed from `from`, but the phase uses the absolute frame i. A whole-hertz
        // partial therefore repeats exactly every kRate frames, wherever the loop starts.
        const double env = tau > 0.0 ? std::exp(-t / tau) : 1.0;
        s[i] += static_cast<float>(a * env * std::sin(2.0 * kPi * f * static_cast<double>(i) / kRate));
    }
}

// Low-passed noise that repeats seamlessly over [start, start + length):
// the filter runs over the loop twice and keeps the second pass.
void AddLoopedBreath(std::vector<float>& s, size_t start, size_t length, double amplitude, uint32_t seed)
{
    Noise n(seed);
    // Precondition: start + length <= s.size(), since s[start + i] is written directly.
    std::vector<double> raw(length);
    for (double& v : raw)
        v = n.Next();
    double low = 0.0, band = 0.0;
    // Tuning coefficient of a state-variable filter with an 1800 Hz cutoff; the 1.2 below is its
    // damping.
    const double f = 2.0 * std::sin(kPi * 1800.0 / kRate);
    // The first pass only carries the filter state to where it stands after one trip round the
    // loop. The second pass starts from that state, so the loop's start follows its end without a
    // jump.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < length; ++i) {
            low += f * band;
            band += f * (raw[i] - low - 1.2 * band);
            if (pass == 1)
                s[start + i] += static_cast<float>(amplitude * band);
        }
}

// Scales so the largest magnitude equals `peak`. An all-silent buffer is left unchanged, which
// avoids dividing by zero.
void Normalise(std::vector<float>& s, double peak)
{
    float top = 0.0f;
    for (float v : s)
        top = std::max(top, std::fabs(v));
    if (top > 0.0f)
        for (float& v : s)
            v = static_cast<float>(v * peak / top);
}

// Fades the first `attack` seconds in (so no sample starts on a step).
void FadeIn(std::vector<float>& s, double attack)
{
    // Linear ramp from 0 at frame 0 to just below 1; a ramp longer than the sample covers the
    // whole sample.
    const size_t n = std::min(s.size(), Frames(attack));
    for (size_t i = 0; i < n; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOutTail(std::vector<float>& s, double seconds)
{
    // FadeIn mirrored from the end: the last frame is multiplied by 0.
    const size_t n = std::min(s.size(), Frames(seconds));
    for (size_t i = 0; i < n; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// A breathy whistle: a chiff of noise, then a loop of one second, with the
// harmonics on whole hertz so the loop closes exactly.
Instrument Flute()
{
    Instrument in;
    in.name = "flute";
    in.pitch = 440.0;
    // 2205 attack frames followed by a 22050-frame loop, 24255 frames in all. The partials run
    // through both parts; the breath runs only through the loop.
    const size_t attack = Frames(0.1), loop = Frames(1.0);
    in.data.assign(attack + loop, 0.0f);
    const double amps[] = {1.0, 0.32, 0.14, 0.06, 0.03};
    for (int h = 1; h <= 5; ++h)
        AddPartial(in.data, 440.0 * h, amps[h - 1], 0.0);
    AddLoopedBreath(in.data, attack, loop, 0.5, 0x666c7574u);
    Noise chiff(0x63686966u);
    // The chiff fades linearly to nothing by the loop start, so it never enters the repeated part.
    for (size_t i = 0; i < attack; ++i)
        in.data[i] += static_cast<float>(0.25 * chiff.Next() * (1.0 - static_cast<double>(i) / attack));
    FadeIn(in.data, 0.01);
    Normalise(in.data, 0.9);
    in.loopStart = attack;
    in.loopLength = loop;
    // Rises to full by tick 4, then settles to 50 at tick 12; sustain point 2 holds that level
    // until key off.
    in.envelope = {{0, 0}, {4, 64}, {12, 50}, {40, 0}};
    in.sustain = 2;
    in.fadeout = 512;
    in.volume = 48;
    in.panning = 140;
    in.vibratoDepth = 3;
    in.vibratoRate = 14;
    in.vibratoSweep = 80;
    return in;
}

// A plucked harp string: partials that die away, the higher ones sooner,
// slightly stretched as a real string's are.
Instrument Harp()
{
    Instrument in;
    in.name = "harp";
    in.pitch = 220.0;
    // 2.6 s with no loop (loopLength stays 0), so the note plays once.
    in.data.assign(Frames(2.6), 0.0f);
    for (int h = 1; h <= 14; ++h) {
        // Amplitude is |sin(0.18 pi h)| / h^1.2. For h = 1 it is about 0.53, and no h from 1 to 14
        // makes it zero.
        const double a = std::fabs(std::sin(kPi * h * 0.18)) / std::pow(h, 1.2);
        // Time constants shrink with the harmonic number: 1.6 s for h = 1 and about 0.16 s for h =
        // 14.
        const double tau = 1.6 / (1.0 + 0.7 * (h - 1));
        // The stretch factor is 1 + 0.0003 h^2, so h = 14 sits about 5.9 percent sharp of 14 * 220
        // Hz.
        AddPartial(in.data, 220.0 * h * (1.0 + 0.0003 * h * h), a, tau);
    }
    FadeIn(in.data, 0.002);
    FadeOutTail(in.data, 0.2);
    Normalise(in.data, 0.9);
    in.envelope = {{0, 64}, {2, 64}, {20, 0}};
    in.sustain = 1;
    in.volume = 40;
    in.panning = 100;
    return in;
}

// A round plucked bass.
Instrument Bass()
{
    Instrument in;
    in.name = "bass";
    in.pitch = 110.0;
    in.data.assign(Frames(2.4), 0.0f);
    const double amps[] = {1.0, 0.45, 0.18, 0.08, 0.04};
    // Harmonic h decays with a time constant of 1.8 / h seconds, so the tone darkens as it dies.
    for (int h = 1; h <= 5; ++h)
        AddPartial(in.data, 110.0 * h, amps[h - 1], 1.8 / h);
    FadeIn(in.data, 0.004);
    FadeOutTail(in.data, 0.25);
    Normalise(in.data, 0.9);
    in.envelope = {{0, 64}, {2, 64}, {16, 0}};
    in.sustain = 1;
    in.volume = 44;
    in.panning = 128;
    return in;
}

// A soft string pad: three slightly detuned voices (219, 220, 221 Hz, all
// whole hertz, so a one-second loop closes) of a mellow saw-like tone.
Instrument Pad()
{
    Instrument in;
    in.name = "pad";
    in.pitch = 220.0;
    in.data.assign(Frames(1.0), 0.0f);
    for (double f : {219.0, 220.0, 221.0})
        for (int h = 1; h <= 10; ++h)
            AddPartial(in.data, f * h, std::exp(-(h - 1) / 2.2) / h, 0.0);
    Normalise(in.data, 0.9);
    in.loopStart = 0;
    // The whole one-second buffer is the loop. Every partial completes whole cycles in 22050
    // frames, so the loop end meets the loop start.
    in.loopLength = in.data.size();
    in.envelope = {{0, 0}, {30, 64}, {60, 48}, {110, 0}};
    in.sustain = 2;
    in.fadeout = 256;
    in.volume = 28;
    in.panning = 128;
    return in;
}

// A frame drum: a low thud whose pitch falls, with a soft skin slap.
Instrument Drum()
{
    Instrument in;
    in.name = "drum";
    // Pitch stays at the default kMiddleC, so C-4 plays the buffer at its recorded rate.
    in.data.assign(Frames(0.5), 0.0f);
    double phase = 0.0;
    Noise n(0x64727566u);
    double low = 0.0;
    for (size_t i = 0; i < in.data.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Glides from 120 Hz at t = 0 toward 58 Hz with a 50 ms time constant. Because the
        // frequency varies, the phase is accumulated frame by frame rather than computed from t.
        const double f = 58.0 + 62.0 * std::exp(-t / 0.05);
        phase += 2.0 * kPi * f / kRate;
        // One-pole smoothing of the noise for the slap; the 25 ms decay below confines it to the
        // hit.
        low += 0.08 * (n.Next() - low);
        in.data[i] = static_cast<float>(std::sin(phase) * std::exp(-t / 0.13) + 1.5 * low * std::exp(-t / 0.025));
    }
    FadeIn(in.data, 0.002);
    FadeOutTail(in.data, 0.05);
    Normalise(in.data, 0.9);
    in.envelope = {{0, 64}, {1, 64}};
    in.sustain = 1;
    in.volume = 40;
    in.panning = 120;
    return in;
}

// A shaker: a short hiss.
Instrument Shaker()
{
    Instrument in;
    in.name = "shaker";
    in.data.assign(Frames(0.12), 0.0f);
    Noise n(0x7368616bu);
    double prev = 0.0;
    for (size_t i = 0; i < in.data.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = n.Next();
        const double high = v - prev; // a first difference leans the noise high
        prev = v;
        // Rises linearly over the first 12 ms, then decays exponentially from that point with a 30
        // ms time constant.
        const double env = std::min(t / 0.012, 1.0) * std::exp(-std::max(0.0, t - 0.012) / 0.03);
        in.data[i] = static_cast<float>(high * env);
    }
    FadeOutTail(in.data, 0.01);
    Normalise(in.data, 0.8);
    in.envelope = {{0, 64}, {1, 64}};
    in.sustain = 1;
    in.volume = 20;
    in.panning = 160;
    return in;
}

// A small bell: inharmonic partials, long ringing.
Instrument Bell()
{
    Instrument in;
    in.name = "bell";
    in.pitch = 440.0;
    in.data.assign(Frames(2.8), 0.0f);
    // The non-integer ratios give the inharmonic colour, and the higher partials get shorter time
    // constants.
    const double ratio[] = {1.0, 2.0, 2.76, 4.07, 5.4};
    const double amp[] = {1.0, 0.45, 0.4, 0.15, 0.12};
    const double tau[] = {1.3, 0.9, 0.6, 0.35, 0.25};
    for (int k = 0; k < 5; ++k)
        AddPartial(in.data, 440.0 * ratio[k], amp[k], tau[k]);
    FadeIn(in.data, 0.001);
    FadeOutTail(in.data, 0.2);
    Normalise(in.data, 0.9);
    in.envelope = {{0, 64}, {2, 64}, {24, 0}};
    in.sustain = 1;
    in.volume = 30;
    in.panning = 170;
    return in;
}

// Synthesises the sample afresh on each call. Any name not matched above, "bell" included, yields
// the bell; ParseScore only admits names from InstrumentNames.
Instrument MakeInstrument(const std::string& name)
{
    if (name == "flute")
        return Flute();
    if (name == "harp")
        return Harp();
    if (name == "bass")
        return Bass();
    if (name == "pad")
        return Pad();
    if (name == "drum")
        return Drum();
    if (name == "shaker")
        return Shaker();
    return Bell();
}

// ---------------------------------------------------------------- writer

void Put8(std::vector<uint8_t>& o, int v) { o.push_back(static_cast<uint8_t>(v & 0xFF)); }
// Little-endian, low byte first. Put8 keeps only the low 8 bits, so a finetune of -28 is stored as
// 0xE4.
void Put16(std::vector<uint8_t>& o, int v)
{
    Put8(o, v);
    Put8(o, v >> 8);
}
void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    Put16(o, static_cast<int>(v & 0xFFFF));
    Put16(o, static_cast<int>(v >> 16));
}
// Fixed-width field: copies up to `width` characters and pads with zero bytes; longer strings are
// cut.
void PutText(std::vector<uint8_t>& o, const std::string& s, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        Put8(o, i < s.size() ? s[i] : 0);
}

// Packs the cells row by row, and channel by channel within a row, into a buffer. It then writes
// the 9-byte header (header length, packing type 0, rows, packed size) followed by that buffer.
void WritePattern(std::vector<uint8_t>& o, const Pattern& p, int channels)
{
    std::vector<uint8_t> data;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < channels; ++c) {
            Cell cell;
            // Channels the pattern lacks are written as empty cells, so every row has exactly
            // `channels` entries.
            if (c < static_cast<int>(p.channels.size()))
                cell = p.channels[static_cast<size_t>(c)][static_cast<size_t>(r)];
            // Packed cell: a mask byte, then only the fields present.
            int mask = 0x80;
            // An empty cell costs one byte, the 0x80 mask alone. A key off (97) from the parser
            // goes out as a note without instrument or volume.
            if (cell.note)
                mask |= 0x01;
            if (cell.instrument)
                mask |= 0x02;
            if (cell.volume >= 0)
                mask |= 0x04;
            Put8(data, mask);
            if (cell.note)
                Put8(data, cell.note);
            if (cell.instrument)
                Put8(data, cell.instrument);
            if (cell.volume >= 0)
                Put8(data, 0x10 + std::clamp(cell.volume, 0, 64));
        }
    Put32(o, 9);
    Put8(o, 0);
    Put16(o, p.rows);
    // The size is known only after packing, which is why the cells go to `data` first.
    Put16(o, static_cast<int>(data.size()));
    o.insert(o.end(), data.begin(), data.end());
}

// Writes one instrument with a single sample: a 263-byte instrument header, a 40-byte sample
// header, then the delta-coded 16-bit data.
void WriteInstrument(std::vector<uint8_t>& o, const Instrument& in)
{
    const size_t start = o.size();
    Put32(o, 263);
    PutText(o, in.name, 22);
    Put8(o, 0);
    Put16(o, 1); // one sample
    Put32(o, 40);
    // Note-to-sample map: all 96 notes use sample 0.
    for (int i = 0; i < 96; ++i)
        Put8(o, 0);
    for (int i = 0; i < 12; ++i) {
        const bool used = i < static_cast<int>(in.envelope.size());
        Put16(o, used ? in.envelope[static_cast<size_t>(i)].tick : 0);
        Put16(o, used ? in.envelope[static_cast<size_t>(i)].level : 0);
    }
    for (int i = 0; i < 12; ++i) {
        Put16(o, 0);
        Put16(o, 32); // panning envelope unused
    }
    // Point counts first, then the volume sustain and loop points (loops unused), then their
    // panning counterparts.
    Put8(o, static_cast<int>(in.envelope.size()));
    Put8(o, 0);
    Put8(o, std::max(in.sustain, 0));
    Put8(o, 0);
    Put8(o, 0);
    Put8(o, 0);
    Put8(o, 0);
    Put8(o, 0);
    // Volume envelope type: bit 0 turns it on and bit 1 enables sustain; an instrument without
    // points writes 0.
    Put8(o, in.envelope.empty() ? 0 : (1 | (in.sustain >= 0 ? 2 : 0)));
    Put8(o, 0);
    Put8(o, 0); // vibrato: sine
    Put8(o, in.vibratoSweep);
    Put8(o, in.vibratoDepth);
    Put8(o, in.vibratoRate);
    Put16(o, in.fadeout);
    // The fields end at byte 241; zero padding fills the rest up to the declared 263.
    while (o.size() < start + 263)
        Put8(o, 0);

    // Tuning: the note C-4 must sound as middle C. A sample's pitch p at
    // rate kRate means C-4 has to play it at kRate * middle C / p, which is
    // this many semitones above the format's 8363 Hz.
    const double semis = 12.0 * std::log2(static_cast<double>(kRate) * kMiddleC / (8363.0 * in.pitch));
    // For the flute (pitch 440), semis = 12 * log2(22050 * 261.6256 / (8363 * 440)) ≈ 7.78, giving
    // relative 8 and finetune round(-0.22 * 128) = -28. The 220 Hz harp gives 20 and -28.
    const int relative = static_cast<int>(std::lround(semis));
    // The remainder lies within ±0.5 semitone, so in 1/128 steps it stays within -64..64 before
    // the clamp.
    const int finetune = std::clamp(static_cast<int>(std::lround((semis - relative) * 128.0)), -128, 127);

    // Lengths and loop points are in bytes, twice the frame counts; the flute's 24255 frames
    // become 48510.
    Put32(o, static_cast<uint32_t>(in.data.size() * 2));
    Put32(o, static_cast<uint32_t>(in.loopStart * 2));
    Put32(o, static_cast<uint32_t>(in.loopLength * 2));
    Put8(o, in.volume);
    Put8(o, finetune);
    // Bit 4 marks 16-bit data; bit 0 marks a forward loop and is set only when loopLength is
    // non-zero.
    Put8(o, 0x10 | (in.loopLength ? 1 : 0)); // 16-bit, forward loop
    Put8(o, in.panning);
    Put8(o, relative);
    Put8(o, 0);
    PutText(o, in.name, 22);

    // 16-bit samples are stored as differences from the previous value.
    int16_t previous = 0;
    for (float v : in.data) {
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        // Values 100, 300, 250 are stored as 100, 200, -50. The difference is truncated to 16
        // bits, so large jumps wrap.
        Put16(o, static_cast<uint16_t>(s - previous));
        previous = s;
    }
}

// ---------------------------------------------------------------- parser

std::string Trim(const std::string& s)
{
    // Strips spaces, tabs and carriage returns (the last covers CRLF text) from both ends; an
    // all-blank string gives empty.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Always returns false, so errors are reported as `return Fail(...)`. A null error pointer only
// skips the message.
bool Fail(std::string* error, int line, const std::string& what)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

bool ParseInt(const std::string& s, int& out)
{
    // Digits only, with no sign and at most six of them. Values stay below 1000000, so stoi cannot
    // overflow, and negative numbers are refused.
    if (s.empty() || s.size() > 6)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    out = std::stoi(s);
    return true;
}

} // namespace

std::vector<std::string> InstrumentNames() { return {"flute", "harp", "bass", "pad", "drum", "shaker", "bell"}; }

int NoteNumber(const std::string& name)
{
    // Semitones above C for the letters A..G, indexed by letter minus 'A'.
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // Accepts two or three characters: a capital letter, an optional '#' or 'b', then an octave
    // digit 0..7.
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G')
        return 0;
    int semi = kSemis[name[0] - 'A'];
    size_t at = 1;
    if (name.size() == 3) {
        if (name[1] == '#')
            ++semi;
        else if (name[1] == 'b')
            --semi;
        else
            return 0;
        at = 2;
    }
    if (name[at] < '0' || name[at] > '7')
        return 0;
    // C4 gives 4 * 12 + 0 + 1 = 49, and Bb2 gives 24 + 10 + 1 = 35. Cb0 (0) and B#7 (97) fall
    // outside 1..96 and are refused.
    const int n = (name[at] - '0') * 12 + semi + 1;
    return n >= 1 && n <= 96 ? n : 0;
}

// Parses lines in two modes: outside a pattern each line starts with a keyword, and between
// 'pattern' and 'end' every line other than 'end' is a channel line. The song is reset first, so
// after a failure it holds only what preceded the bad line.
bool ParseScore(const std::string& text, Song& song, std::string* error)
{
    song = Song{};
    std::map<std::string, size_t> patternIndex;
    const std::vector<std::string> known = InstrumentNames();
    int defaultRows = 64;
    // Points into song.patterns. It stays valid because no pattern can be added while one is open.
    Pattern* open = nullptr;
    int openLine = 0;

    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        // Everything from the first '#' on is a comment.
        const std::string line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;

        if (open) {
            if (key == "end") {
                open = nullptr;
                continue;
            }
            // "<channel> <instrument> [vNN] : tokens"
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                return Fail(error, lineNo, "a channel line needs ':' before its notes");
            std::istringstream head(line.substr(0, colon));
            std::string chanText, instName, volText;
            head >> chanText >> instName >> volText;
            int chan = 0;
            if (!ParseInt(chanText, chan) || chan < 1 || chan > song.channels)
                return Fail(error, lineNo, "channel must be 1.." + std::to_string(song.channels));
            if (std::find(known.begin(), known.end(), instName) == known.end())
                return Fail(error, lineNo, "unknown instrument '" + instName + "'");
            int lineVolume = -1;
            // An optional line volume such as v48 applies to every note on the line that lacks its
            // own '@' volume.
            if (!volText.empty() && (volText[0] != 'v' || !ParseInt(volText.substr(1), lineVolume) || lineVolume > 64))
                return Fail(error, lineNo, "volume must be v0..v64");
            // Instruments are numbered in order of first use: the first channel line naming harp
            // makes harp instrument 1 for the whole song.
            auto used = std::find(song.instruments.begin(), song.instruments.end(), instName);
            if (used == song.instruments.end())
                used = song.instruments.insert(song.instruments.end(), instName);
            const int instrument = static_cast<int>(used - song.instruments.begin()) + 1;

            // A fresh column of empty cells; it replaces the channel's whole column, including one
            // copied with 'from'.
            std::vector<Cell> cells(static_cast<size_t>(open->rows));
            std::istringstream tokens(line.substr(colon + 1));
            std::string tok;
            int row = 0;
            while (tokens >> tok) {
                if (tok == "|")
                    continue;
                // Tokens have the shape NOTE[/LENGTH][@VOLUME] and are parsed from the right.
                // "D4/2@40" gives volume 40, length 2 and note D4; "D4@40/2" fails.
                std::string what = tok;
                int length = 1, volume = lineVolume;
                const size_t at = what.find('@');
                if (at != std::string::npos) {
                    if (!ParseInt(what.substr(at + 1), volume) || volume > 64)
                        return Fail(error, lineNo, "bad volume in '" + tok + "'");
                    what.resize(at);
                }
                const size_t slash = what.find('/');
                if (slash != std::string::npos) {
                    if (!ParseInt(what.substr(slash + 1), length) || length < 1)
                        return Fail(error, lineNo, "bad length in '" + tok + "'");
                    what.resize(slash);
                }
                // In a 16-row pattern, a length-4 note starting at row 13 is refused, while one
                // starting at row 12 fits.
                if (row + length > open->rows)
                    return Fail(error, lineNo, "notes run past the pattern's " + std::to_string(open->rows) + " rows");
                Cell& c = cells[static_cast<size_t>(row)];
                // Only a note's first row is written and the rows it spans stay empty. 'off'
                // writes a key off and 'r' leaves its row empty.
                if (what == "off") {
                    c.note = 97;
                } else if (what != "r") {
                    c.note = NoteNumber(what);
                    if (!c.note)
                        return Fail(error, lineNo, "'" + what + "' is not a note");
                    c.instrument = instrument;
                    c.volume = volume;
                }
                row += length;
            }
            // The tokens must fill the pattern exactly; lengths 4, 4 and 4 cover 12 of 16 rows and
            // fail.
            if (row != open->rows)
                return Fail(error, lineNo,
                            "notes fill " + std::to_string(row) + " of " + std::to_string(open->rows) + " rows");
            // A repeated channel line replaces the earlier one.
            open->channels[static_cast<size_t>(chan - 1)] = std::move(cells);
            continue;
        }

        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);
        int value = 0;
        if (key == "title") {
            song.title = rest;
        } else if (key == "speed" || key == "bpm" || key == "rows" || key == "channels") {
            if (!ParseInt(rest, value))
                return Fail(error, lineNo, key + " needs a whole number");
            if (key == "speed" && (value < 1 || value > 31))
                return Fail(error, lineNo, "speed must be 1..31");
            if (key == "bpm" && (value < 32 || value > 255))
                return Fail(error, lineNo, "bpm must be 32..255");
            if (key == "rows" && (value < 1 || value > 256))
                return Fail(error, lineNo, "rows must be 1..256");
            // Must come before the first pattern, because each pattern's columns are sized from
            // song.channels.
            if (key == "channels" && (value < 2 || value > 32 || value % 2 || !song.patterns.empty()))
                return Fail(error, lineNo, "channels must be an even 2..32, before the first pattern");
            (key == "speed" ? song.speed : key == "bpm" ? song.bpm : key == "rows" ? defaultRows : song.channels) =
                value;
        } else if (key == "pattern") {
            // "pattern NAME [rows N] [from OTHER]"
            std::istringstream a(rest);
            Pattern p;
            a >> p.name;
            p.rows = defaultRows;
            std::string word, from;
            // Options come as word-argument pairs in any order; 'from' must name a pattern already
            // defined.
            while (a >> word) {
                std::string arg;
                a >> arg;
                if (word == "rows" && ParseInt(arg, value) && value >= 1 && value <= 256)
                    p.rows = value;
                else if (word == "from" && patternIndex.count(arg))
                    from = arg;
                else
                    return Fail(error, lineNo, "expected 'rows N' or 'from PATTERN', not '" + word + " " + arg + "'");
            }
            if (p.name.empty() || patternIndex.count(p.name))
                return Fail(error, lineNo, "a pattern needs a new name");
            if (!from.empty()) {
                const Pattern& base = song.patterns[patternIndex[from]];
                // Without 'rows', the default applies, so copying a 32-row pattern while the
                // default is 64 needs 'rows 32'.
                if (base.rows != p.rows)
                    return Fail(error, lineNo, "a pattern made from another has its number of rows");
                p.channels = base.channels;
            } else {
                p.channels.assign(static_cast<size_t>(song.channels), std::vector<Cell>(static_cast<size_t>(p.rows)));
            }
            patternIndex[p.name] = song.patterns.size();
            song.patterns.push_back(std::move(p));
            open = &song.patterns.back();
            openLine = lineNo;
        } else if (key == "order") {
            std::istringstream a(rest);
            std::string name;
            // Names may repeat, and each order line appends its pattern indices to the list.
            while (a >> name) {
                if (!patternIndex.count(name))
                    return Fail(error, lineNo, "no pattern called '" + name + "'");
                song.order.push_back(static_cast<int>(patternIndex[name]));
            }
        } else {
            return Fail(error, lineNo, "unknown word '" + key + "'");
        }
    }
    // The error cites the line that opened the unterminated pattern.
    if (open)
        return Fail(error, openLine, "pattern '" + open->name + "' has no 'end'");
    if (song.order.empty())
        return Fail(error, lineNo, "the score has no 'order'");
    // These bounds match the 256-entry order table and the limits on pattern and instrument
    // counts.
    if (song.order.size() > 256 || song.patterns.size() > 256 || song.instruments.size() > 128)
        return Fail(error, lineNo, "too many patterns, orders or instruments");
    return true;
}

// Writes the file header and order table, then every pattern and every instrument in index order.
// Each instrument is synthesised from its name at this point.
std::vector<uint8_t> WriteXM(const Song& song)
{
    std::vector<uint8_t> o;
    PutText(o, "Extended Module: ", 17);
    PutText(o, song.title, 20);
    Put8(o, 0x1A);
    PutText(o, "tsr musicgen", 20);
    Put16(o, 0x0104);
    // Header size, counted from this field: 4 bytes, eight 2-byte fields and the 256-byte order
    // table make 276.
    Put32(o, 276);
    Put16(o, static_cast<int>(song.order.size()));
    Put16(o, 0); // restart at the first order
    Put16(o, song.channels);
    Put16(o, static_cast<int>(song.patterns.size()));
    Put16(o, static_cast<int>(song.instruments.size()));
    Put16(o, 1); // linear frequency table
    Put16(o, song.speed);
    Put16(o, song.bpm);
    // The table always holds 256 bytes; unused entries are 0.
    for (size_t i = 0; i < 256; ++i)
        Put8(o, i < song.order.size() ? song.order[i] : 0);
    for (const Pattern& p : song.patterns)
        WritePattern(o, p, song.channels);
    for (const std::string& name : song.instruments)
        WriteInstrument(o, MakeInstrument(name));
    return o;
}

// A tick lasts 2.5 / bpm seconds and a row lasts `speed` ticks: 64 rows at speed 6 and bpm 125
// take 64 * 6 * 2.5 / 125 = 7.68 s.
double SongSeconds(const Song& song)
{
    int rows = 0;
    for (int i : song.order)
        rows += song.patterns[static_cast<size_t>(i)].rows;
    return rows * song.speed * 2.5 / song.bpm;
}

} // namespace tsr::musicgen

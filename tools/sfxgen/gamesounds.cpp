// Game sound synthesis: noise through swept resonant filters for water and
// air, decaying sines for wood, glass and drops. Levels stay well below
// full scale so that several sounds and the music can mix without clipping.
#include "tools/sfxgen/gamesounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/sfxgen/sfxgen.h"

namespace tsr::sfxgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small fixed generator so the noise is the same on every platform.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    double Next() // -1 .. 1
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t m_state;
};

// Two-pole state-variable filter; cutoff may change every frame.
class Svf {
public:
    explicit Svf(double q) : m_damp(1.0 / q) {}
    // Returns the band-pass output; low() holds the low-pass output.
    double Band(double in, double cutoff)
    {
        const double f = 2.0 * std::sin(kPi * std::min(cutoff, kGameRate / 6.0) / kGameRate);
        m_low += f * m_band;
        const double high = in - m_low - m_damp * m_band;
        m_band += f * high;
        return m_band;
    }
    double Low() const { return m_low; }

private:
    double m_damp;
    double m_low = 0.0;
    double m_band = 0.0;
};

size_t Frames(double seconds) { return static_cast<size_t>(std::llround(seconds * kGameRate)); }

// Rises over `attack` seconds, then falls as a curve reaching 0 at `length`.
double Envelope(double t, double attack, double length, double curve = 2.0)
{
    if (t < 0.0 || t >= length)
        return 0.0;
    if (t < attack)
        return std::sin(0.5 * kPi * t / attack);
    return std::pow(1.0 - (t - attack) / (length - attack), curve);
}

// A sine whose frequency glides exponentially from f0 to f1 over `glide`
// seconds, added into `out` from `start` with a decaying envelope.
void AddChirp(std::vector<float>& out, double start, double f0, double f1, double glide, double length,
              double amplitude)
{
    double phase = 0.0;
    const size_t first = Frames(start);
    for (size_t i = 0; i < Frames(length) && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kGameRate;
        const double k = std::min(t / glide, 1.0);
        const double f = f0 * std::pow(f1 / f0, k);
        phase += 2.0 * kPi * f / kGameRate;
        out[first + i] += static_cast<float>(amplitude * Envelope(t, 0.003, length, 2.5) * std::sin(phase));
    }
}

// Two passes of a one-pole low-pass: takes the hiss off filtered noise.
void Soften(std::vector<float>& s, double cutoff)
{
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kGameRate);
    for (int pass = 0; pass < 2; ++pass) {
        double y = 0.0;
        for (float& v : s) {
            y += a * (v - y);
            v = static_cast<float>(y);
        }
    }
}

// Scales the sound so that its loudest frame is `peak`, and ramps the first
// half millisecond and the last few so it never starts or ends on a step.
void Finish(std::vector<float>& s, double peak)
{
    float top = 0.0f;
    for (float v : s)
        top = std::max(top, std::fabs(v));
    if (top > 0.0f)
        for (float& v : s)
            v = static_cast<float>(v * peak / top);
    const size_t rise = std::min(s.size(), Frames(0.0005));
    for (size_t i = 0; i < rise; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(rise);
    const size_t fade = std::min(s.size(), Frames(0.004));
    for (size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

// Noise through a band-pass whose centre follows `centre(t)`.
template <class F>
std::vector<float> SweptNoise(double seconds, double q, uint32_t seed, F centre, double attack, double curve)
{
    std::vector<float> out(Frames(seconds));
    Noise noise(seed);
    Svf filter(q);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kGameRate;
        out[i] = static_cast<float>(filter.Band(noise.Next(), centre(t)) * Envelope(t, attack, seconds, curve));
    }
    return out;
}

} // namespace

std::vector<float> PieceMove()
{
    const double len = 0.5;
    // The body: water pushed aside, a band of noise that swells and settles.
    std::vector<float> s = SweptNoise(
        len, 3.0, 0x6b656c70u, [](double t) { return 380.0 + 900.0 * std::sin(kPi * std::min(t / 0.42, 1.0)); },
        0.06, 1.6);
    // Under it a low swash, and a few bubbles rising.
    Svf low(0.8);
    Noise n(0x77617465u);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kGameRate;
        low.Band(n.Next(), 260.0);
        s[i] += static_cast<float>(0.6 * low.Low() * Envelope(t, 0.08, len, 1.5));
    }
    AddChirp(s, 0.05, 320.0, 780.0, 0.05, 0.07, 0.10);
    AddChirp(s, 0.16, 420.0, 980.0, 0.04, 0.06, 0.08);
    AddChirp(s, 0.27, 360.0, 860.0, 0.05, 0.07, 0.06);
    Soften(s, 1600.0);
    Finish(s, 0.55);
    return s;
}

std::vector<float> ButtonClick()
{
    std::vector<float> s(Frames(0.09));
    AddChirp(s, 0.0, 760.0, 700.0, 0.02, 0.06, 0.8);
    AddChirp(s, 0.0, 1510.0, 1400.0, 0.02, 0.03, 0.3);
    // A breath of noise for the attack.
    Noise n(0x636c6963u);
    Svf f(1.5);
    for (size_t i = 0; i < Frames(0.008); ++i)
        s[i] += static_cast<float>(0.4 * f.Band(n.Next(), 2500.0) * (1.0 - static_cast<double>(i) / Frames(0.008)));
    Finish(s, 0.35);
    return s;
}

std::vector<float> ButtonHover()
{
    std::vector<float> s(Frames(0.16));
    AddChirp(s, 0.0, 1760.0, 1760.0, 1.0, 0.16, 0.6);
    AddChirp(s, 0.0, 2637.0, 2637.0, 1.0, 0.10, 0.25);
    Finish(s, 0.16);
    return s;
}

std::vector<float> ButtonPress()
{
    std::vector<float> s(Frames(0.22));
    AddChirp(s, 0.0, 520.0, 1350.0, 0.05, 0.16, 0.8);
    AddChirp(s, 0.045, 900.0, 1700.0, 0.04, 0.12, 0.25);
    Finish(s, 0.4);
    return s;
}

std::vector<float> WindowShow()
{
    const double len = 0.45;
    std::vector<float> s = SweptNoise(
        len, 2.2, 0x73686f77u, [len](double t) { return 300.0 * std::pow(12.0, t / len); }, 0.2, 1.4);
    Soften(s, 3500.0);
    AddChirp(s, 0.18, 1568.0, 2093.0, 0.1, 0.27, 0.05);
    Finish(s, 0.4);
    return s;
}

std::vector<float> WindowHide()
{
    const double len = 0.4;
    std::vector<float> s = SweptNoise(
        len, 2.2, 0x68696465u, [len](double t) { return 3600.0 * std::pow(1.0 / 12.0, t / len); }, 0.08, 1.8);
    Soften(s, 3500.0);
    Finish(s, 0.36);
    return s;
}

std::vector<float> KeyClick()
{
    std::vector<float> s(Frames(0.035));
    Noise n(0x6b657973u);
    Svf f(2.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kGameRate;
        s[i] = static_cast<float>(f.Band(n.Next(), 3200.0) * Envelope(t, 0.001, 0.035, 4.0));
    }
    AddChirp(s, 0.0, 2100.0, 1900.0, 0.01, 0.02, 0.05);
    Soften(s, 6000.0);
    Finish(s, 0.22);
    return s;
}

std::vector<GameSound> GameSounds()
{
    return {
        {"piecemove.wav", "SND_PIECEMOVE", PieceMove()},
        {"click.wav", "SND_CLICK", ButtonClick()},
        {"hover.wav", "SND_HOVER", ButtonHover()},
        {"press.wav", "SND_PRESS", ButtonPress()},
        {"wndshow.wav", "SND_WND_SHOW", WindowShow()},
        {"wndhide.wav", "SND_WND_HIDE", WindowHide()},
        {"key.wav", "SND_KEY", KeyClick()},
    };
}

bool WriteGameSounds(const std::string& dir)
{
    for (const GameSound& g : GameSounds())
        if (!WriteSound(dir + "/" + g.file, Container::Wav, g.frames, kGameRate, 1))
            return false;
    return true;
}

} // namespace tsr::sfxgen

// The audio library: device, handles and the mixer.
#include "platform/audio/tsr_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/tsr_audio_sources.h"
#include "platform/clock/tsr_clock.h"

namespace tsr::audio {
namespace {

using detail::SampleData;
using detail::Source;

// Frames of decoded source kept ahead of the play position per channel.
constexpr size_t kChannelBuffer = 1024;
// Device buffer: 512 frames is 11.6 ms at 44100 Hz.
constexpr uint16_t kDeviceFrames = 512;

// Voice is one playback of a sample, and the mixer erases it once it stops; Stream and Music
// channels stay in the map when stopped, so they can be played again.
enum class Kind { Voice, Stream, Music };
enum class State { Stopped, Playing, Paused };

// One attribute moving linearly to a target, frame by frame.
struct Slide {
    // While active, StepSlide adds step to the value once per mixed frame; on the frame where left
    // reaches zero it sets the exact target instead.
    bool active = false;
    float step = 0.0f;
    float target = 0.0f;
    uint32_t left = 0; // frames
};

// One playing source with its own decode buffer, attributes and slides; it is keyed in
// Library::channels by the same handle the caller gets back.
struct Channel {
    Kind kind = Kind::Voice;
    Handle owner = 0; // the sample of a voice
    std::unique_ptr<Source> src;
    // The rate that a frequency of 0 returns to: the decoded rate for samples and streams, and the
    // library rate for music.
    float nativeRate = 44100.0f;
    // Source frames consumed per second; MixChannel advances pos by freq divided by the output
    // rate for each output frame.
    float freq = 44100.0f;
    float volume = 100.0f;
    float pan = 0.0f;
    Slide slideFreq, slideVolume, slidePan;
    // Set while a fade-out runs; volumeBeforeFade is restored when the channel stops or restarts,
    // so the fade does not stick to the channel.
    bool stopAfterFade = false;
    float volumeBeforeFade = 100.0f;
    State state = State::Stopped;
    bool loop = false;
    // Taken from Library::nextOrder on each start; the smallest value among a sample's busy voices
    // marks the one that SAMPLE_TAKE_OVER_OLDEST replaces.
    uint64_t order = 0; // start order, for taking over the oldest voice

    // Interleaved left/right floats, so frame i sits at indices 2*i and 2*i+1.
    std::vector<float> buf = std::vector<float>(2 * kChannelBuffer);
    size_t n = 0;     // frames in buf
    // Fractional, so a freq below or above the output rate reads frames more slowly or faster; the
    // fraction weights the interpolation.
    double pos = 0.0; // read position in buf, in frames
    // Set when the source has nothing more to give and no rewind applies; after that RefillChannel
    // reads nothing.
    bool ended = false;

    // Largest absolute left and right output of the last mixed block, after gains; ChannelGetLevel
    // reports these.
    float peakL = 0.0f, peakR = 0.0f;

    // Drops buffered frames only; the source keeps its own position, which is why StartChannel
    // rewinds it first.
    void ResetBuffer()
    {
        n = 0;
        pos = 0.0;
        ended = false;
    }
};

// A decoded sample and the defaults its new playbacks start with; voices share data through the
// shared_ptr.
struct Sample {
    std::shared_ptr<SampleData> data;
    // At least 1: SampleLoad raises 0 to 1.
    uint32_t maxPlaybacks = 1;
    uint32_t flags = 0;
    float freq = 44100.0f;
    float volume = 100.0f;
    float pan = 0.0f;
};

// Owns the SDL audio subsystem and device, plus a thread that may still be closing a previous
// device.
struct SdlAudioGuard {
    bool subsystem = false;
    SDL_AudioDeviceID device = 0;
    std::thread closing;

    // Closing a device sits out SDL's drain of its last buffers (two buffer
    // lengths, after the one being played): nothing waits for that, so it
    // runs beside the rest of shut-down. The subsystem stays up until the
    // device is closed (the next Init, or the end of the program).
    void CloseDeviceInBackground()
    {
        // Joined first: assigning to a std::thread that is still joinable would call
        // std::terminate.
        FinishClosing();
        if (device) {
            // Paused, the callback is not running now and never runs again.
            SDL_PauseAudioDevice(device, 1);
            // The id is captured by value because device is cleared right after.
            closing = std::thread([d = device] { SDL_CloseAudioDevice(d); });
        }
        device = 0;
    }
    void FinishClosing()
    {
        if (closing.joinable())
            closing.join();
    }
    void Close()
    {
        FinishClosing();
        if (device)
            SDL_CloseAudioDevice(device);
        device = 0;
        if (subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
    }
    // Only the program's end destroys the guard: a device still draining
    // then has nothing left to play to, and the exit ends its threads.
    ~SdlAudioGuard()
    {
        // Detached, because destroying a joinable std::thread would terminate the program.
        if (closing.joinable()) {
            closing.detach();
            return;
        }
        Close();
    }
};

// None means not initialised; Device mixes in SDL's callback; Silent accepts calls but mixes
// nothing; Offline mixes only through Render or the virtual clock.
enum class Mode { None, Device, Silent, Offline };

// The single library instance; the lock guards these fields between the calling threads and the
// SDL callback thread.
struct Library {
    std::mutex lock;
    Mode mode = Mode::None;
    uint32_t rate = 44100;
    bool started = false;
    bool paused = false;
    SdlAudioGuard sdl;
    uint32_t bufferFrames = 0;
    // Offline output mixed as the virtual clock moves (a replayed run).
    bool followsClock = false;
    // Example at 44100 Hz: a 16 ms step gives 705600 + remainder; 705 frames are mixed and 600 is
    // carried to the next step.
    uint64_t clockRemainder = 0; // ms x rate not yet mixed, below one frame

    float musicVolume = 100.0f, sampleVolume = 100.0f, streamVolume = 100.0f;

    // Samples and channels draw from one counter, so a handle names at most one of them;
    // ForChannels checks channels before samples.
    Handle nextHandle = 1;
    uint64_t nextOrder = 1;
    std::map<Handle, Sample> samples;
    std::map<Handle, Channel> channels; // voices, streams and music

    // Mixing time as a percentage of the block's play time, smoothed; atomic so GetCPU can read it
    // without the lock.
    std::atomic<float> cpu{0.0f};
    // Code of the last call, written by Fail and Ok and read by ErrorGetCode.
    int32_t error = OK;
};

Library g_lib;
// When set, Init on the default device goes offline without touching SDL.
std::atomic<bool> g_offlineDefault{false};

// Returns false, so calls that return a handle use the comma form to report the error and return
// 0.
bool Fail(int32_t code)
{
    g_lib.error = code;
    return false;
}
bool Ok()
{
    g_lib.error = OK;
    return true;
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Skips 0 when the counter wraps, because 0 is what the calls return on failure.
Handle NewHandle()
{
    Handle h = g_lib.nextHandle++;
    if (g_lib.nextHandle == 0)
        g_lib.nextHandle = 1;
    return h;
}

// ---- the mixer ------------------------------------------------------------

void RefillChannel(Channel& ch)
{
    // Compacts first: frames before pos are consumed. Example: pos 700.4 with n 1024 moves the
    // last 324 frames to the front, leaving n 324 and pos 0.4; the loop then reads up to 700 more.
    size_t keep = static_cast<size_t>(ch.pos);
    keep = std::min(keep, ch.n);
    std::copy(ch.buf.begin() + static_cast<long>(2 * keep), ch.buf.begin() + static_cast<long>(2 * ch.n),
              ch.buf.begin());
    ch.n -= keep;
    ch.pos -= static_cast<double>(keep);
    bool rewound = false;
    while (ch.n < kChannelBuffer && !ch.ended) {
        size_t want = kChannelBuffer - ch.n;
        size_t got = ch.src->Read(ch.buf.data() + 2 * ch.n, want);
        ch.n += got;
        // A full read means the source may still have more; a short read means it hit its end.
        if (got == want)
            break;
        // Any frames read since the last rewind re-arm it, so a looping source can rewind many
        // times in one refill.
        if (got > 0)
            rewound = false;
        // An empty source would loop forever: a rewind that yields nothing ends it.
        if (ch.loop && !ch.src->LoopsBySelf() && !rewound && ch.src->Rewind()) {
            rewound = true;
            continue;
        }
        ch.ended = true;
    }
}

// Expects left > 0 while active; StartSlide guarantees this through FrameCount's minimum of 1.
void StepSlide(Slide& s, float& value)
{
    if (!s.active)
        return;
    if (--s.left == 0) {
        value = s.target;
        s.active = false;
    } else {
        value += s.step;
    }
}

// The group volume (music, stream or sample) as a factor from 0 to 1.
float GlobalVolumeOf(const Channel& ch)
{
    switch (ch.kind) {
    case Kind::Music: return g_lib.musicVolume / 100.0f;
    case Kind::Stream: return g_lib.streamVolume / 100.0f;
    case Kind::Voice: break;
    }
    return g_lib.sampleVolume / 100.0f;
}

// Keeps the buffer and source position, so StreamPlay without flush can resume a stopped stream
// where it was.
void StopChannel(Channel& ch)
{
    ch.state = State::Stopped;
    ch.slideFreq.active = ch.slideVolume.active = ch.slidePan.active = false;
    if (ch.stopAfterFade) {
        // A fade-out leaves the channel's own volume as it was, for its next start.
        ch.volume = ch.volumeBeforeFade;
        ch.stopAfterFade = false;
    }
    ch.peakL = ch.peakR = 0.0f;
}

// Adds, rather than writes, the channel's frames into out, so all channels sum into one buffer.
void MixChannel(Channel& ch, float* out, size_t frames)
{
    const float global = GlobalVolumeOf(ch);
    const double outRate = g_lib.rate;
    // Taken once per block; no new slide can begin mid-block because callers hold the library
    // lock.
    const bool sliding = ch.slideFreq.active || ch.slideVolume.active || ch.slidePan.active;
    float peakL = 0.0f, peakR = 0.0f;
    float gl = 0.0f, gr = 0.0f;
    double step = 0.0;
    // Pan only lowers the far side. Example: pan 40 gives left (100-40)/100 = 0.6 and right 1.0;
    // pan -40 mirrors this.
    auto gains = [&] {
        float g = ch.volume / 100.0f * global;
        gl = g * (ch.pan > 0.0f ? (100.0f - ch.pan) / 100.0f : 1.0f);
        gr = g * (ch.pan < 0.0f ? (100.0f + ch.pan) / 100.0f : 1.0f);
        // Example: freq 22050 at an output rate of 44100 gives step 0.5, two output frames per
        // source frame.
        step = ch.freq / outRate;
    };
    gains();
    for (size_t i = 0; i < frames; ++i) {
        if (sliding) {
            StepSlide(ch.slideFreq, ch.freq);
            StepSlide(ch.slideVolume, ch.volume);
            StepSlide(ch.slidePan, ch.pan);
            gains();
            // A finished fade-out stops the channel mid-block; StopChannel zeroes the peaks and
            // restores the pre-fade volume.
            if (ch.stopAfterFade && !ch.slideVolume.active) {
                StopChannel(ch);
                return;
            }
        }
        size_t ip = static_cast<size_t>(ch.pos);
        // Refills once the frame after ip, needed for interpolation, is missing and the source may
        // still have data.
        if (ip + 1 >= ch.n && !ch.ended) {
            RefillChannel(ch);
            ip = static_cast<size_t>(ch.pos);
        }
        // Nothing is left to read, so the channel stops; the peaks of the frames mixed so far in
        // this block are kept.
        if (ip >= ch.n) {
            StopChannel(ch);
            ch.peakL = peakL;
            ch.peakR = peakR;
            return;
        }
        const float* f = ch.buf.data() + 2 * ip;
        float l = f[0], r = f[1];
        // The last buffered frame has no successor and plays without interpolation.
        if (ip + 1 < ch.n) {
            float t = static_cast<float>(ch.pos - static_cast<double>(ip));
            l += (f[2] - l) * t;
            r += (f[3] - r) * t;
        }
        l *= gl;
        r *= gr;
        out[2 * i] += l;
        out[2 * i + 1] += r;
        peakL = std::max(peakL, std::fabs(l));
        peakR = std::max(peakR, std::fabs(r));
        ch.pos += step;
    }
    ch.peakL = peakL;
    ch.peakR = peakR;
}

// Mixes with the library locked.
void MixLocked(float* out, size_t frames)
{
    auto t0 = std::chrono::steady_clock::now();
    std::fill(out, out + 2 * frames, 0.0f);
    // When not started, stopped voices are also not erased until a later pass.
    if (!g_lib.started || g_lib.paused)
        return;
    for (auto it = g_lib.channels.begin(); it != g_lib.channels.end();) {
        Channel& ch = it->second;
        if (ch.state == State::Playing)
            MixChannel(ch, out, frames);
        // A finished sample playback is gone; streams and music stay, stopped.
        if (ch.kind == Kind::Voice && ch.state == State::Stopped)
            it = g_lib.channels.erase(it);
        else
            ++it;
    }
    // Clamped only after all channels are summed, so loud overlaps clip instead of wrapping.
    for (size_t i = 0; i < 2 * frames; ++i)
        out[i] = Clamp(out[i], -1.0f, 1.0f);
    // Example: 1.16 ms spent on a 512-frame block at 44100 Hz (11.6 ms) reads as 10 percent; each
    // reading then counts for a tenth of the average, and a zero average takes the reading as it
    // is.
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double span = static_cast<double>(frames) / g_lib.rate;
    float now = static_cast<float>(100.0 * spent / span);
    float prev = g_lib.cpu.load(std::memory_order_relaxed);
    g_lib.cpu.store(prev == 0.0f ? now : prev * 0.9f + now * 0.1f, std::memory_order_relaxed);
}

// Under a replay the output hears nothing: the mix advances by the virtual
// clock's steps, so what plays and ends does so on the replay's time.
void MixForClock(uint32_t ms)
{
    // Static buffer reused across calls and used only under the lock; chunks never exceed
    // kDeviceFrames, and what is mixed into it is thrown away.
    static float scratch[2 * kDeviceFrames];
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (g_lib.mode != Mode::Offline || !g_lib.followsClock)
        return;
    // Example at 44100 Hz with a carried remainder of 600: 16 ms gives 706200, so 706 frames are
    // mixed and 200 is carried.
    const uint64_t total = g_lib.clockRemainder + uint64_t{ms} * g_lib.rate;
    uint64_t frames = total / 1000;
    g_lib.clockRemainder = total % 1000;
    while (frames > 0) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(frames, kDeviceFrames));
        MixLocked(scratch, chunk);
        frames -= chunk;
    }
}

// len is in bytes of stereo 32-bit floats, the format requested in Init, so each frame takes 8
// bytes.
void SDLCALL DeviceCallback(void*, Uint8* stream, int len)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    MixLocked(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
}

// ---- helpers of the calls --------------------------------------------------

bool Ready()
{
    // Only sets the error on failure; callers set Ok themselves on success.
    if (g_lib.mode == Mode::None)
        return Fail(ERR_INIT);
    return true;
}

Channel* FindChannel(Handle h)
{
    auto it = g_lib.channels.find(h);
    return it == g_lib.channels.end() ? nullptr : &it->second;
}

Sample* FindSample(Handle h)
{
    auto it = g_lib.samples.find(h);
    return it == g_lib.samples.end() ? nullptr : &it->second;
}

// A channel of the given kind (a stream or a music), or null.
Channel* FindChannelOf(Handle h, Kind kind)
{
    Channel* ch = FindChannel(h);
    return ch && ch->kind == kind ? ch : nullptr;
}

// Drops every playback of a sample.
void EraseVoicesOf(Handle sample)
{
    // The voices are erased outright, not just stopped, so their handles become unknown.
    std::erase_if(g_lib.channels,
                  [&](const auto& kv) { return kv.second.kind == Kind::Voice && kv.second.owner == sample; });
}

// A new stream or music channel playing `src` at `rate` frames per second.
// The caller holds the lock.
Handle AddChannel(Kind kind, std::unique_ptr<Source> src, float rate)
{
    Handle h = NewHandle();
    // operator[] creates a default channel, which starts Stopped until played.
    Channel& ch = g_lib.channels[h];
    ch.kind = kind;
    ch.nativeRate = rate;
    ch.freq = rate;
    ch.src = std::move(src);
    Ok();
    return h;
}

// Frees a stream or music channel.
bool FreeChannelOf(Handle h, Kind kind)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    if (!FindChannelOf(h, kind))
        return Fail(ERR_HANDLE);
    g_lib.channels.erase(h);
    return Ok();
}

// Calls fn on the channel, or on every playback of a sample handle.
template <typename Fn>
bool ForChannels(Handle h, Fn fn)
{
    // A handle is looked up first as a channel, then as a sample.
    if (Channel* ch = FindChannel(h)) {
        fn(*ch);
        return true;
    }
    // A known sample with no playbacks still counts as found, so the calls succeed with nothing to
    // do.
    if (FindSample(h)) {
        for (auto& [id, ch] : g_lib.channels)
            if (ch.kind == Kind::Voice && ch.owner == h)
                fn(ch);
        return true;
    }
    return false;
}

// At least one frame. Example: 10 ms at 44100 Hz gives 441 frames.
float FrameCount(uint32_t ms) { return std::max(1.0f, std::round(ms * static_cast<float>(g_lib.rate) / 1000.0f)); }

// A time of 0 sets the value at once and cancels any running slide.
void StartSlide(Slide& s, float& value, float target, uint32_t ms)
{
    if (ms == 0) {
        value = target;
        s.active = false;
        return;
    }
    uint32_t frames = static_cast<uint32_t>(FrameCount(ms));
    s.active = true;
    s.target = target;
    s.left = frames;
    // Example: volume from 100 to 0 over 10 ms at 44100 Hz moves 441 frames at about -0.2268 each.
    s.step = (target - value) / static_cast<float>(frames);
}

// 0 means the native rate; any other value is held between 100 and 200000 Hz.
float FreqValue(int frequency, float native)
{
    return frequency == 0 ? native : Clamp(static_cast<float>(frequency), 100.0f, 200000.0f);
}

// A negative frequency or volume leaves it unchanged, and so does a pan of -101; a volume of -2
// stops the channel at once.
void ApplyAttributes(Channel& ch, int frequency, int volume, int pan)
{
    if (frequency >= 0) {
        ch.freq = FreqValue(frequency, ch.nativeRate);
        ch.slideFreq.active = false;
    }
    if (volume >= 0) {
        ch.volume = Clamp(static_cast<float>(volume), 0.0f, 100.0f);
        ch.slideVolume.active = false;
        ch.stopAfterFade = false;
    } else if (volume == -2) {
        StopChannel(ch);
    }
    if (pan != -101) {
        ch.pan = Clamp(static_cast<float>(pan), -100.0f, 100.0f);
        ch.slidePan.active = false;
    }
}

// Stopped channels are not slid; a volume of -2 fades out to 0 and then stops.
void SlideChannel(Channel& ch, int frequency, int volume, int pan, uint32_t ms)
{
    if (ch.state == State::Stopped)
        return;
    if (frequency >= 0)
        StartSlide(ch.slideFreq, ch.freq, FreqValue(frequency, ch.nativeRate), ms);
    if (volume == -2) {
        // Records the volume only when no fade-out is running yet, so a second fade-out does not
        // capture a partly faded value.
        if (!ch.stopAfterFade)
            ch.volumeBeforeFade = ch.volume;
        ch.stopAfterFade = true;
        StartSlide(ch.slideVolume, ch.volume, 0.0f, ms);
        // With no time StartSlide has already set the volume to 0; stopping at once restores the
        // saved volume.
        if (ms == 0)
            StopChannel(ch);
    } else if (volume >= 0) {
        ch.stopAfterFade = false;
        StartSlide(ch.slideVolume, ch.volume, Clamp(static_cast<float>(volume), 0.0f, 100.0f), ms);
    }
    if (pan != -101)
        StartSlide(ch.slidePan, ch.pan, Clamp(static_cast<float>(pan), -100.0f, 100.0f), ms);
}

// Restarts from the source's beginning: rewinds, drops buffered frames, cancels slides and undoes
// an unfinished fade-out.
void StartChannel(Channel& ch)
{
    ch.src->Rewind();
    ch.ResetBuffer();
    ch.slideFreq.active = ch.slideVolume.active = ch.slidePan.active = false;
    if (ch.stopAfterFade) {
        ch.volume = ch.volumeBeforeFade;
        ch.stopAfterFade = false;
    }
    ch.state = State::Playing;
    ch.order = g_lib.nextOrder++;
}

// Pausing the device waits for a running callback, which takes our lock, so
// the lock is released first.
bool SetDevicePaused(std::unique_lock<std::mutex>& g, int pause)
{
    SDL_AudioDeviceID dev = g_lib.sdl.device;
    g.unlock();
    if (dev)
        SDL_PauseAudioDevice(dev, pause);
    return Ok();
}

} // namespace

// ---- device ----------------------------------------------------------------

bool Init(int device, uint32_t frequency, uint32_t /*flags*/, void* /*window*/)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (g_lib.mode != Mode::None)
        return Fail(ERR_ALREADY);
    if (frequency < 1000 || frequency > 384000)
        return Fail(ERR_ILLPARAM);
    // A device closed by the last Free is fully gone before anything starts.
    g_lib.sdl.Close();
    if (device == DEVICE_SILENT) {
        g_lib.mode = Mode::Silent;
        g_lib.rate = frequency;
        g_lib.bufferFrames = 0;
        return Ok();
    }
    // Only the default device (DEVICE_DEFAULT or 0) can be opened; other numbers fail.
    if (device != DEVICE_DEFAULT && device != 0)
        return Fail(ERR_DEVICE);
    if (g_offlineDefault) {
        g_lib.mode = Mode::Offline;
        g_lib.rate = frequency;
        g_lib.bufferFrames = 0;
        g_lib.started = g_lib.paused = false;
        return Ok();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Fail(ERR_DRIVER);
    g_lib.sdl.subsystem = true;
    if (IsVirtualClock()) {
        // A machine without a sound card stays one under a replay: the
        // driver is still required, only the device is not opened.
        g_lib.mode = Mode::Offline;
        g_lib.rate = frequency;
        g_lib.bufferFrames = 0;
        g_lib.started = g_lib.paused = false;
        g_lib.followsClock = true;
        g_lib.clockRemainder = 0;
        // From here on each step of the virtual clock calls MixForClock.
        SetVirtualClockListener(&MixForClock);
        return Ok();
    }
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(frequency);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = DeviceCallback;
    // SDL converts if the hardware differs; we always mix stereo floats at the
    // requested rate. Only the buffer size may change.
    g_lib.sdl.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (g_lib.sdl.device == 0) {
        // Close also quits the subsystem just initialised.
        g_lib.sdl.Close();
        return Fail(ERR_DRIVER);
    }
    g_lib.mode = Mode::Device;
    g_lib.rate = frequency;
    // The buffer size SDL granted, which may differ from kDeviceFrames; GetOutputInfo derives
    // latency from it.
    g_lib.bufferFrames = have.samples;
    g_lib.started = false;
    g_lib.paused = false;
    return Ok();
}

// Offline output that only Render drives; the virtual clock is not followed here.
bool InitOffline(uint32_t frequency)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (g_lib.mode != Mode::None)
        return Fail(ERR_ALREADY);
    if (frequency < 1000 || frequency > 384000)
        return Fail(ERR_ILLPARAM);
    g_lib.sdl.Close();
    g_lib.mode = Mode::Offline;
    g_lib.rate = frequency;
    g_lib.bufferFrames = 0;
    g_lib.started = false;
    g_lib.paused = false;
    return Ok();
}

void SetOfflineDefault(bool on) { g_offlineDefault = on; }

bool IsInitialised()
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    return g_lib.mode != Mode::None;
}

// Also clears a pause.
bool Start()
{
    std::unique_lock<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    g_lib.started = true;
    g_lib.paused = false;
    return SetDevicePaused(g, 0);
}

bool Pause()
{
    std::unique_lock<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    // Pausing needs a prior Start.
    if (!g_lib.started)
        return Fail(ERR_NOPLAY);
    g_lib.paused = true;
    return SetDevicePaused(g, 1);
}

// Each channel is stopped; stopped voices stay in the map until a mix pass after the next Start
// erases them.
bool Stop()
{
    std::unique_lock<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    g_lib.started = false;
    for (auto& [id, ch] : g_lib.channels)
        if (ch.state != State::Stopped)
            StopChannel(ch);
    return SetDevicePaused(g, 1);
}

// IsInitialised takes and drops the lock, so the device is closed while the lock is free.
bool Free()
{
    if (!IsInitialised())
        return Fail(ERR_INIT);
    // Pausing the device waits for a running callback; it must not hold our lock.
    g_lib.sdl.CloseDeviceInBackground();
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (g_lib.followsClock)
        SetVirtualClockListener(nullptr);
    g_lib.followsClock = false;
    g_lib.channels.clear();
    g_lib.samples.clear();
    g_lib.mode = Mode::None;
    g_lib.started = g_lib.paused = false;
    // Group volumes return to 100; the rate is overwritten by the next Init.
    g_lib.musicVolume = g_lib.sampleVolume = g_lib.streamVolume = 100.0f;
    g_lib.cpu.store(0.0f);
    g_lib.bufferFrames = 0;
    return Ok();
}

// out must hold 2 * frames floats; it is silence unless the library is started and not paused.
bool Render(float* out, size_t frames)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (g_lib.mode != Mode::Offline)
        return Fail(ERR_INIT);
    MixLocked(out, frames);
    return Ok();
}

// A negative value leaves that group's volume unchanged; others are held between 0 and 100.
bool SetGlobalVolumes(int music, int sample, int stream)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    if (music >= 0)
        g_lib.musicVolume = Clamp(static_cast<float>(music), 0.0f, 100.0f);
    if (sample >= 0)
        g_lib.sampleVolume = Clamp(static_cast<float>(sample), 0.0f, 100.0f);
    if (stream >= 0)
        g_lib.streamVolume = Clamp(static_cast<float>(stream), 0.0f, 100.0f);
    return Ok();
}

float GetCPU() { return g_lib.cpu.load(std::memory_order_relaxed); }

int32_t ErrorGetCode() { return g_lib.error; }

OutputInfo GetOutputInfo()
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    OutputInfo info;
    if (g_lib.mode == Mode::None)
        return info;
    info.frequency = g_lib.rate;
    info.bufferFrames = g_lib.bufferFrames;
    info.latencyMs = 1000.0f * static_cast<float>(g_lib.bufferFrames) / static_cast<float>(g_lib.rate);
    return info;
}

// ---- samples ---------------------------------------------------------------

Handle SampleLoad(bool fromMemory, const char* file, uint32_t offset, uint32_t length, uint32_t maxPlaybacks,
                  uint32_t flags)
{
    // The check takes the lock only briefly; opening and decoding then run without it.
    if (!IsInitialised())
        return Fail(ERR_INIT), 0;
    // Decoding happens before the lock: the mixer must not wait for it.
    int32_t err = OK;
    auto range = detail::OpenRange(fromMemory, file, offset, length, &err);
    if (!range)
        return Fail(err), 0;
    auto data = detail::DecodeSample(std::move(range), &err);
    if (!data)
        return Fail(err), 0;
    std::lock_guard<std::mutex> g(g_lib.lock);
    Sample s;
    s.data = std::move(data);
    // A limit of 0 is raised to 1.
    s.maxPlaybacks = std::max<uint32_t>(1, maxPlaybacks);
    s.flags = flags;
    s.freq = static_cast<float>(s.data->rate);
    Handle h = NewHandle();
    g_lib.samples.emplace(h, std::move(s));
    Ok();
    return h;
}

// Counts the sample's voices that are not stopped and finds the oldest by start order; start may
// equal the frame count, which plays nothing.
Handle SamplePlayEx(Handle sample, uint32_t start, int frequency, int volume, int pan, bool loop)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return 0;
    Sample* s = FindSample(sample);
    if (!s)
        return Fail(ERR_HANDLE), 0;
    if (start > s->data->count)
        return Fail(ERR_POSITION), 0;
    uint32_t busy = 0;
    Channel* oldest = nullptr;
    Handle oldestId = 0;
    for (auto& [id, ch] : g_lib.channels) {
        if (ch.kind != Kind::Voice || ch.owner != sample || ch.state == State::Stopped)
            continue;
        ++busy;
        if (!oldest || ch.order < oldest->order) {
            oldest = &ch;
            oldestId = id;
        }
    }
    Handle h = 0;
    Channel* ch = nullptr;
    // At the limit, SAMPLE_TAKE_OVER_OLDEST restarts the oldest voice under its existing handle;
    // otherwise the call fails.
    if (busy >= s->maxPlaybacks) {
        if (!(s->flags & SAMPLE_TAKE_OVER_OLDEST) || !oldest)
            return Fail(ERR_NOCHAN), 0;
        h = oldestId;
        ch = oldest;
    } else {
        h = NewHandle();
        ch = &g_lib.channels[h];
        ch->kind = Kind::Voice;
        ch->owner = sample;
        ch->src = detail::MakeSampleSource(s->data);
        ch->nativeRate = static_cast<float>(s->data->rate);
    }
    // A negative frequency or volume, or a pan of -101, takes the sample's default.
    ch->freq = frequency >= 0 ? FreqValue(frequency, ch->nativeRate) : s->freq;
    ch->volume = volume >= 0 ? Clamp(static_cast<float>(volume), 0.0f, 100.0f) : s->volume;
    ch->pan = pan != -101 ? Clamp(static_cast<float>(pan), -100.0f, 100.0f) : s->pan;
    ch->stopAfterFade = false;
    ch->loop = loop;
    // Rewinding happens before the skip, and the buffer is empty, so the first refill reads from
    // the start frame.
    StartChannel(*ch);
    // Skip to the start frame.
    if (start > 0) {
        std::vector<float> skip(2 * 4096);
        for (uint32_t left = start; left > 0;) {
            size_t got = ch->src->Read(skip.data(), std::min<uint32_t>(left, 4096));
            // A source that ends before the start frame stops the skip; the voice then ends on its
            // first mix.
            if (got == 0)
                break;
            left -= static_cast<uint32_t>(got);
        }
    }
    Ok();
    return h;
}

// Erases the sample's playbacks and keeps the sample loaded.
bool SampleStop(Handle sample)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    if (!FindSample(sample))
        return Fail(ERR_HANDLE);
    EraseVoicesOf(sample);
    return Ok();
}

bool SampleFree(Handle sample)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    if (!FindSample(sample))
        return Fail(ERR_HANDLE);
    EraseVoicesOf(sample);
    g_lib.samples.erase(sample);
    return Ok();
}

// ---- streams and music ------------------------------------------------------

Handle StreamCreateFile(bool fromMemory, const char* file, uint32_t offset, uint32_t length, uint32_t /*flags*/)
{
    if (!IsInitialised())
        return Fail(ERR_INIT), 0;
    int32_t err = OK;
    auto range = detail::OpenRange(fromMemory, file, offset, length, &err);
    if (!range)
        return Fail(err), 0;
    auto src = detail::MakeStreamSource(std::move(range), &err);
    if (!src)
        return Fail(err), 0;
    const auto rate = static_cast<float>(src->Rate());
    std::lock_guard<std::mutex> g(g_lib.lock);
    // The new stream is stopped until StreamPlay.
    return AddChannel(Kind::Stream, std::move(src), rate);
}

bool StreamPlay(Handle stream, bool flush, uint32_t flags)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    Channel* ch = FindChannelOf(stream, Kind::Stream);
    if (!ch)
        return Fail(ERR_HANDLE);
    // The loop flag is reset on every play call.
    ch->loop = (flags & PLAY_LOOP) != 0;
    // Without flush a stream goes on where it was stopped or paused; one that
    // has played to its end starts again.
    if (flush || (ch->state == State::Stopped && (ch->ended || ch->n == 0)))
        StartChannel(*ch);
    else
        ch->state = State::Playing;
    return Ok();
}

bool StreamFree(Handle stream) { return FreeChannelOf(stream, Kind::Stream); }

Handle MusicLoad(bool fromMemory, const char* file, uint32_t offset, uint32_t length, uint32_t /*flags*/)
{
    // The library rate is read under the lock, because the music source renders at that rate.
    uint32_t rate = 0;
    {
        std::lock_guard<std::mutex> g(g_lib.lock);
        if (!Ready())
            return 0;
        rate = g_lib.rate;
    }
    int32_t err = OK;
    auto range = detail::OpenRange(fromMemory, file, offset, length, &err);
    if (!range)
        return Fail(err), 0;
    std::vector<uint8_t> bytes;
    // The whole module is read into memory before the source is made.
    if (!detail::ReadAll(*range, bytes))
        return Fail(ERR_FILEOPEN), 0;
    auto src = detail::MakeMusicSource(std::move(bytes), rate, &err);
    if (!src)
        return Fail(err), 0;
    std::lock_guard<std::mutex> g(g_lib.lock);
    return AddChannel(Kind::Music, std::move(src), static_cast<float>(rate));
}

void MusicLoadAhead(std::vector<std::vector<uint8_t>> modules)
{
    detail::LoadMusicAhead(std::move(modules));
}

void MusicLoadAhead(std::vector<FilePart> modules)
{
    detail::LoadMusicAhead(std::move(modules));
}

void MusicDropAhead()
{
    detail::DropMusicAhead();
}

// Always restarts from the beginning or from position; a negative flags value means no loop.
bool MusicPlayEx(Handle music, uint32_t position, int flags, bool reset)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    Channel* ch = FindChannelOf(music, Kind::Music);
    if (!ch)
        return Fail(ERR_HANDLE);
    bool loop = flags >= 0 && (static_cast<uint32_t>(flags) & PLAY_LOOP) != 0;
    // Looping is done by the source itself, so the channel's own loop flag stays off and
    // RefillChannel never rewinds it.
    ch->src->SetSelfLoop(loop);
    ch->loop = false;
    StartChannel(*ch);
    // A position the source rejects leaves the music stopped.
    if (position != 0 && !detail::MusicSetOrder(*ch->src, position)) {
        StopChannel(*ch);
        return Fail(ERR_POSITION);
    }
    // Reset restores frequency and pan but not volume.
    if (reset) {
        ch->freq = ch->nativeRate;
        ch->pan = 0.0f;
    }
    return Ok();
}

bool MusicFree(Handle music) { return FreeChannelOf(music, Kind::Music); }

// ---- channels --------------------------------------------------------------

bool ChannelStop(Handle handle)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    if (FindSample(handle)) {
        EraseVoicesOf(handle);
        return Ok();
    }
    Channel* ch = FindChannel(handle);
    if (!ch)
        return Fail(ERR_HANDLE);
    if (ch->kind == Kind::Voice)
        g_lib.channels.erase(handle);
    else
        StopChannel(*ch);
    return Ok();
}

// Pausing what is not playing is harmless: there is nothing to hold.
bool ChannelPause(Handle handle)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    bool ok = ForChannels(handle, [](Channel& ch) {
        if (ch.state == State::Playing)
            ch.state = State::Paused;
    });
    return ok ? Ok() : Fail(ERR_HANDLE);
}

// Only paused channels resume; stopped ones stay stopped.
bool ChannelResume(Handle handle)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    bool ok = ForChannels(handle, [](Channel& ch) {
        if (ch.state == State::Paused)
            ch.state = State::Playing;
    });
    return ok ? Ok() : Fail(ERR_HANDLE);
}

// A sample handle also changes the defaults of its future playbacks; a volume of -2 is not stored
// as a default.
bool ChannelSetAttributes(Handle handle, int frequency, int volume, int pan)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    if (Sample* s = FindSample(handle)) {
        if (frequency >= 0)
            s->freq = FreqValue(frequency, static_cast<float>(s->data->rate));
        if (volume >= 0)
            s->volume = Clamp(static_cast<float>(volume), 0.0f, 100.0f);
        if (pan != -101)
            s->pan = Clamp(static_cast<float>(pan), -100.0f, 100.0f);
    }
    bool ok = ForChannels(handle, [&](Channel& ch) { ApplyAttributes(ch, frequency, volume, pan); });
    // After a stop by volume -2, every stopped voice in the library is erased, as the next mix
    // pass would do.
    if (ok && volume == -2)
        std::erase_if(g_lib.channels, [](const auto& kv) { return kv.second.kind == Kind::Voice && kv.second.state == State::Stopped; });
    return ok ? Ok() : Fail(ERR_HANDLE);
}

bool ChannelSlideAttributes(Handle handle, int frequency, int volume, int pan, uint32_t timeMs)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return false;
    bool ok = ForChannels(handle, [&](Channel& ch) { SlideChannel(ch, frequency, volume, pan, timeMs); });
    return ok ? Ok() : Fail(ERR_HANDLE);
}

// For a sample handle the states combine: any playing voice gives ACTIVE_PLAYING, otherwise any
// paused one gives ACTIVE_PAUSED.
uint32_t ChannelIsActive(Handle handle)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return ACTIVE_STOPPED;
    uint32_t result = ACTIVE_STOPPED;
    bool ok = ForChannels(handle, [&](Channel& ch) {
        if (ch.state == State::Playing)
            result = ACTIVE_PLAYING;
        else if (ch.state == State::Paused && result == ACTIVE_STOPPED)
            result = ACTIVE_PAUSED;
    });
    // An unknown handle reports ACTIVE_STOPPED and sets ERR_HANDLE.
    if (!ok)
        Fail(ERR_HANDLE);
    else
        Ok();
    return result;
}

// Only channel handles are looked up, so a sample handle fails; every failure returns 0xFFFFFFFF.
uint32_t ChannelGetLevel(Handle handle)
{
    std::lock_guard<std::mutex> g(g_lib.lock);
    if (!Ready())
        return 0xFFFFFFFFu;
    Channel* ch = FindChannel(handle);
    if (!ch)
        return Fail(ERR_HANDLE), 0xFFFFFFFFu;
    if (ch->state == State::Stopped)
        return Fail(ERR_NOPLAY), 0xFFFFFFFFu;
    if (ch->state == State::Paused)
        return Ok(), 0u;
    // Each peak becomes 0 to 32768 (0.5 gives 16384); left fills the low 16 bits and right the
    // high 16 bits.
    auto level = [](float peak) { return static_cast<uint32_t>(std::lround(Clamp(peak, 0.0f, 1.0f) * 32768.0f)); };
    Ok();
    return level(ch->peakL) | (level(ch->peakR) << 16);
}

} // namespace tsr::audio

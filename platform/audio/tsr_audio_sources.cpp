// Byte ranges and decoders of the audio library.
#include "platform/audio/tsr_audio_sources.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include <libopenmpt/libopenmpt.hpp>
#include <sndfile.h>

#include "platform/files/tsr_files.h"
#include "platform/process/tsr_work_ahead.h"

namespace tsr::audio::detail {
namespace {

// A window of a file, read through the files layer (which also resolves
// Windows-style names).
class FileWindow final : public ByteRange {
public:
    // Takes over an already opened FileRange, whose window was fixed by FileRange::Open, so a
    // length of 0 in OpenRange has already become the rest of the file.
    explicit FileWindow(tsr::FileRange range) : m_range(std::move(range)) {}
    uint64_t Size() const override { return static_cast<uint64_t>(m_range.Size()); }
    // The files layer keeps reads within the window (and refuses positions past it).
    size_t ReadAt(uint64_t pos, void* dst, size_t n) override
    {
        // A position above the int64_t range turns negative here, and FileRange::ReadAt answers 0
        // for any negative position.
        return m_range.ReadAt(static_cast<int64_t>(pos), dst, n);
    }

private:
    tsr::FileRange m_range;
};

// Keeps only the pointer and size, with no copy, so the caller's block must stay alive as long as
// this range and any source built on it.
class MemoryRange final : public ByteRange {
public:
    MemoryRange(const uint8_t* data, uint64_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    size_t ReadAt(uint64_t pos, void* dst, size_t n) override
    {
        if (pos >= m_size)
            return 0;
        // Clamps the count to what is left: with m_size 100, pos 90 and n 32, only 10 bytes are
        // copied.
        n = static_cast<size_t>(std::min<uint64_t>(n, m_size - pos));
        std::memcpy(dst, m_data + pos, n);
        return n;
    }

private:
    const uint8_t* m_data;
    uint64_t m_size;
};

// The decoder reads through these, so it only ever sees the range.
struct VirtualCursor {
    ByteRange* range = nullptr;
    // The decoder's offset within the range; a seek may put it past the end, and reads from there
    // return 0.
    sf_count_t pos = 0;
};

sf_count_t VioLength(void* user) { return static_cast<sf_count_t>(static_cast<VirtualCursor*>(user)->range->Size()); }
// Moves the cursor for the decoder: with a size of 1000, SEEK_END and offset -10 gives 990.
// Targets past the end are accepted. A negative target returns -1 and leaves pos as it was.
sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    auto* c = static_cast<VirtualCursor*>(user);
    sf_count_t size = static_cast<sf_count_t>(c->range->Size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target = c->pos + offset;
    else if (whence == SEEK_END)
        target = size + offset;
    if (target < 0)
        return -1;
    c->pos = target;
    return c->pos;
}
// A count below what was asked tells the decoder that the range has ended, because pos only
// advances by the bytes actually read.
sf_count_t VioRead(void* ptr, sf_count_t count, void* user)
{
    auto* c = static_cast<VirtualCursor*>(user);
    if (count <= 0 || c->pos < 0)
        return 0;
    size_t got = c->range->ReadAt(static_cast<uint64_t>(c->pos), ptr, static_cast<size_t>(count));
    c->pos += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}
// Every source opens the decoder with SFM_READ only, so writes are refused with 0 bytes.
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<VirtualCursor*>(user)->pos; }

// The order matches SF_VIRTUAL_IO's fields: length, seek, read, write, tell.
SF_VIRTUAL_IO g_vio = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

struct SndCloser {
    void operator()(SNDFILE* s) const
    {
        if (s)
            sf_close(s);
    }
};
using SndPtr = std::unique_ptr<SNDFILE, SndCloser>;

// Converts `got` frames of `channels` channels to stereo in place-safe order.
void ToStereo(const float* in, float* out, size_t got, int channels)
{
    if (channels == 2) {
        std::memmove(out, in, got * 2 * sizeof(float));
    } else if (channels == 1) {
        // Mono is widened from the last frame down, so each in[i] is read before out[2i] or
        // out[2i+1] can overwrite it when both point at one buffer. With got 3, frame 2 goes to
        // 4..5 first, and frame 0 goes to 0..1 last.
        for (size_t i = got; i-- > 0;) {
            out[2 * i] = in[i];
            out[2 * i + 1] = in[i];
        }
    } else {
        // Keeps only the first two channels of each frame. Both callers pass a separate input
        // buffer for this case, since a forward pass over one shared buffer would overwrite input
        // not yet read.
        for (size_t i = 0; i < got; ++i) {
            out[2 * i] = in[i * static_cast<size_t>(channels)];
            out[2 * i + 1] = in[i * static_cast<size_t>(channels) + 1];
        }
    }
}

class StreamSource final : public Source {
public:
    // Members are destroyed in reverse order, so m_snd closes the decoder before m_range, which
    // the cursor points into, goes away.
    StreamSource(std::unique_ptr<ByteRange> range) : m_range(std::move(range)) { m_cursor.range = m_range.get(); }
    // MakeStreamSource hands out the source only when this succeeds, so Read never runs without a
    // decoder. m_rate becomes the file's own rate.
    bool Open(int32_t* error)
    {
        SF_INFO info{};
        m_snd.reset(sf_open_virtual(&g_vio, SFM_READ, &info, &m_cursor));
        if (!m_snd || info.channels < 1 || info.samplerate <= 0) {
            *error = ERR_FILEFORM;
            return false;
        }
        m_channels = info.channels;
        m_rate = info.samplerate;
        return true;
    }
    size_t Read(float* stereo, size_t frames) override
    {
        // Up to two channels fit in the output and widen in place.
        float* raw = stereo;
        // More than two channels do not fit in the stereo buffer. For example, 6 channels and 512
        // frames decode into 3072 scratch floats before being narrowed.
        if (m_channels > 2) {
            m_scratch.resize(frames * static_cast<size_t>(m_channels));
            raw = m_scratch.data();
        }
        // A negative result from the decoder counts as 0 frames, which the mixer takes as the end.
        sf_count_t got = std::max<sf_count_t>(sf_readf_float(m_snd.get(), raw, static_cast<sf_count_t>(frames)), 0);
        ToStereo(raw, stereo, static_cast<size_t>(got), m_channels);
        return static_cast<size_t>(got);
    }
    bool Rewind() override { return sf_seek(m_snd.get(), 0, SEEK_SET) == 0; }

private:
    std::unique_ptr<ByteRange> m_range;
    VirtualCursor m_cursor;
    SndPtr m_snd;
    int m_channels = 0;
    std::vector<float> m_scratch;
};

class SampleSource final : public Source {
public:
    // All playbacks share one SampleData, and each keeps its own m_pos.
    explicit SampleSource(std::shared_ptr<const SampleData> data) : m_data(std::move(data)) { m_rate = m_data->rate; }
    size_t Read(float* stereo, size_t frames) override
    {
        // m_pos never exceeds count, so the subtraction cannot wrap. At the end, Read returns 0.
        size_t n = std::min(frames, m_data->count - m_pos);
        std::memcpy(stereo, m_data->frames.data() + 2 * m_pos, n * 2 * sizeof(float));
        m_pos += n;
        return n;
    }
    bool Rewind() override
    {
        m_pos = 0;
        return true;
    }

private:
    std::shared_ptr<const SampleData> m_data;
    size_t m_pos = 0;
};

// A module as the renderer loaded it, with the stream its messages go to
// (which it keeps a reference to for as long as it lives).
struct LoadedModule {
    // Declared before module, so the module, which keeps a reference to this stream, is destroyed
    // first.
    std::ostringstream log; // the renderer's chatter has no place in our log
    std::unique_ptr<openmpt::module> module;
};

// Throws what the renderer throws for bytes it cannot read.
std::unique_ptr<LoadedModule> LoadModule(const std::vector<uint8_t>& bytes)
{
    auto loaded = std::make_unique<LoadedModule>();
    // With play.at_end set to stop, reading returns 0 frames at the song's end instead of
    // continuing, so Read can see the end.
    std::map<std::string, std::string> ctls{{"play.at_end", "stop"}};
    loaded->module = std::make_unique<openmpt::module>(bytes.data(), bytes.size(), loaded->log, ctls);
    return loaded;
}

// Loading a module costs the renderer's set-up of its tables: start-up has
// it done while the graphics driver loads.
WorkAhead<std::unique_ptr<LoadedModule>>& Ahead()
{
    // Built on first use and shared by every MusicSource. The load step reports success only when
    // a module was produced.
    static WorkAhead<std::unique_ptr<LoadedModule>> ahead(
        [](const std::vector<uint8_t>& bytes, std::unique_ptr<LoadedModule>& out) {
            out = LoadModule(bytes);
            return out != nullptr;
        });
    return ahead;
}

class MusicSource final : public Source {
public:
    MusicSource(std::vector<uint8_t> bytes, uint32_t rate) : m_bytes(std::move(bytes)), m_outRate(rate)
    {
        // The renderer renders at the output rate, so the source's rate is the output rate and not
        // the module's own.
        m_rate = rate;
    }
    bool Open(int32_t* error)
    {
        try {
            // Takes a module the worker loaded from equal bytes, or else loads it here on this
            // thread. An exception from either step becomes ERR_FILEFORM.
            if (!Ahead().Take(m_bytes.data(), m_bytes.size(), m_loaded) || !m_loaded)
                m_loaded = LoadModule(m_bytes);
            m_module = m_loaded->module.get();
            // A repeat count of 0 plays the song once, until SetSelfLoop changes it.
            m_module->set_repeat_count(0);
        } catch (...) {
            *error = ERR_FILEFORM;
            return false;
        }
        return true;
    }
    size_t Read(float* stereo, size_t frames) override
    {
        size_t done = 0;
        try {
            // The renderer may return fewer frames than asked. A return of 0 means the song
            // stopped, and an exception ends the read with the frames rendered so far.
            while (done < frames) {
                size_t got = m_module->read_interleaved_stereo(static_cast<int32_t>(m_outRate), frames - done,
                                                               stereo + 2 * done);
                if (got == 0)
                    break;
                done += got;
            }
        } catch (...) {
        }
        return done;
    }
    bool Rewind() override { return SetOrder(0); }
    void SetSelfLoop(bool loop) override
    {
        m_loop = loop;
        // A repeat count of -1 repeats forever. LoopsBySelf then reports true, so the mixer does
        // not rewind this source.
        m_module->set_repeat_count(loop ? -1 : 0);
    }
    bool LoopsBySelf() const override { return m_loop; }
    bool SetOrder(uint32_t order)
    {
        try {
            // Jumps to row 0 of the order. Any exception from the renderer becomes false.
            m_module->set_position_order_row(static_cast<int32_t>(order), 0);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_outRate;
    std::unique_ptr<LoadedModule> m_loaded;
    // Points into m_loaded, which owns the module; it is only set after Open succeeds.
    openmpt::module* m_module = nullptr;
    bool m_loop = false;
};

} // namespace

std::unique_ptr<ByteRange> OpenRange(bool fromMemory, const char* file, uint32_t offset, uint32_t length,
                                     int32_t* error)
{
    if (!file) {
        *error = ERR_ILLPARAM;
        return nullptr;
    }
    // In memory mode, `file` is the data pointer itself and offset is added to it. There is no end
    // to find, so a length of 0 is refused.
    if (fromMemory) {
        if (length == 0) {
            *error = ERR_ILLPARAM;
            return nullptr;
        }
        return std::make_unique<MemoryRange>(reinterpret_cast<const uint8_t*>(file) + offset, length);
    }
    tsr::FileRange range;
    // A length of 0 is passed as -1, meaning "to the end": a 1000-byte file with offset 200 gives
    // an 800-byte window. A range beyond the file maps to ERR_POSITION.
    switch (range.Open(file, offset, length == 0 ? -1 : static_cast<int64_t>(length))) {
    case tsr::FileRange::Status::Ok: break;
    case tsr::FileRange::Status::OpenFailed: *error = ERR_FILEOPEN; return nullptr;
    case tsr::FileRange::Status::BadRange: *error = ERR_POSITION; return nullptr;
    }
    return std::make_unique<FileWindow>(std::move(range));
}

bool ReadAll(ByteRange& range, std::vector<uint8_t>& out)
{
    // Refuses ranges larger than the uint32_t maximum. An empty range reads 0 of 0 bytes and
    // succeeds.
    if (range.Size() > std::numeric_limits<uint32_t>::max())
        return false;
    out.resize(static_cast<size_t>(range.Size()));
    return range.ReadAt(0, out.data(), out.size()) == out.size();
}

std::shared_ptr<SampleData> DecodeSample(std::unique_ptr<ByteRange> range, int32_t* error)
{
    // snd is a local, so it is closed before the range parameter is destroyed.
    VirtualCursor cursor;
    cursor.range = range.get();
    SF_INFO info{};
    SndPtr snd(sf_open_virtual(&g_vio, SFM_READ, &info, &cursor));
    if (!snd || info.channels < 1 || info.samplerate <= 0) {
        *error = ERR_FILEFORM;
        return nullptr;
    }
    auto data = std::make_shared<SampleData>();
    data->rate = static_cast<uint32_t>(info.samplerate);
    // The frame count in the header may be unknown or wrong (some formats);
    // read in blocks until the decoder says the end.
    const size_t block = 4096;
    std::vector<float> raw(block * static_cast<size_t>(info.channels));
    for (;;) {
        sf_count_t got = sf_readf_float(snd.get(), raw.data(), static_cast<sf_count_t>(block));
        if (got <= 0)
            break;
        size_t at = data->frames.size();
        data->frames.resize(at + static_cast<size_t>(got) * 2);
        ToStereo(raw.data(), data->frames.data() + at, static_cast<size_t>(got), info.channels);
        // A short block means the decoder reached the end. For example, 10000 mono frames arrive
        // as 4096, 4096 and 1808, giving 20000 floats and a count of 10000.
        if (got < static_cast<sf_count_t>(block))
            break;
    }
    // A file that decodes to no frames still returns data, with a count of 0.
    data->count = data->frames.size() / 2;
    return data;
}

std::unique_ptr<Source> MakeSampleSource(std::shared_ptr<const SampleData> data)
{
    return std::make_unique<SampleSource>(std::move(data));
}

std::unique_ptr<Source> MakeStreamSource(std::unique_ptr<ByteRange> range, int32_t* error)
{
    auto s = std::make_unique<StreamSource>(std::move(range));
    if (!s->Open(error))
        return nullptr;
    return s;
}

std::unique_ptr<Source> MakeMusicSource(std::vector<uint8_t> bytes, uint32_t outputRate, int32_t* error)
{
    auto m = std::make_unique<MusicSource>(std::move(bytes), outputRate);
    if (!m->Open(error))
        return nullptr;
    return m;
}

void LoadMusicAhead(std::vector<std::vector<uint8_t>> modules)
{
    Ahead().Queue(std::move(modules));
}

void LoadMusicAhead(std::vector<FilePart> modules)
{
    std::vector<WorkAhead<std::unique_ptr<LoadedModule>>::Read> reads;
    for (FilePart& part : modules)
        reads.push_back([part = std::move(part)](std::vector<uint8_t>& bytes) { return ReadFilePart(part, bytes); });
    Ahead().QueueReads(std::move(reads));
}

void DropMusicAhead()
{
    Ahead().Drop();
}

bool MusicSetOrder(Source& music, uint32_t order)
{
    // Answers false for any source that is not music.
    auto* m = dynamic_cast<MusicSource*>(&music);
    return m && m->SetOrder(order);
}

} // namespace tsr::audio::detail

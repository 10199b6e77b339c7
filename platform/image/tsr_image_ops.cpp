// File type detection, resampling, mip levels and pixel-format conversion.
#include "platform/image/tsr_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/process/tsr_work_ahead.h"

namespace tsr::image {

bool LooksLikeTGA(const uint8_t* p, size_t size); // tsr_image_tga.cpp

// Order matters: PNG, JPEG and BMP are recognised by fixed leading bytes, and TGA, having no
// signature, is tried only once none of those matched.
FileType DetectType(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p)
        return FileType::Unknown;
    if (size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return FileType::PNG;
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return FileType::JPEG;
    if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        return FileType::BMP;
    if (LooksLikeTGA(p, size))
        return FileType::TGA;
    return FileType::Unknown;
}

namespace {

// Dispatches on the detected type; an unrecognised type still leaves `out` empty and sets the
// reason, as the decoders do on failure.
bool DecodeNow(const void* data, size_t size, Image& out, std::string* error)
{
    switch (DetectType(data, size)) {
    case FileType::PNG:
        return DecodePNG(data, size, out, error);
    case FileType::JPEG:
        return DecodeJPEG(data, size, out, error);
    case FileType::BMP:
        return DecodeBMP(data, size, out, error);
    case FileType::TGA:
        return DecodeTGA(data, size, out, error);
    default:
        out = Image{};
        if (error)
            *error = "unknown image file type";
        return false;
    }
}

// Created on first use as a function-local static, so every DecodeAhead, Decode and
// DropDecodedAhead call shares one worker. Its decoder passes no error string, so queued decodes
// keep no reason text.
WorkAhead<Image>& Ahead()
{
    static WorkAhead<Image> ahead(
        [](const std::vector<uint8_t>& bytes, Image& out) { return DecodeNow(bytes.data(), bytes.size(), out, nullptr); });
    return ahead;
}

} // namespace

bool Decode(const void* data, size_t size, Image& out, std::string* error)
{
    // When Take yields no result, the bytes are decoded here on the calling thread; this path is
    // the only one that fills *error.
    if (data && Ahead().Take(data, size, out))
        return true;
    return DecodeNow(data, size, out, error);
}

void DecodeAhead(std::vector<std::vector<uint8_t>> files)
{
    Ahead().Queue(std::move(files));
}

void DecodeAhead(std::vector<FilePart> files)
{
    std::vector<WorkAhead<Image>::Read> reads;
    // Each FilePart is moved into its own read callback, so `files` is left holding moved-from
    // parts and the reading happens on the worker.
    for (FilePart& part : files)
        reads.push_back([part = std::move(part)](std::vector<uint8_t>& bytes) { return ReadFilePart(part, bytes); });
    Ahead().QueueReads(std::move(reads));
}

void DropDecodedAhead()
{
    Ahead().Drop();
}

namespace {

// Weights of one axis: for each destination index, a run of source indices
// starting at `first` with the given weights (summing to 1).
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // count[i] entries per destination, packed
    std::vector<size_t> start;
};

Taps AxisTaps(int srcN, int dstN)
{
    Taps t;
    t.first.resize(dstN);
    t.count.resize(dstN);
    t.start.resize(dstN);
    const double ratio = double(srcN) / dstN;
    for (int i = 0; i < dstN; ++i) {
        t.start[i] = t.weights.size();
        if (dstN < srcN) {
            const double a = i * ratio, b = (i + 1) * ratio;
            const int j0 = int(std::floor(a));
            // Clamped to srcN so that floating-point rounding of the last span's end cannot reach
            // past the final source index.
            const int j1 = std::min(srcN, int(std::ceil(b)));
            t.first[i] = j0;
            t.count[i] = j1 - j0;
            for (int j = j0; j < j1; ++j) {
                const double lo = std::max(a, double(j)), hi = std::min(b, double(j + 1));
                t.weights.push_back(float((hi - lo) / ratio));
            }
        } else {
            const double c = (i + 0.5) * ratio - 0.5;
            int j0 = int(std::floor(c));
            float f = float(c - j0);
            if (j0 < 0) {
                j0 = 0;
                f = 0;
            }
            // At or past the last source texel the sample is clamped to it with a single tap.
            // Equal sizes also end up with one tap of weight 1, because the fraction is 0.
            if (j0 >= srcN - 1) {
                j0 = srcN - 1;
                f = 0;
            }
            t.first[i] = j0;
            t.count[i] = f > 0 ? 2 : 1;
            t.weights.push_back(1.0f - f);
            if (f > 0)
                t.weights.push_back(f);
        }
    }
    return t;
}

// Adds 0.5 to round to nearest and clamps, since float sums of weights near 1 can drift slightly
// below 0 or above 255.
uint8_t ToByte(float v)
{
    v += 0.5f;
    return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v);
}

} // namespace

Image Scale(const Image& src, int width, int height)
{
    if (src.Empty() || width <= 0 || height <= 0)
        return Image{};
    if (width == src.width && height == src.height)
        return src;
    // Horizontal pass into floats, then vertical pass into bytes.
    const Taps tx = AxisTaps(src.width, width), ty = AxisTaps(src.height, height);
    // Holds the horizontally resampled rows in floats (width by src.height), so rounding to bytes
    // happens only once, after the vertical pass.
    std::vector<float> mid(size_t(width) * src.height * 4);
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < tx.count[x]; ++k) {
                const float w = tx.weights[tx.start[x] + k];
                const uint8_t* s = src.Pixel(tx.first[x] + k, y);
                for (int c = 0; c < 4; ++c)
                    acc[c] += w * s[c];
            }
            std::memcpy(&mid[(size_t(y) * width + x) * 4], acc, sizeof acc);
        }
    }
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < ty.count[y]; ++k) {
                const float w = ty.weights[ty.start[y] + k];
                const float* s = &mid[(size_t(ty.first[y] + k) * width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    acc[c] += w * s[c];
            }
            uint8_t* d = out.Pixel(x, y);
            for (int c = 0; c < 4; ++c)
                d[c] = ToByte(acc[c]);
        }
    }
    return out;
}

Image BoxHalve(const Image& src)
{
    if (src.Empty())
        return Image{};
    const int w = std::max(1, src.width / 2), h = std::max(1, src.height / 2);
    // A plain 2x2 box is exact only when each axis is even or already 1. For example, 5x4 goes
    // through Scale to 2x2, where the area weights share the middle source column between both
    // outputs.
    const bool exact = (src.width == 1 || src.width % 2 == 0) && (src.height == 1 || src.height % 2 == 0);
    if (!exact)
        return Scale(src, w, h);
    // A unit axis is not halved, so a 1x4 image averages vertical pairs (n = 2) rather than
    // reading past its single column.
    const int sx = src.width > 1 ? 2 : 1, sy = src.height > 1 ? 2 : 1;
    const unsigned n = unsigned(sx * sy);
    Image out;
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < sy; ++j)
                for (int i = 0; i < sx; ++i) {
                    const uint8_t* s = src.Pixel(x * sx + i, y * sy + j);
                    for (int c = 0; c < 4; ++c)
                        acc[c] += s[c];
                }
            uint8_t* d = out.Pixel(x, y);
            for (int c = 0; c < 4; ++c)
                d[c] = uint8_t((acc[c] + n / 2) / n);
        }
    }
    return out;
}

// Counts levels by the same halving BoxHalve uses. For example, 5x3 goes to 2x1 and then 1x1, so
// the count is 3.
int FullMipCount(int width, int height)
{
    int n = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++n;
    }
    return n;
}

bool Is16Bit(PixelFormat f)
{
    return f == PixelFormat::RGB565 || f == PixelFormat::RGB555 || f == PixelFormat::RGB5A1 ||
           f == PixelFormat::RGBA4 || f == PixelFormat::RGBX4;
}

namespace {
// Bit replication copies the top bits into the vacated low bits, so the channel's full range maps
// to 0..255. For example, Expand5(31) = 248 | 7 = 255 and Expand3(7) = 224 | 28 | 3 = 255.
inline uint8_t Expand5(unsigned v) { return uint8_t(v << 3 | v >> 2); }
inline uint8_t Expand6(unsigned v) { return uint8_t(v << 2 | v >> 4); }
inline uint8_t Expand4(unsigned v) { return uint8_t(v << 4 | v); }
inline uint8_t Expand3(unsigned v) { return uint8_t(v << 5 | v << 2 | v >> 1); }
inline uint8_t Expand2(unsigned v) { return uint8_t(v * 85); }
} // namespace

void Quantize(Image& img, PixelFormat f)
{
    const size_t n = img.rgba.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = &img.rgba[i * 4];
        switch (f) {
        case PixelFormat::RGBA8:
            break;
        case PixelFormat::RGBX8:
            p[3] = 255;
            break;
        case PixelFormat::RGB565:
            p[0] = Expand5(p[0] >> 3);
            p[1] = Expand6(p[1] >> 2);
            p[2] = Expand5(p[2] >> 3);
            p[3] = 255;
            break;
        case PixelFormat::RGB555:
        case PixelFormat::RGB5A1:
            p[0] = Expand5(p[0] >> 3);
            p[1] = Expand5(p[1] >> 3);
            p[2] = Expand5(p[2] >> 3);
            // The 1-bit alpha threshold of 128 is the same one Pack16 uses, so the quantized
            // picture shows the alpha that gets uploaded.
            p[3] = f == PixelFormat::RGB555 ? 255 : (p[3] >= 128 ? 255 : 0);
            break;
        case PixelFormat::RGBA4:
        case PixelFormat::RGBX4:
            p[0] = Expand4(p[0] >> 4);
            p[1] = Expand4(p[1] >> 4);
            p[2] = Expand4(p[2] >> 4);
            p[3] = f == PixelFormat::RGBX4 ? 255 : Expand4(p[3] >> 4);
            break;
        case PixelFormat::RGB332:
        case PixelFormat::A8RGB332:
            p[0] = Expand3(p[0] >> 5);
            p[1] = Expand3(p[1] >> 5);
            // Blue keeps only its top 2 bits, and Expand2 maps them to 0, 85, 170 and 255.
            p[2] = Expand2(p[2] >> 6);
            if (f == PixelFormat::RGB332)
                p[3] = 255;
            break;
        }
    }
}

// Packs red in the top bits. For example, RGB565 of (255, 128, 0) is 31<<11 | 32<<5 | 0 = 0xFC00.
// Any format not stored in 16 bits reaches the default case and yields an empty vector.
std::vector<uint16_t> Pack16(const Image& img, PixelFormat f)
{
    const size_t n = img.rgba.size() / 4;
    std::vector<uint16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &img.rgba[i * 4];
        unsigned v = 0;
        switch (f) {
        case PixelFormat::RGB565:
            v = (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3;
            break;
        case PixelFormat::RGB555:
            // The RGB555 layout shares RGB5A1's bit positions, with its low alpha bit set to 1 so
            // that every texel is opaque.
            v = (p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | 1;
            break;
        case PixelFormat::RGB5A1:
            v = (p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | (p[3] >= 128 ? 1 : 0);
            break;
        case PixelFormat::RGBA4:
            v = (p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | p[3] >> 4;
            break;
        case PixelFormat::RGBX4:
            v = (p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | 15;
            break;
        default:
            return {};
        }
        out[i] = uint16_t(v);
    }
    return out;
}

} // namespace tsr::image

// Image files made by the tests themselves: small writers for PNG (8 and
// 16 bits) and JPEG (through libpng and libjpeg) and for BMP and TGA (by
// hand), plus patterned pixel buffers to put in them. Header-only so that
// the benchmarks can use it too.
#pragma once

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/image/tsr_image.h"

namespace textest {

using tsr::image::Image;

// A picture whose every texel differs from its neighbours, so that an
// off-by-one anywhere shows: a hash of the coordinates.
inline Image Pattern(int w, int h, bool alpha)
{
    // The pixel is filled by writing through Pixel(x, y), so rgba must be sized to width * height
    // * 4 before the loop begins.
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Multiplies x and y by large constants and XORs them, so that no two neighbours
            // match. The unsigned arithmetic wraps modulo 2^32 by definition.
            uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u * 97u;
            // Folds the high bits down, so that the low bytes used for red and green depend on
            // both coordinates.
            v ^= v >> 13;
            uint8_t* p = img.Pixel(x, y);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            // Blue is a left-to-right ramp: 0 in column 0 and 255 in the last column. With w 5, x
            // 2 gives 2 * 255 / 4 = 127. The w > 1 test avoids dividing by zero on a one-column
            // picture.
            p[2] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            // Without alpha every texel is opaque. With alpha, the third byte of the hash gives
            // varied transparency.
            p[3] = alpha ? uint8_t(v >> 16) : 255;
        }
    return img;
}

// Flat 8x8 blocks of colour: survives JPEG at full quality almost exactly.
inline Image Blocks(int w, int h)
{
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.Pixel(x, y);
            // Every texel in the same 8x8 block gets the same colour, because the colour depends
            // only on the block index.
            const int bx = x / 8, by = y / 8;
            // The values pass through uint8_t, so they wrap modulo 256 once the block index grows
            // large. For example, bx 6 gives 260, which is stored as 4.
            p[0] = uint8_t(bx * 40 + 20);
            p[1] = uint8_t(by * 40 + 20);
            p[2] = uint8_t((bx + by) * 25);
            p[3] = 255;
        }
    return img;
}

inline std::vector<uint8_t> EncodePNG(const Image& img, bool alpha = true)
{
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = uint32_t(img.width);
    pi.height = uint32_t(img.height);
    pi.format = PNG_FORMAT_RGBA;
    // Copied so that the RGB branch can replace the buffer without touching the caller's image.
    std::vector<uint8_t> src = img.rgba;
    if (!alpha) {
        // Store as RGB: drop alpha.
        pi.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb;
        rgb.reserve(src.size() / 4 * 3);
        // Keeps bytes 0 to 2 of every 4-byte texel. A 2x1 RGBA picture of 8 bytes becomes 6 bytes.
        for (size_t i = 0; i < src.size(); i += 4)
            rgb.insert(rgb.end(), {src[i], src[i + 1], src[i + 2]});
        src = std::move(rgb);
    }
    png_alloc_size_t size = 0;
    // With a null buffer, libpng's simplified writer only stores the needed byte count in size.
    // The second call then writes into a buffer of that size.
    png_image_write_to_memory(&pi, nullptr, &size, 0, src.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&pi, out.data(), &size, 0, src.data(), 0, nullptr);
    // Trimmed to the count the second write reports.
    out.resize(size);
    return out;
}

// A 16-bit PNG through libpng's ordinary writer. `samples` holds
// width * height pixels of the colour type's channels (0 grey: 1, 4 grey
// and alpha: 2, 2 RGB: 3, 6 RGBA: 4), rows top first. Optionally Adam7
// interlaced, with a gAMA chunk (fixed point, 45455 = 1/2.2), an sRGB
// chunk, or a tRNS colour (types 0 and 2: grey, or red, green and blue).
struct Png16Options {
    bool interlaced = false;
    int gamma = 0;
    bool srgb = false;
    bool trns = false;
    uint16_t trnsColour[3] = {0, 0, 0};
};

inline std::vector<uint8_t> EncodePNG16(const std::vector<uint16_t>& samples, int w, int h, int colourType,
                                        const Png16Options& o = {})
{
    // Maps the PNG colour type to samples per pixel. Any type other than 0, 4 or 2 is treated as 4
    // channels.
    const int channels = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    std::vector<uint8_t> raw(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // PNG stores 16-bit samples most significant byte first. For example, 0x1234 becomes 0x12
        // then 0x34.
        raw[i * 2] = uint8_t(samples[i] >> 8);
        raw[i * 2 + 1] = uint8_t(samples[i]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = &raw[size_t(y) * size_t(w) * channels * 2];
    // The output vector is on the heap and is freed on both the error return and the normal
    // return.
    auto* out = new std::vector<uint8_t>;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The structures and buffer are released, and an
    // empty vector is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        delete out;
        return {};
    }
    png_set_write_fn(
        png, out,
        [](png_structp p, png_bytep d, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            // Every chunk libpng emits is appended to the vector given as the I/O pointer.
            v->insert(v->end(), d, d + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 16, colourType,
                 o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (o.gamma)
        png_set_gAMA_fixed(png, info, o.gamma);
    if (o.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (o.trns) {
        png_color_16 c{};
        // For grey images libpng uses gray; for RGB images it uses red, green and blue. The first
        // entry fills both gray and red, so one array serves both colour types.
        c.gray = o.trnsColour[0];
        c.red = o.trnsColour[0];
        c.green = o.trnsColour[1];
        c.blue = o.trnsColour[2];
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Moved out before the heap vector is deleted.
    std::vector<uint8_t> bytes = std::move(*out);
    delete out;
    return bytes;
}

// An 8-bit picture as a 16-bit RGBA PNG (each sample v * 257, which reads
// back as v).
inline std::vector<uint8_t> EncodePNG16(const Image& img, bool interlaced)
{
    std::vector<uint16_t> samples(img.rgba.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(img.rgba[i] * 257);
    Png16Options o;
    o.interlaced = interlaced;
    // Colour type 6 is RGBA, matching the four bytes per texel of Image.
    return EncodePNG16(samples, img.width, img.height, 6, o);
}

inline std::vector<uint8_t> EncodeJPEG(const Image& img, int quality = 100, bool grey = false)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // libjpeg allocates and grows mem itself. It is copied out after finishing and released with
    // std::free.
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = JDIMENSION(img.width);
    c.image_height = JDIMENSION(img.height);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // A sampling factor of 1 on every component turns off chroma subsampling, so colour keeps full
    // resolution.
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    // Sized for three bytes per pixel. The grey path uses only the first width bytes.
    std::vector<uint8_t> row(size_t(img.width) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.Pixel(x, y);
            if (grey)
                row[x] = p[0];
            else
                std::memcpy(&row[size_t(x) * 3], p, 3);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(mem, mem + memSize);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// Both helpers write little-endian, as BMP headers need.
inline void Put16(std::vector<uint8_t>& v, unsigned x) { v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)}); }
inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
}

// Uncompressed bitmap of 24 or 32 bits, bottom-up unless topDown.
inline std::vector<uint8_t> EncodeBMP(const Image& img, int bpp = 24, bool topDown = false)
{
    // Rows are padded to a multiple of 4 bytes. For example, width 5 at 24 bits gives (120 + 31) /
    // 32 * 4 = 16 bytes: 15 of pixels and 1 of padding.
    const size_t stride = ((size_t(img.width) * bpp + 31) / 32) * 4;
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    // The file size is the 14-byte file header plus the 40-byte info header (54 bytes), plus the
    // pixel rows.
    Put32(v, uint32_t(54 + stride * img.height));
    Put32(v, 0);
    // The offset from the start of the file to the pixels, right after the two headers.
    Put32(v, 54);
    Put32(v, 40);
    Put32(v, uint32_t(img.width));
    // A negative height marks a top-down bitmap. The cast stores its two's-complement bits.
    Put32(v, uint32_t(topDown ? -img.height : img.height));
    Put16(v, 1);
    Put16(v, unsigned(bpp));
    // Compression 0 means uncompressed. The fields after the image size are resolution and the two
    // palette counts, with no palette.
    Put32(v, 0);
    Put32(v, uint32_t(stride * img.height));
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, 0);
    Put32(v, 0);
    for (int r = 0; r < img.height; ++r) {
        const int y = topDown ? r : img.height - 1 - r;
        const size_t start = v.size();
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.Pixel(x, y);
            // BMP keeps texels as blue, green, red.
            v.insert(v.end(), {p[2], p[1], p[0]});
            if (bpp == 32)
                v.push_back(p[3]);
        }
        // Zero-fills the row out to the padded stride.
        v.resize(start + stride, 0);
    }
    return v;
}

// True-colour TGA, 24 or 32 bits, optionally run-length encoded; bottom-up
// unless topDown.
inline std::vector<uint8_t> EncodeTGA(const Image& img, int bpp = 32, bool rle = false, bool topDown = false)
{
    std::vector<uint8_t> v(18, 0);
    // TGA image type 10 is run-length true-colour, and type 2 is uncompressed true-colour.
    v[2] = rle ? 10 : 2;
    v[12] = uint8_t(img.width);
    v[13] = uint8_t(img.width >> 8);
    v[14] = uint8_t(img.height);
    v[15] = uint8_t(img.height >> 8);
    v[16] = uint8_t(bpp);
    // The low bits give the alpha depth (8 for 32-bit). Bit 0x20 marks a top-left origin.
    v[17] = uint8_t((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
    const size_t bytes = size_t(bpp) / 8;
    std::vector<uint8_t> px;
    for (int r = 0; r < img.height; ++r) {
        const int y = topDown ? r : img.height - 1 - r;
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.Pixel(x, y);
            px.insert(px.end(), {p[2], p[1], p[0]});
            if (bpp == 32)
                px.push_back(p[3]);
        }
    }
    if (!rle) {
        v.insert(v.end(), px.begin(), px.end());
        return v;
    }
    // Runs of equal texels, raw packets otherwise (at most 128 each).
    const size_t n = px.size() / bytes;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        // Extends a run while the next texel equals texel i, up to the 7-bit limit of 128.
        while (i + run < n && run < 128 && std::memcmp(&px[i * bytes], &px[(i + run) * bytes], bytes) == 0)
            ++run;
        if (run > 1) {
            // A run packet sets the high bit and stores count minus one, followed by one texel.
            // For example, 3 equal texels give 0x82.
            v.push_back(uint8_t(0x80 | (run - 1)));
            v.insert(v.end(), px.begin() + long(i * bytes), px.begin() + long((i + 1) * bytes));
            i += run;
        } else {
            size_t raw = 1;
            // A raw packet grows until the next texel begins a pair of equal texels, which is left
            // to start a run. For example, for A A A B C D D, the packets are 0x82 A, then 0x01 B
            // C, then 0x81 D.
            while (i + raw < n && raw < 128 &&
                   !(i + raw + 1 < n && std::memcmp(&px[(i + raw) * bytes], &px[(i + raw + 1) * bytes], bytes) == 0))
                ++raw;
            v.push_back(uint8_t(raw - 1));
            v.insert(v.end(), px.begin() + long(i * bytes), px.begin() + long((i + raw) * bytes));
            i += raw;
        }
    }
    return v;
}

} // namespace textest

// PNG through libpng's simplified reader: it does its own bounds checks on
// the memory it is given and reports errors as a result, not a longjmp.
//
// Except for interlaced 16-bit files. Reading those to 8 bits overflowed
// the output in libpng before 1.6.51 (CVE-2025-65018), and the fix, as
// released in 1.6.51 and as Debian 12 carries it, returns wrong pixels
// instead: it copies a whole row buffer after each pass, so every row but
// the odd ones of the last pass ends up holding another row's pixels. Such
// files go through libpng's ordinary reader here, with the transforms the
// simplified reader would set, into rows of our own.
#include "platform/image/tsr_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tsr::image {

namespace {
void SetError(std::string* error, const char* text)
{
    if (error)
        *error = text;
}

// ---- the ordinary reader, for interlaced 16-bit files ----

struct RowDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    char message[128] = {};
};

void ReadBytes(png_structp png, png_bytep out, size_t n)
{
    auto* d = static_cast<RowDecoder*>(png_get_io_ptr(png));
    if (n > d->size - d->at)
        png_error(png, "PNG truncated");
    std::memcpy(out, d->data + d->at, n);
    d->at += n;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp text)
{
    auto* d = static_cast<RowDecoder*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", text ? text : "corrupt PNG");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Reads the whole file into `rows` (out.height rows of out.width RGBA
// texels, already allocated by the caller). Everything that must survive a
// longjmp lives in *d or in memory owned by the caller.
bool ReadRows(RowDecoder* d, const Image& out, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    png_set_read_fn(d->png, d, ReadBytes);
    png_set_benign_errors(d->png, 1);
    png_set_user_limits(d->png, kMaxEdge, kMaxEdge);
    png_read_info(d->png, d->info);
    if (png_get_image_width(d->png, d->info) != png_uint_32(out.width) ||
        png_get_image_height(d->png, d->info) != png_uint_32(out.height))
        png_error(d->png, "PNG size changed between readings");
    const int colourType = png_get_color_type(d->png, d->info);
    const bool alpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;
    // As png_image_read_direct sets them for 8-bit RGBA output, with
    // PNG_IMAGE_FLAG_16BIT_sRGB: samples without a gamma chunk are sRGB.
    png_set_expand(d->png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(d->png);
    png_set_alpha_mode_fixed(d->png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_scale_16(d->png);
    if (!alpha)
        png_set_add_alpha(d->png, 255, PNG_FILLER_AFTER);
    png_set_alpha_mode_fixed(d->png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    if (png_get_rowbytes(d->png, d->info) != size_t(out.width) * 4)
        png_error(d->png, "PNG row layout not RGBA");
    png_read_image(d->png, rows);
    return true;
}

bool DecodeInterlaced16(const void* data, size_t size, Image& out, std::string* error)
{
    std::vector<png_bytep> rows(size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        rows[size_t(y)] = out.Pixel(0, y);
    RowDecoder* d = new RowDecoder{};
    d->data = static_cast<const png_byte*>(data);
    d->size = size;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, OnPngError, OnPngWarning);
    if (d->png)
        d->info = png_create_info_struct(d->png);
    bool ok = false;
    if (!d->png || !d->info)
        std::snprintf(d->message, sizeof d->message, "out of memory");
    else
        ok = ReadRows(d, out, rows.data());
    if (!ok)
        SetError(error, d->message[0] ? d->message : "corrupt PNG");
    png_destroy_read_struct(&d->png, &d->info, nullptr);
    delete d;
    return ok;
}

} // namespace

bool DecodePNG(const void* data, size_t size, Image& out, std::string* error)
{
    out = Image{};
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
        SetError(error, "not a PNG file");
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        SetError(error, img.message);
        png_image_free(&img);
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > unsigned(kMaxEdge) || img.height > unsigned(kMaxEdge) ||
        int64_t(img.width) * img.height > kMaxPixels) {
        SetError(error, "PNG size out of range");
        png_image_free(&img);
        return false;
    }
    // Deflate expands at most about 1032:1; a file too small to hold the
    // pixels it announces is corrupt, and is refused before allocating.
    const uint64_t rawBytes = uint64_t(img.height) * (1 + uint64_t(img.width) * PNG_IMAGE_PIXEL_SIZE(img.format));
    if (rawBytes / 1032 > size) {
        SetError(error, "PNG too short for its size");
        png_image_free(&img);
        return false;
    }
    // Interlace method: IHDR is the first chunk, and begin_read checked it.
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool interlaced16 = bytes[24] == 16 && bytes[28] != 0;
    img.format = PNG_FORMAT_RGBA;
    // Without a gamma chunk the simplified reader would take 16-bit samples
    // as linear light and brighten them on the way to 8 bits (by up to 72
    // of 255); every other program shows such files as sRGB, and so do we.
    img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Image result;
    result.width = static_cast<int>(img.width);
    result.height = static_cast<int>(img.height);
    result.rgba.resize(size_t(result.width) * result.height * 4);
    if (interlaced16) {
        png_image_free(&img);
        if (!DecodeInterlaced16(data, size, result, error))
            return false;
        out = std::move(result);
        return true;
    }
    if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr)) {
        SetError(error, img.message);
        png_image_free(&img);
        return false;
    }
    png_image_free(&img);
    out = std::move(result);
    return true;
}

} // namespace tsr::image

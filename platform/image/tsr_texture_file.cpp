/*
 * Turns encoded image bytes into a texture. The bytes are decoded, and the first level is the
 * decoded image or a scaled copy at the requested size. Each further level is a box-halved copy of
 * the level before it. A level is written through the texture's RGBA upload when it accepts one;
 * otherwise the texture is locked and each row is converted to the texture's format.
 */
#include "platform/image/tsr_texture_file.h"

#include "platform/image/tsr_image.h"

#include <algorithm>
#include <utility>

namespace tsr::image {

gfx::HResult TextureFromImageBytes(gfx::Device* device, const void* data, size_t size, uint32_t width,
                                           uint32_t height, uint32_t levels, uint32_t usage, gfx::Format format,
                                           gfx::Pool pool, gfx::Texture** out)
{
    if (!out)
        return gfx::GFXERR_INVALIDCALL;
    *out = nullptr;
    // From here on, every failure returns with *out still null.
    if (!device || !data)
        return gfx::GFXERR_INVALIDCALL;
    Image img;
    if (!Decode(data, size, img))
        return gfx::GFXERR_INVALIDCALL;
    // A zero width or height means the decoded size, so width 0 on a 300x200 image gives w 300; a
    // requested size is capped at kMaxEdge.
    const int w = width ? int(std::min<uint32_t>(width, kMaxEdge)) : img.width;
    const int h = height ? int(std::min<uint32_t>(height, kMaxEdge)) : img.height;
    if (format == gfx::FMT_UNKNOWN)
        format = gfx::FMT_A8R8G8B8;
    // A format with no known pixel size cannot be converted into, so it fails before any texture
    // is made.
    if (gfx::BytesPerPixel(format) == 0)
        return gfx::GFXERR_WRONGTEXTUREFORMAT;
    const uint32_t chain = uint32_t(FullMipCount(w, h));
    // Zero levels, or more than w by h allows, mean the full chain.
    if (levels == 0 || levels > chain)
        levels = chain;

    gfx::Texture* tex = nullptr;
    gfx::HResult hr = device->CreateTexture(uint32_t(w), uint32_t(h), levels, usage, format, pool, &tex);
    if (gfx::Failed(hr) || !tex)
        return gfx::Failed(hr) ? hr : gfx::GFXERR_FAIL;

    // At its own size the decoded image is the first level as it is.
    Image level = (w == img.width && h == img.height) ? std::move(img) : Scale(img, w, h);
    // Drops the decoded pixels, whether they were moved from or only read by Scale, so they are
    // not held beside the level copies.
    img = Image{};
    const uint32_t bpp = gfx::BytesPerPixel(format);
    for (uint32_t l = 0; l < levels; ++l) {
        if (l > 0)
            level = BoxHalve(level);
        // If the texture refuses the direct RGBA write, this level falls through to the locked
        // path below.
        if (format == gfx::FMT_A8R8G8B8 && tex->WriteLevelRGBA(l, level.rgba.data()) == gfx::GFX_OK)
            continue;
        gfx::LockedRect lr;
        hr = tex->LockRect(l, lr, nullptr, 0);
        if (gfx::Failed(hr) || !lr.bits) {
            // Releases the partly filled texture so that a failure hands nothing back.
            tex->Release();
            return gfx::Failed(hr) ? hr : gfx::GFXERR_FAIL;
        }
        for (int y = 0; y < level.height; ++y) {
            // Rows step by the lock's pitch, which may be larger than width times bytes per pixel.
            uint8_t* row = static_cast<uint8_t*>(lr.bits) + size_t(lr.pitch) * size_t(y);
            if (format == gfx::FMT_A8R8G8B8) {
                // The common layout: bytes B, G, R, A from R, G, B, A.
                const uint8_t* p = level.Pixel(0, y);
                for (int x = 0; x < level.width; ++x, p += 4) {
                    uint8_t* d = row + size_t(x) * 4;
                    d[0] = p[2];
                    d[1] = p[1];
                    d[2] = p[0];
                    d[3] = p[3];
                }
                continue;
            }
            for (int x = 0; x < level.width; ++x) {
                const uint8_t* p = level.Pixel(x, y);
                // Packs RGBA as ARGB for ARGBToPixel. For example, R 0x11, G 0x22, B 0x33 and A
                // 0x44 give 0x44112233, which is written as bpp bytes.
                const uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                gfx::ARGBToPixel(format, argb, row + size_t(x) * bpp);
            }
        }
        tex->UnlockRect(l);
    }
    *out = tex;
    return gfx::GFX_OK;
}

} // namespace tsr::image

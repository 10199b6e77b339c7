// Scene operations: begin and end, clear, render the current quad,
// present, viewport, gamma ramp and numbered screenshots.
#include <algorithm>
#include <fstream>
#include <string>

#include "ctesser.h"

namespace {
constexpr int32_t FILE_ID = 122;

using namespace tsr::gfx;

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}
} // namespace

// Turns a 32-bit-per-pixel image into a complete 24-bit BMP file in memory: a 54-byte header (14
// file bytes plus a 40-byte info header), then the pixel rows. For width 801, rowBytes is 2403 and
// the stride rounds up to 2404.
std::vector<uint8_t> GfxBuildScreenshotBMP(const uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height)
{
    // Rows are padded to a multiple of 4 bytes as the format requires; for
    // widths that are a multiple of 4 (800) the padding is empty.
    const size_t rowBytes = size_t(width) * 3;
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    const size_t imageSize = stride * height;
    // Zero-filled, so header fields that are not written (reserved words, resolution, palette
    // counts) stay 0.
    std::vector<uint8_t> out(54 + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    // Total file size at offset 2, pixel-data offset at 10, info-header size at 14.
    Put32(out, 2, uint32_t(54 + imageSize));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, width);
    // A positive height marks the rows as stored bottom-up, which is why the copy loop reverses
    // them.
    Put32(out, 22, height);
    // One plane, 24 bits per pixel, compression 0 (none), then the pixel-data size.
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    Put32(out, 30, 0);
    Put32(out, 34, uint32_t(imageSize));
    // Bottom row first; blue, green, red of each 4-byte pixel.
    uint8_t* dst = out.data() + 54;
    for (uint32_t r = 0; r < height; ++r) {
        // Output row r takes source row height-1-r, so r = 0 reads the last source row.
        const uint8_t* src = bits + size_t(height - 1 - r) * size_t(pitch);
        uint8_t* row = dst + size_t(r) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            // The first three bytes of each source pixel are copied in order; the fourth is
            // dropped.
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return out;
}

// Opens the device scene, then the quad batch; SceneEnd closes them in the reverse order.
void CTesser::SceneBegin()
{
    SetCheckpoint(FILE_ID, __LINE__);
    EHS_CHECK(m_pD3DDevice != nullptr, EHS_GENERAL, "D3DDevice object was not created!");
    m_pD3DDevice->BeginScene();
    VQuadBatchBegin();
}

HResult CTesser::SceneEnd()
{
    SetCheckpoint(FILE_ID, __LINE__);
    EHS_CHECK(m_pD3DDevice != nullptr, EHS_GENERAL, "D3DDevice object was not created!");
    VQuadBatchEnd();
    return m_pD3DDevice->EndScene();
}

HResult CTesser::SceneClearScreen(float red, float green, float blue)
{
    SetCheckpoint(FILE_ID, __LINE__);
    EHS_CHECK(m_pD3DDevice != nullptr, EHS_GENERAL, "D3DDevice object was not created!");
    // Alpha is fixed at 1, so the cleared colour is opaque.
    const uint32_t color = GfxColorToARGB(red, green, blue, 1.0f);
    // No rectangles are given, so the whole render target is cleared; depth and stencil are not
    // touched.
    return m_pD3DDevice->Clear(0, nullptr, CLEAR_TARGET, color, 0.0f, 0);
}

void CTesser::SceneRender()
{
    // Mode 0 of the light pass changes nothing: skip the call per quad. The
    // other modes run whether a scene is open or not: the pass works on the
    // stored quad, not on the batch.
    if (LightGetMode() != 0) {
        uint32_t w = 0, h = 0;
        GfxGetResolution(w, h);
        LightPass(m_quad, m_quadAlpha, w, h, m_videoCaps.Dot3);
    }
    VQuadBatchAdd();
}

HResult CTesser::ScenePresent()
{
    // Without a device there is nothing to present (rather than a crash).
    if (!m_pD3DDevice)
        return GFXERR_INVALIDCALL;
    return m_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

// Clips the rectangle to the back buffer. With an 800-pixel width, x = -10 and width 100 give X 0
// and W 90; x = 790 gives W 10; x = 900 gives W -100, which becomes 0.
HResult CTesser::SceneSetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SetCheckpoint(FILE_ID, __LINE__);
    EHS_CHECK(m_pD3DDevice != nullptr, EHS_GENERAL, "D3DDevice object was not created!");
    uint32_t w = 0, h = 0;
    GfxGetResolution(w, h);
    // 64-bit arithmetic, so that huge requests cannot overflow the clamp.
    int64_t X = x, Y = y, W = width, H = height;
    if (X < 0) {
        W += X;
        X = 0;
    }
    if (Y < 0) {
        H += Y;
        Y = 0;
    }
    if (X + W > int64_t(w))
        W = int64_t(w) - X;
    if (Y + H > int64_t(h))
        H = int64_t(h) - Y;
    if (W < 0)
        W = 0;
    if (H < 0)
        H = 0;
    // The batch is flushed before the viewport changes, so quads already queued are not drawn
    // under the new one.
    VQuadBatchFlush();
    Viewport vp;
    vp.x = uint32_t(X);
    vp.y = uint32_t(Y);
    vp.width = uint32_t(W);
    vp.height = uint32_t(H);
    vp.minZ = 0.0f;
    vp.maxZ = 1.0f;
    return m_pD3DDevice->SetViewport(vp);
}

// Each entry is a quadratic Bezier curve from low to high through a control point. Brightness 1
// gives 0..1, 1.5 gives 0.5..1 and 0.6 gives 0..0.6. Curve 0 puts the control at the midpoint, a
// straight ramp; curve 1 puts it at high, which bows the ramp upward.
HResult CTesser::SceneSetGamma(float brightness, float curve)
{
    SetCheckpoint(FILE_ID, __LINE__);
    EHS_CHECK(m_pD3DDevice != nullptr, EHS_GENERAL, "D3DDevice object was not created!");
    float low = 0.0f, high = 1.0f;
    if (brightness > 1.0f)
        low = std::min(brightness - 1.0f, 1.0f);
    if (brightness < 1.0f)
        high = brightness < 0.0f ? 0.0f : brightness;
    const float mid = (high - low) * 0.5f + low;
    const float control = (1.0f - curve) * mid + curve * high;
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        // The factor is about 1/255, so t runs from 0 to 1 across the 256 entries.
        const float t = float(i) * 0.003921569f;
        const float u = 1.0f - t;
        float v = u * u * low + 2.0f * t * u * control + t * t * high;
        // The negated test also turns a NaN into 0.
        if (!(v > 0.0f))
            v = 0.0f;
        if (v > 1.0f)
            v = 1.0f;
        // Scaled to 16-bit entries; the same value goes to all three channels.
        const uint16_t entry = uint16_t(int32_t(v * 65535.0f));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
    m_pD3DDevice->SetGammaRamp(m_videoCaps.GammaCalibration ? SGR_CALIBRATE : SGR_NO_CALIBRATION, ramp);
    return GFX_OK;
}

void CTesser::SceneMakeScreenshot()
{
    SetCheckpoint(FILE_ID, __LINE__);
    EHS_CHECK(m_pD3DDevice != nullptr, EHS_GENERAL, "D3DDevice object was not created!");
    // Windowed mode is refused with a warning, and the counter does not advance.
    if (m_bGfxWindowed) {
        WriteBlankLines(1);
        WriteEntry("Cannot make a screenshot in windowed mode!", LOG_WARNING);
        WriteBlankLines(1);
        return;
    }
    // Counted before any step that can fail, so the first file is screenshot1.bmp and a failed
    // attempt still uses up its number.
    ++m_screenshotCount;
    const uint32_t width = m_presentParams.backBufferWidth;
    const uint32_t height = m_presentParams.backBufferHeight;

    Surface* surface = nullptr;
    // The A8R8G8B8 format gives the 4-byte pixels that GfxBuildScreenshotBMP reads; each failure
    // below releases the surface before throwing.
    HResult hr = m_pD3DDevice->CreateImageSurface(width, height, FMT_A8R8G8B8, &surface);
    if (Failed(hr))
        throw CEHSException(EHS_GENERAL, hr, "Cannot create surface!", __FILE__, __LINE__);
    EHS_ASSERT(surface != nullptr);
    hr = m_pD3DDevice->GetFrontBuffer(surface);
    if (Failed(hr)) {
        surface->Release();
        throw CEHSException(EHS_GENERAL, hr, "Cannot get front buffer!", __FILE__, __LINE__);
    }
    LockedRect locked;
    hr = surface->LockRect(locked, nullptr, LOCK_READONLY);
    if (Failed(hr)) {
        surface->Release();
        throw CEHSException(EHS_GENERAL, hr, "Cannot lock surface!", __FILE__, __LINE__);
    }
    // The surface's own pitch: its rows may be longer than width x 4 bytes.
    const std::vector<uint8_t> file =
        GfxBuildScreenshotBMP(static_cast<const uint8_t*>(locked.bits), locked.pitch, width, height);
    // Unlocked only after the BMP is built, because the builder reads straight from the locked
    // bits.
    surface->UnlockRect();
    surface->Release();

    const std::string name = "screenshot" + std::to_string(m_screenshotCount) + ".bmp";
    // The file goes to the current working directory, and trunc replaces a file of the same name.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // A failed open or write only logs a warning; the screenshot number stays used.
    const bool written = out && out.good();
    out.close();
    WriteBlankLines(1);
    if (written)
        WriteEntry("Screenshot saved.", LOG_SUCCESS);
    else
        WriteEntry("Cannot write screenshot file " + name + "!", LOG_WARNING);
    WriteBlankLines(1);
}

// The graphics device on OpenGL 3.3 core.
//
// The device draws into an off-screen back buffer of the requested size
// (an RGBA8 framebuffer object whose row 0 is the top of the picture, so
// screen y and framebuffer y agree). Present draws it, scaled and
// letterboxed, with the gamma ramp into the window; the front buffer (kept
// for read-back) becomes a copy of it only when the back buffer is next
// changed. One shader reproduces the two fixed-function texture stages,
// specular add and vertex fog from uniforms.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/gfx/tsr_gfx.h"
#include "platform/gfx/tsr_gfx_gl.h"
#include "platform/window/tsr_gamewindow.h"
#include "platform/window/tsr_gamewindow_sdl.h"

namespace tsr::gfx {
namespace {

// ------------------------------------------------------------- shaders
const char* kSceneVS = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
uniform vec2 uScreen;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
void main()
{
    // Pre-transformed: pixel centres sit on integer coordinates, so the
    // pixel grid is shifted by half a pixel against OpenGL's.
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = (aPos.xy + 0.5) / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vTex0 = aTex0;
    vTex1 = aTex1;
}
)";

const char* kSceneFS = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
// The stage setup is compiled in (see ProgramKey), so that the compiler
// folds every choice below away: per stage, uStageA holds the colour op,
// colour arg1, colour arg2 and alpha op; uStageB the alpha arg1, alpha
// arg2, texture-coordinate set and whether a texture is bound.
@STATE@
uniform vec4 uTFactor;
uniform vec3 uFogColor;
out vec4 fragColor;

vec4 Arg(int a, vec4 cur, vec4 tex)
{
    int sel = a & 15;
    vec4 v = cur;
    if (sel == 0) v = vDiffuse;
    else if (sel == 2) v = tex;
    else if (sel == 3) v = uTFactor;
    else if (sel == 4) v = vSpecular;
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 Op(int op, vec4 a1, vec4 a2)
{
    vec4 r = a1;
    if (op == 3) r = a2;
    else if (op == 4) r = a1 * a2;
    else if (op == 5) r = 2.0 * a1 * a2;
    else if (op == 6) r = 4.0 * a1 * a2;
    else if (op == 7) r = a1 + a2;
    else if (op == 8) r = a1 + a2 - 0.5;
    else if (op == 9) r = 2.0 * (a1 + a2 - 0.5);
    else if (op == 10) r = a1 - a2;
    else if (op == 11) r = a1 + a2 - a1 * a2;
    else if (op == 24) r = vec4(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5));
    return clamp(r, 0.0, 1.0);
}

vec4 Stage(ivec4 a, ivec4 b, vec4 cur, vec4 tex)
{
    vec4 c = Op(a.x, Arg(a.y, cur, tex), Arg(a.z, cur, tex));
    float alpha;
    if (a.x == 24) alpha = c.a;          // the dot product goes to every channel
    else if (a.w == 1) alpha = cur.a;    // alpha disabled: passed through
    else alpha = Op(a.w, Arg(b.x, cur, tex), Arg(b.y, cur, tex)).a;
    return vec4(c.rgb, alpha);
}

void main()
{
    vec4 cur = vDiffuse;
    if (uStageA[0].x != 1) {
        vec2 tc = uStageB[0].z == 1 ? vTex1 : vTex0;
        vec4 tex = uStageB[0].w != 0 ? texture(uTex0, tc) : vec4(1.0);
        cur = Stage(uStageA[0], uStageB[0], cur, tex);
        if (uStageA[1].x != 1) {
            vec2 tc1 = uStageB[1].z == 0 ? vTex0 : vTex1;
            vec4 tex1 = uStageB[1].w != 0 ? texture(uTex1, tc1) : vec4(1.0);
            cur = Stage(uStageA[1], uStageB[1], cur, tex1);
        }
    }
    if (uSpecularEnable != 0)
        cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);
    if (uFogEnable != 0)
        cur.rgb = mix(uFogColor, cur.rgb, clamp(vSpecular.a, 0.0, 1.0));
    fragColor = cur;
}
)";

// Needs no vertex buffer: gl_VertexID 0..3 yields the corners (0,0), (1,0), (0,1), (1,1), which
// form a triangle strip over the whole viewport. uFlip mirrors texture y. Present sets it because
// the window's row 0 is its bottom while the back buffer's row 0 is the top of the picture.
// ReadPresentedPicture leaves it off, so its rows come back top first. In Ramp, (v*255+0.5)/256
// lands on a texel centre: v = 1.0 gives 255.5/256, the middle of the last entry.
const char* kPresentVS = R"(#version 330 core
uniform int uFlip;
out vec2 vTc;
void main()
{
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vTc = vec2(p.x, uFlip != 0 ? 1.0 - p.y : p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// @GAMMA@ becomes whether the ramp is looked up: the identity ramp maps
// every 8-bit value onto itself, so it is left out, which saves three
// dependent texture reads per window pixel.
const char* kPresentFS = R"(#version 330 core
in vec2 vTc;
uniform sampler2D uPicture;
uniform sampler2D uGamma;
out vec4 fragColor;
const bool kGamma = @GAMMA@;
float Ramp(float v, int channel)
{
    vec4 g = texture(uGamma, vec2((v * 255.0 + 0.5) / 256.0, 0.5));
    return channel == 0 ? g.r : channel == 1 ? g.g : g.b;
}
void main()
{
    vec4 c = texture(uPicture, vTc);
    if (kGamma)
        fragColor = vec4(Ramp(c.r, 0), Ramp(c.g, 1), Ramp(c.b, 2), 1.0);
    else
        fragColor = vec4(c.rgb, 1.0);
}
)";

// The template holds "@GAMMA@" exactly once, and the 7 passed to replace is that marker's length.
// The result becomes a compile-time constant, so the unused branch is folded away.
std::string PresentShader(bool gamma)
{
    std::string fs = kPresentFS;
    fs.replace(fs.find("@GAMMA@"), 7, gamma ? "true" : "false");
    return fs;
}

// i*257 spreads an 8-bit value over 16 bits: 0 gives 0, 128 gives 32896 and 255 gives 65535. The
// ramp counts as identity only if all 256 entries of all three channels match this. It is the same
// ramp SetDefaultStates builds, so a freshly reset device uses the plain present shader.
bool IsIdentityRamp(const GammaRamp& ramp)
{
    for (int i = 0; i < 256; ++i) {
        const uint16_t v = uint16_t(i * 257);
        if (ramp.red[i] != v || ramp.green[i] != v || ramp.blue[i] != v)
            return false;
    }
    return true;
}

// Returns 0 on failure after logging at most 1023 characters of the info log and deleting the
// shader object. LinkProgram treats 0 as failure.
GLuint CompileShader(GLenum type, const char* src)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        SDL_Log("graphics: shader compilation failed: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before anything is linked; if either fails, the other is deleted and no
// program object is created. The shaders are deleted right after linking, which in GL only flags
// them, so they live on with the program. A link failure returns 0 without logging.
GLuint LinkProgram(const char* vs, const char* fs)
{
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs);
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v)
            glDeleteShader(v);
        if (f)
            glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The four formats accepted for back buffers, adapter formats and render-target textures. Any
// other format with a known pixel size can still be used for plain textures and surfaces.
bool IsDisplayFormat(Format f)
{
    return f == FMT_R5G6B5 || f == FMT_X1R5G5B5 || f == FMT_X8R8G8B8 || f == FMT_A8R8G8B8;
}

// SDL's offscreen and dummy video drivers have no display to sync to, so Init does not ask them
// for vertical sync. If no driver is current, the result is false.
bool IsHeadless()
{
    const char* d = SDL_GetCurrentVideoDriver();
    return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

// An unset or empty TSR_FRAME_LIMIT gives -1, which PaceFrame reads as "display rate, unless vsync
// already paces". Text that atoi cannot parse gives 0, which turns pacing off.
int InitialFrameLimit()
{
    const char* env = std::getenv("TSR_FRAME_LIMIT");
    if (env && *env)
        return std::atoi(env);
    return -1;
}

// The function-local static reads the environment once, on first use. SetFrameLimit then
// overwrites the same value for every device in the process.
int& FrameLimit()
{
    static int limit = InitialFrameLimit();
    return limit;
}

// 0 means no lowering; SetReportedTextureSizeLimit sets it for all later capability queries.
uint32_t& ReportedTextureLimit()
{
    static uint32_t limit = 0;
    return limit;
}

// The capabilities as reported: a test may lower the texture size limit to
// see how its users cope with a smaller device.
Caps Reported(Caps caps)
{
    // With a limit of 256 and a real maximum of 8192, both edges report 256; a limit of 16384
    // leaves 8192. Only reported copies change. CreateTexture and CreateDevice still check against
    // the unlowered caps, so larger requests still succeed.
    if (const uint32_t limit = ReportedTextureLimit(); limit > 0) {
        caps.maxTextureWidth = std::min(caps.maxTextureWidth, limit);
        caps.maxTextureHeight = std::min(caps.maxTextureHeight, limit);
    }
    return caps;
}

// Any value not listed returns the caller's fallback. ApplyState passes GL_ONE for the source and
// GL_ZERO for the destination, so an unknown factor acts like no blending on that side.
GLenum BlendFactor(uint32_t b, GLenum fallback)
{
    switch (b) {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_ONE:
        return GL_ONE;
    case BLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return fallback;
    }
}

// Border addressing becomes clamp-to-edge, so no border colour is ever used. Wrap and any unknown
// value repeat.
GLint AddressMode(uint32_t a)
{
    switch (a) {
    case TADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP:
    case TADDRESS_BORDER:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Any minification filter at or above TEXF_LINEAR, anisotropic included, counts as linear. With no
// mip filter, or an unknown one, only the base level is sampled. For example, a linear min filter
// with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
GLint MinFilter(uint32_t minf, uint32_t mipf)
{
    bool linear = minf >= TEXF_LINEAR;
    switch (mipf) {
    case TEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case TEXF_LINEAR:
    case TEXF_ANISOTROPIC:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

// Counts levels down to 1x1, halving each side, rounding down and stopping at 1. For 256x64 the
// chain is 256x64, 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1, giving 9.
uint32_t FullMipCount(uint32_t w, uint32_t h)
{
    uint32_t n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++n;
    }
    return n;
}

class DeviceGL;

// ------------------------------------------------------------- buffers
template <class Base>
class BufferGL final : public Base {
public:
    // The CPU copy in m_data holds the contents. Lock hands out pointers into it and widens a
    // dirty span, and Upload sends it to GL when a draw needs it. Each buffer holds a device
    // reference through ResourceCreated.
    BufferGL(DeviceGL* device, uint32_t length, uint32_t usage, Pool pool);
    ~BufferGL() override;

    // A size of 0 means "to the end": with a 1000-byte buffer, Lock(200, 0) returns 800 bytes and
    // marks [200, 1000) dirty. Further locks merge into one span covering all of them. An offset
    // equal to the length is allowed only with a size of 0.
    HResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override
    {
        if (!data || offset > m_data.size())
            return GFXERR_INVALIDCALL;
        if (size == 0)
            size = uint32_t(m_data.size()) - offset;
        if (size > m_data.size() - offset)
            return GFXERR_INVALIDCALL;
        (void)flags; // the CPU copy is always ours: DISCARD needs no fresh memory
        *data = m_data.data() + offset;
        m_dirtyLo = std::min(m_dirtyLo, offset);
        m_dirtyHi = std::max(m_dirtyHi, offset + size);
        m_locked = true;
        return GFX_OK;
    }
    // Nothing goes to GL here; the next draw's Upload sends the data. Clearing the flag is what
    // lets DrawIndexedPrimitive use the buffer again.
    HResult Unlock() override
    {
        if (!m_locked)
            return GFXERR_INVALIDCALL;
        m_locked = false;
        return GFX_OK;
    }
    uint32_t GetLength() const override { return uint32_t(m_data.size()); }

    // DrawIndexedPrimitive refuses to draw from a buffer while this is true.
    bool IsLocked() const { return m_locked; }
    Pool GetPool() const { return m_pool; }
    // ApplyLayout compares this name against the one it last bound to detect a changed stream or
    // index buffer.
    GLuint Name() const { return m_buffer.get(); }

    // Makes bytes [0, needed) current on the GPU, sent again into fresh
    // storage (a draw in flight keeps its own data); orphaning the whole
    // buffer instead made the driver clear far more memory than a small
    // batch uses. A lock usually spans the whole buffer while a draw uses
    // its start: at most twice what the draw needs goes up, so a batch of
    // one quad does not copy the whole buffer, and draws reaching further
    // into data written once still need few uploads.
    void Upload(GLenum target, uint32_t needed)
    {
        // Rule kept: GL holds bytes [0, m_valid) exactly as the CPU copy was at the last upload.
        // Any dirty span forces a re-upload from byte 0. Example: a 65536-byte buffer is locked
        // whole and a draw needs 2400 bytes. ahead = min(65536, 65536, 4800) = 4800, so 4800 bytes
        // go up. A later draw needing 6000 bytes with nothing dirty has ahead = 0, so exactly 6000
        // bytes go up.
        needed = std::min<uint32_t>(needed, uint32_t(m_data.size()));
        if (m_dirtyHi > m_dirtyLo || needed > m_valid) {
            glBindBuffer(target, m_buffer.get());
            const uint64_t ahead = std::min<uint64_t>({m_dirtyHi, m_data.size(), uint64_t(needed) * 2});
            const uint32_t upTo = std::max(needed, uint32_t(ahead));
            // glBufferData gives the buffer new storage of exactly upTo bytes, always copied from
            // the start of the CPU copy.
            glBufferData(target, GLsizeiptr(upTo), m_data.data(), m_usage);
            m_valid = upTo;
            // UINT32_MAX and 0 together mean "nothing dirty", because Upload tests m_dirtyHi >
            // m_dirtyLo.
            m_dirtyLo = UINT32_MAX;
            m_dirtyHi = 0;
        }
    }

private:
    DeviceGL* m_device;
    std::vector<uint8_t> m_data;
    gl::Buffer m_buffer;
    Pool m_pool;
    // Only a hint to GL: USAGE_DYNAMIC buffers get GL_STREAM_DRAW and all others get
    // GL_STATIC_DRAW.
    GLenum m_usage;
    bool m_locked = false;
    uint32_t m_dirtyLo = UINT32_MAX;
    uint32_t m_dirtyHi = 0;
    // Bytes currently sent to GL; it starts at 0, so no GL storage exists before the first draw.
    uint32_t m_valid = 0;
};

using VertexBufferGL = BufferGL<VertexBuffer>;
using IndexBufferGL = BufferGL<IndexBuffer>;

// ------------------------------------------------------------- surface
class SurfaceMem final : public Surface {
public:
    // A surface kept only in memory, with no GL object. GetFrontBuffer reads into it, and it is
    // the only surface type this device creates.
    SurfaceMem(DeviceGL* device, uint32_t w, uint32_t h, Format f);
    ~SurfaceMem() override;
    HResult GetDesc(SurfaceDesc& d) const override
    {
        d = {};
        d.format = m_format;
        d.type = RTYPE_SURFACE;
        d.pool = POOL_SYSTEMMEM;
        d.width = m_width;
        d.height = m_height;
        return GFX_OK;
    }
    // The rectangle is half-open, [left, right) by [top, bottom), and must be non-empty and inside
    // the surface. The pointer returned is its top-left pixel, while the pitch stays the full
    // padded row stride. Flags are ignored, and a second lock before unlocking fails.
    HResult LockRect(LockedRect& locked, const Rect* rect, uint32_t) override
    {
        if (m_locked)
            return GFXERR_INVALIDCALL;
        uint32_t bpp = BytesPerPixel(m_format);
        uint8_t* p = m_data.data();
        if (rect) {
            if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(m_width) ||
                rect->bottom > int32_t(m_height) || rect->left >= rect->right || rect->top >= rect->bottom)
                return GFXERR_INVALIDCALL;
            p += size_t(rect->top) * m_pitch + size_t(rect->left) * bpp;
        }
        locked.pitch = int32_t(m_pitch);
        locked.bits = p;
        m_locked = true;
        return GFX_OK;
    }
    HResult UnlockRect() override
    {
        if (!m_locked)
            return GFXERR_INVALIDCALL;
        m_locked = false;
        return GFX_OK;
    }
    // Always points at row 0, locked or not; GetFrontBuffer writes through it directly.
    uint8_t* Bits() { return m_data.data(); }
    uint32_t Pitch() const { return m_pitch; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    Format GetFormat() const { return m_format; }

private:
    DeviceGL* m_device;
    uint32_t m_width, m_height;
    Format m_format;
    uint32_t m_pitch;
    std::vector<uint8_t> m_data;
    bool m_locked = false;
};

// ------------------------------------------------------------- texture
class TextureGL final : public Texture {
public:
    TextureGL(DeviceGL* device, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format f, Pool pool);
    ~TextureGL() override;

    // Level 0 is the full size, and each later level halves each side (minimum 1), as built by the
    // constructor.
    uint32_t GetLevelCount() const override { return uint32_t(m_levels.size()); }
    HResult GetLevelDesc(uint32_t level, SurfaceDesc& d) const override
    {
        if (level >= m_levels.size())
            return GFXERR_INVALIDCALL;
        d = {};
        d.format = m_format;
        d.type = RTYPE_TEXTURE;
        d.usage = m_usage;
        d.pool = m_pool;
        d.width = m_levels[level].width;
        d.height = m_levels[level].height;
        return GFX_OK;
    }
    // Keeping works as follows: the first lock sets lockedBefore and its unlock frees the copy.
    // The second lock sets keep, so the copy survives that unlock, and later locks skip the fetch.
    // The rectangle rules match SurfaceMem's, but the pitch here is tight: width times bytes per
    // pixel.
    HResult LockRect(uint32_t level, LockedRect& locked, const Rect* rect, uint32_t) override
    {
        if (level >= m_levels.size() || m_levels[level].locked)
            return GFXERR_INVALIDCALL;
        Level& l = m_levels[level];
        if (rect && (rect->left < 0 || rect->top < 0 || rect->right > int32_t(l.width) ||
                     rect->bottom > int32_t(l.height) || rect->left >= rect->right || rect->top >= rect->bottom))
            return GFXERR_INVALIDCALL;
        // A level locked a second time is likely to be locked again: its
        // copy stays in memory from then on.
        l.keep = l.keep || l.lockedBefore;
        // WriteLevelRGBA sets this too, so a lock after a direct write already counts as a second
        // use.
        l.lockedBefore = true;
        // The copy is missing on a first lock, or after an unlock freed it; it is rebuilt from GL,
        // or filled with black if the level was never written.
        if (l.data.empty())
            FetchLevel(level);
        uint8_t* p = l.data.data();
        if (rect)
            p += size_t(rect->top) * l.pitch + size_t(rect->left) * BytesPerPixel(m_format);
        locked.pitch = int32_t(l.pitch);
        locked.bits = p;
        l.locked = true;
        return GFX_OK;
    }
    HResult UnlockRect(uint32_t level) override;
    HResult WriteLevelRGBA(uint32_t level, const uint8_t* rgba) override;

    // The GL texture, its never-written levels made opaque black first.
    GLuint Name()
    {
        // m_fresh is true while any level has never been written. Each level is written once, as
        // opaque black, so sampling never reads undefined storage.
        if (m_fresh)
            WriteFreshLevels();
        return m_tex.get();
    }
    Pool GetPool() const { return m_pool; }

private:
    // A level's texels live in GL. The copy in the texture's own format
    // exists only while the level is locked (and after its second lock), so
    // loaded images are not kept twice.
    struct Level {
        // The pitch is tight, width times bytes per pixel, with no row padding, unlike SurfaceMem.
        uint32_t width, height, pitch;
        std::vector<uint8_t> data;
        bool locked = false;
        bool fresh = true; // GL storage not written yet: reads as opaque black
        bool lockedBefore = false;
        // Set on a level's second lock; from then on UnlockRect keeps the CPU copy instead of
        // freeing it.
        bool keep = false;
    };
    void FetchLevel(uint32_t level);
    // Sends a whole level's texels to GL; the level is written from then on.
    void SendLevel(uint32_t level, GLenum format, GLenum type, const void* pixels);
    void WriteFreshLevels();
    DeviceGL* m_device;
    Format m_format;
    Pool m_pool;
    uint32_t m_usage;
    std::vector<Level> m_levels;
    gl::Tex m_tex;
    // Cached "any level still fresh"; SendLevel recomputes it after every write, and
    // WriteFreshLevels clears it.
    bool m_fresh = true;
};

// ------------------------------------------------------------- factory
class Direct3DGL final : public Direct3D {
public:
    bool Init();
    ~Direct3DGL() override;

    // Exactly one adapter, number 0; every adapter-taking method rejects other numbers.
    uint32_t GetAdapterCount() const override { return 1; }
    HResult GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& out) const override
    {
        if (adapter != 0)
            return GFXERR_INVALIDCALL;
        out = m_identifier;
        return GFX_OK;
    }
    uint32_t GetAdapterModeCount(uint32_t adapter) const override
    {
        return adapter == 0 ? uint32_t(m_modes.size()) : 0;
    }
    HResult EnumAdapterModes(uint32_t adapter, uint32_t index, DisplayMode& out) const override
    {
        if (adapter != 0 || index >= m_modes.size())
            return GFXERR_INVALIDCALL;
        out = m_modes[index];
        return GFX_OK;
    }
    HResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const override
    {
        if (adapter != 0)
            return GFXERR_INVALIDCALL;
        out = m_desktop;
        return GFX_OK;
    }
    // The adapter format must be a display format. Render-target textures or surfaces are
    // available only in display formats. Other textures and surfaces are available in any format
    // BytesPerPixel knows, and every other resource type is not available. For example,
    // RENDERTARGET with A8R8G8B8 returns GFX_OK.
    HResult CheckDeviceFormat(uint32_t adapter, DeviceType, Format adapterFormat, uint32_t usage,
                              ResourceType resourceType, Format checkFormat) const override
    {
        if (adapter != 0 || !IsDisplayFormat(adapterFormat))
            return GFXERR_INVALIDCALL;
        if (resourceType == RTYPE_TEXTURE || resourceType == RTYPE_SURFACE) {
            if (usage & USAGE_RENDERTARGET)
                return IsDisplayFormat(checkFormat) ? GFX_OK : GFXERR_NOTAVAILABLE;
            return BytesPerPixel(checkFormat) > 0 ? GFX_OK : GFXERR_NOTAVAILABLE;
        }
        return GFXERR_NOTAVAILABLE;
    }
    // Returns the possibly lowered capabilities from Reported, not the ones CreateDevice checks
    // against.
    HResult GetDeviceCaps(uint32_t adapter, DeviceType, Caps& caps) const override
    {
        if (adapter != 0)
            return GFXERR_INVALIDCALL;
        caps = Reported(m_caps);
        return GFX_OK;
    }
    HResult CreateDevice(uint32_t adapter, DeviceType type, WindowHandle focusWindow, uint32_t behaviourFlags,
                         PresentParameters& params, Device** out) override;

    // The unlowered capabilities, which CreateDevice passes to every new device.
    const Caps& GetCaps() const { return m_caps; }

private:
    // Each flag records what Init actually acquired, so the destructor releases only that.
    bool m_sdl = false;
    bool m_glLibrary = false;
    AdapterIdentifier m_identifier;
    DisplayMode m_desktop;
    std::vector<DisplayMode> m_modes;
    Caps m_caps;
};

// ------------------------------------------------------------- device
class DeviceGL final : public Device {
public:
    // Holds a reference on the factory, released last in the destructor. The SDL window may come
    // back null, and Init then fails.
    DeviceGL(Direct3DGL* d3d, WindowHandle window, const Caps& caps) : m_d3d(d3d), m_window(window), m_caps(caps)
    {
        m_d3d->AddRef();
        m_sdlWindow = GetSDLWindow(window);
    }
    ~DeviceGL() override;

    bool Init(const PresentParameters& pp);
    // Does nothing before Init creates the context, and skips the switch when this context is
    // already current. Every resource path that touches GL calls it first.
    void MakeCurrent()
    {
        if (m_context && SDL_GL_GetCurrentContext() != m_context.get())
            SDL_GL_MakeCurrent(m_sdlWindow, m_context.get());
    }
    // Every resource holds a device reference, so the device outlives its resources. Only the
    // default pool is counted, because Reset refuses while any such resource remains.
    void ResourceCreated(Pool pool)
    {
        AddRef();
        if (pool == POOL_DEFAULT)
            ++m_defaultResources;
    }
    // Texture uploads bind on the active unit: bind the stages again.
    void TexturesTouched() { m_tssDirty = true; }
    // The counter is updated before Release, so the count is right before the device reference is
    // dropped.
    void ResourceDestroyed(Pool pool)
    {
        if (pool == POOL_DEFAULT)
            --m_defaultResources;
        Release();
    }

    // Lost while the window is minimised; once it is back, not reset until
    // Reset. A minimise the device never saw (nothing was drawn meanwhile)
    // counts as well.
    void NoteMinimised()
    {
        // m_minimiseCount is recorded at Init and Reset. Example: the count is 2 at reset, and the
        // window is minimised and restored between two presents, so the count is now 3. The device
        // is marked lost though it is not minimised now. Only Reset clears m_lost.
        if (IsWindowMinimised(m_window) || GetMinimiseCount(m_window) != m_minimiseCount)
            m_lost = true;
    }
    // While minimised the device reports DEVICELOST; once restored it reports DEVICENOTRESET until
    // Reset, and otherwise GFX_OK.
    HResult TestCooperativeLevel() override
    {
        NoteMinimised();
        if (IsWindowMinimised(m_window))
            return GFXERR_DEVICELOST;
        return m_lost ? GFXERR_DEVICENOTRESET : GFX_OK;
    }
    HResult Reset(PresentParameters& pp) override;
    HResult GetDeviceCaps(Caps& caps) const override
    {
        caps = Reported(m_caps);
        return GFX_OK;
    }

    // The context is made current first because the buffer's constructor creates a GL buffer name.
    // The vertex-format argument is ignored.
    HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t, Pool pool, VertexBuffer** out) override
    {
        if (!out || length == 0)
            return GFXERR_INVALIDCALL;
        MakeCurrent();
        *out = new VertexBufferGL(this, length, usage, pool);
        return GFX_OK;
    }
    // The index format is stored on the device, not on the buffer, so draws read indices in the
    // format of the most recently created index buffer.
    HResult CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out) override
    {
        if (!out || length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32))
            return GFXERR_INVALIDCALL;
        MakeCurrent();
        m_indexFormat = format;
        *out = new IndexBufferGL(this, length, usage, pool);
        return GFX_OK;
    }
    // Sizes are checked against the unlowered limits. A level count of 0, or one above the full
    // chain, becomes the full chain: 64x64 with 0 levels gets 7.
    HResult CreateTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format format, Pool pool,
                          Texture** out) override
    {
        if (!out || w == 0 || h == 0 || w > m_caps.maxTextureWidth || h > m_caps.maxTextureHeight)
            return GFXERR_INVALIDCALL;
        if (BytesPerPixel(format) == 0)
            return GFXERR_INVALIDCALL;
        uint32_t full = FullMipCount(w, h);
        if (levels == 0 || levels > full)
            levels = full;
        MakeCurrent();
        *out = new TextureGL(this, w, h, levels, usage, format, pool);
        return GFX_OK;
    }
    // No GL work happens here, so the context is not made current.
    HResult CreateImageSurface(uint32_t w, uint32_t h, Format format, Surface** out) override
    {
        if (!out || w == 0 || h == 0 || BytesPerPixel(format) == 0)
            return GFXERR_INVALIDCALL;
        *out = new SurfaceMem(this, w, h, format);
        return GFX_OK;
    }

    // Only pre-transformed positions are accepted. A changed format marks the layout dirty so
    // ApplyLayout sets up the attributes again.
    HResult SetVertexShader(uint32_t fvf) override
    {
        if ((fvf & FVF_POSITION_MASK) != FVF_XYZRHW)
            return GFXERR_INVALIDCALL;
        if (fvf != m_fvf) {
            m_fvf = fvf;
            m_layoutDirty = true;
        }
        return GFX_OK;
    }
    // AddRef comes before Release, so setting the buffer already bound never drops its last
    // reference in between. A stride of 0 is stored here, but DrawIndexedPrimitive refuses it.
    HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override
    {
        if (stream != 0)
            return GFXERR_INVALIDCALL;
        if (buffer)
            buffer->AddRef();
        if (m_stream)
            m_stream->Release();
        m_stream = static_cast<VertexBufferGL*>(buffer);
        m_stride = stride;
        m_layoutDirty = true;
        return GFX_OK;
    }
    // The base index becomes glDrawElementsBaseVertex's base vertex and also enters the draw's
    // vertex range check.
    HResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override
    {
        if (buffer)
            buffer->AddRef();
        if (m_indices)
            m_indices->Release();
        m_indices = static_cast<IndexBufferGL*>(buffer);
        m_baseVertex = baseVertexIndex;
        m_layoutDirty = true;
        return GFX_OK;
    }
    // Only a real change marks state dirty. Any change makes the next draw rebuild the program
    // key, resend blend and cull state, and re-upload the factor and fog colour uniforms.
    HResult SetRenderState(RenderState state, uint32_t value) override
    {
        if (state >= RS_COUNT)
            return GFXERR_INVALIDCALL;
        if (m_rs[state] != value) {
            m_rs[state] = value;
            m_rsDirty = true;
        }
        return GFX_OK;
    }
    HResult GetRenderState(RenderState state, uint32_t& value) const override
    {
        if (state >= RS_COUNT)
            return GFXERR_INVALIDCALL;
        value = m_rs[state];
        return GFX_OK;
    }
    // Stages up to MAX_TEXTURE_STAGES are stored and returned, but only stages 0 and 1 reach the
    // program key and the samplers.
    HResult SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override
    {
        if (stage >= MAX_TEXTURE_STAGES || type >= TSS_COUNT)
            return GFXERR_INVALIDCALL;
        if (m_tss[stage][type] != value) {
            m_tss[stage][type] = value;
            m_tssDirty = true;
        }
        return GFX_OK;
    }
    HResult GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& value) const override
    {
        if (stage >= MAX_TEXTURE_STAGES || type >= TSS_COUNT)
            return GFXERR_INVALIDCALL;
        value = m_tss[stage][type];
        return GFX_OK;
    }
    // Marks stage state dirty because the binding and bit 7 of the stage's program key both depend
    // on which texture is set.
    HResult SetTexture(uint32_t stage, Texture* texture) override
    {
        if (stage >= MAX_TEXTURE_STAGES)
            return GFXERR_INVALIDCALL;
        if (texture)
            texture->AddRef();
        if (m_textures[stage])
            m_textures[stage]->Release();
        m_textures[stage] = static_cast<TextureGL*>(texture);
        m_tssDirty = true;
        return GFX_OK;
    }
    Texture* GetTexture(uint32_t stage) const override
    {
        return stage < MAX_TEXTURE_STAGES ? m_textures[stage] : nullptr;
    }
    // The device's own (hardware) cursor: this layer draws none, so hiding
    // it changes nothing on screen. The system cursor belongs to the input
    // layer's ShowCursor count and is left alone.
    void ShowCursor(bool show) override { m_cursorShown = show; }

    // BeginScene and EndScene only track nesting; draws and clears do not check it, and Reset
    // clears it.
    HResult BeginScene() override
    {
        if (m_inScene)
            return GFXERR_INVALIDCALL;
        m_inScene = true;
        return GFX_OK;
    }
    HResult EndScene() override
    {
        if (!m_inScene)
            return GFXERR_INVALIDCALL;
        m_inScene = false;
        return GFX_OK;
    }
    HResult Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
    HResult Present(const Rect*, const Rect*, WindowHandle, const void*) override;
    // The 64-bit sums stop wrap-around: x = 0xFFFFFFF0 with width 0x20 would wrap to 0x10 in 32
    // bits and pass the check.
    HResult SetViewport(const Viewport& vp) override
    {
        // An empty viewport may lie anywhere: it simply clips everything.
        bool empty = vp.width == 0 || vp.height == 0;
        if (!empty && (uint64_t(vp.x) + vp.width > m_pp.backBufferWidth ||
                       uint64_t(vp.y) + vp.height > m_pp.backBufferHeight))
            return GFXERR_INVALIDCALL;
        m_viewport = vp;
        return GFX_OK;
    }
    HResult GetViewport(Viewport& vp) const override
    {
        vp = m_viewport;
        return GFX_OK;
    }
    // The first argument is ignored. An identity ramp switches presents to the plain shader and is
    // never uploaded; any other ramp uploads at the next present pass.
    void SetGammaRamp(uint32_t, const GammaRamp& ramp) override
    {
        m_gamma = ramp;
        m_gammaIdentity = IsIdentityRamp(ramp);
        m_gammaDirty = true;
    }
    void GetGammaRamp(GammaRamp& ramp) const override { ramp = m_gamma; }
    HResult GetFrontBuffer(Surface* dest) override;
    HResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t primitiveCount) override;

    // Counts every draw that passes validation, including those skipped because the device is lost
    // or has no primitives.
    uint64_t GetDrawCallCount() const override { return m_drawCalls; }
    std::vector<uint32_t> ReadBackBuffer() override;
    std::vector<uint32_t> ReadPresentedPicture() override;

private:
    bool CreateTargets();
    void SetDefaultStates();
    void ApplyState();
    void ApplyLayout();
    void UploadGamma();
    void DrawPresentPass(GLuint targetFbo, int x, int y, int w, int h, bool flip, bool linear);
    // The picture last presented: the back buffer until it is changed.
    GLuint PresentedTexture() const { return m_frontPending ? m_backTex.get() : m_frontTex.get(); }
    // The same choice for read-back: the back buffer while it still holds the presented picture.
    GLuint PresentedFramebuffer() const { return m_frontPending ? m_backFbo.get() : m_frontFbo.get(); }
    // Called before the back buffer changes: the presented picture moves to
    // the front buffer. A clear that covers the whole back buffer passes
    // `overwritten`: the two buffers then swap roles instead of copying.
    void KeepPresentedPicture(bool overwritten);
    void PaceFrame();
    // Only A8R8G8B8 lets draws and clears write alpha. For the other formats, alpha stays at the 1
    // written by clears and by CreateTargets.
    bool BackBufferHasAlpha() const { return m_pp.backBufferFormat == FMT_A8R8G8B8; }

    Direct3DGL* m_d3d;
    WindowHandle m_window;
    SDL_Window* m_sdlWindow = nullptr;
    Caps m_caps;
    gl::Context m_context;
    PresentParameters m_pp;

    // One scene program per combination of stage and fog states in use.
    struct SceneProgram {
        gl::Program program;
        // -1 until looked up; GL ignores uniform calls with location -1, so a uniform the compiler
        // removed costs nothing.
        GLint uScreen = -1, uTFactor = -1, uFogColor = -1;
    };
    using ProgramKey = std::array<uint32_t, 18>;
    // Layout of the key: entries 0 to 7 hold stage 0, entries 8 to 15 hold stage 1, each as colour
    // op, colour args, alpha op, alpha args, second coordinate set and texture bound. Entry 16 is
    // specular and entry 17 is fog.
    ProgramKey CurrentProgramKey() const;
    SceneProgram* ProgramFor(const ProgramKey& key);
    // The map owns the programs and m_program points into it, so clearing the map must also clear
    // m_program.
    std::map<ProgramKey, std::unique_ptr<SceneProgram>> m_programs;
    SceneProgram* m_program = nullptr;
    // The present pass with the gamma ramp, and without it for the identity.
    gl::Program m_present, m_presentPlain;
    // uFlip's location in each present program, looked up once in Init.
    GLint m_uFlip = -1, m_uFlipPlain = -1;
    gl::VertexArray m_vao, m_presentVao;
    gl::Tex m_backTex, m_frontTex, m_gammaTex;
    gl::Framebuffer m_backFbo, m_frontFbo;
    // One sampler object per stage. A bound sampler overrides a texture's own filter settings,
    // which is why DrawPresentPass unbinds sampler 0.
    gl::Sampler m_samplers[2];

    std::array<uint32_t, RS_COUNT> m_rs{};
    uint32_t m_tss[MAX_TEXTURE_STAGES][TSS_COUNT] = {};
    TextureGL* m_textures[MAX_TEXTURE_STAGES] = {};
    VertexBufferGL* m_stream = nullptr;
    uint32_t m_stride = 0;
    IndexBufferGL* m_indices = nullptr;
    Format m_indexFormat = FMT_INDEX16;
    uint32_t m_baseVertex = 0;
    uint32_t m_fvf = 0;
    // Buffer names last bound into the scene vertex array. DrawPresentPass zeroes them so the next
    // draw binds again.
    GLuint m_boundVB = 0, m_boundIB = 0;

    Viewport m_viewport;
    GammaRamp m_gamma{};
    // All start true, so the first draw sends every state, binding and layout.
    bool m_rsDirty = true, m_tssDirty = true, m_layoutDirty = true, m_gammaDirty = true;
    bool m_gammaIdentity = true;
    // True from Present until the back buffer is next changed; while set, the back buffer also
    // holds the front buffer's picture.
    bool m_frontPending = false;
    bool m_lost = false;
    bool m_inScene = false;
    bool m_vsync = false;
    bool m_cursorShown = false;
    // The window's minimise count at the last Init or Reset; NoteMinimised compares against it.
    uint32_t m_minimiseCount = 0;
    int m_defaultResources = 0;
    uint64_t m_drawCalls = 0;
    // Performance-counter time of the last paced present; 0 means none yet, so the first frame
    // never waits.
    uint64_t m_lastPresent = 0;
};

// ------------------------------------------------------------- buffer impl
template <class Base>
BufferGL<Base>::BufferGL(DeviceGL* device, uint32_t length, uint32_t usage, Pool pool)
    : m_device(device), m_data(length, 0), m_buffer(gl::NewBuffer()), m_pool(pool),
      m_usage((usage & USAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW)
{
    // The CPU copy starts zero-filled; GL storage is created only by the first Upload.
    m_device->ResourceCreated(pool);
}

template <class Base>
BufferGL<Base>::~BufferGL()
{
    // The buffer name is deleted with this device's context current. ResourceDestroyed comes last
    // because it drops the device reference.
    m_device->MakeCurrent();
    m_buffer.reset();
    m_device->ResourceDestroyed(m_pool);
}

SurfaceMem::SurfaceMem(DeviceGL* device, uint32_t w, uint32_t h, Format f)
    : m_device(device), m_width(w), m_height(h), m_format(f)
{
    // Rows are aligned to 256 bytes, as video hardware commonly lays them
    // out: callers must use the pitch, not width x bytes per pixel.
    m_pitch = (w * BytesPerPixel(f) + 255u) & ~255u;
    // Example of the pitch: width 100 at 2 bytes per pixel is 200 bytes, rounded up to 256; width
    // 130 at 4 bytes is 520, rounded up to 768.
    m_data.assign(size_t(m_pitch) * h, 0);
    m_device->ResourceCreated(POOL_SYSTEMMEM);
}

SurfaceMem::~SurfaceMem() { m_device->ResourceDestroyed(POOL_SYSTEMMEM); }

// CreateTexture has made the context current. Binding on whatever unit is active disturbs the
// stage bindings, hence the TexturesTouched call below.
TextureGL::TextureGL(DeviceGL* device, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format f, Pool pool)
    : m_device(device), m_format(f), m_pool(pool), m_usage(usage), m_tex(gl::NewTexture())
{
    const uint32_t bpp = BytesPerPixel(f);
    glBindTexture(GL_TEXTURE_2D, m_tex.get());
    for (uint32_t i = 0; i < levels; ++i) {
        Level l;
        l.width = w;
        l.height = h;
        l.pitch = w * bpp;
        // Storage only: new texels are opaque black, written when the level
        // is first drawn with unless an unlock has filled it before.
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        m_levels.push_back(std::move(l));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // The maximum level is the last one created, so a partial chain is complete for mipmapped
    // sampling; 3 levels give levels 0 to 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    m_device->TexturesTouched();
    m_device->ResourceCreated(pool);
}

TextureGL::~TextureGL()
{
    m_device->MakeCurrent();
    m_tex.reset();
    m_device->ResourceDestroyed(m_pool);
}

// m_fresh is cleared first, so Name does not come back here. Each level still fresh gets black
// texels in one full upload; levels already written are skipped. 0xFF000000 packed as BGRA with
// the reversed 8-8-8-8 type is opaque black.
void TextureGL::WriteFreshLevels()
{
    m_fresh = false;
    m_device->MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, m_tex.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<uint32_t> black;
    for (size_t i = 0; i < m_levels.size(); ++i) {
        Level& l = m_levels[i];
        if (!l.fresh)
            continue;
        l.fresh = false;
        black.assign(size_t(l.width) * l.height, 0xFF000000u);
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, black.data());
    }
    m_device->TexturesTouched();
}

// The copy is sized pitch times height. A fresh level is filled without touching GL: one black
// pixel is written, then the filled part is copied onto the rest, doubling each time. With 2 bytes
// per pixel and 8 bytes in total, the fill is 2 bytes, then 4, then 8. Otherwise the level is read
// back as ARGB words and converted.
void TextureGL::FetchLevel(uint32_t level)
{
    Level& l = m_levels[level];
    const uint32_t bpp = BytesPerPixel(m_format);
    const size_t count = size_t(l.width) * l.height;
    l.data.resize(size_t(l.pitch) * l.height);
    if (bpp == 0 || count == 0)
        return;
    if (l.fresh) {
        // One opaque black texel in this format, repeated.
        ARGBToPixel(m_format, 0xFF000000u, l.data.data());
        for (size_t done = bpp, total = l.data.size(); done < total; done *= 2)
            std::memcpy(l.data.data() + done, l.data.data(), std::min(done, total - done));
        return;
    }
    std::vector<uint32_t> argb(count);
    m_device->MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, m_tex.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // GL_UNSIGNED_INT_8_8_8_8_REV with GL_BGRA returns one ARGB word per texel, the form
    // ARGBToPixel takes.
    glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    m_device->TexturesTouched();
    // For A8R8G8B8 the words read are already the texture's layout, so they are copied whole.
    if (m_format == FMT_A8R8G8B8) {
        std::memcpy(l.data.data(), argb.data(), count * 4);
        return;
    }
    for (size_t p = 0; p < count; ++p)
        ARGBToPixel(m_format, argb[p], l.data.data() + p * bpp);
}

// The whole level is converted and sent again, not just the rectangle that was locked. X8R8G8B8
// gets alpha forced to 255, other formats other than A8R8G8B8 go through PixelToARGB, and the copy
// is freed unless the level is kept.
HResult TextureGL::UnlockRect(uint32_t level)
{
    if (level >= m_levels.size() || !m_levels[level].locked)
        return GFXERR_INVALIDCALL;
    Level& l = m_levels[level];
    l.locked = false;
    const uint32_t bpp = BytesPerPixel(m_format);
    const size_t count = size_t(l.width) * l.height;
    // The common layout is GL's own: it goes up as it is.
    std::vector<uint32_t> argb;
    const void* pixels = l.data.data();
    if (m_format != FMT_A8R8G8B8) {
        argb.resize(count);
        const uint8_t* src = l.data.data();
        if (m_format == FMT_X8R8G8B8) {
            for (size_t p = 0; p < count; ++p, src += 4)
                argb[p] = (uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0]) | 0xFF000000u;
        } else {
            for (size_t p = 0; p < count; ++p, src += bpp)
                argb[p] = PixelToARGB(m_format, src);
        }
        pixels = argb.data();
    }
    SendLevel(level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    // Swapping with an empty vector releases the memory, where clear would keep the capacity.
    if (!l.keep)
        std::vector<uint8_t>().swap(l.data);
    return GFX_OK;
}

// Always writes the whole level. Unpack alignment and row length are reset each time because
// UploadGamma changes the alignment. m_fresh is recomputed because this level may have been the
// last fresh one.
void TextureGL::SendLevel(uint32_t level, GLenum format, GLenum type, const void* pixels)
{
    Level& l = m_levels[level];
    l.fresh = false;
    m_device->MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, m_tex.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height), format, type, pixels);
    m_device->TexturesTouched();
    m_fresh = std::any_of(m_levels.begin(), m_levels.end(), [](const Level& v) { return v.fresh; });
}

// Loaded images: the 32-bit layout takes GL's RGBA bytes as they are.
HResult TextureGL::WriteLevelRGBA(uint32_t level, const uint8_t* rgba)
{
    // Only A8R8G8B8 textures, and only for a level never locked or written before; otherwise the
    // caller gets NOTAVAILABLE and must lock instead. Setting lockedBefore makes the level's next
    // lock keep its copy. GL converts the RGBA bytes into the texture's storage.
    if (level >= m_levels.size() || m_levels[level].locked || !rgba)
        return GFXERR_INVALIDCALL;
    Level& l = m_levels[level];
    // A level written before keeps its copy from its next lock on: that
    // goes through a lock.
    if (m_format != FMT_A8R8G8B8 || l.lockedBefore)
        return GFXERR_NOTAVAILABLE;
    l.lockedBefore = true;
    SendLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return GFX_OK;
}

// ------------------------------------------------------------- device impl
bool DeviceGL::Init(const PresentParameters& pp)
{
    // Fails without an SDL window or a context. The version check accepts 3.3 and above: 4.6 gives
    // 46, which is at least 33.
    if (!m_sdlWindow)
        return false;
    m_context.reset(SDL_GL_CreateContext(m_sdlWindow));
    if (!m_context)
        return false;
    MakeCurrent();
    int major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33)
        return false;

    // Both present variants are built up front, so SetGammaRamp can switch between them without
    // compiling.
    m_present.reset(LinkProgram(kPresentVS, PresentShader(true).c_str()));
    m_presentPlain.reset(LinkProgram(kPresentVS, PresentShader(false).c_str()));
    if (!m_present.get() || !m_presentPlain.get())
        return false;
    // The default states' program must build, or nothing can be drawn.
    SetDefaultStates();
    // Run before m_pp is set, only to build the key for the default program; Init calls
    // SetDefaultStates again below, once the back-buffer size is known for the viewport.
    if (!ProgramFor(CurrentProgramKey()))
        return false;
    GLuint p = m_present.get();
    m_uFlip = glGetUniformLocation(p, "uFlip");
    glUseProgram(p);
    // The picture reads unit 0 and the gamma ramp reads unit 2, outside units 0 and 1, which the
    // scene stages use.
    glUniform1i(glGetUniformLocation(p, "uPicture"), 0);
    glUniform1i(glGetUniformLocation(p, "uGamma"), 2);
    p = m_presentPlain.get();
    m_uFlipPlain = glGetUniformLocation(p, "uFlip");
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uPicture"), 0);

    m_vao.reset(gl::NewVertexArray());
    m_presentVao.reset(gl::NewVertexArray());
    for (auto& smp : m_samplers)
        smp.reset(gl::NewSampler());
    m_gammaTex.reset(gl::NewTexture());
    glBindTexture(GL_TEXTURE_2D, m_gammaTex.get());
    // A 256x1 table with 16 bits per channel. Nearest filtering and clamping make each lookup
    // return exactly one entry.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, 256, 1, 0, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    // Vertical sync where the display has it; headless drivers have none.
    m_vsync = !IsHeadless() && SDL_GL_SetSwapInterval(1) == 0;
    // A failed vsync request is followed by an explicit interval of 0; m_vsync stays false, so
    // PaceFrame paces by time instead.
    if (!m_vsync)
        SDL_GL_SetSwapInterval(0);

    m_pp = pp;
    if (!CreateTargets())
        return false;
    SetDefaultStates();
    m_minimiseCount = GetMinimiseCount(m_window);
    return true;
}

bool DeviceGL::CreateTargets()
{
    // The old targets are replaced, not resized. Both get the back-buffer size and are cleared to
    // opaque black, and SetPictureSize tells the window layer how big the picture is, for
    // GetPictureRect. Returns false if either framebuffer is incomplete.
    GLsizei w = GLsizei(m_pp.backBufferWidth), h = GLsizei(m_pp.backBufferHeight);
    m_frontPending = false;
    m_backTex.reset(gl::NewTexture());
    m_frontTex.reset(gl::NewTexture());
    m_backFbo.reset(gl::NewFramebuffer());
    m_frontFbo.reset(gl::NewFramebuffer());
    for (GLuint t : {m_backTex.get(), m_frontTex.get()}) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_frontFbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_frontTex.get(), 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, m_backFbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backTex.get(), 0);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glClear(GL_COLOR_BUFFER_BIT);
    SetPictureSize(m_window, int(w), int(h));
    return ok;
}

void DeviceGL::SetDefaultStates()
{
    // m_rs holds raw 32-bit values; float states such as fog end and density are bit-copied in
    // with memcpy. Stage 0 multiplies the texture by the current colour and takes alpha from the
    // texture. Stage 1 is disabled, and each stage reads the coordinate set with its own number.
    m_rs.fill(0);
    m_rs[RS_ZENABLE] = 0;
    m_rs[RS_FILLMODE] = 3;
    m_rs[RS_SHADEMODE] = 2;
    m_rs[RS_ZWRITEENABLE] = 1;
    m_rs[RS_SRCBLEND] = BLEND_ONE;
    m_rs[RS_DESTBLEND] = BLEND_ZERO;
    m_rs[RS_CULLMODE] = CULL_CCW;
    m_rs[RS_ALPHAFUNC] = 8;
    m_rs[RS_DITHERENABLE] = 0;
    m_rs[RS_ALPHABLENDENABLE] = 0;
    m_rs[RS_FOGENABLE] = 0;
    m_rs[RS_SPECULARENABLE] = 0;
    m_rs[RS_FOGCOLOR] = 0;
    m_rs[RS_FOGTABLEMODE] = FOG_NONE;
    float one = 1.0f;
    std::memcpy(&m_rs[RS_FOGEND], &one, 4);
    std::memcpy(&m_rs[RS_FOGDENSITY], &one, 4);
    m_rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_rs[RS_LIGHTING] = 1;
    m_rs[RS_FOGVERTEXMODE] = FOG_NONE;
    m_rs[RS_COLORVERTEX] = 1;
    m_rs[RS_BLENDOP] = 1;
    for (uint32_t s = 0; s < MAX_TEXTURE_STAGES; ++s) {
        std::fill(std::begin(m_tss[s]), std::end(m_tss[s]), 0u);
        m_tss[s][TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
        m_tss[s][TSS_COLORARG1] = TA_TEXTURE;
        m_tss[s][TSS_COLORARG2] = TA_CURRENT;
        m_tss[s][TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        m_tss[s][TSS_ALPHAARG1] = TA_TEXTURE;
        m_tss[s][TSS_ALPHAARG2] = TA_CURRENT;
        m_tss[s][TSS_TEXCOORDINDEX] = s;
        m_tss[s][TSS_ADDRESSU] = TADDRESS_WRAP;
        m_tss[s][TSS_ADDRESSV] = TADDRESS_WRAP;
        m_tss[s][TSS_ADDRESSW] = TADDRESS_WRAP;
        m_tss[s][TSS_MAGFILTER] = TEXF_POINT;
        m_tss[s][TSS_MINFILTER] = TEXF_POINT;
        m_tss[s][TSS_MIPFILTER] = TEXF_NONE;
        m_tss[s][TSS_MAXANISOTROPY] = 1;
        m_tss[s][TSS_COLORARG0] = TA_CURRENT;
        m_tss[s][TSS_ALPHAARG0] = TA_CURRENT;
        m_tss[s][TSS_RESULTARG] = TA_CURRENT;
    }
    // The viewport covers the whole back buffer, and the ramp is reset to identity, so the plain
    // present shader is used.
    m_viewport = Viewport{0, 0, m_pp.backBufferWidth, m_pp.backBufferHeight, 0.0f, 1.0f};
    for (int i = 0; i < 256; ++i) {
        uint16_t v = uint16_t(i * 257);
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = v;
    }
    m_gammaIdentity = true;
    m_rsDirty = m_tssDirty = m_layoutDirty = m_gammaDirty = true;
}

DeviceGL::~DeviceGL()
{
    // Programs, targets and samplers are deleted with this context current. The context is then
    // made non-current before it is destroyed, and the factory reference goes last.
    MakeCurrent();
    // Whatever is still bound holds a reference on us, so nothing is bound
    // when the last reference goes; the GL objects go with the context.
    m_programs.clear();
    m_program = nullptr;
    m_present.reset();
    m_presentPlain.reset();
    m_vao.reset();
    m_presentVao.reset();
    m_backTex.reset();
    m_frontTex.reset();
    m_gammaTex.reset();
    m_backFbo.reset();
    m_frontFbo.reset();
    for (auto& smp : m_samplers)
        smp.reset();
    if (m_context) {
        SDL_GL_MakeCurrent(m_sdlWindow, nullptr);
        m_context.reset();
    }
    m_d3d->Release();
}

HResult DeviceGL::Reset(PresentParameters& pp)
{
    // Like the hardware: resources of the default pool must be gone first.
    if (m_defaultResources > 0)
        return GFXERR_INVALIDCALL;
    // A minimised window refuses the reset with DEVICELOST, so the caller tries again after
    // restore.
    if (IsWindowMinimised(m_window))
        return GFXERR_DEVICELOST;
    if (pp.backBufferWidth == 0 || pp.backBufferHeight == 0 || !IsDisplayFormat(pp.backBufferFormat))
        return GFXERR_INVALIDCALL;
    // Unbinding goes through the setters so each bound resource's reference is released properly.
    MakeCurrent();
    // A reset leaves nothing bound, like a new device.
    for (uint32_t s = 0; s < MAX_TEXTURE_STAGES; ++s)
        SetTexture(s, nullptr);
    SetStreamSource(0, nullptr, 0);
    SetIndices(nullptr, 0);
    m_pp = pp;
    if (!CreateTargets())
        return GFXERR_NOTAVAILABLE;
    SetDefaultStates();
    m_minimiseCount = GetMinimiseCount(m_window);
    m_lost = false;
    m_inScene = false;
    return GFX_OK;
}

// The vertex array records the index-buffer binding, so both bindings are skipped when nothing
// changed. Vertex layout: a 16-byte float4 position, optional BGRA diffuse and specular, then up
// to two 2-float coordinate sets. For example, diffuse with one set puts diffuse at byte 16 and
// the set at byte 20. Missing diffuse reads as white; missing specular reads as 0, so fog then
// gives the full fog colour.
void DeviceGL::ApplyLayout()
{
    glBindVertexArray(m_vao.get());
    GLuint vb = m_stream ? m_stream->Name() : 0;
    GLuint ib = m_indices ? m_indices->Name() : 0;
    if (!m_layoutDirty && vb == m_boundVB && ib == m_boundIB)
        return;
    m_layoutDirty = false;
    m_boundVB = vb;
    m_boundIB = ib;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
    glBindBuffer(GL_ARRAY_BUFFER, vb);
    for (GLuint i = 0; i < 5; ++i)
        glDisableVertexAttribArray(i);
    if (!vb)
        return;
    GLsizei stride = GLsizei(m_stride);
    uintptr_t offset = 0;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    offset += 16;
    if (m_fvf & FVF_DIFFUSE) {
        glEnableVertexAttribArray(1);
        // Size GL_BGRA with normalized bytes reorders the packed colour into RGBA, scaled to
        // [0,1].
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offset));
        offset += 4;
    } else {
        glVertexAttrib4f(1, 1, 1, 1, 1);
    }
    if (m_fvf & FVF_SPECULAR) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offset));
        offset += 4;
    } else {
        glVertexAttrib4f(2, 0, 0, 0, 0);
    }
    // Only the first two coordinate sets are wired; a format naming more leaves the others unread.
    uint32_t sets = (m_fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    for (uint32_t t = 0; t < 2; ++t) {
        if (t < sets) {
            glEnableVertexAttribArray(3 + t);
            glVertexAttribPointer(3 + t, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += 8;
        } else {
            glVertexAttrib4f(3 + t, 0, 0, 0, 1);
        }
    }
}

// Example: after Present, a draw copies the back buffer into the front buffer and then changes the
// back buffer. A clear of the whole buffer instead swaps the two objects, since the old back
// contents are about to be overwritten anyway.
void DeviceGL::KeepPresentedPicture(bool overwritten)
{
    if (!m_frontPending)
        return;
    m_frontPending = false;
    if (overwritten) {
        std::swap(m_backTex, m_frontTex);
        std::swap(m_backFbo, m_frontFbo);
        return;
    }
    GLsizei w = GLsizei(m_pp.backBufferWidth), h = GLsizei(m_pp.backBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frontFbo.get());
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_rsDirty = true; // the scissor test comes back with the scene state
}

void DeviceGL::ApplyState()
{
    // The presented picture is kept first because the draw after this changes the back buffer.
    KeepPresentedPicture(false);
    glBindFramebuffer(GL_FRAMEBUFFER, m_backFbo.get());
    // The GL viewport always covers the whole back buffer because positions arrive already in
    // pixels; the device viewport only becomes the scissor rectangle.
    glViewport(0, 0, GLsizei(m_pp.backBufferWidth), GLsizei(m_pp.backBufferHeight));
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(m_viewport.x), GLint(m_viewport.y), GLsizei(m_viewport.width), GLsizei(m_viewport.height));
    // Alpha writes are masked for formats without alpha, so alpha stays 1.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, BackBufferHasAlpha() ? GL_TRUE : GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // Depth clamping keeps triangles whose z lies outside [0,1] from being clipped away, since
    // there is no depth buffer to test against.
    glEnable(GL_DEPTH_CLAMP);
    bool uniformsDirty = m_rsDirty;
    if (m_rsDirty || m_tssDirty || !m_program) {
        SceneProgram* program = ProgramFor(CurrentProgramKey());
        // If the new key's program fails to build, the previous program stays in use.
        if (program && program != m_program) {
            m_program = program;
            uniformsDirty = true;
        }
    }
    glUseProgram(m_program ? m_program->program.get() : 0);
    if (uniformsDirty && m_program) {
        glUniform2f(m_program->uScreen, float(m_pp.backBufferWidth), float(m_pp.backBufferHeight));
        // The factor is packed as ARGB bytes: 0x80FF0000 becomes (1, 0, 0, 128/255).
        uint32_t tf = m_rs[RS_TEXTUREFACTOR];
        glUniform4f(m_program->uTFactor, float((tf >> 16) & 255) / 255.0f, float((tf >> 8) & 255) / 255.0f,
                    float(tf & 255) / 255.0f, float(tf >> 24) / 255.0f);
        uint32_t fc = m_rs[RS_FOGCOLOR];
        glUniform3f(m_program->uFogColor, float((fc >> 16) & 255) / 255.0f, float((fc >> 8) & 255) / 255.0f,
                    float(fc & 255) / 255.0f);
    }
    if (m_rsDirty) {
        m_rsDirty = false;
        if (m_rs[RS_ALPHABLENDENABLE]) {
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(m_rs[RS_SRCBLEND], GL_ONE), BlendFactor(m_rs[RS_DESTBLEND], GL_ZERO));
        } else {
            glDisable(GL_BLEND);
        }
        // Screen y grows downwards in the framebuffer too, so triangles that
        // turn clockwise on screen are counter-clockwise to OpenGL.
        switch (m_rs[RS_CULLMODE]) {
        case CULL_NONE:
            glDisable(GL_CULL_FACE);
            break;
        case CULL_CW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(GL_CW);
            break;
        default:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(GL_CCW);
            break;
        }
    }
    if (m_tssDirty) {
        m_tssDirty = false;
        // Only stages 0 and 1 are bound. Name may first write a texture's fresh levels, which
        // marks stage state dirty again.
        for (int s = 0; s < 2; ++s) {
            const uint32_t* t = m_tss[s];
            glActiveTexture(GLenum(GL_TEXTURE0 + s));
            glBindTexture(GL_TEXTURE_2D, m_textures[s] ? m_textures[s]->Name() : 0);
            GLuint smp = m_samplers[s].get();
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, AddressMode(t[TSS_ADDRESSU]));
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, AddressMode(t[TSS_ADDRESSV]));
            glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, t[TSS_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, MinFilter(t[TSS_MINFILTER], t[TSS_MIPFILTER]));
            glBindSampler(GLuint(s), smp);
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

// Any non-zero coordinate index in the low 16 bits selects the second set: index 1 or 5 both give
// 1. With stage 0 disabled, all stage 1 entries are zeroed, so unused stage 1 states do not create
// extra programs.
DeviceGL::ProgramKey DeviceGL::CurrentProgramKey() const
{
    ProgramKey k{};
    for (int s = 0; s < 2; ++s) {
        const uint32_t* t = m_tss[s];
        uint32_t* o = &k[size_t(s) * 8];
        o[0] = t[TSS_COLOROP];
        o[1] = t[TSS_COLORARG1];
        o[2] = t[TSS_COLORARG2];
        o[3] = t[TSS_ALPHAOP];
        o[4] = t[TSS_ALPHAARG1];
        o[5] = t[TSS_ALPHAARG2];
        o[6] = (t[TSS_TEXCOORDINDEX] & 0xFFFF) ? 1 : 0;
        o[7] = m_textures[s] ? 1 : 0;
    }
    // A disabled stage 0 ends the cascade: stage 1 does not matter then.
    if (k[0] == TOP_DISABLE)
        std::fill(k.begin() + 8, k.begin() + 16, 0u);
    k[16] = m_rs[RS_SPECULARENABLE] ? 1 : 0;
    k[17] = m_rs[RS_FOGENABLE] ? 1 : 0;
    return k;
}

DeviceGL::SceneProgram* DeviceGL::ProgramFor(const ProgramKey& k)
{
    // Each distinct key compiles and links once; later uses are a map lookup.
    auto it = m_programs.find(k);
    if (it != m_programs.end())
        return it->second.get();
    // Every combination of stage states data can name compiles a program of
    // its own; a game needs a handful, hostile data could ask for millions.
    // Past the bound the cache starts over (the bound program stays valid in
    // GL until it is replaced).
    constexpr size_t kMaxPrograms = 256;
    // Clearing the map drops every cached program, including the one now in use. m_program is
    // therefore reset so ApplyState rebinds from the map.
    if (m_programs.size() >= kMaxPrograms) {
        m_programs.clear();
        m_program = nullptr;
    }
    std::ostringstream state;
    // The stage arrays and flags go in as constants with the uniform names the shader body uses,
    // so the compiler folds every branch on them.
    state << "const ivec4 uStageA[2] = ivec4[2](ivec4(" << k[0] << ", " << k[1] << ", " << k[2] << ", " << k[3]
          << "), ivec4(" << k[8] << ", " << k[9] << ", " << k[10] << ", " << k[11] << "));\n";
    state << "const ivec4 uStageB[2] = ivec4[2](ivec4(" << k[4] << ", " << k[5] << ", " << k[6] << ", " << k[7]
          << "), ivec4(" << k[12] << ", " << k[13] << ", " << k[14] << ", " << k[15] << "));\n";
    state << "const int uSpecularEnable = " << k[16] << ";\nconst int uFogEnable = " << k[17] << ";\n";
    std::string fs = kSceneFS;
    fs.replace(fs.find("@STATE@"), 7, state.str());
    auto program = std::make_unique<SceneProgram>();
    program->program.reset(LinkProgram(kSceneVS, fs.c_str()));
    // A failed build is not cached. It is retried only when render or stage state next changes,
    // because ApplyState clears the dirty flags anyway.
    if (!program->program.get())
        return nullptr;
    GLuint p = program->program.get();
    program->uScreen = glGetUniformLocation(p, "uScreen");
    program->uTFactor = glGetUniformLocation(p, "uTFactor");
    program->uFogColor = glGetUniformLocation(p, "uFogColor");
    // The program is bound here only to set its two texture-unit uniforms; ApplyState binds the
    // right program afterwards.
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(p, "uTex1"), 1);
    SceneProgram* raw = program.get();
    m_programs.emplace(k, std::move(program));
    return raw;
}

HResult DeviceGL::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t startIndex, uint32_t primitiveCount)
{
    // Only indexed triangle lists are drawn, and both buffers must be set and unlocked.
    if (type != PT_TRIANGLELIST || !m_stream || !m_indices || m_stride == 0)
        return GFXERR_INVALIDCALL;
    if (m_stream->IsLocked() || m_indices->IsLocked())
        return GFXERR_INVALIDCALL;
    uint32_t indexSize = m_indexFormat == FMT_INDEX32 ? 4 : 2;
    // Example: start index 6, 10 triangles, 16-bit indices give (6 + 30) * 2 = 72 bytes. Base
    // vertex 4, minIndex 0, 100 vertices at stride 28 give (4 + 0 + 100) * 28 = 2912 bytes. Both
    // ends must fit within the buffers.
    uint64_t indexEnd = (uint64_t(startIndex) + uint64_t(primitiveCount) * 3) * indexSize;
    uint64_t vertexEnd = (uint64_t(m_baseVertex) + minIndex + numVertices) * m_stride;
    if (indexEnd > m_indices->GetLength() || vertexEnd > m_stream->GetLength())
        return GFXERR_INVALIDCALL;
    ++m_drawCalls;
    if (m_lost || primitiveCount == 0)
        return GFX_OK;
    MakeCurrent();
    // State comes first: it binds the back buffer and keeps the presented picture. ApplyLayout
    // follows, so the index buffer is bound inside the vertex array before Upload rebinds it.
    ApplyState();
    ApplyLayout();
    m_stream->Upload(GL_ARRAY_BUFFER, uint32_t(vertexEnd));
    m_indices->Upload(GL_ELEMENT_ARRAY_BUFFER, uint32_t(indexEnd));
    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(primitiveCount * 3),
                             indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(uintptr_t(startIndex) * indexSize), GLint(m_baseVertex));
    return GFX_OK;
}

// Depth and stencil arguments are ignored, since there is no depth-stencil buffer. Rectangles use
// the back buffer's coordinates, top row 0, which match framebuffer rows. Each rectangle is
// clipped to the viewport: (-10, 5, 50, 40) in a 640x480 viewport scissors (0, 5, 50, 35).
HResult DeviceGL::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float, uint32_t)
{
    if (!(flags & CLEAR_TARGET))
        return (flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) ? GFXERR_INVALIDCALL : GFX_OK;
    if (flags & (CLEAR_ZBUFFER | CLEAR_STENCIL))
        return GFXERR_INVALIDCALL; // there is no depth-stencil buffer
    if (m_lost)
        return GFX_OK;
    MakeCurrent();
    // Every pixel is written when no rectangles are given and the viewport
    // is the whole back buffer: what it held then does not matter.
    const bool whole = (count == 0 || !rects) && m_viewport.x == 0 && m_viewport.y == 0 &&
                       m_viewport.width == m_pp.backBufferWidth && m_viewport.height == m_pp.backBufferHeight;
    // A whole clear lets the two buffers swap rather than copy.
    KeepPresentedPicture(whole);
    glBindFramebuffer(GL_FRAMEBUFFER, m_backFbo.get());
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Formats without alpha clear alpha to 1 whatever the colour's top byte holds.
    float a = BackBufferHasAlpha() ? float(color >> 24) / 255.0f : 1.0f;
    glClearColor(float((color >> 16) & 255) / 255.0f, float((color >> 8) & 255) / 255.0f,
                 float(color & 255) / 255.0f, a);
    auto clearRect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        l = std::max(l, int32_t(m_viewport.x));
        t = std::max(t, int32_t(m_viewport.y));
        r = std::min(r, int32_t(m_viewport.x + m_viewport.width));
        b = std::min(b, int32_t(m_viewport.y + m_viewport.height));
        if (r <= l || b <= t)
            return;
        glScissor(l, t, r - l, b - t);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    if (count == 0 || !rects) {
        clearRect(0, 0, int32_t(m_pp.backBufferWidth), int32_t(m_pp.backBufferHeight));
    } else {
        for (uint32_t i = 0; i < count; ++i)
            clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    // The scene state sets its own mask and scissor again at the next draw.
    m_rsDirty = true;
    return GFX_OK;
}

// Packs the three channels into 256 RGBA texels; the alpha of 65535 is never read. The alignment
// goes back to 4 afterwards, which texture uploads also set for themselves.
void DeviceGL::UploadGamma()
{
    if (!m_gammaDirty)
        return;
    m_gammaDirty = false;
    uint16_t lut[256 * 4];
    for (int i = 0; i < 256; ++i) {
        lut[i * 4 + 0] = m_gamma.red[i];
        lut[i * 4 + 1] = m_gamma.green[i];
        lut[i * 4 + 2] = m_gamma.blue[i];
        lut[i * 4 + 3] = 65535;
    }
    glBindTexture(GL_TEXTURE_2D, m_gammaTex.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_SHORT, lut);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Draws PresentedTexture into targetFbo at the given viewport. The sampler on unit 0 is unbound so
// the filter set on the texture itself applies. The scene's state, stage bindings and layout are
// then marked for resending.
void DeviceGL::DrawPresentPass(GLuint targetFbo, int x, int y, int w, int h, bool flip, bool linear)
{
    if (!m_gammaIdentity)
        UploadGamma();
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(x, y, w, h);
    if (m_gammaIdentity) {
        glUseProgram(m_presentPlain.get());
        glUniform1i(m_uFlipPlain, flip ? 1 : 0);
    } else {
        glUseProgram(m_present.get());
        glUniform1i(m_uFlip, flip ? 1 : 0);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, m_gammaTex.get());
    }
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, PresentedTexture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glBindVertexArray(m_presentVao.get());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The scene's bindings and states are sent again at the next draw.
    m_rsDirty = m_tssDirty = m_layoutDirty = true;
    m_boundVB = m_boundIB = 0;
}

// A limit of 0 turns pacing off. A negative limit paces only without vsync, at the desktop refresh
// rate or at 60. Example: a 1,000,000,000 Hz counter and a limit of 60 give a period of 16,666,666
// ticks. After 10 ms, 6,666,666 ticks remain, so the code sleeps 6 ms and spins for the rest.
void DeviceGL::PaceFrame()
{
    int limit = FrameLimit();
    if (limit == 0 || (limit < 0 && m_vsync))
        return;
    if (limit < 0) {
        SDL_DisplayMode mode;
        limit = (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) ? mode.refresh_rate : 60;
    }
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = freq / uint64_t(limit);
    uint64_t now = SDL_GetPerformanceCounter();
    if (m_lastPresent && now - m_lastPresent < period) {
        uint64_t waitTicks = period - (now - m_lastPresent);
        SDL_Delay(uint32_t(waitTicks * 1000 / freq));
        while (SDL_GetPerformanceCounter() - m_lastPresent < period) {
        }
        now = SDL_GetPerformanceCounter();
    }
    m_lastPresent = now;
}

// The rectangle and window arguments are ignored. A device lost to minimising returns DEVICELOST
// without drawing, and the picture always fills the rectangle GetPictureRect gives.
HResult DeviceGL::Present(const Rect*, const Rect*, WindowHandle, const void*)
{
    NoteMinimised();
    if (m_lost)
        return GFXERR_DEVICELOST;
    MakeCurrent();
    GLsizei w = GLsizei(m_pp.backBufferWidth), h = GLsizei(m_pp.backBufferHeight);
    // The front buffer is now the back buffer's picture: it is copied out
    // only when the back buffer next changes.
    m_frontPending = true;

    int dw = 0, dh = 0;
    GetDrawableSize(m_window, dw, dh);
    PictureRect r = GetPictureRect(m_window);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Only the bars beside a letterboxed picture need the black clear.
    if (r.x > 0 || r.y > 0 || r.width < dw || r.height < dh) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, dw, dh);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_rsDirty = true;
    }
    if (r.width > 0 && r.height > 0) {
        // Whole-number scales stay sharp; anything else is filtered.
        bool exact = r.width % w == 0 && r.height % h == 0;
        // The drawable's row 0 is its bottom row.
        DrawPresentPass(0, r.x, dh - r.y - r.height, r.width, r.height, true, !exact);
    }
    // Pacing happens after the swap, so m_lastPresent marks when each frame was handed over.
    SDL_GL_SwapWindow(m_sdlWindow);
    PaceFrame();
    return GFX_OK;
}

HResult DeviceGL::GetFrontBuffer(Surface* dest)
{
    // dest must be a surface this device created with CreateImageSurface, in A8R8G8B8 at exactly
    // the back-buffer size.
    auto* s = static_cast<SurfaceMem*>(dest);
    if (!s || s->GetFormat() != FMT_A8R8G8B8 || s->Width() != m_pp.backBufferWidth ||
        s->Height() != m_pp.backBufferHeight)
        return GFXERR_INVALIDCALL;
    MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, PresentedFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL's row length counts pixels, so the surface's padded byte pitch is divided by 4.
    // Framebuffer row 0 is the picture's top, so rows land top first.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(s->Pitch() / 4));
    glReadPixels(0, 0, GLsizei(s->Width()), GLsizei(s->Height()), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, s->Bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The visible picture is opaque whatever the back buffer's alpha held.
    for (uint32_t y = 0; y < s->Height(); ++y) {
        uint8_t* row = s->Bits() + size_t(y) * s->Pitch();
        for (uint32_t x = 0; x < s->Width(); ++x)
            row[x * 4 + 3] = 255;
    }
    return GFX_OK;
}

// Tight rows, top first, with alpha as stored: 1 for formats without alpha. This is the back
// buffer even after a present, unlike GetFrontBuffer.
std::vector<uint32_t> DeviceGL::ReadBackBuffer()
{
    MakeCurrent();
    std::vector<uint32_t> px(size_t(m_pp.backBufferWidth) * m_pp.backBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, GLsizei(m_pp.backBufferWidth), GLsizei(m_pp.backBufferHeight), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
    return px;
}

// Runs the present pass unflipped and unfiltered into a temporary target at the back-buffer size,
// so the pixels include the gamma ramp but no window scaling.
std::vector<uint32_t> DeviceGL::ReadPresentedPicture()
{
    MakeCurrent();
    GLsizei w = GLsizei(m_pp.backBufferWidth), h = GLsizei(m_pp.backBufferHeight);
    gl::Tex tex(gl::NewTexture());
    glBindTexture(GL_TEXTURE_2D, tex.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl::Framebuffer fbo(gl::NewFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex.get(), 0);
    DrawPresentPass(fbo.get(), 0, 0, w, h, false, false);
    std::vector<uint32_t> px(size_t(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return px;
}

// ------------------------------------------------------------- factory impl
struct KnownSize {
    uint32_t w, h;
};
// Candidate mode sizes; Init offers each one that fits within the desktop.
constexpr KnownSize kModeSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

// Returns 0 when the file is missing or empty. Base 16 also accepts a leading "0x".
uint32_t ReadHexFile(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text))
        return 0;
    return uint32_t(std::strtoul(text.c_str(), nullptr, 16));
}

// The GL library is loaded before the probe window so it stays loaded. The probe's context is
// queried and the previous context restored. The version is checked only after the probe is
// destroyed, so a failure does not leave the probe alive.
bool Direct3DGL::Init()
{
    if (!AcquireSDLVideo())
        return false;
    m_sdl = true;
    // Hold the GL driver for this object's life: otherwise destroying the
    // probe window below unloads it, and the device's window loads and
    // initialises it all over again (several milliseconds of start-up).
    m_glLibrary = SDL_GL_LoadLibrary(nullptr) == 0;

    // The adapter is whatever OpenGL renders with: ask a small hidden
    // window's context for its name and limits.
    gl::SetContextAttributes();
    gl::ProbeWindow probe(SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
    if (!probe)
        return false;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    gl::Context ctx(SDL_GL_CreateContext(probe.get()));
    if (!ctx)
        return false;
    SDL_GL_MakeCurrent(probe.get(), ctx.get());
    GLint major = 0, minor = 0, maxTex = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    m_identifier.description = renderer ? renderer : "";
    m_identifier.driver = version ? version : "";
    SDL_GL_MakeCurrent(previousWindow, previous);
    ctx.reset();
    probe.reset();
    if (major * 10 + minor < 33)
        return false;

    // Software renderers have no PCI identity; a hardware one is the DRM
    // card the kernel knows.
    const std::string& d = m_identifier.description;
    // The renderer name decides: these substrings mark a software renderer, whose vendor and
    // device ids stay as initialised.
    bool software = d.find("llvmpipe") != std::string::npos || d.find("softpipe") != std::string::npos ||
                    d.find("Software") != std::string::npos;
    if (!software) {
        m_identifier.vendorId = ReadHexFile("/sys/class/drm/card0/device/vendor");
        m_identifier.deviceId = ReadHexFile("/sys/class/drm/card0/device/device");
    }

    SDL_DisplayMode desk{};
    // If there is no desktop mode, or its size is unusable, the code assumes 1024x768 at 60 Hz in
    // 32 bits.
    if (SDL_GetDesktopDisplayMode(0, &desk) != 0 || desk.w <= 0 || desk.h <= 0) {
        desk.w = 1024;
        desk.h = 768;
        desk.refresh_rate = 60;
        desk.format = SDL_PIXELFORMAT_RGB888;
    }
    m_desktop.width = uint32_t(desk.w);
    m_desktop.height = uint32_t(desk.h);
    m_desktop.refreshRate = desk.refresh_rate > 0 ? uint32_t(desk.refresh_rate) : 60;
    // A 16-bit desktop reports R5G6B5; any other depth reports X8R8G8B8.
    m_desktop.format = SDL_BITSPERPIXEL(desk.format) == 16 ? FMT_R5G6B5 : FMT_X8R8G8B8;

    // Full-screen modes are emulated (scaled into the desktop), so the
    // common sizes up to the desktop's are offered in 16 and 32 bits.
    bool desktopListed = false;
    // Example: a 1366x768 desktop keeps 640x480, 800x600, 1024x768, 1280x720 and 1366x768, which
    // is 10 modes. The desktop size is among them, so it is not added again.
    for (const KnownSize& s : kModeSizes) {
        if (s.w > m_desktop.width || s.h > m_desktop.height)
            continue;
        desktopListed |= s.w == m_desktop.width && s.h == m_desktop.height;
        m_modes.push_back({s.w, s.h, m_desktop.refreshRate, FMT_R5G6B5});
        m_modes.push_back({s.w, s.h, m_desktop.refreshRate, FMT_X8R8G8B8});
    }
    if (!desktopListed) {
        m_modes.push_back({m_desktop.width, m_desktop.height, m_desktop.refreshRate, FMT_R5G6B5});
        m_modes.push_back({m_desktop.width, m_desktop.height, m_desktop.refreshRate, FMT_X8R8G8B8});
    }

    m_caps.caps2 = CAPS2_CANRENDERWINDOWED | CAPS2_FULLSCREENGAMMA;
    m_caps.rasterCaps = PRASTERCAPS_FOGVERTEX;
    m_caps.textureCaps = PTEXTURECAPS_ALPHA | PTEXTURECAPS_MIPMAP;
    m_caps.textureOpCaps = TEXOPCAPS_DISABLE | TEXOPCAPS_SELECTARG1 | TEXOPCAPS_SELECTARG2 | TEXOPCAPS_MODULATE |
                           TEXOPCAPS_MODULATE2X | TEXOPCAPS_MODULATE4X | TEXOPCAPS_ADD | TEXOPCAPS_ADDSIGNED |
                           TEXOPCAPS_ADDSIGNED2X | TEXOPCAPS_SUBTRACT | TEXOPCAPS_ADDSMOOTH | TEXOPCAPS_DOTPRODUCT3;
    m_caps.textureAddressCaps = PTADDRESSCAPS_WRAP | PTADDRESSCAPS_MIRROR | PTADDRESSCAPS_CLAMP;
    // The texture limit is at least 64 even if GL reports less.
    m_caps.maxTextureWidth = uint32_t(std::max(maxTex, 64));
    m_caps.maxTextureHeight = uint32_t(std::max(maxTex, 64));
    m_caps.maxTextureBlendStages = 2;
    m_caps.maxSimultaneousTextures = 2;
    return true;
}

Direct3DGL::~Direct3DGL()
{
    // Releases in reverse order of Init, and only what Init acquired.
    if (m_glLibrary)
        SDL_GL_UnloadLibrary();
    if (m_sdl)
        ReleaseSDLVideo();
}

HResult Direct3DGL::CreateDevice(uint32_t adapter, DeviceType type, WindowHandle focusWindow, uint32_t,
                                 PresentParameters& pp, Device** out)
{
    if (!out)
        return GFXERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || type != DEVTYPE_HAL)
        return GFXERR_INVALIDCALL;
    // The device window wins over the focus window, and it must be a game window.
    WindowHandle window = pp.deviceWindow ? pp.deviceWindow : focusWindow;
    if (!IsGameWindow(window))
        return GFXERR_INVALIDCALL;
    // A windowed device with a zero size takes the window's client size, and an unknown format
    // takes the desktop's.
    if (pp.windowed && (pp.backBufferWidth == 0 || pp.backBufferHeight == 0)) {
        int w = 0, h = 0;
        GetClientSize(window, w, h);
        pp.backBufferWidth = uint32_t(w);
        pp.backBufferHeight = uint32_t(h);
    }
    if (pp.windowed && pp.backBufferFormat == FMT_UNKNOWN)
        pp.backBufferFormat = m_desktop.format;
    if (pp.backBufferWidth == 0 || pp.backBufferHeight == 0 || !IsDisplayFormat(pp.backBufferFormat) ||
        pp.backBufferWidth > m_caps.maxTextureWidth || pp.backBufferHeight > m_caps.maxTextureHeight)
        return GFXERR_INVALIDCALL;
    if (!pp.windowed) {
        // A full-screen back buffer must be one of the offered modes.
        bool offered = false;
        for (const DisplayMode& m : m_modes)
            offered |= m.width == pp.backBufferWidth && m.height == pp.backBufferHeight &&
                       m.format == (pp.backBufferFormat == FMT_A8R8G8B8 ? FMT_X8R8G8B8 : pp.backBufferFormat);
        if (!offered)
            return GFXERR_INVALIDCALL;
    }
    auto* device = new DeviceGL(this, window, m_caps);
    if (!device->Init(pp)) {
        // On failure the device is released rather than deleted, since its reference on the
        // factory and its GL objects go in the destructor.
        device->Release();
        return GFXERR_NOTAVAILABLE;
    }
    *out = device;
    return GFX_OK;
}

} // namespace

Direct3D* CreateDirect3D(uint32_t sdkVersion)
{
    // The version must match GFX_SDK_VERSION exactly; on any failure the caller gets null.
    if (sdkVersion != GFX_SDK_VERSION)
        return nullptr;
    auto* d3d = new Direct3DGL();
    if (!d3d->Init()) {
        d3d->Release();
        return nullptr;
    }
    return d3d;
}

// Affects every device from its next present; 0 turns pacing off and a negative value restores the
// default.
void SetFrameLimit(int framesPerSecond) { FrameLimit() = framesPerSecond; }
// 0 restores the real limits in reported capabilities.
void SetReportedTextureSizeLimit(uint32_t edge) { ReportedTextureLimit() = edge; }
int GetFrameLimit() { return FrameLimit(); }

} // namespace tsr::gfx

// Pixels drawn through the engine's scene and quad operations, read back
// from the headless device.
#include <cmath>
#include <cstring>
#include <functional>

#include "gfx_fixture.h"

using namespace tsr::gfx;

namespace {

// Each test starts in an open scene on an 800 x 600 screen cleared to black, with diffuse-only
// stage settings. Finish closes the scene and returns the back buffer.
class RenderTest : public gfxtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Init(2, false); // 800 x 600, 32 bits, full screen
        engine->SceneBegin();
        engine->SceneClearScreen(0, 0, 0);
        DiffuseOnly();
    }
    void TearDown() override
    {
        // The scene is closed only if a batch is still open. A test that already called Finish, or
        // that stopped on a failed ASSERT, is handled the same way.
        if (engine && engine->VQuadBatchIsOpen())
            engine->SceneEnd();
        EngineTest::TearDown();
    }
    // Ends the scene and returns the back buffer.
    std::vector<uint32_t> Finish()
    {
        engine->SceneEnd();
        return Pixels();
    }
    // A texture of w x h ARGB texels, bound to `stage` on the device.
    Texture* MakeTexture(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t, uint32_t)>& texel,
                         uint32_t stage = 0)
    {
        Texture* t = nullptr;
        // Builds a one-level A8R8G8B8 texture by writing each texel at its row's pitch offset.
        // Rows can be wider than w x 4 bytes.
        EXPECT_EQ(Dev()->CreateTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), GFX_OK);
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, lr, nullptr, 0), GFX_OK);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &(const uint32_t&)texel(x, y), 4);
        t->UnlockRect(0);
        // Quads already queued are flushed before the texture changes, so they draw with the stage
        // state they were submitted under.
        engine->VQuadBatchFlush();
        Dev()->SetTexture(stage, t);
        t->Release(); // the stage keeps it
        return t;
    }
};

TEST_F(RenderTest, QuadEdgesAreExact)
{
    // Covers x from 10 to 39 and y from 20 to 59. The end bounds are exclusive in the checks
    // below.
    Quad(10, 20, 30, 40, 0xFFFF0000);
    Quad(798, 598, 2, 2, 0xFF00FF00); // the last pixels of the screen
    auto px = Finish();
    // Rows near the red quad are checked one by one. Further down the step widens to 50 to keep
    // the loop short.
    for (uint32_t y = 0; y < 600; y += (y > 70 && y < 590) ? 50 : 1)
        for (uint32_t x = 0; x < 800; ++x) {
            uint32_t expected = 0;
            if (x >= 10 && x < 40 && y >= 20 && y < 60)
                expected = 0xFF0000;
            if (x >= 798 && y >= 598)
                expected = 0x00FF00;
            // ASSERT stops at the first wrong pixel, so one bad edge does not print thousands of
            // failures.
            ASSERT_EQ(At(px, x, y), expected) << x << "," << y;
        }
}

TEST_F(RenderTest, OneToOneTexturingIsTexelExactEvenWithLinearFiltering)
{
    // Red and green grow 30 per texel step, at most 210 for 8 texels, so each stays in its byte.
    // Blue is fixed at 0x55.
    auto texel = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 30u) << 16 | (y * 30u) << 8 | 0x55u; };
    MakeTexture(8, 8, texel);
    Dev()->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    Dev()->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    // Linear filtering is on, yet each screen pixel must sample exactly one texel because the 8 x
    // 8 quad maps 1:1 onto the 8 x 8 texture.
    Dev()->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
    Dev()->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
    Quad(100, 50, 8, 8, 0xFFFFFFFF);
    auto px = Finish();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(At(px, 100 + x, 50 + y), texel(x, y) & 0xFFFFFF) << x << "," << y;
    // The pixels just outside the quad on either side stay black, so no filtering bleeds past the
    // quad.
    EXPECT_EQ(At(px, 99, 50), 0u);
    EXPECT_EQ(At(px, 108, 57), 0u);
}

// Texels live in GL between locks: a lock after an unlock reads them back in
// the texture's own format, and a level never written is opaque black.
TEST_F(RenderTest, TexelsKeepTheirBytesAcrossLocksInEveryFormat)
{
    // The 12 formats cover 8-, 16- and 32-bit layouts with and without alpha, plus alpha-only and
    // luminance formats.
    const Format formats[] = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5,   FMT_X1R5G5B5, FMT_A1R5G5B5, FMT_A4R4G4B4,
                              FMT_X4R4G4B4, FMT_A8R3G3B2, FMT_R3G3B2, FMT_A8,       FMT_L8,       FMT_A8L8};
    const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0x80FF8000u, 0x00123456u, 0xC0A0B0C0u, 0x7F00FF00u};
    for (Format f : formats) {
        SCOPED_TRACE(int(f));
        const uint32_t bpp = BytesPerPixel(f);
        Texture* t = nullptr;
        // A 6 x 4 texture with 2 levels; level 1 is 3 x 2 (6 >> 1, 4 >> 1).
        ASSERT_EQ(Dev()->CreateTexture(6, 4, 2, 0, f, POOL_MANAGED, &t), GFX_OK);
        std::vector<uint8_t> black(bpp), written;
        // Opaque black in this format's own bytes. Every texel of a level never written must equal
        // it.
        ARGBToPixel(f, 0xFF000000u, black.data());
        for (uint32_t level = 0; level < 2; ++level) {
            const uint32_t w = 6 >> level, h = 4 >> level;
            LockedRect lr;
            ASSERT_EQ(t->LockRect(level, lr, nullptr, 0), GFX_OK);
            auto* bits = static_cast<uint8_t*>(lr.bits);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    ASSERT_EQ(std::memcmp(bits + y * lr.pitch + x * bpp, black.data(), bpp), 0) << x << "," << y;
            // Colours as this format stores them, so they can come back exactly.
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    ARGBToPixel(f, colours[(x + y * w + level) % 6], bits + y * lr.pitch + x * bpp);
            if (level == 0)
                written.assign(bits, bits + size_t(lr.pitch) * h);
            ASSERT_EQ(t->UnlockRect(level), GFX_OK);
        }
        // Read back twice: the second lock keeps its copy in memory.
        for (int again = 0; again < 2; ++again) {
            LockedRect lr;
            ASSERT_EQ(t->LockRect(0, lr, nullptr, 0), GFX_OK);
            auto* bits = static_cast<uint8_t*>(lr.bits);
            // Both read-backs must return the same bytes. The second lock must come from the kept
            // copy, not from converting again.
            EXPECT_EQ(std::vector<uint8_t>(bits, bits + size_t(lr.pitch) * 4), written);
            ASSERT_EQ(t->UnlockRect(0), GFX_OK);
        }
        // A lock of a part leaves the rest as it was.
        const Rect part{2, 1, 4, 3};
        LockedRect lr;
        ASSERT_EQ(t->LockRect(0, lr, &part, 0), GFX_OK);
        // With a part rect the locked pointer starts at the rect's top-left corner, so this writes
        // texel (2, 1).
        ARGBToPixel(f, 0xFFFFFFFFu, static_cast<uint8_t*>(lr.bits));
        ASSERT_EQ(t->UnlockRect(0), GFX_OK);
        ASSERT_EQ(t->LockRect(0, lr, nullptr, 0), GFX_OK);
        std::vector<uint8_t> expected = written;
        // The expected image is the earlier bytes with only texel (2, 1), row 1 and column 2,
        // changed to white.
        ARGBToPixel(f, 0xFFFFFFFFu, expected.data() + 1 * lr.pitch + 2 * bpp);
        auto* bits = static_cast<uint8_t*>(lr.bits);
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + size_t(lr.pitch) * 4), expected);
        ASSERT_EQ(t->UnlockRect(0), GFX_OK);
        t->Release();
    }
}

TEST_F(RenderTest, ATextureNeverLockedDrawsOpaqueBlack)
{
    // A red background shows whether the texture's texels are opaque. A transparent texel would
    // let the red through under alpha blending.
    engine->SceneClearScreen(1, 0, 0);
    Texture* t = nullptr;
    ASSERT_EQ(Dev()->CreateTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), GFX_OK);
    Dev()->SetTexture(0, t);
    t->Release();
    Dev()->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    Dev()->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    Dev()->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    Dev()->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    Dev()->SetRenderState(RS_ALPHABLENDENABLE, 1);
    Dev()->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    Dev()->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    Quad(10, 10, 8, 8, 0xFFFFFFFF);
    auto px = Finish();
    // Inside the quad the fresh texture gives opaque black, which covers the red completely.
    // Outside, at (30, 30), the red stays.
    EXPECT_EQ(At(px, 13, 13), 0u);
    EXPECT_EQ(At(px, 30, 30), 0xFF0000u);
}

TEST_F(RenderTest, AQuadSubmittedTwiceMovesHalfAPixelEachTime)
{
    // The shift is applied to the stored quad: the second copy lands one
    // whole pixel up and to the left of the position that was set.
    engine->VQuadSetPos(50, 50, 10, 10, 0.5f);
    engine->VQuadSetColor(1, 1, 1, 1);
    engine->SceneRender();
    engine->VQuadSetColor(0, 0, 1, 1);
    engine->SceneRender();
    auto px = Finish();
    // The first copy covers 50 to 59 and the second 49 to 58. So 49 and 58 show the later blue
    // quad, 59 only the white one, and 60 neither.
    EXPECT_EQ(At(px, 49, 49), 0x0000FFu);
    EXPECT_EQ(At(px, 58, 58), 0x0000FFu);
    EXPECT_EQ(At(px, 59, 59), 0xFFFFFFu);
    EXPECT_EQ(At(px, 60, 60), 0u);
}

TEST_F(RenderTest, MirroredQuadsAreCulledLikeTheDefaultState)
{
    engine->VQuadSetPos(10, 10, 10, 10, 0.5f);
    engine->VQuadSetColor(1, 1, 1, 1);
    // Scaling by -1 about (15, 15) maps the 10..20 square onto itself turned half a turn. A point
    // mirror keeps the winding, so it is drawn.
    engine->VQuadScale(15, 15, -1); // point-mirrored: still clockwise, drawn
    engine->SceneRender();
    engine->VQuadSetPos(30, 10, 10, 10, 0.5f);
    engine->VQuadSetColor(1, 1, 1, 1);
    // Swapping the left and right x values reverses the vertex order on screen, which is the
    // culled winding.
    engine->VQuadSetPosByVertex(0, 40, 10, 0.5f); // mirrored left to right
    engine->VQuadSetPosByVertex(1, 30, 10, 0.5f);
    engine->VQuadSetPosByVertex(2, 30, 20, 0.5f);
    engine->VQuadSetPosByVertex(3, 40, 20, 0.5f);
    engine->SceneRender();
    auto px = Finish();
    EXPECT_EQ(At(px, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(At(px, 35, 15), 0u); // counter-clockwise on screen: culled
}

// ---------------------------------------------------------------- blending

struct BlendCase {
    uint32_t src, dst;
};

// Reference model of one blend factor for channel ch, with colours as floats from 0 to 1 and alpha
// at index 3. An unknown factor gives 0.
float Factor(uint32_t f, const float s[4], const float d[4], int ch)
{
    switch (f) {
    case BLEND_ZERO:
        return 0;
    case BLEND_ONE:
        return 1;
    case BLEND_SRCCOLOR:
        return s[ch];
    case BLEND_INVSRCCOLOR:
        return 1 - s[ch];
    case BLEND_SRCALPHA:
        return s[3];
    case BLEND_INVSRCALPHA:
        return 1 - s[3];
    case BLEND_DESTALPHA:
        return d[3];
    case BLEND_INVDESTALPHA:
        return 1 - d[3];
    case BLEND_DESTCOLOR:
        return d[ch];
    case BLEND_INVDESTCOLOR:
        return 1 - d[ch];
    // Source alpha saturated by the room left in the destination. With the opaque background here,
    // 1 - d[3] is 0, so this factor is 0.
    case BLEND_SRCALPHASAT:
        return std::min(s[3], 1 - d[3]);
    }
    return 0;
}

TEST_F(RenderTest, EveryBlendFactorAsSourceAndAsDestination)
{
    // Background (0x40, 0x80, 0xC0) with the opaque alpha of a 32-bit
    // screen without alpha bits; source (0xFF, 0x60, 0x20) at alpha 0x80.
    std::vector<BlendCase> cases;
    // Walks every factor value between BLEND_ZERO and BLEND_SRCALPHASAT, so the enum must be
    // contiguous over that range. Each factor is tested as source, as destination, and as source
    // over inverse source alpha.
    for (uint32_t f = BLEND_ZERO; f <= BLEND_SRCALPHASAT; ++f) {
        cases.push_back({f, BLEND_ZERO});
        cases.push_back({BLEND_ONE, f});
        cases.push_back({f, BLEND_INVSRCALPHA});
    }
    cases.push_back({BLEND_SRCALPHA, BLEND_INVSRCALPHA});
    cases.push_back({BLEND_DESTCOLOR, BLEND_SRCCOLOR});

    const float s[4] = {1.0f, float(0x60) / 255, float(0x20) / 255, float(0x80) / 255};
    const float d[4] = {float(0x40) / 255, float(0x80) / 255, float(0xC0) / 255, 1.0f};
    Dev()->SetRenderState(RS_ALPHABLENDENABLE, 1);
    int i = 0;
    for (const BlendCase& c : cases) {
        engine->VQuadBatchFlush();
        Dev()->SetRenderState(RS_SRCBLEND, c.src);
        Dev()->SetRenderState(RS_DESTBLEND, c.dst);
        // The background quad is drawn with blending off so it lands exactly. The flush before
        // turning blending back on keeps it out of the blended batch.
        Dev()->SetRenderState(RS_ALPHABLENDENABLE, 0);
        Quad(float(4 * i), 0, 4, 4, 0xFF4080C0);
        engine->VQuadBatchFlush();
        Dev()->SetRenderState(RS_ALPHABLENDENABLE, 1);
        // Each case gets its own 4-pixel-wide column at x = 4i.
        Quad(float(4 * i), 0, 4, 4, 0x80FF6020);
        ++i;
    }
    auto px = Finish();
    i = 0;
    for (const BlendCase& c : cases) {
        uint32_t got = At(px, 4 * i + 1, 1);
        for (int ch = 0; ch < 3; ++ch) {
            // For source alpha over inverse source alpha, red is 1 x 0.502 + 0.251 x 0.498 =
            // 0.627, which gives 160 after x 255 and rounding. Sums above 1 are capped before the
            // conversion.
            float v = s[ch] * Factor(c.src, s, d, ch) + d[ch] * Factor(c.dst, s, d, ch);
            int expected = int(std::lround(std::min(1.0f, v) * 255));
            // Channel 0 is red at bit 16, 1 is green at bit 8, and 2 is blue at bit 0.
            int value = int((got >> (16 - 8 * ch)) & 255);
            EXPECT_NEAR(value, expected, 1) << "src " << c.src << " dst " << c.dst << " channel " << ch;
        }
        ++i;
    }
}

// ---------------------------------------------------------------- stages

struct StageCase {
    // One texture stage setup and the colour it must produce.
    const char* name;
    uint32_t op0, a01, a02;   // stage 0 colour op and arguments
    uint32_t op1, a11, a12;   // stage 1 (TOP_DISABLE: off)
    // Worked values: modulate gives 0x20 x 0x80 / 255 = 0x10 per channel, add gives 0x20 + 0x80 =
    // 0xA0, and subtract gives 0x40 - 0x80, clamped to 0.
    uint32_t expected;        // RGB
};

TEST_F(RenderTest, EachStageOperationAndArgument)
{
    // diffuse 0x806040, texture 0x204080 (both stages), factor 0x102030,
    // specular 0x404040.
    const StageCase cases[] = {
        {"select diffuse", TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_DISABLE, 0, 0, 0x806040},
        {"select current at stage 0 is diffuse", TOP_SELECTARG2, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, 0, 0, 0x806040},
        {"select texture", TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, TOP_DISABLE, 0, 0, 0x204080},
        {"select factor", TOP_SELECTARG2, TA_DIFFUSE, TA_TFACTOR, TOP_DISABLE, 0, 0, 0x102030},
        {"select specular", TOP_SELECTARG1, TA_SPECULAR, TA_DIFFUSE, TOP_DISABLE, 0, 0, 0x404040},
        {"modulate", TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_DISABLE, 0, 0, 0x101820},
        {"add saturates", TOP_ADD, TA_TEXTURE, TA_DIFFUSE, TOP_DISABLE, 0, 0, 0xA0A0C0},
        {"subtract clamps at 0", TOP_SUBTRACT, TA_DIFFUSE, TA_TEXTURE, TOP_DISABLE, 0, 0, 0x602000},
        {"stage 1 adds the factor to current", TOP_SELECTARG1, TA_DIFFUSE, 0, TOP_ADD, TA_CURRENT, TA_TFACTOR, 0x908070},
        {"stage 1 modulates with its texture", TOP_SELECTARG1, TA_DIFFUSE, 0, TOP_MODULATE, TA_TEXTURE, TA_CURRENT,
         0x101820},
        {"disabled stage 0 shows diffuse", TOP_DISABLE, TA_TEXTURE, TA_TEXTURE, TOP_ADD, TA_TFACTOR, TA_TFACTOR,
         0x806040},
    };
    // Both stages get the same 1 x 1 texel 0x204080, so "texture" means the same colour at either
    // stage.
    MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFF204080u; }, 0);
    MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFF204080u; }, 1);
    Dev()->SetRenderState(RS_TEXTUREFACTOR, 0xFF102030);
    int i = 0;
    for (const StageCase& c : cases) {
        engine->VQuadBatchFlush();
        Dev()->SetTextureStageState(0, TSS_COLOROP, c.op0);
        Dev()->SetTextureStageState(0, TSS_COLORARG1, c.a01);
        Dev()->SetTextureStageState(0, TSS_COLORARG2, c.a02);
        Dev()->SetTextureStageState(1, TSS_COLOROP, c.op1);
        Dev()->SetTextureStageState(1, TSS_COLORARG1, c.a11);
        Dev()->SetTextureStageState(1, TSS_COLORARG2, c.a12);
        engine->VQuadSetPos(float(4 * i), 10, 4, 4, 0.5f);
        engine->VQuadSetColor(float(0x80) / 255, float(0x60) / 255, float(0x40) / 255, 1);
        for (int v = 0; v < 4; ++v)
            engine->VQuadGetVertices()[v].specular = 0xFF404040;
        // Both coordinate sets span the whole 0..1 range, so each stage samples its single texel.
        engine->VQuadSetTexCoords(1, 0, 0, 1, 1);
        engine->VQuadSetTexCoords(2, 0, 0, 1, 1);
        engine->SceneRender();
        ++i;
    }
    auto px = Finish();
    i = 0;
    for (const StageCase& c : cases) {
        uint32_t got = At(px, 4 * i + 1, 11);
        // Shifts 0, 8 and 16 compare blue, green and red, each within 1 step for rounding.
        for (int sh = 0; sh <= 16; sh += 8)
            EXPECT_NEAR(int((got >> sh) & 255), int((c.expected >> sh) & 255), 1) << c.name;
        ++i;
    }
}

TEST_F(RenderTest, DotProductGoesToEveryChannel)
{
    // (1, 0.5, 0.5) . (1, 0.5, 0.5) after the signed expansion: 4 x 0.25 = 1.
    MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFFFF8080u; });
    Dev()->SetTextureStageState(0, TSS_COLOROP, TOP_DOTPRODUCT3);
    Dev()->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    Dev()->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    Quad(0, 0, 4, 4, 0xFFFF8080);
    // Perpendicular vectors: 0.
    Quad(4, 0, 4, 4, 0xFF80FF80);
    auto px = Finish();
    // A dot product of 1 goes to all three channels and saturates to white.
    EXPECT_EQ(At(px, 1, 1), 0xFFFFFFu);
    // 0x80 sits just above the midpoint, so the perpendicular case comes out at about 2 of 255
    // instead of exactly 0, hence the tolerance of 2.
    EXPECT_NEAR(int(At(px, 5, 1) & 255), 0, 2);
}

TEST_F(RenderTest, AlphaFromTheStagesReachesBlending)
{
    Dev()->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    Dev()->SetTextureStageState(0, TSS_ALPHAARG1, TA_TFACTOR);
    Dev()->SetRenderState(RS_TEXTUREFACTOR, 0x40FFFFFF);
    Dev()->SetRenderState(RS_ALPHABLENDENABLE, 1);
    Dev()->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    Dev()->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    Quad(0, 0, 4, 4, 0xFFFFFFFF); // diffuse alpha is ignored: factor alpha 0x40 counts
    auto px = Finish();
    // Factor alpha 0x40 blends white over black, so the blue byte is about 0x40.
    EXPECT_NEAR(int(At(px, 1, 1) & 255), 0x40, 1);
}

TEST_F(RenderTest, VertexFogMixesTheFogColourBySpecularAlpha)
{
    engine->VQuadSetVertexFog(true);
    Dev()->SetRenderState(RS_FOGENABLE, 1);
    Dev()->SetRenderState(RS_FOGCOLOR, 0xFF0000FF);
    // The quad's z sets its fog factor. z of 1 means no fog, 0 means full fog, and 0.25 gives 0.25
    // x 255 = about 64 of the quad's own colour.
    const float zs[] = {1.0f, 0.0f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        engine->VQuadSetPos(float(4 * i), 0, 4, 4, zs[i]);
        engine->VQuadSetColor(1, 0, 0, 1);
        engine->SceneRender();
    }
    auto px = Finish();
    EXPECT_EQ(At(px, 1, 1), 0xFF0000u); // fog factor 1: no fog
    EXPECT_EQ(At(px, 5, 1), 0x0000FFu); // 0: all fog
    uint32_t mixed = At(px, 9, 1);       // 64/255 of the red, the rest blue
    // 64 of 255 of the red remains, and the other 191 is the blue fog colour.
    EXPECT_NEAR(int(mixed >> 16), 64, 1);
    EXPECT_NEAR(int(mixed & 255), 191, 1);
}

TEST_F(RenderTest, ViewportClipsAndClearsOnlyItsArea)
{
    // The viewport covers x from 100 to 149 and y from 100 to 139. The clear and the full-screen
    // quad are both cut to it.
    engine->SceneSetViewport(100, 100, 50, 40);
    engine->SceneClearScreen(0, 0, 1);
    Quad(0, 0, 800, 600, 0xFFFFFFFF);
    engine->SceneSetViewport(0, 0, 800, 600);
    auto px = Finish();
    // Just outside the viewport on each side the pixel stays black, not even the blue clear
    // reaches it.
    EXPECT_EQ(At(px, 99, 120), 0u);
    EXPECT_EQ(At(px, 100, 100), 0xFFFFFFu);
    EXPECT_EQ(At(px, 149, 139), 0xFFFFFFu);
    EXPECT_EQ(At(px, 150, 120), 0u);
    EXPECT_EQ(At(px, 120, 140), 0u);
}

// Each case from a fresh full-screen viewport, so that none depends on the
// one before: a negative origin shortens the side, a side past the screen is
// cut at its edge, and what is left below zero becomes zero.
TEST_F(RenderTest, ViewportRequestsAreClampedToTheScreen)
{
    // x, y, w, h is the request, and ex, ey, ew, eh is the viewport the device must end up with.
    struct Case {
        int x, y, w, h;
        uint32_t ex, ey, ew, eh;
    } cases[] = {
        {-10, -10, 100, 100, 0, 0, 90, 90},
        {750, 0, 100, 700, 750, 0, 50, 600},
        {900, 700, 10, 10, 900, 700, 0, 0},
        {900, 10, 10, 10, 900, 10, 0, 10},
        {-500, 10, 100, 10, 0, 10, 0, 10},
        {10, -500, 10, 100, 10, 0, 10, 0},
        {10, 20, -5, 30, 10, 20, 0, 30},
        {10, 20, 30, -7, 10, 20, 30, 0},
        {10, 10, 2147483647, 2147483647, 10, 10, 790, 590},
        {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        engine->SceneSetViewport(0, 0, 800, 600);
        engine->SceneSetViewport(c.x, c.y, c.w, c.h);
        Viewport vp;
        Dev()->GetViewport(vp);
        const std::string at = std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.w) + "," +
                               std::to_string(c.h);
        EXPECT_EQ(vp.x, c.ex) << at;
        EXPECT_EQ(vp.y, c.ey) << at;
        EXPECT_EQ(vp.width, c.ew) << at;
        EXPECT_EQ(vp.height, c.eh) << at;
    }
}

// The batch holds 500 quads. Queued quads cost no draw call until the batch fills or the scene
// ends.
TEST_F(RenderTest, BatchesOf500QuadsAreOneDrawCallEach)
{
    const uint64_t before = Dev()->GetDrawCallCount();
    for (int i = 0; i < 499; ++i)
        Quad(0, 0, 1, 1, 0xFFFFFFFF);
    EXPECT_EQ(Dev()->GetDrawCallCount(), before);
    Quad(0, 0, 1, 1, 0xFFFFFFFF); // the 500th fills the batch
    EXPECT_EQ(Dev()->GetDrawCallCount(), before + 1);
    engine->SceneEnd();
    EXPECT_EQ(Dev()->GetDrawCallCount(), before + 1); // nothing left at the end

    engine->SceneBegin();
    // 501 quads are one full batch plus one quad flushed at SceneEnd, two more draws in all. The
    // total is before + 3.
    for (int i = 0; i < 501; ++i)
        Quad(0, 0, 1, 1, 0xFFFFFFFF);
    engine->SceneEnd();
    EXPECT_EQ(Dev()->GetDrawCallCount(), before + 3);

    // Outside a scene nothing is added.
    Quad(0, 0, 1, 1, 0xFFFFFFFF);
    // Outside a scene the quad is not queued at all.
    EXPECT_EQ(engine->VQuadGetBatchCount(), 0);
}

TEST_F(RenderTest, LosingFocusAbandonsTheOpenBatch)
{
    Quad(0, 0, 10, 10, 0xFFFFFFFF);
    const uint64_t before = Dev()->GetDrawCallCount();
    // Losing focus drops the queued quad without drawing it. SceneEnd then has nothing to flush,
    // and the pixel stays black.
    engine->OnFocusLost();
    EXPECT_FALSE(engine->VQuadBatchIsOpen());
    engine->SceneEnd();
    EXPECT_EQ(Dev()->GetDrawCallCount(), before);
    EXPECT_EQ(At(Pixels(), 1, 1), 0u);
}

TEST_F(RenderTest, GammaRampIsAppliedToThePresentedPicture)
{
    Quad(0, 0, 10, 10, 0xFFFFFFFF);
    Quad(10, 0, 10, 10, 0xFF808080);
    engine->SceneEnd();
    // Brightness 0.5 halves the ramp: white 255 is shown as about 127, and 0x80 as about 64.
    engine->SceneSetGamma(0.5f, 0.0f);
    engine->ScenePresent();
    auto shown = Dev()->ReadPresentedPicture();
    EXPECT_NEAR(int(At(shown, 1, 1) & 255), 127, 1);
    EXPECT_NEAR(int(At(shown, 11, 1) & 255), 64, 1);
    // Black stays 0 under any ramp.
    EXPECT_EQ(At(shown, 30, 1), 0u);
    // The back buffer and the screenshot copy are not changed by the ramp.
    EXPECT_EQ(At(Pixels(), 1, 1), 0xFFFFFFu);
}

TEST_F(RenderTest, GammaRampEntries)
{
    // At index 128 the identity ramp gives 128 / 255 x 65535. Brightness 0.5 halves the top entry
    // to 32767. Brightness 1.5 lifts index 0 to 32767, and 3 lifts it to the 65535 cap. A negative
    // brightness leaves the top at 0, and curve 1 raises index 128 to 49279.
    struct Case {
        float brightness, curve;
        int index;
        uint16_t entry;
    } cases[] = {
        {1.0f, 0.0f, 255, 65535}, {1.0f, 0.0f, 0, 0},      {1.0f, 0.0f, 128, uint16_t(128.0 / 255 * 65535)},
        {0.5f, 0.0f, 255, 32767}, {1.5f, 0.0f, 0, 32767},  {3.0f, 0.0f, 0, 65535},
        {-1.0f, 0.0f, 255, 0},    {1.0f, 1.0f, 128, 49279},
    };
    for (const Case& c : cases) {
        engine->SceneSetGamma(c.brightness, c.curve);
        GammaRamp ramp;
        Dev()->GetGammaRamp(ramp);
        EXPECT_NEAR(ramp.red[c.index], c.entry, 1) << c.brightness << " " << c.curve << " @" << c.index;
        // Red and blue are set from the same ramp.
        EXPECT_EQ(ramp.red[c.index], ramp.blue[c.index]);
    }
    // The identity ramp exactly: integer part of (i / 255) x 65535.
    engine->SceneSetGamma(1.0f, 0.0f);
    GammaRamp ramp;
    Dev()->GetGammaRamp(ramp);
    // At brightness 1 and curve 0 every green entry must be the identity within 1.
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(ramp.green[i], int(double(i) / 255 * 65535), 1) << i;
}

} // namespace

// Textures and techniques through the engine: slots, binding, unloading,
// stage checks, and what each technique keyword does to the picture.
#include <gtest/gtest.h>

#include "ctesser_utils_csmartid.h"
#include "tex_engine_fixture.h"

using namespace tsr::gfx;
using textest::TexEngineTest;
using tsrtest::ThrownDescription;

namespace {

const char* kTexturePack = "<techniquespack><t id=\"TEQ_TEX\" s0_colorop=\"SELECTARG1\" s0_colorarg1=\"TEXTURE\" "
                           "s0_alphaop=\"SELECTARG1\" s0_alphaarg1=\"TEXTURE\" s1_colorop=\"DISABLE\" "
                           "s0_minfilter=\"POINT\" s0_magfilter=\"POINT\" s0_mipfilter=\"NONE\"/></techniquespack>";

// Slots are handed out from 0 upward and a freed slot is used again: TEX_A takes 0 and TEX_B takes
// 1. A second load of an already loaded strID hands back its ID without loading or logging
// anything. Lookups and unloads of names or IDs that do not exist never throw; they only log.
TEST_F(TexEngineTest, SlotsAreReusedAndAStrIDLoadsOnce)
{
    const auto png = textest::EncodePNG(textest::Pattern(8, 8, true));
    EXPECT_EQ(LoadTexture(png, "TEX_A"), 0);
    EXPECT_EQ(LoadTexture(png, "TEX_B"), 1);
    // The log length before the repeat load; an unchanged length afterwards proves nothing was
    // decoded or reported.
    const size_t logged = Log().size();
    EXPECT_EQ(LoadTexture(png, "TEX_A"), 0); // nothing loaded or logged
    EXPECT_EQ(Log().size(), logged);
    engine->TexUnloadByStrID("TEX_A");
    EXPECT_EQ(engine->TexGetTexture(0), nullptr);
    // Slot 0 was freed just above, so TEX_C takes it instead of slot 2. TexGetID then gives 0 for
    // TEX_C and -1 for TEX_A.
    EXPECT_EQ(LoadTexture(png, "TEX_C"), 0);
    EXPECT_EQ(engine->TexGetID("TEX_C"), 0);
    EXPECT_EQ(engine->TexGetID("TEX_A"), -1);
    EXPECT_NE(Log().find("Cannot find iID of texture with strID = TEX_A"), std::string::npos);
    // An ID of -1, an empty slot 7 and an unknown name each go to an unload, and none may throw.
    // The log must show the attempt on -1 and a failure report.
    engine->TexUnloadByID(-1);
    engine->TexUnloadByID(7);
    engine->TexUnloadByStrID("TEX_NONE");
    const std::string log = Log();
    EXPECT_NE(log.find("Unloading texture, iID = -1"), std::string::npos);
    EXPECT_NE(log.find("Failed."), std::string::npos);
}

TEST_F(TexEngineTest, HandlesFollowLoadingAndUnloading)
{
    // The handle is static, so it lives past the test body. Its index must track the texture with
    // its strID: -1 while only another name is loaded, the texture's ID once TEX_HANDLED loads,
    // and -1 again after unloading by ID.
    static CSmartID handle("TEX_HANDLED", 0);
    const auto png = textest::EncodePNG(textest::Pattern(4, 4, false));
    LoadTexture(png, "TEX_OTHER");
    EXPECT_EQ(handle.GetIndex(), -1);
    const int id = LoadTexture(png, "TEX_HANDLED");
    EXPECT_EQ(handle.GetIndex(), id);
    engine->TexUnloadByID(id);
    EXPECT_EQ(handle.GetIndex(), -1);
}

TEST_F(TexEngineTest, FormatClassEdgeLengthAndBrokenImages)
{
    // The expected formats are read from the device's reported capabilities, so each case compares
    // against what this device gives for that format class.
    TSNVIDEOCAPS caps;
    engine->GfxGetVideoCaps(caps);
    const auto png = textest::EncodePNG(textest::Pattern(20, 12, true));
    struct Case {
        int formatClass, edge;
        Format format;
        uint32_t w, h;
    };
    // Each case loads the same 20x12 image with a format class and an edge length. A positive edge
    // makes a square of that size, so 32 gives 32x32.
    const Case cases[] = {
        {7, 0, caps.Mode2.TextureFormat01, 20, 12}, // outside 1-4: class 1; 0: own size
        {2, -5, caps.Mode2.TextureFormat02, 20, 12}, // below 0: own size too
        {4, 32, caps.Mode2.TextureFormat04, 32, 32},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each load gets a fresh strID (TEX_F0, TEX_F1, TEX_F2), since reusing one would return
        // the first texture without loading again.
        const int id = LoadTexture(png, "TEX_F" + std::to_string(n++), c.formatClass, 1, c.edge);
        SurfaceDesc d;
        ASSERT_EQ(engine->TexGetTexture(id)->GetLevelDesc(0, d), GFX_OK);
        EXPECT_EQ(d.format, c.format) << c.formatClass;
        EXPECT_EQ(d.width, c.w);
        EXPECT_EQ(d.height, c.h);
    }
    // Mip levels when the device has mipmapping.
    const int mipped = LoadTexture(png, "TEX_MIP", 3, 3, 16);
    // A 20x12 image at edge 16 with 3 levels asked for has 3 levels only when the device reports
    // mipmapping, and a single level otherwise.
    EXPECT_EQ(engine->TexGetTexture(mipped)->GetLevelCount(), caps.MipMapping ? 3u : 1u);

    // Dropping the last 40 bytes leaves a PNG whose end is missing. Loading it must throw a
    // general error, and so must a null buffer of length 0.
    auto cut = png;
    cut.resize(cut.size() - 40);
    int32_t type = 0;
    EXPECT_EQ(ThrownDescription([&] { LoadTexture(cut, "TEX_CUT"); }, &type), "Cannot create texture object!");
    EXPECT_EQ(type, EHS_GENERAL);
    EXPECT_EQ(ThrownDescription([&] { engine->TexLoadFromMemory(nullptr, 0, 1, "TEX_NULL", 1, 0, 0); }),
              "Cannot create texture object!");
}

// A device that reports a maximum texture edge of 64 pixels.
class SmallDeviceTexTest : public TexEngineTest {
protected:
    // The limit is set before the base SetUp, so the device it creates reports 64 as its maximum
    // edge. It is reset to 0 only after the base TearDown, so later tests start without it.
    void SetUp() override
    {
        tsr::gfx::SetReportedTextureSizeLimit(64);
        TexEngineTest::SetUp();
    }
    void TearDown() override
    {
        TexEngineTest::TearDown();
        tsr::gfx::SetReportedTextureSizeLimit(0);
    }
};

TEST_F(SmallDeviceTexTest, EdgeLengthsAboveTheDevicesMaximumAreLoweredToIt)
{
    TSNVIDEOCAPS caps;
    engine->GfxGetVideoCaps(caps);
    ASSERT_EQ(caps.MaxTextureWidth, 64u);
    const auto png = textest::EncodePNG(textest::Pattern(20, 12, true));
    const struct {
        int edge;
        uint32_t expected;
    } cases[] = {{65, 64}, {4096, 64}, {64, 64}, {40, 40}, {0, 20}};
    int n = 0;
    for (const auto& c : cases) {
        const int id = LoadTexture(png, "TEX_SMALL" + std::to_string(n++), 1, 1, c.edge);
        SurfaceDesc d;
        ASSERT_EQ(engine->TexGetTexture(id)->GetLevelDesc(0, d), GFX_OK);
        EXPECT_EQ(d.width, c.expected) << c.edge;
        EXPECT_EQ(d.height, c.edge == 0 ? 12u : c.expected) << c.edge;
    }
}

TEST_F(TexEngineTest, StagesOutsideZeroToSevenAreGameErrors)
{
    LoadTexture(textest::EncodePNG(textest::Pattern(4, 4, false)), "TEX_A");
    // Stages -1, 8 and 100 each fall outside 0 to 7. Both binding and unbinding must throw with
    // the stage in the message, and binding must report it as a game error.
    for (int stage : {-1, 8, 100}) {
        int32_t type = 0;
        EXPECT_EQ(ThrownDescription([&] { engine->TexSet(0, stage); }, &type),
                  "Invalid texture stage: must be 0 to 7. Stage = " + std::to_string(stage));
        EXPECT_EQ(type, EHS_GAME);
        EXPECT_EQ(ThrownDescription([&] { engine->TexSetNoTexture(stage); }, &type),
                  "Invalid texture stage: must be 0 to 7. Stage = " + std::to_string(stage));
    }
    // Stage 7 is the highest stage accepted, and it then reports ID 0 as current.
    engine->TexSet(0, 7);
    EXPECT_EQ(engine->TexGetCurrent(7), 0);
}

TEST_F(TexEngineTest, BindingFlushesOnlyOnAChangeAndUnknownNamesOnlyWhenBound)
{
    const auto png = textest::EncodePNG(textest::Pattern(4, 4, false));
    LoadTexture(png, "TEX_A");
    LoadTexture(png, "TEX_B");
    // Unknown name or unbound handle on an empty stage: nothing happens.
    engine->TexSet("TEX_NONE", 0);
    // The static handle names a texture that is never loaded, so it stays unbound. Setting it on
    // stage 0 must leave the stage empty, just as the unknown name does.
    static CSmartID unbound("TEX_NEVERLOADED", 0);
    engine->TexSet(unbound, 0);
    EXPECT_EQ(engine->TexGetCurrent(0), -1);

    engine->SceneBegin();
    engine->TexSet("TEX_A", 0);
    // One quad is queued with TEX_A on stage 0, so one batch is pending.
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(engine->VQuadGetBatchCount(), 1);
    engine->TexSet(0, 0); // current: no flush
    EXPECT_EQ(engine->VQuadGetBatchCount(), 1);
    // Switching stage 0 to TEX_B must first draw the pending quad, which empties the batch, and
    // then bind texture 1 on the device.
    engine->TexSet(1, 0);
    EXPECT_EQ(engine->VQuadGetBatchCount(), 0);
    EXPECT_EQ(Dev()->GetTexture(0), engine->TexGetTexture(1));
    engine->SceneEnd();

    // With a texture on the stage an unknown name is an invalid ID.
    EXPECT_EQ(ThrownDescription([&] { engine->TexSet("TEX_NONE", 0); }), "Cannot set texture - invalid ID!");
    // Clears both the engine's current ID for stage 0 and the device binding.
    engine->TexSetNoTexture(0);
    EXPECT_EQ(engine->TexGetCurrent(0), -1);
    EXPECT_EQ(Dev()->GetTexture(0), nullptr);
}

TEST_F(TexEngineTest, UnloadingACurrentTextureUnbindsItsStages)
{
    const auto png = textest::EncodePNG(textest::Pattern(4, 4, false));
    LoadTexture(png, "TEX_A");
    // Texture 0 is bound on stages 0 and 3; the unload must clear both, in the engine and on the
    // device.
    engine->TexSet(0, 0);
    engine->TexSet(0, 3);
    engine->TexUnloadByStrID("TEX_A"); // would leave a reference on the stages otherwise
    EXPECT_EQ(engine->TexGetCurrent(0), -1);
    EXPECT_EQ(engine->TexGetCurrent(3), -1);
    EXPECT_EQ(Dev()->GetTexture(0), nullptr);
    EXPECT_EQ(Dev()->GetTexture(3), nullptr);
    // A new texture in the same slot binds, although its ID equals the old one.
    EXPECT_EQ(LoadTexture(png, "TEX_B"), 0);
    // This bind must reach the device even though the stage last held ID 0, because the unload
    // reset the stage's current ID to -1.
    engine->TexSet(0, 0);
    EXPECT_EQ(Dev()->GetTexture(0), engine->TexGetTexture(0));
    engine->TexUnloadByID(0);
    EXPECT_EQ(Dev()->GetTexture(0), nullptr);

    // After a device reset the current IDs are forgotten while the device
    // may still hold the texture: unloading lets go of it all the same.
    LoadTexture(png, "TEX_C");
    // TEX_B's unload freed slot 0, so TEX_C sits in slot 0 and this binds ID 0 on stage 2.
    engine->TexSet(0, 2);
    engine->TexTechFontResetState();
    engine->TexUnloadByStrID("TEX_C");
    EXPECT_EQ(Dev()->GetTexture(2), nullptr);
    // Slot 0 is empty again, so the unload found TEX_C by name even after the state reset.
    EXPECT_EQ(engine->TexGetTexture(0), nullptr);
}

// Each file type is loaded through the engine and drawn 1:1 at (100, 50) with TEQ_TEX. The
// reference is the shared decoder's output for the same bytes, so the lossy JPEG is compared with
// what it decodes to, not with its source.
TEST_F(TexEngineTest, EveryFileTypeDrawsTexelExactThroughTheEngine)
{
    const textest::Image src = textest::Pattern(16, 16, false);
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"TEX_PNG", textest::EncodePNG(src)},
        {"TEX_BMP", textest::EncodeBMP(src, 24)},
        {"TEX_TGA", textest::EncodeTGA(src, 32, true)},
        {"TEX_JPG", textest::EncodeJPEG(textest::Blocks(16, 16), 100)},
    };
    LoadPack(kTexturePack);
    for (const auto& [id, bytes] : files) {
        SCOPED_TRACE(id);
        const int tex = LoadTexture(bytes, id);
        textest::Image want;
        ASSERT_TRUE(tsr::image::Decode(bytes.data(), bytes.size(), want));
        Frame([&] {
            engine->TechApplyByStrID("TEQ_TEX");
            engine->TexSet(tex, 0);
            Quad(100, 50, 16, 16, 0xFFFFFFFF);
        });
        const auto px = Pixels();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint8_t* w = want.Pixel(x, y);
                // At gives RGB as 0xRRGGBB, so the reference texel's red, green and blue are
                // packed the same way; alpha is not compared.
                ASSERT_EQ(At(px, 100 + x, 50 + y), uint32_t(w[0]) << 16 | uint32_t(w[1]) << 8 | w[2]) << x << "," << y;
            }
        // The pixel just left of the quad and the one just right of its last row must stay 0, so
        // the quad covers no more than 16x16.
        EXPECT_EQ(At(px, 99, 50), 0u);
        EXPECT_EQ(At(px, 116, 65), 0u);
    }
}

// ---- techniques ----

TEST_F(TexEngineTest, PackLoadingCountsNewTechniquesAndRefusesBadPacks)
{
    // Element names do not matter, only id. In the first pack TEQ_1 and TEQ_2 are new and the
    // second TEQ_1 is skipped, giving a count of 2. In the next pack TEQ_2 is known and only TEQ_3
    // counts. IDs follow loading order, 0, 1, 2.
    LoadPack("<techniquespack><a id=\"TEQ_1\" tag=\"4\"/><b id=\"TEQ_2\"/><c id=\"TEQ_1\"/></techniquespack>");
    LoadPack("<techniquespack><a id=\"TEQ_2\"/><a id=\"TEQ_3\"/></techniquespack>");
    const std::string log = Log();
    EXPECT_NE(log.find("2 techniques loaded."), std::string::npos);
    EXPECT_NE(log.find("1 techniques loaded."), std::string::npos);
    EXPECT_EQ(engine->TechGetID("TEQ_3"), 2);
    EXPECT_EQ(engine->TechGetID("TEQ_9"), -1);
    EXPECT_NE(Log().find("Cannot find iID of technique with strID = TEQ_9"), std::string::npos);

    // Each bad pack throws with its own message: a root other than techniquespack, an entry
    // without id, or text that is not XML.
    EXPECT_EQ(ThrownDescription([&] { LoadPack("<pack><a id=\"TEQ_X\"/></pack>"); }),
              "Wrong XML root node name: must be techniquespack!");
    EXPECT_EQ(ThrownDescription([&] { LoadPack("<techniquespack><a id=\"TEQ_4\"/><b/></techniquespack>"); }),
              "Ivanlid technique ID!");
    EXPECT_EQ(engine->TechGetID("TEQ_4"), 3); // read before the failure: kept
    EXPECT_EQ(ThrownDescription([&] { LoadPack("just text"); }), "Error in XML parser: Root node is NULL!");
    int32_t type = 0;
    // 42 is past the four loaded techniques (IDs 0 to 3), so applying it throws a game error that
    // names the ID.
    EXPECT_EQ(ThrownDescription([&] { engine->TechApply(42); }, &type), "Invalid technique ID! ID = 42");
    EXPECT_EQ(type, EHS_GAME);
    // Unknown name while no technique is current: nothing; once one is: invalid -1.
    engine->TechApplyByStrID("TEQ_NONE");
    // With technique 0 current, the unknown name now resolves to -1 and is rejected.
    engine->TechApply(0);
    EXPECT_EQ(ThrownDescription([&] { engine->TechApplyByStrID("TEQ_NONE"); }), "Invalid technique ID! ID = -1");
}

TEST_F(TexEngineTest, ApplyingTheCurrentTechniqueAgainNeitherFlushesNorSends)
{
    // TEQ_BLEND becomes current with source blend ONE. The device is then changed to DESTCOLOR
    // without the engine knowing.
    Apply("TEQ_BLEND", "alphablending=\"ON\" absrc=\"ONE\" abdest=\"ZERO\"");
    Dev()->SetRenderState(RS_SRCBLEND, BLEND_DESTCOLOR);
    engine->SceneBegin();
    Quad(0, 0, 2, 2, 0xFFFFFFFF);
    // Re-applying the current technique by name must skip everything. The queued quad stays
    // unflushed, and the device keeps DESTCOLOR instead of getting ONE back.
    engine->TechApplyByStrID("TEQ_BLEND");
    EXPECT_EQ(engine->VQuadGetBatchCount(), 1);
    engine->SceneEnd();
    uint32_t v = 0;
    Dev()->GetRenderState(RS_SRCBLEND, v);
    EXPECT_EQ(v, uint32_t(BLEND_DESTCOLOR));
}

TEST_F(TexEngineTest, PartialTechniquesLeaveOtherGroupsInForce)
{
    // The three techniques are applied in this order and each sets only the groups it names. The
    // checks below read the device after the last one.
    Apply("TEQ_FULL", "s0_colorop=\"MODULATE\" s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\" "
                      "s0_address=\"CLAMP\" s1_colorop=\"ADD\" s1_colorarg1=\"TFACTOR\" "
                      "s0_minfilter=\"LINEAR\" s0_magfilter=\"LINEAR\" fog=\"ON\" fogend=\"1\"");
    Apply("TEQ_BLENDONLY", "alphablending=\"ON\" absrc=\"SRCALPHA\" abdest=\"INVSRCALPHA\"");
    Apply("TEQ_S1OFF", "s0_colorop=\"SELECTARG1\" s1_colorop=\"DISABLE\"");
    auto tss = [&](uint32_t stage, TextureStageState s) {
        uint32_t v = 0;
        Dev()->GetTextureStageState(stage, s, v);
        return v;
    };
    auto rs = [&](RenderState s) {
        uint32_t v = 0;
        Dev()->GetRenderState(s, v);
        return v;
    };
    // Blending comes from the second technique and fog from the first, since neither later
    // technique names fog.
    EXPECT_EQ(rs(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(rs(RS_FOGENABLE), 1u); // fog group of the first technique
    EXPECT_TRUE(engine->VQuadGetVertexFog());
    // Stage 0's filter is still the first technique's LINEAR, while its colour operation is the
    // third's SELECTARG1.
    EXPECT_EQ(tss(0, TSS_MAGFILTER), uint32_t(TEXF_LINEAR));
    EXPECT_EQ(tss(0, TSS_COLOROP), uint32_t(TOP_SELECTARG1));
    EXPECT_EQ(tss(1, TSS_COLOROP), uint32_t(TOP_DISABLE));
    EXPECT_EQ(tss(1, TSS_COLORARG1), uint32_t(TA_TFACTOR)); // untouched by the disabled stage
}

// Each keyword's effect on the picture: a white texture texel under a
// diffuse colour, with the technique's states, over a cleared background.
struct PictureCase {
    // Used as the suffix of the generated test name, so it must be unique and made only of
    // letters, digits and underscores.
    const char* name;
    const char* attributes;
    uint32_t diffuse;   // ARGB of the quad
    uint32_t clear;     // RGB of the background
    uint32_t expected;  // RGB drawn
    // Largest difference allowed in each of red, green and blue.
    int tolerance;
};

// Runs KeywordChangesThePicture once for each entry of kPictures.
class TechniquePicture : public TexEngineTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(TechniquePicture, KeywordChangesThePicture)
{
    const PictureCase& c = GetParam();
    // A 2x2 texture: grey 0x80 everywhere, alpha 0x80.
    textest::Image grey;
    grey.width = grey.height = 2;
    // The 16 bytes are 2x2 texels times four channels. With every channel at 0x80, the texture
    // colour is 0x808080 and its alpha is about one half.
    grey.rgba.assign(16, 0x80);
    const int tex = LoadTexture(textest::EncodePNG(grey), "TEX_GREY");
    Apply("TEQ_CASE", std::string(c.attributes) + " s0_minfilter=\"POINT\" s0_magfilter=\"POINT\"");
    engine->SceneBegin();
    // The clear colour is split into floats from 0 to 1; for example, 0x3060A0 becomes 48/255,
    // 96/255 and 160/255.
    engine->SceneClearScreen(float(c.clear >> 16 & 255) / 255, float(c.clear >> 8 & 255) / 255,
                             float(c.clear & 255) / 255);
    engine->TexSet(tex, 0);
    Quad(10, 10, 4, 4, c.diffuse);
    engine->SceneEnd();
    // (11, 11) lies inside the 4x4 quad at (10, 10), away from its edges.
    const uint32_t got = At(Pixels(), 11, 11);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int(got >> shift & 255), int(c.expected >> shift & 255), c.tolerance)
            << c.name << ": got " << std::hex << got;
}

// Worked examples with the 0x80 texel. Modulate gives 0x80*0xFF/255, 0x80*0x80/255 and 0, which is
// 0x804000. Add saturates blue at 0x80+0xFF, giving 0xC080FF. Subtract takes diffuse from texture:
// 0x80-0x40, 0x80-0 and 0x80-0x10 make 0x408070. Blend_invsrccolor leaves white times 1-0x40/255,
// about 0xBF. Stage1_adds_tfactor adds 0.25*255 to red for 0xBF and saturates blue. Blend_off
// ignores ONE, ONE and shows only 0x400000.
const PictureCase kPictures[] = {
    {"select_texture", "s0_colorop=\"SELECTARG1\" s0_colorarg1=\"TEXTURE\"", 0xFFFF0000, 0, 0x808080, 0},
    {"select_diffuse", "s0_colorop=\"SELECTARG2\" s0_colorarg2=\"DIFFUSE\"", 0xFF00FF00, 0, 0x00FF00, 0},
    {"modulate", "s0_colorop=\"MODULATE\" s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\"", 0xFFFF8000, 0,
     0x804000, 1},
    {"add", "s0_colorop=\"ADD\" s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\"", 0xFF4000FF, 0, 0xC080FF, 1},
    {"subtract", "s0_colorop=\"SUBTRACT\" s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\"", 0xFF400010, 0,
     0x408070, 1},
    {"tfactor", "s0_colorop=\"SELECTARG1\" s0_colorarg1=\"TFACTOR\" texturefactorr=\"0\" texturefactorg=\"0\" "
                "texturefactorb=\"1\" texturefactora=\"1\"",
     0xFFFFFFFF, 0, 0x0000FF, 0},
    {"disable_stage0_draws_diffuse", "s0_colorop=\"DISABLE\"", 0xFF123456, 0, 0x123456, 0},
    {"blend_srcalpha", "alphablending=\"ON\" absrc=\"SRCALPHA\" abdest=\"INVSRCALPHA\" s0_colorop=\"SELECTARG2\" "
                       "s0_colorarg2=\"DIFFUSE\" s0_alphaop=\"SELECTARG2\" s0_alphaarg2=\"DIFFUSE\"",
     0x80FFFFFF, 0x000000, 0x808080, 1},
    {"blend_one_one", "alphablending=\"ON\" absrc=\"ONE\" abdest=\"ONE\" s0_colorop=\"SELECTARG2\" "
                      "s0_colorarg2=\"DIFFUSE\"",
     0xFF400000, 0x004000, 0x404000, 0},
    {"blend_off", "alphablending=\"OFF\" absrc=\"ONE\" abdest=\"ONE\" s0_colorop=\"SELECTARG2\" "
                  "s0_colorarg2=\"DIFFUSE\"",
     0xFF400000, 0x004000, 0x400000, 0},
    {"texture_alpha_blend", "alphablending=\"ON\" absrc=\"SRCALPHA\" abdest=\"INVSRCALPHA\" "
                            "s0_colorop=\"SELECTARG2\" s0_colorarg2=\"DIFFUSE\" s0_alphaop=\"SELECTARG1\" "
                            "s0_alphaarg1=\"TEXTURE\"",
     0xFFFFFFFF, 0x000000, 0x808080, 1},
    {"current_is_diffuse_on_stage0", "s0_colorop=\"SELECTARG1\" s0_colorarg1=\"CURRENT\"", 0xFF204060, 0,
     0x204060, 0},
    {"stage1_adds_tfactor", "s0_colorop=\"SELECTARG1\" s0_colorarg1=\"TEXTURE\" s1_colorop=\"ADD\" "
                            "s1_colorarg1=\"TFACTOR\" s1_colorarg2=\"CURRENT\" texturefactorr=\"0.25\" "
                            "texturefactorg=\"0\" texturefactorb=\"0.5\" texturefactora=\"1\"",
     0xFFFFFFFF, 0, 0xBF80FF, 1},
    {"blend_srccolor", "alphablending=\"ON\" absrc=\"SRCCOLOR\" abdest=\"ZERO\" s0_colorop=\"SELECTARG2\" "
                       "s0_colorarg2=\"DIFFUSE\"",
     0xFF808080, 0xFFFFFF, 0x404040, 1},
    {"blend_invsrccolor", "alphablending=\"ON\" absrc=\"ZERO\" abdest=\"INVSRCCOLOR\" "
                          "s0_colorop=\"SELECTARG2\" s0_colorarg2=\"DIFFUSE\"",
     0xFF404040, 0xFFFFFF, 0xBFBFBF, 1},
    {"blend_destcolor", "alphablending=\"ON\" absrc=\"DESTCOLOR\" abdest=\"ZERO\" s0_colorop=\"SELECTARG2\" "
                        "s0_colorarg2=\"DIFFUSE\"",
     0xFFFFFFFF, 0x808080, 0x808080, 1},
    {"blend_invdestcolor", "alphablending=\"ON\" absrc=\"INVDESTCOLOR\" abdest=\"ZERO\" "
                           "s0_colorop=\"SELECTARG2\" s0_colorarg2=\"DIFFUSE\"",
     0xFFFFFFFF, 0x404040, 0xBFBFBF, 1},
    {"blend_invsrcalpha_keeps_background", "alphablending=\"ON\" absrc=\"ZERO\" abdest=\"INVSRCALPHA\" "
                                           "s0_colorop=\"SELECTARG2\" s0_colorarg2=\"DIFFUSE\" "
                                           "s0_alphaop=\"SELECTARG2\" s0_alphaarg2=\"DIFFUSE\"",
     0x00FFFFFF, 0x3060A0, 0x3060A0, 0},
    // Vertex fog: z 0.5 gives a fog factor of 128/255, halfway to the fog colour.
    {"fog_on", "fog=\"ON\" fogcolorr=\"1\" fogcolorg=\"0\" fogcolorb=\"0\" s0_colorop=\"SELECTARG2\" "
               "s0_colorarg2=\"DIFFUSE\"",
     0xFF0000FF, 0, 0x7F0080, 2},
    {"fog_off", "fog=\"OFF\" fogcolorr=\"1\" s0_colorop=\"SELECTARG2\" s0_colorarg2=\"DIFFUSE\"", 0xFF0000FF,
     0, 0x0000FF, 0},
    {"vertex_light_ambient", "s0_colorop=\"SELECTARG2\" s0_colorarg2=\"DIFFUSE\" dynlightmode=\"VERTEX\" "
                             "dynlightambientcolorr=\"1\" dynlightambientcolorg=\"0.5\" dynlightambientcolorb=\"0\"",
     0xFF0000FF, 0, 0xFF7F00, 0},
};

// Names each instance after its case, so a failure reads as
// Keywords/TechniquePicture.KeywordChangesThePicture/add and so on.
INSTANTIATE_TEST_SUITE_P(Keywords, TechniquePicture, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TexEngineTest, FiltersPointAndLinear)
{
    // A 2x1 texture, black then white, stretched over 8 pixels.
    textest::Image bw;
    bw.width = 2;
    bw.height = 1;
    // Two RGBA texels: opaque black, then opaque white.
    bw.rgba = {0, 0, 0, 255, 255, 255, 255, 255};
    const int tex = LoadTexture(textest::EncodePNG(bw), "TEX_BW");
    for (const char* filter : {"POINT", "LINEAR"}) {
        Apply(std::string("TEQ_F_") + filter,
              std::string("s0_colorop=\"SELECTARG1\" s0_colorarg1=\"TEXTURE\" s0_address=\"CLAMP\" "
                          "s0_minfilter=\"") + filter + "\" s0_magfilter=\"" + filter + "\"");
        Frame([&] {
            engine->TexSet(tex, 0);
            Quad(0, 0, 8, 1, 0xFFFFFFFF);
        });
        const auto px = Pixels();
        // Counts pixels whose blue is neither 0 nor 255. With black and white texels every channel
        // is alike, so blue stands for all three.
        int between = 0;
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t c = At(px, x, 0) & 255;
            between += c != 0 && c != 255;
        }
        // POINT may show only the two texel colours, while LINEAR must give at least four
        // in-between values.
        if (std::string(filter) == "POINT")
            EXPECT_EQ(between, 0);
        else
            EXPECT_GE(between, 4); // a ramp between the two texel centres
    }
}

TEST_F(TexEngineTest, AddressModesWrapAndClamp)
{
    // A 2x1 texture, red then blue, drawn over 4 texels of u (0..2).
    textest::Image rb;
    rb.width = 2;
    rb.height = 1;
    rb.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    const int tex = LoadTexture(textest::EncodePNG(rb), "TEX_RB");
    // Pixel 0 samples u near 0.25, inside the red texel in both modes. Pixel 2 samples u near
    // 1.25, which WRAP folds back to 0.25 (red) and CLAMP holds at the blue edge texel.
    for (const auto& [mode, third] : {std::pair{"WRAP", 0xFF0000u}, {"CLAMP", 0x0000FFu}}) {
        Apply(std::string("TEQ_") + mode, std::string("s0_colorop=\"SELECTARG1\" s0_colorarg1=\"TEXTURE\" "
                                                      "s0_minfilter=\"POINT\" s0_magfilter=\"POINT\" s0_address=\"") +
                                              mode + "\"");
        engine->SceneBegin();
        engine->SceneClearScreen(0, 0, 0);
        engine->TexSet(tex, 0);
        engine->VQuadSetPos(0, 0, 4, 1, 0.5f);
        engine->VQuadSetColor(1, 1, 1, 1);
        // Stretches u to reach 2, so the right half of the quad lies outside the texture and shows
        // the address mode.
        engine->VQuadSetTexCoords(1, 0, 0, 2, 1);
        engine->SceneRender();
        engine->SceneEnd();
        const auto px = Pixels();
        EXPECT_EQ(At(px, 0, 0), 0xFF0000u) << mode;
        EXPECT_EQ(At(px, 2, 0), third) << mode;
    }
}

} // namespace

namespace {

// The device reports the DOTPRODUCT3 operation; check that it really does
// it, and what light mode 2 then does with the empty lights manager.
TEST_F(TexEngineTest, Dot3IsReportedHonestly)
{
    TSNVIDEOCAPS caps;
    engine->GfxGetVideoCaps(caps);
    // Devices that do not report Dot3 skip the whole test, including the light-mode check at its
    // end.
    if (!caps.Dot3)
        GTEST_SKIP() << "the device does not report Dot3";
    // A normal map texel pointing out of the screen: (128, 128, 255).
    textest::Image normal;
    normal.width = normal.height = 1;
    // DOTPRODUCT3 maps each channel from 0 to 255 onto -1 to 1, so 128, 128, 255 is close to (0,
    // 0, 1).
    normal.rgba = {128, 128, 255, 255};
    const int tex = LoadTexture(textest::EncodePNG(normal), "TEX_NORMAL");
    Apply("TEQ_DOT", "s0_colorop=\"DOTPRODUCT3\" s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\" "
                     "s0_minfilter=\"POINT\" s0_magfilter=\"POINT\"");
    struct Row {
        uint32_t diffuse;
        int expected; // grey level, all channels alike
    } rows[] = {
        {0xFF8080FFu, 255}, // light along the normal: full
        {0xFFFF8080u, 0},   // light across it: none
    };
    for (const Row& r : rows) {
        engine->SceneBegin();
        // Clearing to blue rather than black makes an undrawn pixel fail the grey-0 row on its
        // blue channel.
        engine->SceneClearScreen(0, 0, 1);
        engine->TexSet(tex, 0);
        Quad(4, 4, 2, 2, r.diffuse);
        engine->SceneEnd();
        const uint32_t got = At(Pixels(), 4, 4);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(got >> shift & 255), r.expected, 3) << std::hex << got;
    }
    // Light mode 2 needs a Dot3 light, and the lights manager stays empty.
    Apply("TEQ_DOT3LIGHT", "dynlightmode=\"DOT3\"");
    engine->SceneBegin();
    engine->VQuadSetPos(0, 0, 2, 2, 0.5f);
    // The render throws inside the scene, and SceneEnd is still called afterwards so the scene is
    // closed.
    EXPECT_EQ(ThrownDescription([&] { engine->SceneRender(); }), "Wrong Dot3 light specified!");
    engine->SceneEnd();
}

} // namespace

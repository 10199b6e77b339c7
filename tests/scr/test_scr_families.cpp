// Every family of script functions against a fully started engine: called
// with valid arguments each does what its engine operation does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/audio/tsr_audio.h"
#include "platform/clock/tsr_clock.h"
#include "platform/gfx/tsr_gfx.h"
#include "platform/input/tsr_replay.h"
#include "platform/messages/tsr_messages.h"
#include "scr_fixture.h"
#include "tools/sfxgen/sfxgen.h"

using namespace scrtest;

namespace {

// The example game's data (textures, techniques, a font, a sound) under a
// fresh engine started in the runner's order, scripts last.
class FullEngineTest : public ::testing::Test {
protected:
    // Gives each test a fresh engine on its own copy of the example data. Subsystems start in a
    // fixed order: resources, graphics (the 800 x 600 pre-init before the real init), input, sound
    // at 44100 Hz, then scripts. Tag 1 resources load last. TEX_TILE is among them; FNT_SANS16 and
    // SND_BEEP are not, so the tests below load those themselves.
    void SetUp() override
    {
        // Starts from an empty message queue, the same state TearDown leaves behind, so messages
        // queued by an earlier test cannot reach this engine.
        tsr::ResetMessageQueue();
        fs::copy(fs::path(std::getenv("TSR_SOURCE_DIR")) / "examples" / "hello" / "DATA", m_folder.Path() / "DATA",
                 fs::copy_options::recursive);
        // The engine is held by pointer so TearDown can destroy it before it restores the global
        // input, clock and queue state.
        m_engine = std::make_unique<CTesser>();
        try {
            m_engine->ResInit();
            m_engine->GfxPreInit(800, 600);
            m_engine->GfxInit(2, false);
            m_engine->InpInit();
            m_engine->SfxInit(44100);
            m_engine->ScrInit();
            // Loads every resource tagged 1 in the copied descriptor, after ScrInit so that script
            // resources among them have a running script system.
            m_engine->ResLoadResources(1);
        } catch (const CEHSException& e) {
            // Start-up errors arrive as CEHSException. They are turned into a test failure
            // carrying the engine's own description, file and line, so the test body does not run
            // on a half-started engine.
            FAIL() << "start-up: " << e.GetDescription() << " (" << e.GetFile() << ":" << e.GetLine() << ")";
        }
    }
    // Undoes process-wide state that a test may have changed: a replay begun with BeginReplay, a
    // clock other than the real one, and queued messages. The engine goes first, so it is gone
    // before that state is reset.
    void TearDown() override
    {
        m_engine.reset();
        tsr::EndInputStream();
        tsr::UseRealClock();
        tsr::ResetMessageQueue();
    }

    CTesser& Engine() { return *m_engine; }
    // Loading a chunk runs its top-level statements at once, so one call both defines functions
    // and performs calls. Exceptions raised by the script functions propagate out of this call,
    // which is how Thrown catches them.
    void Run(const std::string& chunk)
    {
        m_engine->ScrLoadScript(chunk.data(), static_cast<int32_t>(chunk.size()), "SCR_FAMILY");
    }
    // Wraps the expression in a global __eval and calls it for one result. Every answer therefore
    // comes back as Lua's tostring text: true becomes "true" and 205 becomes "205". Only the first
    // return value survives, so the second one needs select(2, ...). Each call replaces the
    // previous __eval.
    std::string Eval(const std::string& expression)
    {
        Run("function __eval() return tostring(" + expression + ") end");
        m_engine->CallLuaFunction("__eval", 1);
        return m_engine->GetCallResults().at(0).GetString();
    }
    // Copies the engine's four vertices so that a snapshot taken after the script call survives
    // the direct call that reshapes the same quad.
    std::vector<TSNVERTEX> Quad()
    {
        const TSNVERTEX* v = m_engine->VQuadGetVertices();
        return std::vector<TSNVERTEX>(v, v + 4);
    }

    // Declared before m_engine, so members are destroyed in reverse order and the folder outlives
    // the engine that writes into it.
    TempFolder m_folder;
    std::unique_ptr<CTesser> m_engine;
};

// Byte-for-byte comparison, so positions, colours and texture coordinates must match exactly and
// not just within rounding. Both vectors must hold four vertices.
bool SameQuad(const std::vector<TSNVERTEX>& a, const std::vector<TSNVERTEX>& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(TSNVERTEX) * 4) == 0;
}

}  // namespace

// Each row pairs a script call with the engine call it must equal. The pairs spell out the
// defaults: z 0.5, alpha 1, per-vertex alpha 0 and move depth 0. They also show that 2.7 becomes
// vertex 2 and that an extra sixth argument is ignored.
TEST_F(FullEngineTest, QuadFunctionsShapeTheQuadAsTheirOperationsWithTheirDefaults)
{
    const struct {
        const char* script;
        std::function<void(CTesser&)> direct;
    } cases[] = {
        {"TSN_GFX_VQuadSetPos(10, 20, 32, 32)", [](CTesser& e) { e.VQuadSetPos(10, 20, 32, 32, 0.5f); }},
        {"TSN_GFX_VQuadSetPos(10, 20, 32, 32, 0.9)", [](CTesser& e) { e.VQuadSetPos(10, 20, 32, 32, 0.9f); }},
        {"TSN_GFX_VQuadSetPos(10, 20, 32, 32, 0.9, 'extra')", [](CTesser& e) { e.VQuadSetPos(10, 20, 32, 32, 0.5f); }},
        {"TSN_GFX_VQuadSetPosByVertex(1, 5, 6)", [](CTesser& e) { e.VQuadSetPosByVertex(1, 5, 6, 0.5f); }},
        {"TSN_GFX_VQuadSetPosByVertex(2.7, 5, 6, 0.25)", [](CTesser& e) { e.VQuadSetPosByVertex(2, 5, 6, 0.25f); }},
        {"TSN_GFX_VQuadRotate(16, 16, 90)", [](CTesser& e) { e.VQuadRotate(16, 16, 90); }},
        {"TSN_GFX_VQuadScale(0, 0, 2)", [](CTesser& e) { e.VQuadScale(0, 0, 2); }},
        {"TSN_GFX_VQuadMove(3, 4)", [](CTesser& e) { e.VQuadMove(3, 4, 0); }},
        {"TSN_GFX_VQuadMove(3, 4, 0.1)", [](CTesser& e) { e.VQuadMove(3, 4, 0.1f); }},
        {"TSN_GFX_VQuadSetTexCoords(2, 0, 0, 0.5, 0.25)",
         [](CTesser& e) { e.VQuadSetTexCoords(2, 0, 0, 0.5f, 0.25f); }},
        {"TSN_GFX_VQuadSetColor(1, 0, 0)", [](CTesser& e) { e.VQuadSetColor(1, 0, 0, 1); }},
        {"TSN_GFX_VQuadSetColor(1, 0, 0, 0.5)", [](CTesser& e) { e.VQuadSetColor(1, 0, 0, 0.5f); }},
        {"TSN_GFX_VQuadSetColorByVertex(2, 1, 1, 1)", [](CTesser& e) { e.VQuadSetColorByVertex(2, 1, 1, 1, 0); }},
        {"TSN_GFX_VQuadSetColorByVertex(2, 1, 1, 1, 1)", [](CTesser& e) { e.VQuadSetColorByVertex(2, 1, 1, 1, 1); }},
    };
    // The quad is reset to the same position and colour before the script call and again before
    // the direct call. Both therefore start from identical vertices, and any difference comes from
    // the call alone.
    for (const auto& c : cases) {
        Engine().VQuadSetPos(1, 2, 30, 40, 0.5f);
        Engine().VQuadSetColor(0.5f, 0.5f, 0.5f, 0.5f);
        Run(c.script);
        const std::vector<TSNVERTEX> byScript = Quad();
        Engine().VQuadSetPos(1, 2, 30, 40, 0.5f);
        Engine().VQuadSetColor(0.5f, 0.5f, 0.5f, 0.5f);
        c.direct(Engine());
        EXPECT_TRUE(SameQuad(byScript, Quad())) << c.script;
    }
}

TEST_F(FullEngineTest, TextureTechniqueAndFontSelection)
{
    const int tile = Engine().TexGetID("TEX_TILE");
    ASSERT_GE(tile, 0);
    Run("TSN_GFX_TexSet('TEX_TILE')");
    EXPECT_EQ(Engine().TexGetCurrent(0), tile);
    // The second argument selects texture stage 1, and a numeric identifier works the same as the
    // name.
    Run("TSN_GFX_TexSet(" + std::to_string(tile) + ", 1)");
    EXPECT_EQ(Engine().TexGetCurrent(1), tile);
    // A stage with no texture reports -1. Without an argument the call clears stage 0.
    Run("TSN_GFX_TexSetNoTexture(1)");
    EXPECT_EQ(Engine().TexGetCurrent(1), -1);
    Run("TSN_GFX_TexSetNoTexture()");
    EXPECT_EQ(Engine().TexGetCurrent(0), -1);

    Run("TSN_GFX_TechApply('TEQ_SOLID')");
    EXPECT_EQ(Engine().TechGetCurrent(), Engine().TechGetID("TEQ_SOLID"));
    Run("TSN_GFX_TechApply(" + std::to_string(Engine().TechGetID("TEQ_TILE")) + ")");
    EXPECT_EQ(Engine().TechGetCurrent(), Engine().TechGetID("TEQ_TILE"));

    // The font is not among the tag 1 resources, so it must be loaded before FontGetID can find
    // it.
    Run("TSN_RES_LoadResource('FNT_SANS16')");
    const int font = Engine().FontGetID("FNT_SANS16");
    ASSERT_GE(font, 0);
    // Another slot is current before each call, so only the call can make
    // the font current.
    Engine().FontSet(font + 5);
    Run("TSN_GFX_FontSet('FNT_SANS16')");
    EXPECT_EQ(Engine().FontGetCurrent(), font);
    Engine().FontSet(font + 5);
    Run("TSN_GFX_FontSet(" + std::to_string(font) + ")");
    EXPECT_EQ(Engine().FontGetCurrent(), font);

    // Unloading by name removes the texture from the lookup. Reloading gives it an identifier
    // again, which is then unloaded by number.
    Run("TSN_GFX_TexUnloadByID('TEX_TILE')");
    EXPECT_EQ(Engine().TexGetID("TEX_TILE"), -1);
    Run("TSN_RES_LoadResource('TEX_TILE')");
    Run("TSN_GFX_TexUnloadByID(" + std::to_string(Engine().TexGetID("TEX_TILE")) + ")");
    EXPECT_EQ(Engine().TexGetID("TEX_TILE"), -1);
}

// The screen is cleared blue before the viewport is set. The full-screen red quad is then clipped
// to the viewport. The fractional viewport values 10.7 and 100.9 are expected back as 10 and 100.
TEST_F(FullEngineTest, SceneFunctionsDrawAndSaveTheScreen)
{
    Run("TSN_GFX_SceneSetGamma(1, 0)\n"
        "TSN_GFX_SceneBegin()\n"
        "TSN_GFX_SceneClearScreen(0, 0, 1)\n"
        "TSN_GFX_SceneSetViewport(10.7, 0, 100.9, 50)\n"
        "TSN_GFX_TechApply('TEQ_SOLID')\n"
        "TSN_GFX_TexSetNoTexture()\n"
        "TSN_GFX_VQuadSetPos(0, 0, 800, 600)\n"
        "TSN_GFX_VQuadSetColor(1, 0, 0)\n"
        "TSN_GFX_SceneRender()\n"
        "TSN_RES_LoadResource('FNT_SANS16')\n"
        "TSN_GFX_FontSet('FNT_SANS16')\n"
        "TSN_GFX_FontDrawText('Hi', 200, 200, 10, 0, 1)\n"
        "TSN_GFX_SceneEnd()\n"
        "TSN_GFX_ScenePresent()\n"
        "TSN_GFX_SceneMakeScreenshot()\n");
    tsr::gfx::Viewport viewport;
    Engine().GfxGetDevice()->GetViewport(viewport);
    EXPECT_EQ(viewport.x, 10u);
    EXPECT_EQ(viewport.width, 100u);
    EXPECT_EQ(viewport.height, 50u);
    EXPECT_EQ(Engine().SceneGetScreenshotCount(), 1);
    const std::string bmp = ReadFile(m_folder.Path() / "screenshot1.bmp");
    // 800 x 600 pixels at 3 bytes each, plus the 54-byte header: 1440000 + 54 = 1440054. Each row
    // is 2400 bytes, with no padding.
    ASSERT_EQ(bmp.size(), 1440054u);
    // Row 599 from the bottom is the top row: x 50 inside the viewport is red, x 5 outside is blue.
    const size_t top = 54 + 599 * 2400;
    // Pixels are stored blue, green, red, so offset +2 is red. x 50 lies inside the viewport's
    // 10..110, while x 5 lies left of it and keeps the blue clear.
    EXPECT_EQ(static_cast<unsigned char>(bmp[top + 50 * 3 + 2]), 255);
    EXPECT_EQ(static_cast<unsigned char>(bmp[top + 5 * 3 + 0]), 255);
    EXPECT_EQ(static_cast<unsigned char>(bmp[top + 5 * 3 + 2]), 0);
}

TEST_F(FullEngineTest, InputFunctionsReadTheLastUpdate)
{
    tsr::InputScript replay;
    std::string error;
    // Every event is stamped time 1, so all of them are delivered together in one update.
    ASSERT_TRUE(tsr::ParseInputScript("1 keydown RIGHT\n1 mousemove 100 200 7 -3\n1 buttondown 2\n1 wheel 1\n",
                                      replay, error))
        << error;
    tsr::BeginReplay(replay);
    // Spins the update until it returns 1, so that the replayed events have been taken in before
    // anything is read.
    Run("repeat until TSN_SYS_UpdateAllSystems() == 1");

    const struct {
        const char* expression;
        std::string value;
    } cases[] = {
        {"TSN_INP_KeyboardIsKeyPressed(0xCD)", "true"},
        {"TSN_INP_KeyboardIsKeyPressed(0xCD + 256)", "true"},  // low 8 bits
        {"TSN_INP_KeyboardIsKeyPressed(0xCD + 0.9)", "true"},
        {"TSN_INP_KeyboardIsKeyPressed(0xCB)", "false"},
        {"TSN_INP_KeyboardIsKeyClicked(0xCD)", "true"},
        {"TSN_INP_KeyboardGetAnyPressedKey()", "205"},
        {"TSN_INP_MouseIsKeyPressed(2)", "true"},
        {"TSN_INP_MouseIsKeyClicked(2)", "true"},
        {"TSN_INP_MouseIsKeyPressed(1)", "false"},
        // Only buttons 1 to 8 exist.
        {"TSN_INP_MouseIsKeyPressed(0)", "false"},
        {"TSN_INP_MouseIsKeyPressed(9)", "false"},
        {"TSN_INP_MouseIsKeyPressed(-1)", "false"},
        {"TSN_INP_MouseIsKeyPressed(2 + 256)", "false"},
        {"TSN_INP_MouseIsKeyClicked(-2147483648)", "false"},
        {"TSN_INP_MouseGetAnyPressedKey()", "2"},
        {"TSN_INP_MouseGetWheelDelta()", "1"},
        {"TSN_INP_MouseGetCursorPos()", "100"},
        {"select(2, TSN_INP_MouseGetCursorPos())", "200"},
        {"TSN_INP_MouseGetCursorStatus()", "true"},  // (100, 200) is inside the 800 x 600 window
        {"TSN_INP_MouseGetDeltaX()", "7"},
        {"TSN_INP_MouseGetDeltaY()", "-3"},
    };
    // No update happens between these evaluations, so every answer comes from the same frame's
    // input. "Clicked" stays true when it is asked a second time.
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
    // Same answers for the whole frame.
    EXPECT_EQ(Eval("TSN_INP_KeyboardIsKeyClicked(0xCD)"), "true");
}

TEST_F(FullEngineTest, TextBufferFunctions)
{
    EXPECT_EQ(Eval("TSN_INP_KeyboardGetTextInBuffer()"), "");
    Run("TSN_INP_KeyboardSetTextBufferStatus(true)");
    EXPECT_TRUE(Engine().KeyboardGetTextBufferStatus());
    Run("TSN_INP_KeyboardSetTextBufferStatus(false)");
    EXPECT_FALSE(Engine().KeyboardGetTextBufferStatus());
    // The size 2.9 is taken as 2, which cuts the stored 'abcd' to 'ab'.
    Run("TSN_INP_KeyboardSetTextInBuffer('abcd') TSN_INP_KeyboardSetTextBufferSize(2.9)");
    EXPECT_EQ(Engine().KeyboardGetTextBufferSize(), 2);
    EXPECT_EQ(Eval("TSN_INP_KeyboardGetTextInBuffer()"), "ab");
}

TEST_F(FullEngineTest, SoundFunctionsPlayAndReportBySlotOrIdentifier)
{
    // Tag 2.9 is taken as tag 2, which holds the sound and the font.
    Run("TSN_RES_LoadResources(2.9)");  // tag 2: the sound and the font
    const int beep = Engine().SoundGetIndex("SND_BEEP");
    ASSERT_GE(beep, 0);
    EXPECT_GE(Engine().FontGetID("FNT_SANS16"), 0);

    Run("TSN_SFX_SetGlobalVolumes(100, 20)");
    EXPECT_EQ(Eval("TSN_SFX_SoundGetStatus('SND_BEEP')"), "0");
    Run("TSN_SFX_SoundPlay('SND_BEEP', true, -1, -1, -101)");
    EXPECT_NE(Engine().SoundGetStatus(beep), 0u);
    // Script status 1 means playing; before the call it was 0.
    EXPECT_EQ(Eval("TSN_SFX_SoundGetStatus(" + std::to_string(beep) + ")"), "1");  // playing
    Run("TSN_SFX_SoundSetAttributes('SND_BEEP', 22050, 50, 0)\n"
        "TSN_SFX_SoundSlideAttributes(" + std::to_string(beep) + ", -1, 20, -101, 100)\n"
        "TSN_SFX_SoundPause('SND_BEEP')\n"
        "TSN_SFX_SoundResume('SND_BEEP')\n");
    EXPECT_NE(Engine().SoundGetStatus(beep), 0u);
    Run("TSN_SFX_SoundStop('SND_BEEP')");
    EXPECT_EQ(Engine().SoundGetStatus(beep), 0u);
    Run("TSN_SFX_MusicSetVolume(50, 0) TSN_SFX_PlaylistStop()");
    Run("TSN_SFX_SoundUnload(" + std::to_string(beep) + ")");
    EXPECT_LT(Engine().SoundGetIndex("SND_BEEP"), 0);

    // Errors of the operations come through unchanged.
    const CEHSException e = Thrown([&] { Run("TSN_SFX_SoundPlay(7, false, -1, -1, -101)"); });
    EXPECT_EQ(e.GetType(), EHS_GAME);
    EXPECT_EQ(e.GetDescription().rfind("Invalid sound ID: ", 0), 0u) << e.GetDescription();
    EXPECT_TRUE(e.GetFile().ends_with("ctesser_sfx_sound.cpp")) << e.GetFile();
}

namespace {
// The same engine with the offline mix: a test renders the output itself
// and measures what each function did to it.
class MixedEngineTest : public FullEngineTest {
protected:
    // Offline mixing must be the default before the base SetUp runs SfxInit. It is switched back
    // off only after the engine is gone.
    void SetUp() override
    {
        tsr::audio::SetOfflineDefault(true);
        FullEngineTest::SetUp();
    }
    void TearDown() override
    {
        FullEngineTest::TearDown();
        tsr::audio::SetOfflineDefault(false);
    }
    // The next `ms` of the mix, then the music step; left and right peaks.
    std::pair<float, float> Mix(int ms = 50)
    {
        // 44100 Hz is 44.1 frames per ms, so 50 ms gives 2205 stereo frames, or 4410 interleaved
        // floats. Rendering comes before SfxUpdate, so each call advances the music state by one
        // step after the audio it measured.
        std::vector<float> pcm(2 * static_cast<size_t>(ms) * 441 / 10);
        EXPECT_TRUE(tsr::audio::Render(pcm.data(), pcm.size() / 2));
        Engine().SfxUpdate();
        float l = 0, r = 0;
        // Even indices hold the left channel and odd indices the right; only peak magnitudes are
        // kept.
        for (size_t i = 0; i < pcm.size(); i += 2) {
            l = std::max(l, std::fabs(pcm[i]));
            r = std::max(r, std::fabs(pcm[i + 1]));
        }
        return {l, r};
    }
};
}  // namespace

// Levels are linear in the volumes (0..100); pan -100 is left alone, 100
// right alone, each side at the full volume.
TEST_F(MixedEngineTest, SoundFunctionsChangeWhatIsHeard)
{
    Run("TSN_RES_LoadResources(2)");
    const int beep = Engine().SoundGetIndex("SND_BEEP");
    ASSERT_GE(beep, 0);
    // The reference level uses the defaults (volume -1, pan -101). It is played directly through
    // the engine, and every later level is measured against it within 5%.
    Engine().SoundPlay(beep, true, -1, -1, -101);
    const auto [full, fullRight] = Mix();
    Engine().SoundStop(beep);
    ASSERT_GT(full, 0.05f);
    ASSERT_NEAR(fullRight, full, full * 0.05f);
    const float tolerance = full * 0.05f;

    // Volume 50 with pan -100 puts the sound on the left only, at half level. The right side must
    // stay silent.
    Run("TSN_SFX_SoundPlay('SND_BEEP', true, -1, 50, -100)");
    auto [l, r] = Mix();
    EXPECT_NEAR(l, full * 0.5f, tolerance);
    EXPECT_NEAR(r, 0.0f, 0.001f);
    Run("TSN_SFX_SoundStop('SND_BEEP')");

    Run("TSN_SFX_SoundPlay(" + std::to_string(beep) + ", true, -1, -1, -101)");
    std::tie(l, r) = Mix();
    EXPECT_NEAR(l, full, tolerance);
    // Pan 100 moves the sound to the right alone, and volume 25 gives a quarter of the reference
    // level there.
    Run("TSN_SFX_SoundSetAttributes('SND_BEEP', -1, 25, 100)");
    std::tie(l, r) = Mix();
    EXPECT_NEAR(l, 0.0f, 0.001f);
    EXPECT_NEAR(r, full * 0.25f, tolerance);
    Run("TSN_SFX_SoundSetAttributes(" + std::to_string(beep) + ", -1, 100, 0)");
    std::tie(l, r) = Mix();
    EXPECT_NEAR(l, full, tolerance);
    EXPECT_NEAR(r, full, tolerance);

    // Sounds first, music second.
    Run("TSN_SFX_SetGlobalVolumes(20, 100)");
    std::tie(l, r) = Mix();
    EXPECT_NEAR(l, full * 0.2f, tolerance);
    Run("TSN_SFX_SetGlobalVolumes(100, 20)");
    std::tie(l, r) = Mix();
    EXPECT_NEAR(l, full, tolerance);
    Run("TSN_SFX_SoundStop('SND_BEEP')");
    EXPECT_EQ(Mix().first, 0.0f);

    // Music: the global music volume, then the music's own.
    ASSERT_TRUE(tsr::sfxgen::WriteModule((m_folder.Path() / "DATA" / "tune.mod").string(), 64));
    // The last global volumes set were (100, 20), so the music first plays at a fifth of its
    // level.
    const int tune = Engine().MusicLoad("DATA/tune.mod", "MUS_TUNE", 0, 0, 0, 0);
    ASSERT_GE(tune, 0);
    Engine().MusicPlay(tune, true, 0);
    // The first window after each change is thrown away, so the measured window follows at least
    // one SfxUpdate.
    Mix();
    const float quietMusic = Mix().first;
    Engine().SfxSetGlobalVolumes(100, 100);
    const float music = Mix().first;
    ASSERT_GT(music, 0.05f);
    EXPECT_NEAR(quietMusic, music * 0.2f, music * 0.05f);
    Run("TSN_SFX_MusicSetVolume(25, 0)");
    Mix();
    EXPECT_NEAR(Mix().first, music * 0.25f, music * 0.05f);
    Run("TSN_SFX_MusicSetVolume(100, 0)");
    Mix();
    EXPECT_NEAR(Mix().first, music, music * 0.05f);

    // A playlist stopped by script ends after the running track's fade.
    const std::string list = R"(<playlist id="PL_TUNE"><t id="MUS_TUNE"/></playlist>)";
    ASSERT_GE(Engine().PlaylistLoad(list.data(), static_cast<int32_t>(list.size())), 0);
    Run("TSN_SFX_PlaylistSet('PL_TUNE')");
    EXPECT_NE(Engine().SfxGetCurrentPlaylist(), -1);
    Run("TSN_SFX_PlaylistStop()");
    EXPECT_EQ(Engine().SfxGetCurrentPlaylist(), -1);
    // Allows up to 70 windows of 50 ms, 3.5 s in all, for the running track's fade to finish.
    for (int i = 0; i < 70 && Engine().SfxGetCurrentMusic() != -1; ++i)
        Mix();
    EXPECT_EQ(Engine().SfxGetCurrentMusic(), -1);
    EXPECT_EQ(Mix().first, 0.0f);
}

TEST_F(FullEngineTest, DemandFunctionsLoadOnFirstUse)
{
    EXPECT_EQ(Engine().FontGetID("FNT_SANS16"), -1);
    const struct {
        const char* call;
        std::function<int()> lookup;
    } cases[] = {
        {"TSNUTIL_DemandFont('FNT_SANS16')", [&] { return Engine().FontGetID("FNT_SANS16"); }},
        {"TSNUTIL_DemandTexture('TEX_TILE')", [&] { return Engine().TexGetID("TEX_TILE"); }},
        {"TSNUTIL_DemandTechnique('TEQ_FONT', 'TEQ_FONTPACK')", [&] { return Engine().TechGetID("TEQ_FONT"); }},
        {"TSNUTIL_DemandSound('SND_BEEP')", [&] { return Engine().SoundGetIndex("SND_BEEP"); }},
    };
    // Each demand call loads its resource and returns its identifier. The lookup runs only after
    // Eval, so it finds the loaded resource, and the two must agree and not be -1.
    for (const auto& c : cases) {
        const std::string id = Eval(c.call);  // loads first, then the lookup finds it
        EXPECT_EQ(id, std::to_string(c.lookup())) << c.call;
        EXPECT_NE(id, "-1") << c.call;
    }
    // An identifier missing from the data throws a game error naming it.
    const CEHSException e = Thrown([&] { Run("TSNUTIL_DemandTexture('TEX_NOWHERE')"); });
    EXPECT_EQ(e.GetType(), EHS_GAME);
    EXPECT_EQ(e.GetDescription(), "Invalid texture demand. ID = TEX_NOWHERE");
}

namespace {
// The same engine on a machine without a sound card.
class SilentEngineTest : public FullEngineTest {
protected:
    void SetUp() override
    {
        // The current value is kept so TearDown can put it back. An unknown driver name makes the
        // audio start find no device.
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_driver = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "tsr_no_such_driver", 1);
        FullEngineTest::SetUp();
    }
    void TearDown() override
    {
        FullEngineTest::TearDown();
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
    }
    std::string m_driver;
};
}  // namespace

TEST_F(SilentEngineTest, SoundFunctionsAnswerMinusTwoWithoutASoundCard)
{
    ASSERT_TRUE(Engine().SfxHasNoSoundCard());
    // With no sound card, the demand returns -2 instead of an index.
    EXPECT_EQ(Eval("TSNUTIL_DemandSound('SND_BEEP')"), "-2");
    // Playing and stopping by identifier do nothing, and say nothing.
    Run("TSN_SFX_SoundPlay('SND_BEEP', false, -1, -1, -101) TSN_SFX_SoundStop('SND_BEEP')");
}

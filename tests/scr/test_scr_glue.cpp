// The glue convention: argument checks, their exact error, conversions,
// and the system and log functions.
#include <cmath>
#include <limits>

#include "platform/clock/tsr_clock.h"
#include "scr_fixture.h"

using namespace scrtest;

// One parameter row: the Lua chunk to run, the glue function name the message must carry, and the
// 1-based argument index it must report. A missing argument counts as bad at its own position, so
// "TSN_GFX_VQuadSetPos(1, 2, 3)" reports 4.
struct GlueArgCase {
    const char* call;
    const char* glue;
    int index;
};

// Mixing the script fixture with gtest's parameter interface runs the body below once for each row
// of the instantiation.
class GlueArgTest : public ScriptTest, public ::testing::WithParamInterface<GlueArgCase> {};

// Arguments are checked before the engine is reached, so none of these
// needs its subsystem.
TEST_P(GlueArgTest, WrongTypeNamesTheGlueFunctionAndFirstBadIndex)
{
    const GlueArgCase& c = GetParam();
    // The call must end in an exception. Every field checked below comes from that one exception.
    const CEHSException e = Thrown([&] { Run(c.call); });
    EXPECT_EQ(e.GetType(), EHS_GAME);
    EXPECT_STREQ(e.GetTypeName(), "Game.");
    EXPECT_EQ(e.GetCode(), 0);
    // For "TSN_GFX_TexSet(3, '1')" the message must read "Error in glue function:
    // glue_TSN_GFX_TexSet.Invalid argument type. Index = 2". There is no space after the dot that
    // follows the name.
    EXPECT_EQ(e.GetDescription(), std::string("Error in glue function: ") + c.glue +
                                      ".Invalid argument type. Index = " + std::to_string(c.index));
    // The recorded source file must be one of the ctesser_glue_ files, which shows the check was
    // raised in the glue layer.
    EXPECT_TRUE(e.GetFile().find("ctesser_glue_") != std::string::npos) << e.GetFile();
}

// With several bad arguments only the first is reported: 'a' and 'b' at positions 2 and 3 give 2.
// A wrong type such as nil, a boolean or a string where a number is wanted fails the same way as a
// missing argument.
INSTANTIATE_TEST_SUITE_P(
    Families, GlueArgTest,
    ::testing::Values(
        GlueArgCase{"TSN_LOG_AddEntry()", "glue_TSN_LOG_AddEntry", 1},
        GlueArgCase{"TSN_LOG_AddEntry(5)", "glue_TSN_LOG_AddEntry", 1},
        GlueArgCase{"TSN_SYS_SetXMLEncryptMode(1)", "glue_TSN_SYS_SetXMLEncryptMode", 1},
        GlueArgCase{"TSN_GFX_SceneClearScreen(1, 0)", "glue_TSN_GFX_SceneClearScreen", 3},
        GlueArgCase{"TSN_GFX_SceneSetViewport(0, 0, '1', {})", "glue_TSN_GFX_SceneSetViewport", 3},
        GlueArgCase{"TSN_GFX_TexSet(3, '1')", "glue_TSN_GFX_TexSet", 2},
        GlueArgCase{"TSN_GFX_TexSet(true)", "glue_TSN_GFX_TexSet", 1},
        GlueArgCase{"TSN_GFX_TexSetNoTexture('0')", "glue_TSN_GFX_TexSetNoTexture", 1},
        GlueArgCase{"TSN_GFX_VQuadSetPos(1, 2, 3, 4, 'z')", "glue_TSN_GFX_VQuadSetPos", 5},
        GlueArgCase{"TSN_GFX_VQuadSetPos(1, 2, 3)", "glue_TSN_GFX_VQuadSetPos", 4},
        GlueArgCase{"TSN_GFX_VQuadSetTexCoords(1, 'a', 'b', 0, 0)", "glue_TSN_GFX_VQuadSetTexCoords", 2},
        GlueArgCase{"TSN_GFX_VQuadSetColorByVertex(1, 1, 1, 1, false)", "glue_TSN_GFX_VQuadSetColorByVertex", 5},
        GlueArgCase{"TSN_GFX_TechApply(nil)", "glue_TSN_GFX_TechApply", 1},
        GlueArgCase{"TSN_GFX_FontDrawText(1, 2, 3, 4, 5, 6)", "glue_TSN_GFX_FontDrawText", 1},
        GlueArgCase{"TSN_GFX_FontDrawText('a', 2, 3, 4, 5)", "glue_TSN_GFX_FontDrawText", 6},
        GlueArgCase{"TSN_INP_KeyboardIsKeyClicked('A')", "glue_TSN_INP_KeyboardIsKeyClicked", 1},
        GlueArgCase{"TSN_INP_KeyboardSetTextBufferStatus(0)", "glue_TSN_INP_KeyboardSetTextBufferStatus", 1},
        GlueArgCase{"TSN_INP_MouseIsKeyPressed()", "glue_TSN_INP_MouseIsKeyPressed", 1},
        GlueArgCase{"TSN_SFX_SoundPlay(true, false, -1, -1, -101)", "glue_TSN_SFX_SoundPlay", 1},
        GlueArgCase{"TSN_SFX_SoundPlay('S', 1, -1, -1, -101)", "glue_TSN_SFX_SoundPlay", 2},
        GlueArgCase{"TSN_SFX_SoundSlideAttributes('S', 1, 2, 3)", "glue_TSN_SFX_SoundSlideAttributes", 5},
        GlueArgCase{"TSN_SFX_MusicSetVolume(50)", "glue_TSN_SFX_MusicSetVolume", 2},
        GlueArgCase{"TSN_SFX_PlaylistSet(false)", "glue_TSN_SFX_PlaylistSet", 1},
        GlueArgCase{"TSN_RES_LoadResources('2')", "glue_TSN_RES_LoadResources", 1},
        GlueArgCase{"TSN_RES_LoadResource(7)", "glue_TSN_RES_LoadResource", 1},
        GlueArgCase{"TSNUTIL_DemandTexture(5)", "glue_TSNUTIL_DemandTexture", 1},
        GlueArgCase{"TSNUTIL_DemandTechnique('TECH')", "glue_TSNUTIL_DemandTechnique", 2},
        GlueArgCase{"TSNUTIL_DemandPlaylist()", "glue_TSNUTIL_DemandPlaylist", 1}));

// The first argument becomes the entry and any others are dropped. The surrounding newlines show
// the entry stands as a whole line of its own.
TEST_F(ScriptTest, LogAddEntryWritesOnePlainLineAndIgnoresExtraArguments)
{
    Run("TSN_LOG_AddEntry('hello from Lua', 'ignored')");
    EXPECT_NE(Log().find("\nhello from Lua\n"), std::string::npos);
    EXPECT_EQ(Log().find("ignored"), std::string::npos);
}

TEST_F(ScriptTest, SystemFunctions)
{
    Run("TSN_SYS_SetXMLEncryptMode(true)");
    EXPECT_TRUE(Engine().GetXMLEncryptMode());
    Run("TSN_SYS_SetXMLEncryptMode(false)");
    EXPECT_FALSE(Engine().GetXMLEncryptMode());

    // Sixty frames of 40 ms on the virtual clock: the delta is 0.04 s and
    // the last whole second counted 25 frames.
    tsr::UseVirtualClock(100000);
    // Sixty frames of 40 ms span 2.4 s, so at least two whole seconds are counted. 1000 / 40 gives
    // the 25 frames per second expected below.
    for (int frame = 0; frame < 60; ++frame) {
        tsr::AdvanceVirtualClock(40);
        Engine().UpdateTimer();
    }
    // The delta and the FPS were fixed by the last UpdateTimer, so going back to the real clock
    // before reading them does not change the values.
    tsr::UseRealClock();
    EXPECT_EQ(Eval("math.abs(TSN_SYS_TimerGetDelta() - 0.04) < 1e-6"), "true");
    EXPECT_EQ(Eval("TSN_SYS_TimerGetFPS()"), "25");
}

TEST_F(ScriptTest, NumbersForIntegersAreTruncatedTowardZeroAndSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {2.9, 2},      {-2.9, -2},   {0.0, 0},       {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()}, {nan, 0},
    };
    for (const auto& c : cases) {
        // The value is pushed so GlueToInt can read it at the top of the stack (-1). The pop keeps
        // the stack balanced, so each case sees only its own number.
        lua_pushnumber(L(), c.in);
        EXPECT_EQ(GlueToInt(L(), -1), c.out) << c.in;
        lua_pop(L(), 1);
    }
}

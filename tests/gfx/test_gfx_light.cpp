// The light pass as SceneRender runs it on a real (headless) device: on
// every call, whether a scene is open or not.
#include <gtest/gtest.h>

#include <string>

#include "common/tsr_thrown.h"
#include "gfx_fixture.h"

namespace {

class SceneLightTest : public gfxtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Init(2, false);
        const std::string pack = "<techniquespack>"
                                 "<t id=\"TEQ_VERTEX\" dynlightmode=\"VERTEX\" dynlightambientcolorr=\"1\""
                                 " dynlightambientcolorg=\"0.5\"/>"
                                 "<t id=\"TEQ_DOT3\" dynlightmode=\"DOT3\"/>"
                                 "<t id=\"TEQ_OFF\" dynlightmode=\"DISABLED\"/>"
                                 "</techniquespack>";
        engine->TechLoadPack(pack.data(), int32_t(pack.size()));
        engine->VQuadSetPos(0, 0, 10, 10, 0.5f);
        engine->VQuadSetColor(0.2f, 0.2f, 0.2f, 0.5f);
    }
    uint32_t Diffuse(int vertex) const { return engine->VQuadGetVertices()[vertex].diffuse; }
};

TEST_F(SceneLightTest, VertexModeRecoloursTheStoredQuadInsideAndOutsideAScene)
{
    engine->TechApplyByStrID("TEQ_VERTEX");
    engine->SceneRender(); // no scene open
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Diffuse(i), 0x80FF7F00u) << i; // ambient orange, the quad's alpha
    engine->VQuadSetColor(0.2f, 0.2f, 0.2f, 0.5f);
    engine->SceneBegin();
    engine->SceneRender();
    engine->SceneEnd();
    EXPECT_EQ(Diffuse(0), 0x80FF7F00u);
    engine->TechApplyByStrID("TEQ_OFF");
    engine->VQuadSetColor(0.2f, 0.2f, 0.2f, 0.5f);
    engine->SceneRender();
    EXPECT_EQ(Diffuse(0), 0x7F333333u); // VQuadSetColor truncates, the light pass rounds
}

// This device can do Dot3, and no light is ever chosen for it.
TEST_F(SceneLightTest, Dot3ModeWithoutALightFailsOnEverySceneRender)
{
    engine->TechApplyByStrID("TEQ_DOT3");
    EXPECT_EQ(tsrtest::ThrownDescription([&] { engine->SceneRender(); }), "Wrong Dot3 light specified!");
    engine->SceneBegin();
    EXPECT_EQ(tsrtest::ThrownDescription([&] { engine->SceneRender(); }), "Wrong Dot3 light specified!");
    engine->SceneEnd();
}

} // namespace

// A game made of GUI data and Lua handlers, run by the real tesseron
// program headless under a replayed mouse and keyboard: the log shows the
// handlers ran, the screenshot shows the screen they changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/tsr_run_program.h"
#include "common/tsr_temp_dir.h"
#include "common/tsr_test_files.h"

namespace fs = std::filesystem;

namespace {

using tsrtest::ReadFile;
using tsrtest::WriteFile;

const char* kPack = R"(<respack>
  <teq id="TEQ_GUIPACK" typeid="TECHNIQUE" filename="gui\tech.xml" tag="1"/>
  <sty id="STY_PANEL" typeid="GUISTYLEDATA" filename="gui\panel.xml"/>
  <gui id="GUI_MAIN" typeid="GUIDATA" filename="gui\main.xml" tag="2"/>
  <scr id="SCR_MAIN" typeid="SCRIPT" filename="scripts\main.lua" tag="3"/>
</respack>
)";

const char* kTechniques = R"(<techniquespack>
  <technique id="TEQ_SOLID" alphablending="ON" absrc="SRCALPHA" abdest="INVSRCALPHA"
      s0_colorop="SELECTARG1" s0_colorarg1="DIFFUSE" s0_alphaop="SELECTARG1" s0_alphaarg1="DIFFUSE"
      s1_colorop="DISABLE"/>
</techniquespack>
)";

// The panel style: the technique and the visible, enabled state.
const char* kStyle = R"(<guistyle technique="TEQ_SOLID" visible="1" enabled="1"/>)";

// A background, a clickable tile and a tile shown later by the handler (a
// child of BG would take on BG's colour), then one more tile under BG.
const char* kScreen = R"(<desktop>
  <tile id="BG" style="STY_PANEL" coords="0 0 800 600" color="0.2 0.2 0.4 1"/>
  <advtile id="BTN" style="STY_PANEL" coords="100 100 200 100" color="1 0 0 1" on_click="OnButton"/>
  <tile id="LATER" style="STY_PANEL" coords="400 100 100 100" color="0 1 0 1" visible="0"/>
  <tile id="BG"><tile id="DIM" style="STY_PANEL" coords="100 300 50 50" color="1 1 0.5 1"/></tile>
</desktop>
)";

const char* kScript = R"(
TSN_LOG_AddEntry("GUI script loaded, BTN = " .. TSNGUI_GetElementID("BTN"))
clicks = 0
function OnButton()
  clicks = clicks + 1
  TSN_LOG_AddEntry("OnButton " .. clicks)
  TSNGUI_SetElementParam("BTN", "color", 0, 0, 1, 1)
  TSNGUI_ExecuteElementCommand("LATER", 1, 0.5)
end
function OnDraw()
  TSN_GFX_TechApply("TEQ_SOLID")
  TSN_GFX_VQuadSetPos(700, 500, 20, 20)
  TSN_GFX_VQuadSetColor(1, 1, 1)
  TSN_GFX_SceneRender()
end
)";

// 16 ms frames: a click on BTN at frame 6, F9 at 20 (LATER not yet shown)
// and at 60 (shown 0.5 s after the click).
const char* kReplay =
    "step 16\n"
    "4 mousemove 150 150\n"
    "6 buttondown 1\n"
    "7 buttonup 1\n"
    "20 keydown F9\n"
    "21 keyup F9\n"
    "60 keydown F9\n"
    "61 keyup F9\n";

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::string bytes;

    struct Rgb {
        int r, g, b;
    };
    Rgb At(int x, int y) const
    {
        uint32_t offset = 0; // header fields are unaligned
        std::memcpy(&offset, bytes.data() + 10, sizeof offset);
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
        const size_t p = offset + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
        return {static_cast<unsigned char>(bytes[p + 2]), static_cast<unsigned char>(bytes[p + 1]),
                static_cast<unsigned char>(bytes[p])};
    }
};

Bitmap LoadBitmap(const fs::path& path)
{
    Bitmap bmp;
    bmp.bytes = ReadFile(path);
    if (bmp.bytes.size() >= 54) {
        std::memcpy(&bmp.width, bmp.bytes.data() + 18, sizeof bmp.width);
        std::memcpy(&bmp.height, bmp.bytes.data() + 22, sizeof bmp.height);
    }
    return bmp;
}

::testing::AssertionResult Near(Bitmap::Rgb c, int r, int g, int b)
{
    if (std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel is " << c.r << "," << c.g << "," << c.b;
}

TEST(GuiRunner, GuiDataWithLuaHandlersUnderReplay)
{
    tsrtest::TempDir temp;
    const fs::path dir = temp.Path();
    WriteFile(dir / "DATA" / "game.xml", kPack);
    WriteFile(dir / "DATA" / "gui" / "tech.xml", kTechniques);
    WriteFile(dir / "DATA" / "gui" / "panel.xml", kStyle);
    WriteFile(dir / "DATA" / "gui" / "main.xml", kScreen);
    WriteFile(dir / "DATA" / "scripts" / "main.lua", kScript);
    WriteFile(dir / "replay.txt", kReplay);
    tsrtest::EnvChanges env{{"TSR_LOCK_DIR", dir.string()}, {"TSR_REPLAY", "replay.txt"}, {"TSR_RECORD", {}}};
    ASSERT_EQ(tsrtest::RunProgram(TSR_TESSERON_PATH, {"--frames", "70"}, dir, env), 0);

    const std::string log = ReadFile(dir / "gamelog.txt");
    EXPECT_NE(log.find("GUI script loaded, BTN = 2\n"), std::string::npos) << log;
    EXPECT_EQ(tsrtest::CountOf(log, "OnButton 1\n"), 1u) << log;
    EXPECT_EQ(log.find("OnButton 2"), std::string::npos);
    EXPECT_EQ(log.find("Fatal error!"), std::string::npos) << log;
    EXPECT_NE(log.find("--==: End of log.\n"), std::string::npos);

    // Before LATER is shown: the button turned blue, LATER is background.
    const Bitmap early = LoadBitmap(dir / "screenshot1.bmp");
    ASSERT_EQ(early.width, 800);
    ASSERT_EQ(early.height, 600);
    EXPECT_TRUE(Near(early.At(150, 150), 0, 0, 255));
    EXPECT_TRUE(Near(early.At(450, 150), 51, 51, 102));
    // 0.5 s later: LATER shown in green; the background; OnDraw's white
    // quad over the GUI.
    const Bitmap late = LoadBitmap(dir / "screenshot2.bmp");
    ASSERT_EQ(late.width, 800);
    EXPECT_TRUE(Near(late.At(450, 150), 0, 255, 0));
    EXPECT_TRUE(Near(late.At(150, 150), 0, 0, 255));
    EXPECT_TRUE(Near(late.At(600, 400), 51, 51, 102));
    EXPECT_TRUE(Near(late.At(710, 510), 255, 255, 255));
    // DIM, a child of BG: its colour times BG's.
    EXPECT_TRUE(Near(late.At(120, 320), 51, 51, 51));
}

}  // namespace

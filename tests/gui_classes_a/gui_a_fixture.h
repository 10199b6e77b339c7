// The GUI element classes in a running engine: graphics (800 x 600,
// windowed, headless), input fed by a replayed script on the virtual clock,
// offline sound, scripts and the GUI manager, over a DATA folder written
// here (textures, techniques, the bitmap font, sounds). Events run Lua
// handlers that write what happened, and which of the test sounds were
// playing when they ran, into one log the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/tsr_engine_env.h"
#include "common/tsr_test_files.h"
#include "common/tsr_thrown.h"
#include "ctesser.h"
#include "platform/audio/tsr_audio.h"
#include "platform/gfx/tsr_gfx.h"
#include "platform/input/tsr_replay.h"
#include "tools/sfxgen/sfxgen.h"
#include "tsngui_cguielement_main.h"
#include "tsngui_ctessergui_main.h"

namespace guia {

namespace fs = std::filesystem;
using tsrtest::ReadFile;
using tsrtest::ThrownDescription;
using tsrtest::WriteFile;

// Colours of the test textures (0xRRGGBB, opaque).
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// The nine regions of the 32 x 32 frame texture, 8-pixel borders: row by
// row, left to right.
constexpr uint32_t kFrameColors[9] = {0x800000, 0x008000, 0x000080, 0x808000, 0x800080,
                                      0x008080, 0xC00000, 0x00C000, 0x0000C0};

// An uncompressed 24-bit bitmap, bottom-up.
inline std::string Bmp(int w, int h, const std::vector<uint32_t>& rgb)
{
    std::string b;
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b += char((v >> (8 * i)) & 255);
    };
    const int stride = (w * 3 + 3) & ~3;
    b += "BM";
    put(uint32_t(54 + stride * h), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(uint32_t(w), 4);
    put(uint32_t(h), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(uint32_t(stride * h), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            put(rgb[size_t(y) * size_t(w) + size_t(x)], 3);  // B, G, R in file order
        for (int p = w * 3; p < stride; ++p)
            b += '\0';
    }
    return b;
}

inline std::string SolidBmp(uint32_t rgb) { return Bmp(8, 8, std::vector<uint32_t>(64, rgb)); }

inline std::string FrameBmp()
{
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int col = x < 8 ? 0 : x < 24 ? 1 : 2;
            const int row = y < 8 ? 0 : y < 24 ? 1 : 2;
            px[size_t(y) * 32 + size_t(x)] = kFrameColors[row * 3 + col];
        }
    return Bmp(32, 32, px);
}

inline std::string SourceDir()
{
    const char* src = std::getenv("TSR_SOURCE_DIR");
    return src ? src : ".";
}

// Records every event handler call as "name(args)" and every test sound
// found playing as "+SND_X" just before it; the sound is stopped again.
constexpr const char* kRecorderScript = R"lua(
ev = ""
sounds = { "SND_A", "SND_B", "SND_C", "SND_D", "SND_E" }
function sweep()
    for i = 1, 5 do
        if TSN_SFX_SoundGetStatus(sounds[i]) ~= 0 then
            ev = ev .. "+" .. sounds[i] .. " "
            TSN_SFX_SoundStop(sounds[i])
        end
    end
end
function rec(name, ...)
    sweep()
    local s = name
    local n = select("#", ...)
    if n > 0 then
        s = s .. "("
        for i = 1, n do
            if i > 1 then s = s .. "," end
            s = s .. tostring(select(i, ...))
        end
        s = s .. ")"
    end
    ev = ev .. s .. " "
end
function take() sweep() local s = ev ev = "" return s end
)lua";

class GuiTest : public tsrtest::EngineEnvTest {
protected:
    void SetUp() override
    {
        EngineEnvTest::SetUp();
        WriteData();
        WriteMoreData();
        if (HasFatalFailure())
            return;
        tsr::audio::SetOfflineDefault(true);
        engine = std::make_unique<CTesser>();
        engine->SetApplicationInfo("GuiTest", "v. 1.0");
        engine->ResInit();
        engine->GfxPreInit(800, 600);
        engine->GfxInit(3, true);
        engine->InpInit();
        engine->SfxInit(44100);
        engine->ScrInit();
        gui = std::make_unique<CTesserGUI>();
        for (const char* sound : {"SND_A", "SND_B", "SND_C", "SND_D", "SND_E"})
            engine->ResLoadResource(sound);
        Lua(kRecorderScript);
        // Every handler name used by the tests records itself.
        for (const char* name : {"click", "press", "hold", "gotfocus", "lostfocus", "hotkey", "enable", "disable",
                                 "show", "hide", "input", "check", "uncheck"})
            Lua(std::string("function on_") + name + "(...) rec(\"" + name + "\", ...) end");
        // The engine's first frame has no earlier frame to measure from.
        Replay("step 10\n");
        Frame();
        tsr::EndInputStream();
    }
    void TearDown() override
    {
        tsr::EndInputStream();
        gui.reset();
        engine.reset();
        tsr::audio::SetOfflineDefault(false);
        EngineEnvTest::TearDown();
    }

    // Data of one test, written before the engine scans DATA/.
    virtual void WriteMoreData() {}

    static void WriteData()
    {
        WriteFile("DATA/gfx/frame.bmp", FrameBmp());
        WriteFile("DATA/gfx/red.bmp", SolidBmp(kRed));
        WriteFile("DATA/gfx/green.bmp", SolidBmp(kGreen));
        WriteFile("DATA/gfx/blue.bmp", SolidBmp(kBlue));
        WriteFile("DATA/gfx/yellow.bmp", SolidBmp(kYellow));
        const fs::path fonts = fs::path(SourceDir()) / "DATA" / "fonts";
        for (const char* f : {"sans16.xml", "sans16.png", "fonttech.xml"})
            WriteFile(fs::path("DATA/fonts") / f, ReadFile(fonts / f));
        fs::create_directories("DATA/sfx");
        tsr::sfxgen::Tone tone;
        tone.seconds = 0.5;
        ASSERT_TRUE(tsr::sfxgen::WriteTone("DATA/sfx/tone.wav", tsr::sfxgen::Container::Wav, tone));
        // Textures as they are, point-sampled, tinted by the quad colour.
        WriteFile("DATA/gfx/tech.xml", R"(<techniquespack>
    <technique id="TEQ_TEX" alphablending="ON" absrc="SRCALPHA" abdest="INVSRCALPHA"
        s0_colorop="MODULATE" s0_colorarg1="TEXTURE" s0_colorarg2="DIFFUSE"
        s0_alphaop="MODULATE" s0_alphaarg1="TEXTURE" s0_alphaarg2="DIFFUSE" s0_address="CLAMP"
        s1_colorop="DISABLE" s0_minfilter="POINT" s0_magfilter="POINT" s0_mipfilter="NONE"/>
    <technique id="TEQ_SOLID" alphablending="ON" absrc="SRCALPHA" abdest="INVSRCALPHA"
        s0_colorop="SELECTARG1" s0_colorarg1="DIFFUSE" s0_alphaop="SELECTARG1" s0_alphaarg1="DIFFUSE"
        s1_colorop="DISABLE"/>
</techniquespack>)");
        WriteFile("DATA/guitest.xml", R"(<?xml version="1.0"?>
<respack>
    <t1 id="TEX_FRAME" typeid="TEXTURE" filename="gfx\frame.bmp" data1="3" data2="1"/>
    <t2 id="TEX_RED" typeid="TEXTURE" filename="gfx\red.bmp" data1="3" data2="1"/>
    <t3 id="TEX_GREEN" typeid="TEXTURE" filename="gfx\green.bmp" data1="3" data2="1"/>
    <t4 id="TEX_BLUE" typeid="TEXTURE" filename="gfx\blue.bmp" data1="3" data2="1"/>
    <t5 id="TEX_YELLOW" typeid="TEXTURE" filename="gfx\yellow.bmp" data1="3" data2="1"/>
    <q1 id="TEQ_GUITEST" typeid="TECHNIQUE" filename="gfx\tech.xml" tag="1"/>
    <f1 id="FNT_SANS16" typeid="FONT" filename="fonts\sans16.xml"/>
    <f2 id="TEX_FONT_SANS16" typeid="TEXTURE" filename="fonts\sans16.png" data1="3" data2="1"/>
    <f3 id="TEQ_FONTPACK" typeid="TECHNIQUE" filename="fonts\fonttech.xml"/>
    <s1 id="SND_A" typeid="SOUND" filename="sfx\tone.wav" data2="4"/>
    <s2 id="SND_B" typeid="SOUND" filename="sfx\tone.wav" data2="4"/>
    <s3 id="SND_C" typeid="SOUND" filename="sfx\tone.wav" data2="4"/>
    <s4 id="SND_D" typeid="SOUND" filename="sfx\tone.wav" data2="4"/>
    <s5 id="SND_E" typeid="SOUND" filename="sfx\tone.wav" data2="4"/>
</respack>
)");
    }

    void Lua(const std::string& chunk) { engine->ScrLoadScript(chunk.data(), int32_t(chunk.size()), "SCR_TEST"); }

    // The events (and sounds) recorded since the last call, each followed
    // by a space.
    std::string Events()
    {
        engine->CallLuaFunction("take", 1);
        return engine->GetCallResults().at(0).GetString();
    }

    void Replay(const std::string& text)
    {
        tsr::InputScript script;
        std::string error;
        ASSERT_TRUE(tsr::ParseInputScript(text, script, error)) << error;
        tsr::BeginReplay(std::move(script));
    }

    // One frame as the game runs it: engine update (clock, input), GUI
    // update, and when asked the picture.
    void Frame(bool draw = false)
    {
        ASSERT_EQ(engine->UpdateAllSystems(), 1);
        gui->Update();
        if (draw)
            Draw();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Draw()
    {
        engine->SceneBegin();
        engine->SceneClearScreen(0, 0, 0);
        gui->Render();
        engine->SceneEnd();
    }

    int32_t Add(const std::string& cls, const std::string& id, const std::string& parent = "DESKTOP")
    {
        return gui->AddNewElement(cls, id, parent);
    }
    template <class T>
    T* Get(const std::string& id)
    {
        CGUIElement* e = gui->GetElement(gui->GetElementIndex(id));
        T* t = dynamic_cast<T*>(e);
        EXPECT_NE(t, nullptr) << id;
        return t;
    }
    void Set(const std::string& id, const std::string& param, const CGUIValue& value)
    {
        gui->SetElementParam(id, param, value);
    }
    void Set(const std::string& id, const std::string& param, float v) { Set(id, param, CGUIValue(v)); }
    void Set(const std::string& id, const std::string& param, bool v) { Set(id, param, CGUIValue(v)); }
    void Set(const std::string& id, const std::string& param, const char* v) { Set(id, param, CGUIValue(v)); }
    void Set(const std::string& id, const std::string& param, GUIRECT v) { Set(id, param, CGUIValue(v)); }
    void Set(const std::string& id, const std::string& param, GUIPOINT v) { Set(id, param, CGUIValue(v)); }
    CGUIValue Get(const std::string& id, const std::string& param) { return gui->GetElementParam(id, param); }
    void Command(const std::string& id, int32_t command) { gui->ExecuteElementCommand(id, command, 0.0f); }
    // Visible and enabled.
    void On(const std::string& id)
    {
        Set(id, "visible", true);
        Set(id, "enabled", true);
    }

    std::vector<uint32_t> Pixels() { return engine->GfxGetDevice()->ReadBackBuffer(); }
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y)
    {
        return px[size_t(y) * 800 + size_t(x)] & 0xFFFFFFu;
    }

    std::unique_ptr<CTesser> engine;
    std::unique_ptr<CTesserGUI> gui;
};

} // namespace guia

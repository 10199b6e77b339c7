// A headless engine (800 x 600 graphics, input, scripts, resources) with a
// GUI manager on top, on the virtual clock: each Frame advances the clock,
// runs one pass of the main loop's input and then the GUI update. Input
// arrives as the system's events, the way a player's does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/tsr_test_files.h"
#include "common/tsr_thrown.h"
#include "ctesser.h"
#include "input/input_fixture.h"
#include "platform/audio/tsr_audio.h"
#include "platform/clock/tsr_clock.h"
#include "platform/gfx/tsr_gfx.h"
#include "tools/sfxgen/sfxgen.h"
#include "tsngui_ctessergui_main.h"

namespace guibtest {

class GuiTest : public inputtest::InputEngineTest {
protected:
    // With sound: offline audio and two short tones, SND_A and SND_B.
    explicit GuiTest(bool withSound = false) : m_withSound(withSound) {}

    void SetUp() override
    {
        tsr::gfx::SetFrameLimit(0);
        if (m_withSound)
            tsr::audio::SetOfflineDefault(true);
        InputEngineTest::SetUp();
        if (m_withSound)
            WriteSounds();
        engine->ResInit();
        if (m_withSound) {
            engine->SfxInit(44100);
            engine->ResLoadResource("SND_A");
            engine->ResLoadResource("SND_B");
        }
        engine->ScrInit();
        gui = std::make_unique<CTesserGUI>();
        LoadTechniques();
        // The first pass takes whatever time passed at start-up.
        Frame(16);
    }
    void TearDown() override
    {
        gui.reset();
        InputEngineTest::TearDown();
        if (m_withSound)
            tsr::audio::SetOfflineDefault(false);
    }

    void WriteSounds()
    {
        std::filesystem::create_directories("DATA/sfx");
        tsr::sfxgen::Tone tone;
        tone.seconds = 0.5;
        ASSERT_TRUE(tsr::sfxgen::WriteTone("DATA/sfx/tone.wav", tsr::sfxgen::Container::Wav, tone));
        tsrtest::WriteFile("DATA/sounds.xml",
                           "<respack>\n"
                           "  <s1 id=\"SND_A\" typeid=\"SOUND\" filename=\"sfx\\tone.wav\" data2=\"4\"/>\n"
                           "  <s2 id=\"SND_B\" typeid=\"SOUND\" filename=\"sfx\\tone.wav\" data2=\"4\"/>\n"
                           "</respack>\n");
    }
    // The test sounds playing now ("A", "B", "AB" or ""); each is stopped.
    std::string Playing()
    {
        std::string playing;
        for (const char* id : {"SND_A", "SND_B"}) {
            if (engine->SoundGetStatus(id) != 0) {
                playing += id + 4;
                engine->SoundStop(id);
            }
        }
        return playing;
    }

    // One frame of `ms` milliseconds: input read, then the GUI update.
    void Frame(uint32_t ms = 20)
    {
        tsr::AdvanceVirtualClock(ms);
        InputEngineTest::Frame();
        gui->Update();
    }
    // A key that goes down in one frame and up in the next.
    void Press(SDL_Scancode key, uint32_t ms = 20)
    {
        Key(key, true);
        Frame(ms);
        Key(key, false);
        Frame(ms);
    }
    // The cursor to (x, y); button events carry the last position, as the
    // system's do.
    void MoveTo(int x, int y, int dx = 0, int dy = 0)
    {
        m_mouseX = x;
        m_mouseY = y;
        InputEngineTest::MoveTo(x, y, dx, dy);
    }
    void Button(uint8_t sdlButton, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = sdlWindowId;
        e.button.button = sdlButton;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = m_mouseX;
        e.button.y = m_mouseY;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Left button down in one frame, up in the next.
    void Click(uint32_t ms = 20)
    {
        Button(SDL_BUTTON_LEFT, true);
        Frame(ms);
        Button(SDL_BUTTON_LEFT, false);
        Frame(ms);
    }

    // The GUI drawn on a black screen. Elements without a technique of
    // their own draw with TEQ_FLAT, each quad in its diffuse colour (no
    // texture), so the picture shows where.
    std::vector<uint32_t> Draw()
    {
        engine->SceneBegin();
        engine->SceneClearScreen(0, 0, 0);
        engine->TechApplyByStrID("TEQ_FLAT");
        gui->Render();
        engine->SceneEnd();
        return engine->GfxGetDevice()->ReadBackBuffer();
    }
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * 800 + x] & 0xFFFFFFu; }

    // A one-colour texture (0xRRGGBB) of 2 x 2 pixels under `id`, from the
    // bytes of a 24-bit BMP file, the way a TEXTURE resource is loaded.
    int32_t Texture(const std::string& id, uint32_t rgb)
    {
        std::string f(54 + 16, '\0');
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                f[at + i] = char(v >> (8 * i));
        };
        f[0] = 'B';
        f[1] = 'M';
        put32(2, uint32_t(f.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, 2);
        put32(22, 2);
        f[26] = 1;
        f[28] = 24;
        put32(34, 16);
        for (size_t row = 0; row < 2; ++row)
            for (size_t x = 0; x < 2; ++x) {
                const size_t at = 54 + row * 8 + x * 3;
                f[at] = char(rgb & 255);
                f[at + 1] = char((rgb >> 8) & 255);
                f[at + 2] = char((rgb >> 16) & 255);
            }
        return engine->TexLoadFromMemory(f.data(), int32_t(f.size()), 4, id, 1, 0, 0);
    }
    // TEQ_TEX: texture times the quad colour; TEQ_FLAT: the quad colour
    // alone. No blending.
    void LoadTechniques()
    {
        static const std::string pack =
            "<techniquespack><t id=\"TEQ_TEX\" alphablending=\"OFF\" s0_colorop=\"MODULATE\" "
            "s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\" s0_alphaop=\"SELECTARG1\" s0_alphaarg1=\"DIFFUSE\" "
            "s0_address=\"CLAMP\" s1_colorop=\"DISABLE\" s0_minfilter=\"POINT\" s0_magfilter=\"POINT\" "
            "s0_mipfilter=\"NONE\"/>"
            "<t id=\"TEQ_FLAT\" alphablending=\"OFF\" s0_colorop=\"SELECTARG1\" s0_colorarg1=\"DIFFUSE\" "
            "s0_alphaop=\"SELECTARG1\" s0_alphaarg1=\"DIFFUSE\" s1_colorop=\"DISABLE\"/></techniquespack>";
        engine->TechLoadPack(pack.data(), int32_t(pack.size()));
    }

    // Lua through the engine's script loader and call bridge.
    void Lua(const std::string& chunk)
    {
        engine->ScrLoadScript(chunk.data(), static_cast<int32_t>(chunk.size()), "SCR_TEST");
    }
    std::string Eval(const std::string& expression)
    {
        Lua("function __eval() return tostring(" + expression + ") end");
        engine->CallLuaFunction("__eval", 1);
        return engine->GetCallResults().at(0).GetString();
    }

    // Elements and parameters by ID, the way GUI data and scripts set them.
    int32_t Add(const std::string& cls, const std::string& id, const std::string& parent = "DESKTOP")
    {
        return gui->AddNewElement(cls, id, parent);
    }
    void Set(const std::string& id, const std::string& param, float v) { gui->SetElementParam(id, param, CGUIValue(v)); }
    void Set(const std::string& id, const std::string& param, bool v) { gui->SetElementParam(id, param, CGUIValue(v)); }
    void Set(const std::string& id, const std::string& param, const char* v)
    {
        gui->SetElementParam(id, param, CGUIValue(v));
    }
    void Set(const std::string& id, const std::string& param, const GUIRECT& v)
    {
        gui->SetElementParam(id, param, CGUIValue(v));
    }
    void Set(const std::string& id, const std::string& param, const GUIPOINT& v)
    {
        gui->SetElementParam(id, param, CGUIValue(v));
    }
    float GetF(const std::string& id, const std::string& param) { return gui->GetElementParam(id, param).GetFloat(); }
    // Shown and enabled, at `coords`.
    void Place(const std::string& id, const GUIRECT& coords)
    {
        Set(id, "coords", coords);
        gui->ExecuteElementCommand(id, 1, 0.0f);
        gui->ExecuteElementCommand(id, 3, 0.0f);
    }
    CGUIElement* El(const std::string& id) { return gui->GetElement(gui->GetElementIndex(id)); }
    template <class T>
    T* As(const std::string& id)
    {
        return dynamic_cast<T*>(El(id));
    }

    std::unique_ptr<CTesserGUI> gui;
    const bool m_withSound;
    int m_mouseX = 0;
    int m_mouseY = 0;
};

}  // namespace guibtest

// A real engine (offscreen 800 x 600 window, input, scripts, resources of a
// data folder written by the test) with a GUI manager, in a temporary
// folder, on the virtual clock. Frames advance the clock, read input and
// update the GUI, as the game's frame does.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/tsr_engine_env.h"
#include "common/tsr_test_files.h"
#include "common/tsr_thrown.h"
#include "ctesser.h"
#include "platform/clock/tsr_clock.h"
#include "platform/window/tsr_gamewindow_sdl.h"
#include "tsngui_cguielement_main.h"
#include "tsngui_ctessergui_main.h"

namespace guitest {

using tsrtest::ReadFile;
using tsrtest::ThrownDescription;
using tsrtest::WriteFile;

// A test element class "probe": a plain element that records its updates,
// reacts to a left click over it while effectively enabled (as the
// clickable classes do) and runs a hook of the test for its command 50.
class ProbeElement : public CGUIElement {
public:
    explicit ProbeElement(const char* id) : CGUIElement(id) {}

    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override
    {
        UpdateEffectiveValues(parentRect, parentColor, parentVisible, parentEnabled, scrollX, scrollY);
        Trace().push_back("update " + m_strID);
        if (OnUpdate().contains(m_strID))
            OnUpdate()[m_strID]();
        if (m_bEffEnabled && IsMouseOver() && GUIGetEngine()->MouseIsKeyClicked(1)) {
            Trace().push_back("click " + m_strID);
            m_onClick.Run();
        }
        UpdateChildren();
    }
    void Render() override
    {
        if (!m_bEffVisible)
            return;
        Trace().push_back("render " + m_strID);
        RenderChildren();
    }
    void SetParam(int32_t number, const CGUIValue& value) override
    {
        if (number == 15) {  // on_click
            m_onClick.SetFromValue(value);
            return;
        }
        CGUIElement::SetParam(number, value);
    }
    // 998 and 999 read as a function and an enumeration value, which no
    // script can take.
    CGUIValue GetParam(int32_t number) override
    {
        CGUIValue value;
        if (number == 998)
            value.SetFunction(nullptr);
        else if (number == 999)
            value.SetEnum(nullptr);
        else
            value = CGUIElement::GetParam(number);
        return value;
    }
    void ExecuteCommand(int32_t command) override
    {
        Trace().push_back("command " + std::to_string(command) + " " + m_strID);
        if (command == 50) {
            if (OnCommand().contains(m_strID))
                OnCommand()[m_strID]();
            return;
        }
        CGUIElement::ExecuteCommand(command);
    }

    static std::vector<std::string>& Trace()
    {
        static std::vector<std::string> trace;
        return trace;
    }
    static std::map<std::string, std::function<void()>>& OnUpdate()
    {
        static std::map<std::string, std::function<void()>> hooks;
        return hooks;
    }
    static std::map<std::string, std::function<void()>>& OnCommand()
    {
        static std::map<std::string, std::function<void()>> hooks;
        return hooks;
    }

private:
    CGUIAction m_onClick;
};

inline CGUIElement* CreateProbe(const char* id)
{
    return new ProbeElement(id);
}

class GuiTest : public tsrtest::EngineEnvTest {
protected:
    void SetUp() override
    {
        EngineEnvTest::SetUp();
        ProbeElement::Trace().clear();
        ProbeElement::OnUpdate().clear();
        ProbeElement::OnCommand().clear();
    }
    void TearDown() override
    {
        gui.reset();
        engine.reset();
        ProbeElement::OnUpdate().clear();
        ProbeElement::OnCommand().clear();
        EngineEnvTest::TearDown();
    }

    // A file of the data folder (under DATA\gui\, as every .xml directly
    // in DATA\ is a descriptor) and its resource entry (written by Start).
    void Resource(const std::string& id, const std::string& type, const std::string& file, const std::string& text,
                  int tag = 0)
    {
        WriteFile(m_dir / "DATA" / "gui" / file, text);
        m_pack += "  <r id=\"" + id + "\" typeid=\"" + type + "\" filename=\"gui\\" + file + "\" tag=\"" +
                  std::to_string(tag) + "\"/>\n";
    }

    // The engine's start-up in the game's order, then the GUI manager and
    // the probe class.
    void Start()
    {
        if (!m_pack.empty())
            WriteFile(m_dir / "DATA" / "gui.xml", "<respack>\n" + m_pack + "</respack>\n");
        engine = std::make_unique<CTesser>();
        engine->ResInit();
        engine->GfxPreInit(800, 600);
        engine->GfxInit(3, true);
        engine->InpInit();
        engine->ScrInit();
        gui = std::make_unique<CTesserGUI>();
        gui->RegisterClass(CreateProbe, "probe");
        sdlWindowId = SDL_GetWindowID(tsr::GetSDLWindow(engine->GfxGetWindow()));
    }

    // One frame of `ms` milliseconds: clock, messages and input, GUI update.
    void Frame(uint32_t ms = 16)
    {
        tsr::AdvanceVirtualClock(ms);
        ASSERT_EQ(engine->UpdateAllSystems(), 1);
        gui->Update();
    }
    void Lua(const std::string& chunk) { engine->ScrLoadScript(chunk.data(), static_cast<int32_t>(chunk.size()), "T"); }
    // A Lua global as text.
    std::string LuaGlobal(const std::string& name)
    {
        Lua("function __get() return tostring(" + name + ") end");
        engine->CallLuaFunction("__get", 1);
        return engine->GetCallResults().at(0).GetString();
    }

    void MoveTo(int x, int y, int dx = 0, int dy = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = sdlWindowId;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        m_mouseX = x;
        m_mouseY = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Button(int button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = sdlWindowId;
        e.button.button = static_cast<uint8_t>(button == 2 ? SDL_BUTTON_RIGHT : button == 3 ? SDL_BUTTON_MIDDLE
                                                                                            : SDL_BUTTON_LEFT);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = m_mouseX;  // a button event places the cursor too
        e.button.y = m_mouseY;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // An element of class "probe" with coords, shown and enabled.
    int32_t Probe(const std::string& id, const std::string& parent, const GUIRECT& coords = GUIRECT(0, 0, 10, 10))
    {
        const int32_t index = gui->AddNewElement("probe", id, parent);
        gui->SetElementParam(index, 2, CGUIValue(coords));
        gui->ExecuteElementCommand(index, GUICMD_SHOW, 0.0f);
        gui->ExecuteElementCommand(index, GUICMD_ENABLE, 0.0f);
        return index;
    }
    CGUIElement& Element(const std::string& id) { return *gui->GetElement(gui->GetElementIndex(id)); }
    std::vector<std::string> TakeTrace() { return std::exchange(ProbeElement::Trace(), {}); }

    std::string Log() const { return ReadFile(m_dir / "gamelog.txt"); }

    std::unique_ptr<CTesser> engine;
    std::unique_ptr<CTesserGUI> gui;
    uint32_t sdlWindowId = 0;

private:
    std::string m_pack;
    int m_mouseX = 0;
    int m_mouseY = 0;
};

}  // namespace guitest

// The window: an undrawn container whose children appear and disappear
// with an animation of colour and position (a quadratic Bezier from the
// hidden through the middle to the shown values over "time_showhide").
// No input reaches its children while it animates; a hidden window updates
// and draws none of them.
#pragma once

#include <cstdint>

#include "tsngui_cguielement_main.h"
#include "tsngui_datatypes.h"

// The show states of a window.
enum GUIWindowState : int32_t {
    GUIWND_HIDDEN = 1,
    GUIWND_SHOWING = 2,
    GUIWND_HIDING = 3,
    GUIWND_SHOWN = 4,
};

// The quadratic Bezier through a (f = 0), control b and c (f = 1).
inline float GUIBezier(float a, float b, float c, float f)
{
    const float g = 1.0f - f;
    return a * g * g + 2.0f * b * f * g + c * f * f;
}

class CGUIWindow : public CGUIElement {
public:
    explicit CGUIWindow(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

    int32_t GetShowState() const { return m_iState; }
    float GetAnimTime() const { return m_fTime; }

private:
    GUIRECT m_rColorHidden{1.0f, 1.0f, 1.0f, 0.0f};
    GUIRECT m_rColorMiddle{1.0f, 1.0f, 1.0f, 0.5f};
    GUIRECT m_rColorShown{1.0f, 1.0f, 1.0f, 1.0f};
    GUIPOINT m_ptHidden;
    GUIPOINT m_ptMiddle;
    GUIPOINT m_ptShown;
    float m_fShowHideTime = 0.001f;
    CGUIAction m_onHide;
    CGUIAction m_onShow;
    CGUIAction m_onEnable;
    CGUIAction m_onDisable;
    int32_t m_iSoundHide = -1;
    int32_t m_iSoundShow = -1;
    int32_t m_iState = GUIWND_HIDDEN;
    float m_fTime = 0.0f;  // 0 (hidden end) .. "time_showhide" (shown end)
};

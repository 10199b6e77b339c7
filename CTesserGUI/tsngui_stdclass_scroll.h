// Scroll bars: an integer value between a minimum and a maximum shown as a
// thumb moving along the bar's rectangle (the track). The thumb is dragged,
// the track clicked to page (or, as a slider, to jump), and the wheel and
// Page Up / Page Down step or page the value; every change runs
// "on_scroll". The bar draws only its thumb. The vertical and horizontal
// bars differ only in the axis.
#pragma once

#include <cstdint>

#include "tsngui_datatypes.h"
#include "tsngui_stdclass_tile.h"

// Commands of the scroll bars besides the four of every element.
enum GUIScrollCommand : int32_t {
    GUICMD_SCROLL_STEP_FORWARD = 9,
    GUICMD_SCROLL_STEP_BACK = 10,
    GUICMD_SCROLL_PAGE_FORWARD = 11,
    GUICMD_SCROLL_PAGE_BACK = 12,
};

class CGUIScrollBar : public CGUITile {
public:
    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

    // Place the thumb from the value; take the value from the thumb; clamp
    // the moved thumb, take its value and run "on_scroll".
    virtual void UpdateThumb() {}
    virtual void UpdateValue() {}
    virtual void ThumbMoved() {}

    int32_t GetValue() const { return m_iValue; }
    float GetThumbLength() const { return m_fThumbLength; }
    float GetThumbOffset() const { return m_fThumbOffset; }
    const GUIRECT& GetThumbRect() const { return m_rThumb; }
    bool IsDragging() const { return m_bDragging; }

protected:
    CGUIScrollBar(const char* id, bool vertical);

    // The axis work of the three operations above.
    void UpdateThumbOnAxis();
    void UpdateValueOnAxis();
    void ThumbMovedOnAxis();

private:
    float TrackLength() const { return m_bVertical ? m_rCoords.height : m_rCoords.width; }
    float CrossSize() const { return m_bVertical ? m_rCoords.width : m_rCoords.height; }
    float EffectiveAlong() const { return m_bVertical ? m_rEffRect.y : m_rEffRect.x; }
    // The thumb rectangle from the effective position and the offset.
    void PlaceThumb();
    // 64-bit, so that a step or page cannot overflow before the clamp.
    void SetValueClamped(int64_t value);
    void ClampValue();
    void WheelAndKeys();

    const bool m_bVertical;
    int32_t m_iMin = 0;
    int32_t m_iMax = 0;
    int32_t m_iValue = 0;
    int32_t m_iPageSize = 0;
    int32_t m_iScrollSpeed = 100;
    bool m_bSlider = false;
    int32_t m_iSliderSize = 0;
    CGUIAction m_onScroll;
    CGUIAction m_onGotFocus;
    CGUIAction m_onLostFocus;
    int32_t m_iTexNormal = -1;
    int32_t m_iTexDisabled = -1;
    int32_t m_iTexSelected = -1;
    int32_t m_iTexPressed = -1;
    GUIRECT m_rActive;  // relative to the parent

    float m_fThumbLength = 0.0f;
    float m_fThumbOffset = 0.0f;
    GUIRECT m_rThumb;  // on the screen
    bool m_bDragging = false;
    bool m_bThumbUnderCursor = false;
    bool m_bFocused = false;
    bool m_bFocusedLast = false;
    bool m_bWheel = false;
    GUIRECT m_rEffActive;
};

class CGUIVerScroll : public CGUIScrollBar {
public:
    explicit CGUIVerScroll(const char* id);
    void UpdateThumb() override;
    void UpdateValue() override;
    void ThumbMoved() override;
};

class CGUIHorScroll : public CGUIScrollBar {
public:
    explicit CGUIHorScroll(const char* id);
    void UpdateThumb() override;
    void UpdateValue() override;
    void ThumbMoved() override;
};

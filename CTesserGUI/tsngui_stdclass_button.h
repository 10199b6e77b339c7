// The button: an advanced tile with a four-state look (normal, selected,
// pressed, disabled), its own clickable area, sounds, a press-and-release
// event, an auto-repeating hold event and child tints by state. The check
// box is a button that toggles a checked state on each completed click,
// with its own textures and tints while checked, check and uncheck events
// and a radio-button mode.
#pragma once

#include <cstdint>

#include "tsngui_datatypes.h"
#include "tsngui_stdclass_tile.h"

// Button states; disabled is the element being effectively disabled.
enum GUIButtonState : int32_t {
    GUIBTN_NORMAL = 1,
    GUIBTN_SELECTED = 2,  // over the active area, or pressed on it and moved off
    GUIBTN_PRESSED = 3,   // over the active area with a press that started on it
};

// Check box commands, after the four every element knows.
enum GUICheckBoxCommand : int32_t {
    GUICMD_CHECK = 7,
    GUICMD_UNCHECK = 8,
};

class CGUIButton : public CGUIAdvTile {
public:
    explicit CGUIButton(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    void UpdateChildren() override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

    int32_t GetState() const { return m_iState; }
    bool IsPressFlagSet() const { return m_bPressFlag; }
    const GUIRECT& GetChildTint() const { return m_rChildTint; }
    const GUIRECT& GetEffectiveActiveRect() const { return m_rEffActive; }
    // The texture drawn now: by enablement and state (-1 when the normal
    // texture is -1: then none is bound).
    virtual int32_t GetCurrentTexture() const;

protected:
    // The four looks: normal, disabled, selected, pressed.
    struct Looks {
        int32_t texture[4] = {-1, -1, -1, -1};
        GUIRECT childColor[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    };
    enum LookIndex : int32_t { LOOK_NORMAL = 0, LOOK_DISABLED = 1, LOOK_SELECTED = 2, LOOK_PRESSED = 3 };

    // The look index for the current enablement and state.
    int32_t CurrentLook() const;
    static int32_t TextureOf(const Looks& looks, int32_t look);
    // Input (steps 2-3 of the update): the press flag, the state, the
    // events, last frame's state. Runs only while effectively enabled and
    // visible.
    void ReadInput(bool over);
    // The tint of the children for the looks in use; the tip check.
    void FinishUpdate(const Looks& looks, bool over);
    void PlayAndRun(int32_t sound, const CGUIAction& action) const;
    virtual void DispatchEvents();
    // The standard effective values and the effective active rectangle;
    // returns whether the mouse is over the active rectangle.
    bool UpdateEffective(const GUIRECT& parentRect, const GUIRECT& parentColor, bool parentVisible,
                         bool parentEnabled, float scrollX, float scrollY);

    Looks m_looks;
    CGUIAction m_onPress;
    CGUIAction m_onHold;
    CGUIAction m_onEnable;
    CGUIAction m_onDisable;
    int32_t m_iSoundPress = -1;
    int32_t m_iSoundClick = -1;
    int32_t m_iSoundGotFocus = -1;
    int32_t m_iSoundLostFocus = -1;
    int32_t m_iSoundHotKey = -1;
    float m_fHoldStart = 0.0f;
    float m_fHoldInterval = 0.0f;
    GUIRECT m_rActive;

    int32_t m_iState = GUIBTN_NORMAL;
    int32_t m_iStateLast = GUIBTN_NORMAL;
    bool m_bPressFlag = false;
    float m_fHoldTimer = 0.0f;
    bool m_bHoldStarted = false;
    GUIRECT m_rEffActive;
    GUIRECT m_rChildTint{1.0f, 1.0f, 1.0f, 1.0f};
};

class CGUICheckBox : public CGUIButton {
public:
    explicit CGUICheckBox(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    int32_t GetCurrentTexture() const override;

    bool IsChecked() const { return m_bChecked; }

protected:
    void DispatchEvents() override;

private:
    // Check or uncheck: the event (with the tag for a script), then the
    // sound while enabled; checked = on in every case.
    void SetChecked(bool on);

    bool m_bChecked = false;
    bool m_bRadio = false;
    Looks m_checkedLooks;
    CGUIAction m_onCheck;
    CGUIAction m_onUncheck;
    int32_t m_iSoundCheck = -1;
    int32_t m_iSoundUncheck = -1;
};

// The button and the check box.
#include "tsngui_stdclass_button.h"

#include "ctesser.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclasses.h"

namespace {

constexpr int32_t kParamCoords = 2;
constexpr int32_t kParamTexture = 4;
constexpr int32_t kParamOnEnable = 27;
constexpr int32_t kParamOnDisable = 28;
constexpr int32_t kParamActiveRect = 56;
// Numbers 63 to 66 follow the look indexes (normal, disabled, selected, pressed), so GetParam
// reads a texture as number minus 63; 65, for example, is index 2, the selected look.
constexpr int32_t kParamTextureNormal = 63;
constexpr int32_t kParamTextureDisabled = 64;
constexpr int32_t kParamTextureSelected = 65;
constexpr int32_t kParamTexturePressed = 66;
// The child colours take 67 to 70 in the same look order; 68 and 69 have no name and are reached
// only through the range checks in SetParam and GetParam.
constexpr int32_t kParamChildsColorNormal = 67;
constexpr int32_t kParamChildsColorPressed = 70;
constexpr int32_t kParamOnPress = 71;
constexpr int32_t kParamOnHold = 72;
constexpr int32_t kParamSoundPress = 73;
constexpr int32_t kParamSoundClick = 74;
constexpr int32_t kParamSoundGotFocus = 75;
constexpr int32_t kParamSoundLostFocus = 76;
constexpr int32_t kParamSoundHotKey = 77;
constexpr int32_t kParamHoldTimeStart = 78;
constexpr int32_t kParamHoldTimeInterval = 79;
constexpr int32_t kParamChecked = 80;
constexpr int32_t kParamRadioButton = 81;
// The checked textures 82 to 85 and the checked child colours 86 to 89 repeat that look order,
// each read as number minus the first of its range.
constexpr int32_t kParamTextureCheckedNormal = 82;
constexpr int32_t kParamTextureCheckedPressed = 85;
constexpr int32_t kParamChildsColorCheckedNormal = 86;
constexpr int32_t kParamChildsColorCheckedPressed = 89;
constexpr int32_t kParamOnCheck = 90;
constexpr int32_t kParamOnUncheck = 91;
constexpr int32_t kParamSoundCheck = 92;
constexpr int32_t kParamSoundUncheck = 93;

// A channel-by-channel product, used to tint colours held in a GUIRECT: (1, 0.5, 1, 1) times (0.5,
// 1, 1, 0.5) gives (0.5, 0.5, 1, 0.5).
GUIRECT Multiply(const GUIRECT& a, const GUIRECT& b)
{
    return GUIRECT(a.x * b.x, a.y * b.y, a.width * b.width, a.height * b.height);
}

} // namespace

// ---- Button ----------------------------------------------------------------

CGUIButton::CGUIButton(const char* id) : CGUIAdvTile(id) {}

void CGUIButton::SetParam(int32_t number, const CGUIValue& value)
{
    int32_t* textures = m_looks.texture;
    switch (number) {
    // The coordinates are read before the base stores them; while the active rectangle has no area
    // it takes them, so only the first coordinates with a positive size become the clickable area,
    // and later ones leave an existing active rectangle alone.
    case kParamCoords: {
        const GUIRECT coords = value.GetRect();
        CGUIAdvTile::SetParam(number, value);
        if (m_rActive.width <= 0.0f || m_rActive.height <= 0.0f)
            m_rActive = coords;
        break;
    }
    // The normal texture also fills every look still at -1, so the order of parameters matters:
    // normal 5 then selected 7 gives disabled 5, selected 7, pressed 5, while selected 7 first
    // gives pressed 7 as well.
    case kParamTexture:
    case kParamTextureNormal: {
        const int32_t t = ValueToTexture(value);
        textures[LOOK_NORMAL] = t;
        for (int32_t look : {LOOK_DISABLED, LOOK_SELECTED, LOOK_PRESSED})
            if (textures[look] == -1)
                textures[look] = t;
        break;
    }
    case kParamTextureDisabled:
        textures[LOOK_DISABLED] = ValueToTexture(value);
        break;
    // Selected and pressed each fill the other when it is still unset, so setting one alone gives
    // both the same texture.
    case kParamTextureSelected:
        textures[LOOK_SELECTED] = ValueToTexture(value);
        if (textures[LOOK_PRESSED] == -1)
            textures[LOOK_PRESSED] = textures[LOOK_SELECTED];
        break;
    case kParamTexturePressed:
        textures[LOOK_PRESSED] = ValueToTexture(value);
        if (textures[LOOK_SELECTED] == -1)
            textures[LOOK_SELECTED] = textures[LOOK_PRESSED];
        break;
    case kParamActiveRect:
        m_rActive = value.GetRect();
        break;
    case kParamOnPress:
        m_onPress.SetFromValue(value);
        break;
    case kParamOnHold:
        m_onHold.SetFromValue(value);
        break;
    case kParamOnEnable:
        m_onEnable.SetFromValue(value);
        break;
    case kParamOnDisable:
        m_onDisable.SetFromValue(value);
        break;
    case kParamSoundPress:
        m_iSoundPress = GUIValueToSound(value);
        break;
    case kParamSoundClick:
        m_iSoundClick = GUIValueToSound(value);
        break;
    case kParamSoundGotFocus:
        m_iSoundGotFocus = GUIValueToSound(value);
        break;
    case kParamSoundLostFocus:
        m_iSoundLostFocus = GUIValueToSound(value);
        break;
    case kParamSoundHotKey:
        m_iSoundHotKey = GUIValueToSound(value);
        break;
    // Changing either hold time zeroes the timer and clears the started flag, so a hold in
    // progress starts its wait again.
    case kParamHoldTimeStart:
    case kParamHoldTimeInterval:
        (number == kParamHoldTimeStart ? m_fHoldStart : m_fHoldInterval) = value.GetFloat();
        m_fHoldTimer = 0.0f;
        m_bHoldStarted = false;
        break;
    default:
        // 67 to 70 map onto the look indexes 0 to 3; any other number goes to the advanced tile.
        if (number >= kParamChildsColorNormal && number <= kParamChildsColorPressed) {
            // normal, disabled, selected, pressed: the order of the looks
            m_looks.childColor[number - kParamChildsColorNormal] = value.GetRect();
            break;
        }
        CGUIAdvTile::SetParam(number, value);
    }
}

CGUIValue CGUIButton::GetParam(int32_t number)
{
    switch (number) {
    case kParamTexture:
    case kParamTextureNormal:
        return CGUIValue(static_cast<float>(m_looks.texture[LOOK_NORMAL]));
    case kParamTextureDisabled:
    case kParamTextureSelected:
    case kParamTexturePressed:
        return CGUIValue(static_cast<float>(m_looks.texture[number - kParamTextureNormal]));
    case kParamSoundPress:
        return CGUIValue(static_cast<float>(m_iSoundPress));
    case kParamSoundClick:
        return CGUIValue(static_cast<float>(m_iSoundClick));
    case kParamSoundGotFocus:
        return CGUIValue(static_cast<float>(m_iSoundGotFocus));
    case kParamSoundLostFocus:
        return CGUIValue(static_cast<float>(m_iSoundLostFocus));
    case kParamSoundHotKey:
        return CGUIValue(static_cast<float>(m_iSoundHotKey));
    case kParamHoldTimeStart:
        return CGUIValue(m_fHoldStart);
    case kParamHoldTimeInterval:
        return CGUIValue(m_fHoldInterval);
    case kParamActiveRect:
        return CGUIValue(m_rActive);
    default:
        if (number >= kParamChildsColorNormal && number <= kParamChildsColorPressed)
            return CGUIValue(m_looks.childColor[number - kParamChildsColorNormal]);
        return CGUIAdvTile::GetParam(number);
    }
}

// The enable and disable events run only on a real change, and before the flag is written, so a
// handler still reads the old enablement; a repeated command only sets the flag again.
void CGUIButton::ExecuteCommand(int32_t command)
{
    switch (command) {
    case GUICMD_ENABLE:
        if (!m_bEnabled)
            m_onEnable.Run();
        m_bEnabled = true;
        break;
    case GUICMD_DISABLE:
        if (m_bEnabled)
            m_onDisable.Run();
        m_bEnabled = false;
        break;
    default:
        CGUIAdvTile::ExecuteCommand(command);
    }
}

void CGUIButton::UpdateChildren()
{
    // Children are placed against the effective rectangle and tinted by the current look's child
    // tint; no scroll offset is passed to them.
    UpdateChildrenWith(m_rEffRect, m_rChildTint, m_bEffVisible, m_bEffEnabled, 0.0f, 0.0f);
}

bool CGUIButton::UpdateEffective(const GUIRECT& parentRect, const GUIRECT& parentColor, bool parentVisible,
                                 bool parentEnabled, float scrollX, float scrollY)
{
    m_rEffColor = Multiply(parentColor, m_rColor);
    m_rEffRect.x = parentRect.x + m_rCoords.x - scrollX;
    m_rEffRect.y = parentRect.y + m_rCoords.y - scrollY;
    m_bEffVisible = m_bVisible && parentVisible;
    m_bEffEnabled = m_bEnabled && parentEnabled;
    // The active rectangle is relative to the parent, not to the button's coordinates: parent at
    // (100, 50), active (10, 10, 40, 20) and no scroll give (110, 60, 40, 20).
    m_rEffActive = GUIRECT(parentRect.x + m_rActive.x - scrollX, parentRect.y + m_rActive.y - scrollY,
                           m_rActive.width, m_rActive.height);
    const CTesser::MouseCursorPos m = GUIGetEngine()->MouseGetCursorPos();
    return PointInRect(m_rEffActive, GUIPOINT(m.x, m.y));
}

void CGUIButton::ReadInput(bool over)
{
    CTesser* engine = GUIGetEngine();
    // The press flag is set only by a click that lands on the active area and is cleared on any
    // frame mouse key 1 is not held, so a press started elsewhere and dragged in never counts.
    if (over && engine->MouseIsKeyClicked(1))
        m_bPressFlag = true;
    if (!engine->MouseIsKeyPressed(1))
        m_bPressFlag = false;
    // Update has already reset the state to normal, so off the area without a press it stays
    // normal; off the area with a held press it is selected, the dragged-off case.
    if (over)
        m_iState = m_bPressFlag ? GUIBTN_PRESSED : GUIBTN_SELECTED;
    else if (m_bPressFlag)
        m_iState = GUIBTN_SELECTED;
    // Events compare this frame's state with last frame's, so the last state is stored only after
    // them; frames that skip ReadInput leave it unchanged.
    DispatchEvents();
    m_iStateLast = m_iState;
}

int32_t CGUIButton::CurrentLook() const
{
    if (!m_bEffEnabled)
        return LOOK_DISABLED;
    if (m_iState == GUIBTN_PRESSED)
        return LOOK_PRESSED;
    if (m_iState == GUIBTN_SELECTED)
        return LOOK_SELECTED;
    return LOOK_NORMAL;
}

void CGUIButton::FinishUpdate(const Looks& looks, bool over)
{
    // The children's tint is the effective colour times the current look's child colour, taken
    // from the looks the caller passes (checked or unchecked for a check box).
    m_rChildTint = Multiply(m_rEffColor, looks.childColor[CurrentLook()]);
    // A tip of -1 means none; otherwise hovering the active area makes it the current tip.
    if (m_iTip != -1 && over)
        CTesserGUI::GetInstance()->SetCurTip(m_iTip);
}

void CGUIButton::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                        float scrollX, float scrollY)
{
    // The effective values come first because they define the hover test, and the state is reset
    // to normal each frame before input can raise it.
    const bool over = UpdateEffective(parentRect, parentColor, parentVisible, parentEnabled, scrollX, scrollY);
    m_iState = GUIBTN_NORMAL;
    // Input runs only while effectively enabled and visible, tint and tip only while visible;
    // children are updated in every case, with the effective visibility passed down.
    if (m_bEffEnabled && m_bEffVisible)
        ReadInput(over);
    if (m_bEffVisible)
        FinishUpdate(m_looks, over);
    UpdateChildren();
}

void CGUIButton::PlayAndRun(int32_t sound, const CGUIAction& action) const
{
    // Sounds play only while effectively enabled; the action runs either way.
    if (m_bEffEnabled)
        GUIPlaySound(sound);
    action.Run();
}

void CGUIButton::DispatchEvents()
{
    const int32_t s = m_iState, p = m_iStateLast;
    // The press event fires on release over the area: click over it (pressed, click event), hold
    // (pressed), let go (flag cleared, selected after pressed). Letting go off the area ends in
    // normal and fires only lost focus.
    if (s == GUIBTN_SELECTED && p == GUIBTN_PRESSED && !m_bPressFlag)
        PlayAndRun(m_iSoundPress, m_onPress);
    // Hold timing runs only when a hold action is set. It waits for the start time of pressed
    // frames, then runs the action each interval: with start 0.5, interval 0.25 and 0.25 s frames,
    // frame 2 starts the hold and frames 3, 4 and on each run it. Zeroing the timer drops any
    // overshoot.
    if (m_onHold.IsSet()) {
        if (s == GUIBTN_PRESSED) {
            const float d = GUIGetFrameDelta();
            if (!m_bHoldStarted) {
                m_fHoldTimer += d;
                if (m_fHoldTimer >= m_fHoldStart) {
                    m_fHoldTimer = 0.0f;
                    m_bHoldStarted = true;
                }
            } else {
                m_fHoldTimer += d;
                if (m_fHoldTimer >= m_fHoldInterval) {
                    m_fHoldTimer = 0.0f;
                    m_onHold.Run();
                }
            }
        } else {
            // Any frame that is not pressed cancels the hold, so the start wait begins again at
            // the next press.
            m_fHoldTimer = 0.0f;
            m_bHoldStarted = false;
        }
    }
    // Click fires on the frame the press begins; got and lost focus fire on leaving or returning
    // to normal.
    if (s == GUIBTN_PRESSED && p != GUIBTN_PRESSED)
        PlayAndRun(m_iSoundClick, m_onClick);
    if (s != GUIBTN_NORMAL && p == GUIBTN_NORMAL)
        PlayAndRun(m_iSoundGotFocus, m_onGotFocus);
    if (s == GUIBTN_NORMAL && p != GUIBTN_NORMAL)
        PlayAndRun(m_iSoundLostFocus, m_onLostFocus);
    // The hot key, 0 meaning none, is read from the keyboard whatever the mouse does.
    if (m_iHotKey != 0 && GUIGetEngine()->KeyboardIsKeyClicked(m_iHotKey))
        PlayAndRun(m_iSoundHotKey, m_onHotKey);
}

int32_t CGUIButton::TextureOf(const Looks& looks, int32_t look)
{
    // A look without a texture of its own shows the normal one: binding
    // "no texture" would be an invalid texture ID.
    const int32_t t = looks.texture[look];
    return t != -1 ? t : looks.texture[LOOK_NORMAL];
}

int32_t CGUIButton::GetCurrentTexture() const
{
    // Without a normal texture nothing is bound, even if other looks have one.
    if (m_looks.texture[LOOK_NORMAL] == -1)
        return -1;
    return TextureOf(m_looks, CurrentLook());
}

void CGUIButton::Render()
{
    // A hidden button draws neither itself nor its children.
    if (!m_bEffVisible)
        return;
    RenderTile(GetCurrentTexture());
    RenderChildren();
}

CGUIElement* GUICreate_Button(const char* id) { return new CGUIButton(id); }

// ---- Check box -------------------------------------------------------------

CGUICheckBox::CGUICheckBox(const char* id) : CGUIButton(id) {}

void CGUICheckBox::SetParam(int32_t number, const CGUIValue& value)
{
    // The checked ranges are tested before the switch and map onto the look indexes 0 to 3.
    if (number >= kParamTextureCheckedNormal && number <= kParamTextureCheckedPressed) {
        m_checkedLooks.texture[number - kParamTextureCheckedNormal] = ValueToTexture(value);
        return;
    }
    if (number >= kParamChildsColorCheckedNormal && number <= kParamChildsColorCheckedPressed) {
        m_checkedLooks.childColor[number - kParamChildsColorCheckedNormal] = value.GetRect();
        return;
    }
    switch (number) {
    case kParamChecked:
        // Setting the parameter changes the flag directly, with no event and no sound; commands 7
        // and 8 go through SetChecked instead.
        m_bChecked = value.GetBool();
        break;
    case kParamRadioButton:
        m_bRadio = value.GetBool();
        break;
    case kParamOnCheck:
        m_onCheck.SetFromValue(value);
        break;
    case kParamOnUncheck:
        m_onUncheck.SetFromValue(value);
        break;
    case kParamSoundCheck:
        m_iSoundCheck = GUIValueToSound(value);
        break;
    case kParamSoundUncheck:
        m_iSoundUncheck = GUIValueToSound(value);
        break;
    default:
        CGUIButton::SetParam(number, value);
    }
}

CGUIValue CGUICheckBox::GetParam(int32_t number)
{
    if (number >= kParamTextureCheckedNormal && number <= kParamTextureCheckedPressed)
        return CGUIValue(static_cast<float>(m_checkedLooks.texture[number - kParamTextureCheckedNormal]));
    if (number >= kParamChildsColorCheckedNormal && number <= kParamChildsColorCheckedPressed)
        return CGUIValue(m_checkedLooks.childColor[number - kParamChildsColorCheckedNormal]);
    switch (number) {
    case kParamChecked:
        return CGUIValue(m_bChecked);
    case kParamRadioButton:
        return CGUIValue(m_bRadio);
    case kParamSoundCheck:
        return CGUIValue(static_cast<float>(m_iSoundCheck));
    case kParamSoundUncheck:
        return CGUIValue(static_cast<float>(m_iSoundUncheck));
    default:
        return CGUIButton::GetParam(number);
    }
}

void CGUICheckBox::SetChecked(bool on)
{
    // Events and sound follow only a real change; for a script action the tag is pushed as its
    // call parameter before the run.
    if (m_bChecked != on) {
        const CGUIAction& action = on ? m_onCheck : m_onUncheck;
        if (action.GetKind() == GUIACTION_SCRIPT)
            GUIGetEngine()->AddCallParam(CLuaValue(static_cast<double>(m_iTag)));
        action.Run();
        if (m_bEffEnabled)
            GUIPlaySound(on ? m_iSoundCheck : m_iSoundUncheck);
    }
    m_bChecked = on;
}

void CGUICheckBox::ExecuteCommand(int32_t command)
{
    switch (command) {
    case GUICMD_CHECK:
        SetChecked(true);
        break;
    case GUICMD_UNCHECK:
        SetChecked(false);
        break;
    default:
        CGUIButton::ExecuteCommand(command);
    }
}

void CGUICheckBox::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                          float scrollX, float scrollY)
{
    const bool over = UpdateEffective(parentRect, parentColor, parentVisible, parentEnabled, scrollX, scrollY);
    // Skipping ReadInput here also skips every event, the hot key included, and leaves the last
    // state as it was; the look still switches to the checked set.
    m_iState = GUIBTN_NORMAL;
    // A checked radio button cannot be unchecked by the mouse or its hot key.
    if (m_bEffEnabled && m_bEffVisible && !(m_bChecked && m_bRadio))
        ReadInput(over);
    if (m_bEffVisible)
        FinishUpdate(m_bChecked ? m_checkedLooks : m_looks, over);
    UpdateChildren();
}

void CGUICheckBox::DispatchEvents()
{
    const int32_t s = m_iState, p = m_iStateLast;
    // No press or hold events here: a completed click (release over the area) toggles, last of
    // all, after the click, focus and hot-key events, and through the virtual ExecuteCommand. The
    // hot key runs its action but does not toggle.
    if (s == GUIBTN_PRESSED && p != GUIBTN_PRESSED)
        PlayAndRun(m_iSoundClick, m_onClick);
    if (s != GUIBTN_NORMAL && p == GUIBTN_NORMAL)
        PlayAndRun(m_iSoundGotFocus, m_onGotFocus);
    if (s == GUIBTN_NORMAL && p != GUIBTN_NORMAL)
        PlayAndRun(m_iSoundLostFocus, m_onLostFocus);
    if (m_iHotKey != 0 && GUIGetEngine()->KeyboardIsKeyClicked(m_iHotKey))
        PlayAndRun(m_iSoundHotKey, m_onHotKey);
    if (s == GUIBTN_SELECTED && p == GUIBTN_PRESSED && !m_bPressFlag)
        ExecuteCommand(m_bChecked ? GUICMD_UNCHECK : GUICMD_CHECK);
}

int32_t CGUICheckBox::GetCurrentTexture() const
{
    if (m_looks.texture[LOOK_NORMAL] == -1)
        return -1;
    if (!m_bChecked)
        return TextureOf(m_looks, CurrentLook());
    // A checked look without a texture of its own shows the unchecked one.
    const int32_t t = m_checkedLooks.texture[CurrentLook()];
    return t != -1 ? t : TextureOf(m_looks, CurrentLook());
}

CGUIElement* GUICreate_CheckBox(const char* id) { return new CGUICheckBox(id); }

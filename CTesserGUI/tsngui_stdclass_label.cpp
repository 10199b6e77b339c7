// The label and the text box.
#include "tsngui_stdclass_label.h"

#include <cmath>

#include "ctesser.h"
#include "ctesser_utils_demand.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclass_tile.h"
#include "tsngui_stdclasses.h"

namespace {

constexpr int32_t kParamCoords = 2;
constexpr int32_t kParamOnEnable = 27;
constexpr int32_t kParamOnDisable = 28;
// Parameter numbers for the label (46 to 55) and the text box; 2, 27, 28 and 56 share the button's
// numbers.
constexpr int32_t kParamFont = 46;
constexpr int32_t kParamFontColor = 47;
constexpr int32_t kParamFontAlpha = 48;
constexpr int32_t kParamFontSetDefaultTechnique = 49;
constexpr int32_t kParamFontScale = 50;
constexpr int32_t kParamFontShiftX = 51;
constexpr int32_t kParamFontShiftY = 52;
constexpr int32_t kParamText = 53;
constexpr int32_t kParamAlignment = 54;
constexpr int32_t kParamLimitViewport = 55;
constexpr int32_t kParamActiveRect = 56;
constexpr int32_t kParamOnInput = 57;
constexpr int32_t kParamBlinkTime = 58;
constexpr int32_t kParamBlinkChar = 59;
constexpr int32_t kParamMaxChars = 60;
constexpr int32_t kParamLanguage = 61;
constexpr int32_t kParamSoundInput = 62;

constexpr int32_t kKeyBackspace = 14;  // DIK_BACK
constexpr int32_t kKeyReturn = 28;     // DIK_RETURN

// A blink of no length would never leave its catch-up loop.
constexpr float kMinBlinkTime = 0.1f;

// A pixel coordinate for the viewport, truncated; a rectangle far off the
// screen (or NaN) must not overflow the conversion. The engine clamps the
// viewport to the screen.
int32_t ToPixel(float v)
{
    constexpr float kLimit = 1.0e9f;
    // !(v > -kLimit) holds for NaN as well as for very negative values; v != v then tells the two
    // apart.
    if (!(v > -kLimit))
        return v != v ? 0 : -static_cast<int32_t>(kLimit);
    if (v > kLimit)
        return static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(v);
}

} // namespace

// ---- Label -----------------------------------------------------------------

CGUILabel::CGUILabel(const char* id) : CGUIElement(id) { m_rColor = GUIRECT(1.0f, 1.0f, 1.0f, 1.0f); }

void CGUILabel::RecomputeTextWidth()
{
    // The width is only used for centred and right alignment, so with alignment 1 or without a
    // font it is 0. Every setter that changes text, font, scale, shift or alignment calls this
    // again.
    if (m_iFont == -1 || m_iAlignment == 1)
        m_fTextWidth = 0.0f;
    else
        m_fTextWidth = GUIGetEngine()->FontGetStringWidth(m_strText, m_iFont, m_fFontScale, m_fFontShiftX);
}

void CGUILabel::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case kParamFont:
        // A string names a font fetched through DemandFont; any other value is taken as the font
        // number.
        m_iFont = value.GetType() == GUIVAL_STRING ? DemandFont(value.GetString()) : ValueToInt(value);
        RecomputeTextWidth();
        break;
    case kParamFontColor:
        m_iFontColor = ValueToInt(value);
        break;
    case kParamFontAlpha:
        m_fFontAlpha = value.GetFloat();
        break;
    case kParamFontSetDefaultTechnique:
        m_bFontDefaultTechnique = value.GetBool();
        break;
    case kParamFontScale:
        m_fFontScale = value.GetFloat();
        RecomputeTextWidth();
        break;
    case kParamFontShiftX:
        m_fFontShiftX = value.GetFloat();
        RecomputeTextWidth();
        break;
    case kParamFontShiftY:
        m_fFontShiftY = value.GetFloat();
        RecomputeTextWidth();
        break;
    case kParamText:
        m_strText = value.GetString();
        // The displayed copy is what Render draws; it is reset to the plain text here.
        m_strDisplayed = m_strText;
        RecomputeTextWidth();
        break;
    case kParamAlignment: {
        const int32_t a = ValueToInt(value);
        // An alignment outside 1 to 3 falls back to 1, drawn from the left edge.
        m_iAlignment = (a >= 1 && a <= 3) ? a : 1;
        RecomputeTextWidth();
        break;
    }
    case kParamLimitViewport:
        m_bLimitViewport = value.GetBool();
        break;
    default:
        CGUIElement::SetParam(number, value);
    }
}

CGUIValue CGUILabel::GetParam(int32_t number)
{
    switch (number) {
    case kParamFont:
        return CGUIValue(static_cast<float>(m_iFont));
    case kParamFontColor:
        return CGUIValue(static_cast<float>(m_iFontColor));
    case kParamFontAlpha:
        return CGUIValue(m_fFontAlpha);
    case kParamFontSetDefaultTechnique:
        return CGUIValue(m_bFontDefaultTechnique);
    case kParamFontScale:
        return CGUIValue(m_fFontScale);
    case kParamFontShiftX:
        return CGUIValue(m_fFontShiftX);
    case kParamFontShiftY:
        return CGUIValue(m_fFontShiftY);
    case kParamText:
        return CGUIValue(m_strText.c_str());
    case kParamAlignment:
        return CGUIValue(static_cast<float>(m_iAlignment));
    case kParamLimitViewport:
        return CGUIValue(m_bLimitViewport);
    default:
        return CGUIElement::GetParam(number);
    }
}

void CGUILabel::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                       float scrollX, float scrollY)
{
    UpdateEffectiveValues(parentRect, parentColor, parentVisible, parentEnabled, scrollX, scrollY);
    // The font alpha scales with the parent colour's fourth channel, not with the label's own
    // colour.
    m_fEffFontAlpha = parentColor.height * m_fFontAlpha;
}

float CGUILabel::GetTextX() const
{
    const float x = m_rEffRect.x;
    const float w = m_rEffRect.width;
    // Centred and right text is floored to a whole pixel: x 100, width 200 and text width 51 give
    // 100 + floor(74.5) = 174 centred and 100 + floor(149) = 249 right.
    if (m_iAlignment == 2)
        return x + std::floor(w * 0.5f - m_fTextWidth * 0.5f);
    if (m_iAlignment == 3)
        return x + std::floor(w - m_fTextWidth);
    return x;
}

void CGUILabel::Render()
{
    if (!m_bEffVisible)
        return;
    CTesser* engine = GUIGetEngine();
    // The element's technique is applied unless the font is to use its default one.
    if (m_iTechnique != -1 && !m_bFontDefaultTechnique)
        engine->TechApply(m_iTechnique);
    // A font colour outside 0 to 9 sets the engine's quad colour to the effective colour before
    // drawing; this happens even when there is no font.
    if (m_iFontColor < 0 || m_iFontColor > 9)
        engine->VQuadSetColor(m_rEffColor.x, m_rEffColor.y, m_rEffColor.width, m_rEffColor.height);
    if (m_iFont == -1)
        return;

    engine->FontSet(m_iFont);
    // Limiting clips drawing to the effective rectangle; the viewport is put back to the full
    // resolution afterwards so later elements are not clipped.
    if (m_bLimitViewport)
        engine->SceneSetViewport(ToPixel(m_rEffRect.x), ToPixel(m_rEffRect.y), ToPixel(m_rEffRect.width),
                                 ToPixel(m_rEffRect.height));
    engine->FontDrawTextEx(m_strDisplayed, GetTextX(), m_rEffRect.y, 0, m_iFontColor, m_fEffFontAlpha,
                           m_bFontDefaultTechnique, m_fFontScale, m_fFontShiftX, m_fFontShiftY);
    if (m_bLimitViewport)
        engine->SceneSetViewport(0, 0, static_cast<int32_t>(GUIGetResolutionWidth()),
                                 static_cast<int32_t>(GUIGetResolutionHeight()));
}

CGUIElement* GUICreate_Label(const char* id) { return new CGUILabel(id); }

// ---- Text box --------------------------------------------------------------

CGUITextBox::CGUITextBox(const char* id) : CGUILabel(id) {}

void CGUITextBox::ClipText()
{
    // A text longer than the maximum is cut to it; a maximum of 0 empties the text.
    if (m_strText.size() > static_cast<size_t>(m_iMaxChars))
        m_strText.resize(static_cast<size_t>(m_iMaxChars));
}

void CGUITextBox::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    // As with the button, the active rectangle follows the coordinates only while it has no area.
    case kParamCoords: {
        const GUIRECT coords = value.GetRect();
        CGUILabel::SetParam(number, value);
        if (m_rActive.width <= 0.0f || m_rActive.height <= 0.0f)
            m_rActive = coords;
        break;
    }
    case kParamText:
        // Text set here is clipped before the displayed copy is taken, unlike the label's setter.
        m_strText = value.GetString();
        ClipText();
        m_strDisplayed = m_strText;
        RecomputeTextWidth();
        break;
    case kParamActiveRect:
        m_rActive = value.GetRect();
        break;
    case kParamOnInput:
        m_onInput.SetFromValue(value);
        break;
    case kParamOnEnable:
        m_onEnable.SetFromValue(value);
        break;
    case kParamOnDisable:
        m_onDisable.SetFromValue(value);
        break;
    case kParamBlinkTime: {
        const float t = value.GetFloat();
        // NaN fails the test too and gets the minimum.
        m_fBlinkTime = t > 0.0f ? t : kMinBlinkTime;
        // A new period restarts the blink with the cursor hidden.
        m_fBlinkTimer = 0.0f;
        m_bCursorShown = false;
        break;
    }
    case kParamBlinkChar:
        m_strBlinkChar = value.GetString();
        break;
    case kParamMaxChars: {
        // A negative length would cut a text to less than nothing.
        const int32_t n = ValueToInt(value);
        // A new maximum does not cut the text already held; only the next text set or typed is
        // limited by it.
        m_iMaxChars = n < 0 ? 0 : n;
        break;
    }
    case kParamLanguage: {
        const int32_t l = ValueToInt(value);
        // Only language 1 reads typed characters in Update; 2 is kept but types nothing, and any
        // other value becomes 1.
        m_iLanguage = (l == 1 || l == 2) ? l : 1;
        break;
    }
    case kParamSoundInput:
        m_iSoundInput = GUIValueToSound(value);
        break;
    default:
        CGUILabel::SetParam(number, value);
    }
}

CGUIValue CGUITextBox::GetParam(int32_t number)
{
    switch (number) {
    case kParamActiveRect:
        return CGUIValue(m_rActive);
    case kParamBlinkTime:
        return CGUIValue(m_fBlinkTime);
    case kParamBlinkChar:
        return CGUIValue(m_strBlinkChar.c_str());
    case kParamMaxChars:
        return CGUIValue(static_cast<float>(m_iMaxChars));
    case kParamLanguage:
        return CGUIValue(static_cast<float>(m_iLanguage));
    case kParamSoundInput:
        return CGUIValue(static_cast<float>(m_iSoundInput));
    default:
        return CGUILabel::GetParam(number);
    }
}

void CGUITextBox::ExecuteCommand(int32_t command)
{
    switch (command) {
    // Enabling is the text box's focus. Unlike the button, the enable and disable handlers run on
    // every command, even without a change.
    case GUICMD_ENABLE:
        m_onEnable.Run();
        m_bEnabled = true;
        m_bEffEnabled = true;
        m_bCursorShown = false;
        // The cursor appears at the next update.
        m_fBlinkTimer = m_fBlinkTime;
        break;
    case GUICMD_DISABLE:
        m_onDisable.Run();
        m_bEnabled = false;
        m_bEffEnabled = false;
        m_bCursorShown = false;
        m_fBlinkTimer = 0.0f;
        // Disabling drops the cursor from the displayed text.
        m_strDisplayed = m_strText;
        break;
    default:
        CGUILabel::ExecuteCommand(command);
    }
}

void CGUITextBox::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                         float scrollX, float scrollY)
{
    // The standard effective values; the tip is checked against the active
    // area at the end instead.
    m_rEffColor = GUIRECT(parentColor.x * m_rColor.x, parentColor.y * m_rColor.y,
                          parentColor.width * m_rColor.width, parentColor.height * m_rColor.height);
    m_rEffRect.x = parentRect.x + m_rCoords.x - scrollX;
    m_rEffRect.y = parentRect.y + m_rCoords.y - scrollY;
    m_bEffVisible = m_bVisible && parentVisible;
    m_bEffEnabled = m_bEnabled && parentEnabled;
    m_fEffFontAlpha = parentColor.height * m_fFontAlpha;
    m_rEffActive = GUIRECT(m_rActive.x + parentRect.x - scrollX, m_rActive.y + parentRect.y - scrollY,
                           m_rActive.width, m_rActive.height);

    CTesser* engine = GUIGetEngine();
    const CTesser::MouseCursorPos m = engine->MouseGetCursorPos();
    const bool over = PointInRect(m_rEffActive, GUIPOINT(m.x, m.y));

    // Focus reacts only under an enabled parent, and a hidden box returns before any input or tip.
    // A mouse key 1 click enables the box over the active area and disables it elsewhere; mouse
    // key 2 or Return disables it.
    if (parentEnabled) {
        if (!m_bEffVisible)
            return;
        // ExecuteCommand sets the effective enablement directly, so a box focused by this click
        // already reads keys below in the same frame.
        if (engine->MouseIsKeyClicked(1))
            ExecuteCommand(over ? GUICMD_ENABLE : GUICMD_DISABLE);
        if (engine->MouseIsKeyClicked(2) || engine->KeyboardIsKeyClicked(kKeyReturn))
            ExecuteCommand(GUICMD_DISABLE);
    }
    if (!m_bEffVisible)
        return;

    if (m_bEffEnabled) {
        // A character is appended only while the text is below the maximum; Backspace removes the
        // last one.
        const char typed = m_iLanguage == 1 ? engine->KeyboardGetClickedChar() : 0;
        bool changed = false;
        if (typed != 0 && m_strText.size() < static_cast<size_t>(m_iMaxChars)) {
            m_strText += typed;
            changed = true;
        }
        const bool backspace = engine->KeyboardIsKeyClicked(kKeyBackspace);
        if (backspace && !m_strText.empty())
            m_strText.pop_back();
        // Any edit plays the input sound, runs the input handler, recomputes the width and shows
        // the text without the cursor until the next blink flip.
        if (backspace || changed) {
            GUIPlaySound(m_iSoundInput);
            m_onInput.Run();
            RecomputeTextWidth();
            m_strDisplayed = m_strText;
        }

        // With a period of 0.5, a timer reaching 1.2 is left at 0.2 with a single toggle of the
        // cursor, however many periods passed.
        m_fBlinkTimer += GUIGetFrameDelta();
        if (m_fBlinkTimer >= m_fBlinkTime) {
            // The same as subtracting the period until below it, without a
            // loop that a tiny period could make endless.
            m_fBlinkTimer = std::fmod(m_fBlinkTimer, m_fBlinkTime);
            m_bCursorShown = !m_bCursorShown;
            m_strDisplayed = m_strText;
            if (m_bCursorShown)
                m_strDisplayed += m_strBlinkChar;
        }
    }

    // The tip is checked against the active rectangle, not the coordinates.
    if (m_bEffVisible && m_iTip != -1 && over)
        CTesserGUI::GetInstance()->SetCurTip(m_iTip);
}

CGUIElement* GUICreate_TextBox(const char* id) { return new CGUITextBox(id); }

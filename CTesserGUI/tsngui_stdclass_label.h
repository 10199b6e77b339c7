// The label draws one line of text with a bitmap font, aligned left,
// centred or right in its rectangle and optionally clipped to it. The text
// box is a label the player types into: a click in its active area starts
// editing, typed characters are appended up to "maxchars", Backspace
// deletes, a cursor character blinks, and a click elsewhere, a right click
// or Return ends editing.
#pragma once

#include <cstdint>
#include <string>

#include "tsngui_cguielement_main.h"
#include "tsngui_datatypes.h"

class CGUILabel : public CGUIElement {
public:
    explicit CGUILabel(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

    int32_t GetFont() const { return m_iFont; }
    const std::string& GetText() const { return m_strText; }
    // The characters drawn: the text, and in a text box the cursor.
    const std::string& GetDisplayedText() const { return m_strDisplayed; }
    float GetTextWidth() const { return m_fTextWidth; }
    int32_t GetAlignment() const { return m_iAlignment; }
    float GetEffectiveFontAlpha() const { return m_fEffFontAlpha; }
    // Where the text starts on x: the effective x moved by the alignment
    // (floored, so the text lands on whole pixels).
    float GetTextX() const;

protected:
    // The text width as the font measures it (0 without a font or when
    // aligned left); after any parameter that changes it.
    void RecomputeTextWidth();

    int32_t m_iFont = -1;
    int32_t m_iFontColor = -1;
    float m_fFontAlpha = 1.0f;
    bool m_bFontDefaultTechnique = true;
    float m_fFontScale = 1.0f;
    float m_fFontShiftX = 0.0f;
    float m_fFontShiftY = 0.0f;
    std::string m_strText;
    int32_t m_iAlignment = 1;  // 1 left, 2 centre, 3 right
    bool m_bLimitViewport = false;

    float m_fTextWidth = 0.0f;
    float m_fEffFontAlpha = 1.0f;
    std::string m_strDisplayed;
};

class CGUITextBox : public CGUILabel {
public:
    explicit CGUITextBox(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;

    int32_t GetMaxChars() const { return m_iMaxChars; }
    bool IsCursorShown() const { return m_bCursorShown; }
    const GUIRECT& GetEffectiveActiveRect() const { return m_rEffActive; }

private:
    // The text cut to "maxchars" characters.
    void ClipText();

    GUIRECT m_rActive;
    GUIRECT m_rEffActive;
    CGUIAction m_onInput;
    CGUIAction m_onEnable;
    CGUIAction m_onDisable;
    float m_fBlinkTime = 0.4f;
    std::string m_strBlinkChar = "_";
    int32_t m_iMaxChars = 100;
    int32_t m_iLanguage = 1;  // 1 takes typed characters, 2 none
    int32_t m_iSoundInput = -1;
    float m_fBlinkTimer = 0.0f;
    bool m_bCursorShown = false;
};

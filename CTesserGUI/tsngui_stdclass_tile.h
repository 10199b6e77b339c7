// The tile: a textured rectangle drawn as one quad or cut into three, eight
// or nine quads (draw schemes), so that a small texture with borders frames
// a rectangle of any size. The tool tip (follows the mouse, fades in) and
// the advanced tile (focus, click and hot key events) build on it; buttons,
// check boxes, animated tiles and scroll bars are tiles too.
#pragma once

#include <cstdint>

#include "tsngui_cguielement_main.h"
#include "tsngui_datatypes.h"

// One quad of a draw scheme: where it goes on the screen and which part of
// the texture it shows.
struct GUISchemeQuad {
    GUIRECT screen;                                   // x, y, width, height
    float left = 0, top = 0, right = 0, bottom = 0;   // texture coordinates
};

// The most quads a scheme draws (the nine-part scheme).
constexpr int32_t GUI_SCHEME_MAX_QUADS = 9;

// The quads of draw scheme `scheme` for the rectangle, in drawing order:
// cw, ch are the border width and height in pixels, fu, fv the border
// fractions of the texture, texCoords (left, top, right, bottom) the
// texture rectangle of scheme 1. Returns the number of quads written to
// out (0 for scheme 6, which draws nothing), or -1 for a scheme that does
// not exist.
int32_t GUITileSchemeQuads(int32_t scheme, const GUIRECT& rect, float cw, float ch, float fu, float fv,
                           const GUIRECT& texCoords, GUISchemeQuad out[GUI_SCHEME_MAX_QUADS]);

// Sound parameters of the element classes: a string is a sound identifier
// (DemandSound: loaded on first use), a float a sound index; -1 is none.
int32_t GUIValueToSound(const CGUIValue& value);
// Plays a sound with its own attributes, unless it is -1.
void GUIPlaySound(int32_t sound);

class CGUITile : public CGUIElement {
public:
    explicit CGUITile(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

    // Draws any rectangle with this tile's scheme, draw parameters and
    // texture coordinates, in the quad colour and texture already set.
    // Game error "Invalid drawing scheme. ..." for a scheme outside 1-8.
    void DrawScheme(const GUIRECT& rect);

    int32_t GetDrawScheme() const { return m_iDrawScheme; }
    const GUIRECT& GetDrawParams() const { return m_rDrawParams; }
    const GUIRECT& GetTexCoords() const { return m_rTexCoords; }
    float GetBorderFractionU() const { return m_fBorderU; }
    float GetBorderFractionV() const { return m_fBorderV; }

protected:
    // The technique (if any), the texture (if any, else stage 0 is left as
    // it is) and the effective colour, then the scheme over the effective
    // rectangle: the tile's drawing without its children.
    void RenderTile(int32_t texture);

    int32_t m_iDrawScheme = 1;
    // Texture width, texture height, border width, border height (pixels).
    GUIRECT m_rDrawParams{64.0f, 64.0f, 16.0f, 16.0f};
    // Left, top, right, bottom of scheme 1.
    GUIRECT m_rTexCoords{0.0f, 0.0f, 1.0f, 1.0f};
    float m_fBorderU = 0.25f;  // border width / texture width
    float m_fBorderV = 0.25f;  // border height / texture height
};

// The tool tip: never a child in the tree (the manager updates and draws
// the current one over everything); placed at the mouse cursor, kept on
// the screen, and faded in over "tipappeartime" each time it is shown.
class CGUITip : public CGUITile {
public:
    explicit CGUITip(const char* id);

    void SetParent(CGUIElement* parent) override;
    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;

    float GetAppearTime() const { return m_fAppearTime; }
    float GetFadeRemaining() const { return m_fFadeRemaining; }

private:
    float m_fAppearTime = 0.3f;
    float m_fFadeRemaining = 0.3f;
    CGUIAction m_onShow;
};

// A tile that reports the mouse coming over and leaving it, a click of
// mouse button 1 over it and its hot key.
class CGUIAdvTile : public CGUITile {
public:
    explicit CGUIAdvTile(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;

    int32_t GetHotKey() const { return m_iHotKey; }
    bool IsFocused() const { return m_bFocused; }

protected:
    CGUIAction m_onGotFocus;
    CGUIAction m_onLostFocus;
    CGUIAction m_onClick;
    CGUIAction m_onHotKey;
    int32_t m_iHotKey = 0;  // key code, 8 bits; 0 = none
    bool m_bFocused = false;
    bool m_bFocusedLast = false;
};

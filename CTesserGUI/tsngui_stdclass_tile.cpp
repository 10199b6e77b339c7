// The tile and its draw schemes, the tool tip and the advanced tile.
#include "tsngui_stdclass_tile.h"

#include <string>

#include "ctesser.h"
#include "ctesser_utils_demand.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclasses.h"

namespace {

// The parameter numbers this file reads; any other number falls through to the base class.
// kParamOnShow is only handled by the tip, and the window uses the same number for its own "on
// show".
constexpr int32_t kParamDrawScheme = 9;
constexpr int32_t kParamDrawParams = 10;
constexpr int32_t kParamTexCoords = 11;
constexpr int32_t kParamTipAppearTime = 12;
constexpr int32_t kParamOnGotFocus = 13;
constexpr int32_t kParamOnLostFocus = 14;
constexpr int32_t kParamOnClick = 15;
constexpr int32_t kParamOnHotKey = 16;
constexpr int32_t kParamHotKey = 17;
constexpr int32_t kParamOnShow = 26;

// The base's value readers, for the free helpers of this file.
struct ElementValues : CGUIElement {
    using CGUIElement::ValueToInt;
};

// A fade of no length would divide by zero.
constexpr float kMinTipAppearTime = 0.01f;

// Fills one scheme quad. The four texture values go in left, top, right, bottom order, not as a
// position and a size.
GUISchemeQuad Quad(float x, float y, float w, float h, float left, float top, float right, float bottom)
{
    GUISchemeQuad q;
    q.screen = GUIRECT(x, y, w, h);
    q.left = left;
    q.top = top;
    q.right = right;
    q.bottom = bottom;
    return q;
}

} // namespace

// Each scheme cuts the rectangle into columns and rows and pairs each piece with a slice of the
// texture. For example, scheme 2 with x 0, w 100, cw 16 and fu 0.25 gives a left quad at x 0,
// width 16, u 0 to 0.25; a middle quad at x 16, width 68, u 0.25 to 0.75; and a right quad at x
// 84, width 16, u 0.75 to 1.
int32_t GUITileSchemeQuads(int32_t scheme, const GUIRECT& r, float cw, float ch, float fu, float fv,
                           const GUIRECT& tc, GUISchemeQuad out[GUI_SCHEME_MAX_QUADS])
{
    const float x = r.x, y = r.y, w = r.width, h = r.height;
    int32_t n = 0;
    switch (scheme) {
    // The texture rectangle is stretched over the whole rectangle, with tc's fields read as left,
    // top, right, bottom.
    case 1:
        out[n++] = Quad(x, y, w, h, tc.x, tc.y, tc.width, tc.height);
        break;
    case 2:
        out[n++] = Quad(x, y, cw, h, 0, 0, fu, 1);
        out[n++] = Quad(x + cw, y, w - 2 * cw, h, fu, 0, 1 - fu, 1);
        out[n++] = Quad(x + w - cw, y, cw, h, 1 - fu, 0, 1, 1);
        break;
    // Scheme 2 along the other axis: three rows of heights ch, h - 2·ch and ch over the full
    // texture width.
    case 3:
        out[n++] = Quad(x, y, w, ch, 0, 0, 1, fv);
        out[n++] = Quad(x, y + ch, w, h - 2 * ch, 0, fv, 1, 1 - fv);
        out[n++] = Quad(x, y + h - ch, w, ch, 0, 1 - fv, 1, 1);
        break;
    // Scheme 4 is the full nine-part grid and scheme 5 is the frame without the centre. The
    // corners keep their pixel size while the edges and the centre stretch.
    case 4:
    case 5: {
        // Rows top to bottom, each left to right; the frame leaves out the
        // centre.
        const float xs[3] = {x, x + cw, x + w - cw};
        const float ws[3] = {cw, w - 2 * cw, cw};
        const float ys[3] = {y, y + ch, y + h - ch};
        const float hs[3] = {ch, h - 2 * ch, ch};
        // The four texture cut lines; column col uses us[col] to us[col + 1]. With fu 0.25 they
        // are 0, 0.25, 0.75 and 1.
        const float us[4] = {0, fu, 1 - fu, 1};
        const float vs[4] = {0, fv, 1 - fv, 1};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // Skipping the centre leaves scheme 5 with eight quads. The largest count, nine,
                // is what sizes GUI_SCHEME_MAX_QUADS.
                if (scheme == 5 && row == 1 && col == 1)
                    continue;
                out[n++] = Quad(xs[col], ys[row], ws[col], hs[row], us[col], vs[row], us[col + 1], vs[row + 1]);
            }
        break;
    }
    // No quads and a count of 0, so DrawScheme issues no draw calls for this scheme.
    case 6:
        break;
    // Scheme 7 has the columns of scheme 2, but the texture is also trimmed by fv at the top and
    // bottom, so only its middle band of rows is shown.
    case 7:
        out[n++] = Quad(x, y, cw, h, 0, fv, fu, 1 - fv);
        out[n++] = Quad(x + cw, y, w - 2 * cw, h, fu, fv, 1 - fu, 1 - fv);
        out[n++] = Quad(x + w - cw, y, cw, h, 1 - fu, fv, 1, 1 - fv);
        break;
    // Scheme 8 has the rows of scheme 3, with the texture trimmed by fu at the left and right.
    case 8:
        out[n++] = Quad(x, y, w, ch, fu, 0, 1 - fu, fv);
        out[n++] = Quad(x, y + ch, w, h - 2 * ch, fu, fv, 1 - fu, 1 - fv);
        out[n++] = Quad(x, y + h - ch, w, ch, fu, 1 - fv, 1 - fu, 1);
        break;
    // An unknown scheme writes nothing; DrawScheme reports -1 as a game error.
    default:
        return -1;
    }
    return n;
}

// A string is passed to DemandSound; every other value type goes through the element's integer
// reader.
int32_t GUIValueToSound(const CGUIValue& value)
{
    if (value.GetType() == GUIVAL_STRING)
        return DemandSound(value.GetString());
    return ElementValues::ValueToInt(value);
}

// -1 means no sound; any other index goes to the engine with fixed play arguments.
void GUIPlaySound(int32_t sound)
{
    if (sound != -1)
        GUIGetEngine()->SoundPlay(sound, false, -1, -1, -101);
}

// ---- Tile ------------------------------------------------------------------

CGUITile::CGUITile(const char* id) : CGUIElement(id) { m_rColor = GUIRECT(1.0f, 1.0f, 1.0f, 1.0f); }

// Draw params are stored first, then the texture width and height are checked to be positive
// before they become divisors of the border fractions. For example, 64, 64, 16, 16 gives fractions
// of 16 / 64 = 0.25.
void CGUITile::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case kParamDrawScheme:
        m_iDrawScheme = ValueToInt(value);
        break;
    case kParamDrawParams: {
        const GUIRECT& p = value.GetRect();
        m_rDrawParams = p;
        EHS_CHECK(p.x > 0.0f, EHS_GENERAL, "Invalid tile texture width!");
        EHS_CHECK(p.y > 0.0f, EHS_GENERAL, "Invalid tile texture height!");
        m_fBorderU = p.width / p.x;
        m_fBorderV = p.height / p.y;
        break;
    }
    case kParamTexCoords:
        m_rTexCoords = value.GetRect();
        break;
    default:
        CGUIElement::SetParam(number, value);
    }
}

// Numbers are returned as float values, so the integer scheme is converted.
CGUIValue CGUITile::GetParam(int32_t number)
{
    switch (number) {
    case kParamDrawScheme:
        return CGUIValue(static_cast<float>(m_iDrawScheme));
    case kParamDrawParams:
        return CGUIValue(m_rDrawParams);
    case kParamTexCoords:
        return CGUIValue(m_rTexCoords);
    default:
        return CGUIElement::GetParam(number);
    }
}

// A plain tile only takes its effective values from the parent and passes them on to its children;
// it handles no input.
void CGUITile::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                      float scrollX, float scrollY)
{
    UpdateEffectiveValues(parentRect, parentColor, parentVisible, parentEnabled, scrollX, scrollY);
    UpdateChildren();
}

// The technique, texture and colour must be set before DrawScheme, because each quad is rendered
// with whatever state is current.
void CGUITile::RenderTile(int32_t texture)
{
    CTesser* engine = GUIGetEngine();
    if (m_iTechnique != -1)
        engine->TechApply(m_iTechnique);
    if (texture != -1)
        engine->TexSet(texture, 0);
    engine->VQuadSetColor(m_rEffColor.x, m_rEffColor.y, m_rEffColor.width, m_rEffColor.height);
    DrawScheme(m_rEffRect);
}

// An effectively hidden tile skips its whole subtree; the children are drawn after the tile
// itself.
void CGUITile::Render()
{
    if (!m_bEffVisible)
        return;
    RenderTile(m_iTexture);
    RenderChildren();
}

// Every quad sets its own texture coordinates and position and then gets its own SceneRender call,
// so the nine-part scheme costs nine draws.
void CGUITile::DrawScheme(const GUIRECT& rect)
{
    GUISchemeQuad quads[GUI_SCHEME_MAX_QUADS];
    const int32_t count = GUITileSchemeQuads(m_iDrawScheme, rect, m_rDrawParams.width, m_rDrawParams.height,
                                             m_fBorderU, m_fBorderV, m_rTexCoords, quads);
    // The scheme number and the element ID are both put into the message.
    EHS_CHECK(count >= 0, EHS_GAME,
              "Invalid drawing scheme. Scheme ID = " + std::to_string(m_iDrawScheme) + " Element ID = " + m_strID);
    CTesser* engine = GUIGetEngine();
    for (int32_t i = 0; i < count; ++i) {
        const GUISchemeQuad& q = quads[i];
        engine->VQuadSetTexCoords(1, q.left, q.top, q.right, q.bottom);
        engine->VQuadSetPos(q.screen.x, q.screen.y, q.screen.width, q.screen.height, 0.5f);
        engine->SceneRender();
    }
}

CGUIElement* GUICreate_Tile(const char* id) { return new CGUITile(id); }

// ---- Tool tip --------------------------------------------------------------

CGUITip::CGUITip(const char* id) : CGUITile(id) {}

void CGUITip::SetParent(CGUIElement* parent)
{
    // Kept out of the parent's children: only the manager updates and
    // draws the current tip, over everything else.
    m_pParent = parent;
}

void CGUITip::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case kParamTipAppearTime: {
        const float t = value.GetFloat();
        // NaN fails the test too and gets the minimum.
        m_fAppearTime = t > 0.0f ? t : kMinTipAppearTime;
        break;
    }
    case kParamOnShow:
        m_onShow.SetFromValue(value);
        break;
    default:
        CGUITile::SetParam(number, value);
    }
}

CGUIValue CGUITip::GetParam(int32_t number)
{
    if (number == kParamTipAppearTime)
        return CGUIValue(m_fAppearTime);
    return CGUITile::GetParam(number);
}

// Showing restarts the fade from full transparency and runs "on show". GUICMD_SHOW is then still
// handed to the tile's own handling.
void CGUITip::ExecuteCommand(int32_t command)
{
    if (command == GUICMD_SHOW) {
        m_bVisible = true;
        m_bEnabled = true;
        m_rEffColor.height = 0.0f;
        m_fFadeRemaining = m_fAppearTime;
        m_onShow.Run();
    }
    CGUITile::ExecuteCommand(command);
}

// All parent arguments are ignored: the tip is placed relative to the cursor, not to a parent.
void CGUITip::Update(GUIRECT, GUIRECT, bool, bool, float, float)
{
    m_fFadeRemaining -= GUIGetFrameDelta();
    if (m_fFadeRemaining < 0.0f)
        m_fFadeRemaining = 0.0f;

    m_rEffColor = m_rColor;
    // The fourth colour component fades in linearly. For example, with an appear time of 0.3 and
    // 0.2 s remaining, it is (1 - 0.2 / 0.3) = one third of the set value.
    m_rEffColor.height = (1.0f - m_fFadeRemaining / m_fAppearTime) * m_rColor.height;

    const CTesser::MouseCursorPos m = GUIGetEngine()->MouseGetCursorPos();
    const float mx = static_cast<float>(m.x), my = static_cast<float>(m.y);
    // The coordinates' x and y are the offset from the cursor. When the tip would pass the right
    // or bottom screen edge, it flips to the other side of the cursor. For example, at width 800,
    // cursor 750, offset 10 and tip width 100: 860 > 800, so x = 750 - 10 - 100 = 640. The result
    // is then kept at 0 or more.
    float x = mx + m_rCoords.x;
    float y = my + m_rCoords.y;
    if (x + m_rCoords.width > static_cast<float>(GUIGetResolutionWidth()))
        x = mx - m_rCoords.x - m_rCoords.width;
    if (y + m_rCoords.height > static_cast<float>(GUIGetResolutionHeight()))
        y = my - m_rCoords.y - m_rCoords.height;
    m_rEffRect.x = x < 0.0f ? 0.0f : x;
    m_rEffRect.y = y < 0.0f ? 0.0f : y;

    // The tip's own flags decide directly, with no parent to combine them with.
    m_bEffVisible = m_bVisible;
    m_bEffEnabled = m_bEnabled;
    UpdateChildren();
}

CGUIElement* GUICreate_Tip(const char* id) { return new CGUITip(id); }

// ---- Advanced tile ---------------------------------------------------------

CGUIAdvTile::CGUIAdvTile(const char* id) : CGUITile(id) {}

void CGUIAdvTile::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case kParamOnGotFocus:
        m_onGotFocus.SetFromValue(value);
        break;
    case kParamOnLostFocus:
        m_onLostFocus.SetFromValue(value);
        break;
    case kParamOnClick:
        m_onClick.SetFromValue(value);
        break;
    case kParamOnHotKey:
        m_onHotKey.SetFromValue(value);
        break;
    // Any value type other than a string or a float leaves the hot key unchanged.
    case kParamHotKey:
        // Key codes are 8 bits wide; a name the key table does not know is 0.
        if (value.GetType() == GUIVAL_STRING)
            m_iHotKey = static_cast<uint8_t>(GUIGetEngine()->GetKeyCodeByName(value.GetString()));
        else if (value.GetType() == GUIVAL_FLOAT)
            m_iHotKey = static_cast<uint8_t>(ValueToInt(value));
        break;
    default:
        CGUITile::SetParam(number, value);
    }
}

CGUIValue CGUIAdvTile::GetParam(int32_t number)
{
    if (number == kParamHotKey)
        return CGUIValue(static_cast<float>(m_iHotKey));
    return CGUITile::GetParam(number);
}

// Events are checked only while the tile is effectively enabled and visible. Meanwhile the focus
// flags keep their last values, so a change that happened during that time is reported on the
// first update after it.
void CGUIAdvTile::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                         float scrollX, float scrollY)
{
    UpdateEffectiveValues(parentRect, parentColor, parentVisible, parentEnabled, scrollX, scrollY);
    if (m_bEffEnabled && m_bEffVisible) {
        CTesser* engine = GUIGetEngine();
        const bool focused = IsMouseOver();
        if (focused && !m_bFocusedLast)
            m_onGotFocus.Run();
        if (!focused && m_bFocusedLast)
            m_onLostFocus.Run();
        m_bFocusedLast = focused;
        m_bFocused = focused;
        // A click needs an action set, the mouse over the tile and button 1 clicked in this frame.
        if (m_onClick.IsSet() && focused && engine->MouseIsKeyClicked(1))
            m_onClick.Run();
        // A hot key of 0 means none, so it is never polled.
        if (m_onHotKey.IsSet() && m_iHotKey != 0 && engine->KeyboardIsKeyClicked(m_iHotKey))
            m_onHotKey.Run();
    }
    UpdateChildren();
}

CGUIElement* GUICreate_AdvTile(const char* id) { return new CGUIAdvTile(id); }

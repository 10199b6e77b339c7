// Scroll bars: the shared base and the vertical and horizontal bars.
#include "tsngui_stdclass_scroll.h"

#include <cmath>
#include <limits>

#include "ctesser.h"
#include "platform/input/tsr_dik.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclasses.h"

namespace {

// Parameter numbers this file handles; any other number goes to CGUITile.
enum : int32_t {
    PARAM_COORDS = 2,
    PARAM_TEXTURE = 4,
    PARAM_ON_GOTFOCUS = 13,
    PARAM_ON_LOSTFOCUS = 14,
    PARAM_ACTIVERECT = 56,
    PARAM_TEXTURE_NORMAL = 63,
    PARAM_TEXTURE_DISABLED = 64,
    PARAM_TEXTURE_SELECTED = 65,
    PARAM_TEXTURE_PRESSED = 66,
    PARAM_MINVALUE = 94,
    PARAM_MAXVALUE = 95,
    PARAM_CURVALUE = 96,
    PARAM_PAGESIZE = 97,
    PARAM_SCROLLSPEED = 98,
    PARAM_SLIDER = 99,
    PARAM_SLIDERSIZE = 100,
    PARAM_ON_SCROLL = 101,
};

// Truncated toward zero, saturating at the 32-bit range (NaN reads as 0).
int32_t TruncToInt(double f)
{
    // Same saturation as the float version. Both int32 limits are exact in double, so the >= and
    // <= tests only touch values at or past them.
    if (std::isnan(f))
        return 0;
    if (f <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (f >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

}  // namespace

// The vertical flag picks the axis for the thumb's placement, for the mouse coordinate read and
// for the drag delta.
CGUIScrollBar::CGUIScrollBar(const char* id, bool vertical) : CGUITile(id), m_bVertical(vertical) {}

void CGUIScrollBar::ClampValue()
{
    // SetParam keeps max at or above min, so after these two tests the value lies in min..max.
    if (m_iValue < m_iMin)
        m_iValue = m_iMin;
    if (m_iValue > m_iMax)
        m_iValue = m_iMax;
}

// Taking 64 bits lets a sum such as value + step go past int32 and still clamp before narrowing:
// 2147483600 + 100 becomes the max.
void CGUIScrollBar::SetValueClamped(int64_t value)
{
    if (value < m_iMin)
        value = m_iMin;
    if (value > m_iMax)
        value = m_iMax;
    m_iValue = static_cast<int32_t>(value);
}

void CGUIScrollBar::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case PARAM_COORDS:
        CGUITile::SetParam(number, value);
        // An active rectangle with no width or height defaults to the bar's coords.
        if (m_rActive.width <= 0.0f || m_rActive.height <= 0.0f)
            m_rActive = m_rCoords;
        UpdateThumb();
        break;
    case PARAM_TEXTURE:
    case PARAM_TEXTURE_NORMAL: {
        const int32_t texture = ValueToTexture(value);
        if (number == PARAM_TEXTURE)
            m_iTexture = texture;
        // The normal texture fills the disabled, selected and pressed textures that are still -1,
        // so setting it after them does not overwrite them. Only number 4 also sets the tile's own
        // texture.
        m_iTexNormal = texture;
        if (m_iTexDisabled == -1)
            m_iTexDisabled = texture;
        if (m_iTexSelected == -1)
            m_iTexSelected = texture;
        if (m_iTexPressed == -1)
            m_iTexPressed = texture;
        break;
    }
    case PARAM_TEXTURE_DISABLED:
        m_iTexDisabled = ValueToTexture(value);
        break;
    case PARAM_TEXTURE_SELECTED:
        m_iTexSelected = ValueToTexture(value);
        // Selected and pressed each fill the other while it is unset.
        if (m_iTexPressed == -1)
            m_iTexPressed = m_iTexSelected;
        break;
    case PARAM_TEXTURE_PRESSED:
        m_iTexPressed = ValueToTexture(value);
        if (m_iTexSelected == -1)
            m_iTexSelected = m_iTexPressed;
        break;
    case PARAM_ACTIVERECT:
        m_rActive = value.GetRect();
        break;
    case PARAM_MINVALUE:
        m_iMin = ValueToInt(value);
        // Raising the min past the max drags the max up: with 0..10, setting the min to 20 gives
        // 20..20 and a value of 20.
        if (m_iMax < m_iMin)
            m_iMax = m_iMin;
        ClampValue();
        UpdateThumb();
        break;
    case PARAM_MAXVALUE:
        m_iMax = ValueToInt(value);
        // A max below the min becomes the min: with a min of 0, setting the max to -5 gives 0.
        if (m_iMax < m_iMin)
            m_iMax = m_iMin;
        ClampValue();
        UpdateThumb();
        break;
    case PARAM_CURVALUE:
        m_iValue = ValueToInt(value);
        ClampValue();
        UpdateThumb();
        // On_scroll runs on every set, even when the clamped value is unchanged.
        m_onScroll.Run();
        break;
    case PARAM_PAGESIZE: {
        const int32_t page = ValueToInt(value);
        // The page size is kept at 1 or more.
        m_iPageSize = page >= 1 ? page : 1;
        UpdateThumb();
        break;
    }
    case PARAM_SCROLLSPEED:
        m_iScrollSpeed = ValueToInt(value);
        break;
    case PARAM_SLIDER:
        m_bSlider = value.GetBool();
        UpdateThumb();
        break;
    case PARAM_SLIDERSIZE:
        m_iSliderSize = ValueToInt(value);
        UpdateThumb();
        break;
    case PARAM_ON_SCROLL:
        m_onScroll.SetFromValue(value);
        break;
    case PARAM_ON_GOTFOCUS:
        m_onGotFocus.SetFromValue(value);
        break;
    case PARAM_ON_LOSTFOCUS:
        m_onLostFocus.SetFromValue(value);
        break;
    default:
        CGUITile::SetParam(number, value);
        break;
    }
}

CGUIValue CGUIScrollBar::GetParam(int32_t number)
{
    switch (number) {
    case PARAM_TEXTURE:
    // Both texture numbers read the normal texture.
    case PARAM_TEXTURE_NORMAL:
        return CGUIValue(static_cast<float>(m_iTexNormal));
    case PARAM_TEXTURE_DISABLED:
        return CGUIValue(static_cast<float>(m_iTexDisabled));
    case PARAM_TEXTURE_SELECTED:
        return CGUIValue(static_cast<float>(m_iTexSelected));
    case PARAM_TEXTURE_PRESSED:
        return CGUIValue(static_cast<float>(m_iTexPressed));
    case PARAM_ACTIVERECT:
        return CGUIValue(m_rActive);
    case PARAM_MINVALUE:
        return CGUIValue(static_cast<float>(m_iMin));
    case PARAM_MAXVALUE:
        return CGUIValue(static_cast<float>(m_iMax));
    case PARAM_CURVALUE:
        return CGUIValue(static_cast<float>(m_iValue));
    case PARAM_PAGESIZE:
        return CGUIValue(static_cast<float>(m_iPageSize));
    case PARAM_SCROLLSPEED:
        return CGUIValue(static_cast<float>(m_iScrollSpeed));
    case PARAM_SLIDER:
        return CGUIValue(m_bSlider);
    case PARAM_SLIDERSIZE:
        return CGUIValue(static_cast<float>(m_iSliderSize));
    default:
        // The events cannot be read: the base reports them.
        return CGUITile::GetParam(number);
    }
}

void CGUIScrollBar::ExecuteCommand(int32_t command)
{
    switch (command) {
    case GUICMD_SCROLL_STEP_FORWARD:
    case GUICMD_SCROLL_STEP_BACK:
    case GUICMD_SCROLL_PAGE_FORWARD:
    case GUICMD_SCROLL_PAGE_BACK: {
        // Steps are ignored while hidden or disabled, which includes a bar whose min equals its
        // max, since Update disables it.
        if (!m_bEffEnabled || !m_bEffVisible)
            return;
        int64_t step = 0;
        if (command == GUICMD_SCROLL_STEP_FORWARD || command == GUICMD_SCROLL_STEP_BACK) {
            // A step is speed × frame delta, truncated, tripled for the wheel, and at least 1.
            // Speed 300 at 0.016 s gives 4.8, so 4, or 12 from the wheel; speed 30 gives 0.48, so
            // 0, then 1.
            step = TruncToInt(static_cast<double>(static_cast<float>(m_iScrollSpeed) * GUIGetFrameDelta()));
            if (m_bWheel)
                step *= 3;
            if (step < 1)
                step = 1;
        } else {
            // Page commands move by the page size.
            step = m_iPageSize;
        }
        const bool forward = command == GUICMD_SCROLL_STEP_FORWARD || command == GUICMD_SCROLL_PAGE_FORWARD;
        SetValueClamped(int64_t{m_iValue} + (forward ? step : -step));
        UpdateThumb();
        // Also when the value was already at the end.
        m_onScroll.Run();
        break;
    }
    default:
        CGUITile::ExecuteCommand(command);
        break;
    }
}

void CGUIScrollBar::PlaceThumb()
{
    const float s = CrossSize();
    // The thumb starts at the effective position moved by the offset along the axis, and is
    // CrossSize() thick across it.
    if (m_bVertical)
        m_rThumb = GUIRECT(m_rEffRect.x, m_rEffRect.y + m_fThumbOffset, s, m_fThumbLength);
    else
        m_rThumb = GUIRECT(m_rEffRect.x + m_fThumbOffset, m_rEffRect.y, m_fThumbLength, s);
}

void CGUIScrollBar::UpdateThumbOnAxis()
{
    const float l = TrackLength();
    const float s = CrossSize();
    // 64-bit: a range of the whole 32-bit span does not overflow.
    const int64_t range = int64_t{m_iMax} - m_iMin;
    float length = 0.0f;
    if (m_bSlider) {
        length = static_cast<float>(m_iSliderSize);
    } else if (m_iPageSize + range < 1) {
        length = s;
    } else {
        const float r = static_cast<float>(range);
        // The length is page / (page + range) of the track, floored. A 200 px track with page 10
        // and range 90 gives 0.1 × 200 = 20.
        length = std::floor((1.0f - r / (static_cast<float>(m_iPageSize) + r)) * l);
    }
    // At least square, at most the track.
    if (length < s)
        length = s;
    if (length > l)
        length = l;
    m_fThumbLength = length;
    // The offset is the free track times the value's fraction of the range. With 0..90, value 45
    // and 180 px free, that is 90. An empty range puts the thumb at the start.
    const float fraction =
        range < 1 ? 0.0f : static_cast<float>(int64_t{m_iValue} - m_iMin) / static_cast<float>(range);
    m_fThumbOffset = (l - length) * fraction;
    PlaceThumb();
}

void CGUIScrollBar::UpdateValueOnAxis()
{
    const float free = TrackLength() - m_fThumbLength;
    // Without free track the value falls to the min.
    if (free <= 0.0f) {
        m_iValue = m_iMin;
        return;
    }
    const float range = static_cast<float>(int64_t{m_iMax} - m_iMin);
    // Rounded to the nearest value.
    SetValueClamped(int64_t{m_iMin} + TruncToInt(m_fThumbOffset / free * range + 0.5f));
}

void CGUIScrollBar::ThumbMovedOnAxis()
{
    float free = TrackLength() - m_fThumbLength;
    // The offset is clamped to 0..free, and NaN becomes 0. It is not snapped to the value, so a
    // dragged thumb follows the mouse smoothly.
    if (free < 0.0f)
        free = 0.0f;
    if (m_fThumbOffset > free)
        m_fThumbOffset = free;
    if (!(m_fThumbOffset > 0.0f))
        m_fThumbOffset = 0.0f;
    PlaceThumb();
    UpdateValue();
    // On_scroll runs after every thumb move, even when the value did not change.
    m_onScroll.Run();
}

void CGUIScrollBar::WheelAndKeys()
{
    CTesser* engine = GUIGetEngine();
    const int32_t wheel = engine->MouseGetWheelDelta();
    // Set before ExecuteCommand so the wheel's step is tripled.
    m_bWheel = wheel != 0;
    // At most one action per frame, in the order Page Down, wheel down (a negative delta), Page
    // Up, then wheel up.
    if (engine->KeyboardIsKeyClicked(DIK_NEXT))
        ExecuteCommand(GUICMD_SCROLL_PAGE_FORWARD);
    else if (wheel < 0)
        ExecuteCommand(GUICMD_SCROLL_STEP_FORWARD);
    else if (engine->KeyboardIsKeyClicked(DIK_PRIOR))
        ExecuteCommand(GUICMD_SCROLL_PAGE_BACK);
    else if (wheel > 0)
        ExecuteCommand(GUICMD_SCROLL_STEP_BACK);
    // Only the wheel's own steps are tripled, not a script's later command.
    m_bWheel = false;
}

void CGUIScrollBar::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                           float scrollX, float scrollY)
{
    m_rEffColor.x = parentColor.x * m_rColor.x;
    m_rEffColor.y = parentColor.y * m_rColor.y;
    m_rEffColor.width = parentColor.width * m_rColor.width;
    m_rEffColor.height = parentColor.height * m_rColor.height;
    m_rEffRect.x = parentRect.x + m_rCoords.x - scrollX;
    m_rEffRect.y = parentRect.y + m_rCoords.y - scrollY;
    m_bEffVisible = m_bVisible && parentVisible;
    m_bEffEnabled = m_bEnabled && parentEnabled;
    // The active rect is placed from the parent's position, not from the bar's own coords.
    m_rEffActive = GUIRECT(m_rActive.x + parentRect.x - scrollX, m_rActive.y + parentRect.y - scrollY,
                           m_rActive.width, m_rActive.height);
    // The thumb is placed at the new position before the hit tests read it.
    PlaceThumb();

    // An empty range disables the bar for input, and Render picks the disabled texture.
    if (m_iMin == m_iMax)
        m_bEffEnabled = false;

    CTesser* engine = GUIGetEngine();
    const CTesser::MouseCursorPos pos = engine->MouseGetCursorPos();
    const GUIPOINT cursor(pos.x, pos.y);
    const bool overActive = PointInRect(m_rEffActive, cursor);
    const bool overBar = PointInRect(m_rEffRect, cursor);
    const bool overThumb = PointInRect(m_rThumb, cursor);

    if (m_bEffEnabled && m_bEffVisible) {
        // Focus means the cursor is over the bar; the handlers run only on a change. While the bar
        // is disabled the last state is kept.
        m_bFocused = overBar;
        if (m_bFocused && !m_bFocusedLast)
            m_onGotFocus.Run();
        if (!m_bFocused && m_bFocusedLast)
            m_onLostFocus.Run();
        m_bThumbUnderCursor = overThumb;
        m_bFocusedLast = m_bFocused;

        // A click on the thumb starts a drag. Elsewhere on the bar, a slider moves the thumb by
        // the cursor less EffectiveAlong() and half its length, then drags. A plain bar pages
        // toward the side of the thumb the click was on.
        if (engine->MouseIsKeyClicked(1)) {
            const float along = m_bVertical ? cursor.y : cursor.x;
            if (overThumb) {
                m_bDragging = true;
            } else if (overBar) {
                if (m_bSlider) {
                    m_fThumbOffset = along - EffectiveAlong() - m_fThumbLength * 0.5f;
                    ThumbMoved();
                    m_bDragging = true;
                } else {
                    const float thumbStart = m_bVertical ? m_rThumb.y : m_rThumb.x;
                    ExecuteCommand(along < thumbStart ? GUICMD_SCROLL_PAGE_BACK : GUICMD_SCROLL_PAGE_FORWARD);
                }
            }
        }
        // Releasing the button ends the drag; it is tested after the click, so the frame of the
        // click keeps it.
        if (!engine->MouseIsKeyPressed(1))
            m_bDragging = false;
        if (m_bDragging) {
            const int32_t moved = m_bVertical ? engine->MouseGetCursorDeltaY() : engine->MouseGetCursorDeltaX();
            if (moved != 0) {
                // The drag adds the mouse movement to the offset, and ThumbMoved clamps it and
                // derives the value.
                m_fThumbOffset += static_cast<float>(moved);
                ThumbMoved();
            }
        }
        // The wheel and page keys act only while the cursor is over the active rect.
        if (overActive)
            WheelAndKeys();
    }
    // The tip check runs every frame, even while the bar is disabled or hidden.
    CheckTip();
}

void CGUIScrollBar::Render()
{
    if (!m_bEffVisible)
        return;
    CTesser* engine = GUIGetEngine();
    if (m_iTechnique != -1)
        engine->TechApply(m_iTechnique);
    if (m_iTexNormal != -1) {
        // The texture chosen is, by priority, disabled, then pressed while dragging, then selected
        // under the cursor; a choice of -1 falls back to normal. Only the thumb rectangle is
        // drawn.
        int32_t texture = m_iTexNormal;
        if (!m_bEffEnabled)
            texture = m_iTexDisabled;
        else if (m_bDragging)
            texture = m_iTexPressed;
        else if (m_bThumbUnderCursor)
            texture = m_iTexSelected;
        engine->TexSet(texture != -1 ? texture : m_iTexNormal, 0);
    }
    engine->VQuadSetColor(m_rEffColor.x, m_rEffColor.y, m_rEffColor.width, m_rEffColor.height);
    DrawScheme(m_rThumb);
}

// ---- the two axes ----

CGUIVerScroll::CGUIVerScroll(const char* id) : CGUIScrollBar(id, true) {}

// Both axis classes hand on to the shared axis code, which reads m_bVertical.
void CGUIVerScroll::UpdateThumb()
{
    UpdateThumbOnAxis();
}

void CGUIVerScroll::UpdateValue()
{
    UpdateValueOnAxis();
}

void CGUIVerScroll::ThumbMoved()
{
    ThumbMovedOnAxis();
}

CGUIHorScroll::CGUIHorScroll(const char* id) : CGUIScrollBar(id, false) {}

void CGUIHorScroll::UpdateThumb()
{
    UpdateThumbOnAxis();
}

void CGUIHorScroll::UpdateValue()
{
    UpdateValueOnAxis();
}

void CGUIHorScroll::ThumbMoved()
{
    ThumbMovedOnAxis();
}

CGUIElement* GUICreate_VerScroll(const char* id)
{
    return new CGUIVerScroll(id);
}

CGUIElement* GUICreate_HorScroll(const char* id)
{
    return new CGUIHorScroll(id);
}

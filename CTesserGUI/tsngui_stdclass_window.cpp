// The window: show and hide animation, its events and sounds.
#include "tsngui_stdclass_window.h"

#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclass_tile.h"
#include "tsngui_stdclasses.h"

namespace {

// The parameter numbers this file reads; any other number goes to the element's handling.
constexpr int32_t kParamColorHidden = 18;
constexpr int32_t kParamColorMiddle = 19;
constexpr int32_t kParamColorShown = 20;
constexpr int32_t kParamLocationHidden = 21;
constexpr int32_t kParamLocationMiddle = 22;
constexpr int32_t kParamLocationShown = 23;
constexpr int32_t kParamTimeShowHide = 24;
constexpr int32_t kParamOnHide = 25;
constexpr int32_t kParamOnShow = 26;
constexpr int32_t kParamOnEnable = 27;
constexpr int32_t kParamOnDisable = 28;
constexpr int32_t kParamSoundHide = 29;
constexpr int32_t kParamSoundShow = 30;

// An animation of no length would divide by zero.
constexpr float kMinShowHideTime = 0.001f;

// A componentwise product, used to tint the animated colour by the parent's colour. For example, a
// parent alpha of 0.5 times a window alpha of 0.8 gives 0.4.
GUIRECT Multiply(const GUIRECT& a, const GUIRECT& b)
{
    return GUIRECT(a.x * b.x, a.y * b.y, a.width * b.width, a.height * b.height);
}

} // namespace

CGUIWindow::CGUIWindow(const char* id) : CGUIElement(id) {}

void CGUIWindow::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case kParamColorHidden:
        m_rColorHidden = value.GetRect();
        break;
    case kParamColorMiddle:
        m_rColorMiddle = value.GetRect();
        break;
    case kParamColorShown:
        m_rColorShown = value.GetRect();
        break;
    case kParamLocationHidden:
        m_ptHidden = value.GetPoint();
        break;
    case kParamLocationMiddle:
        m_ptMiddle = value.GetPoint();
        break;
    case kParamLocationShown:
        m_ptShown = value.GetPoint();
        break;
    case kParamTimeShowHide: {
        const float t = value.GetFloat();
        // NaN fails the test too and gets the minimum.
        m_fShowHideTime = t > 0.0f ? t : kMinShowHideTime;
        // A shorter time must not leave t beyond the shown end.
        if (m_fTime > m_fShowHideTime)
            m_fTime = m_fShowHideTime;
        break;
    }
    case kParamOnHide:
        m_onHide.SetFromValue(value);
        break;
    case kParamOnShow:
        m_onShow.SetFromValue(value);
        break;
    case kParamOnEnable:
        m_onEnable.SetFromValue(value);
        break;
    case kParamOnDisable:
        m_onDisable.SetFromValue(value);
        break;
    case kParamSoundHide:
        m_iSoundHide = GUIValueToSound(value);
        break;
    case kParamSoundShow:
        m_iSoundShow = GUIValueToSound(value);
        break;
    default:
        CGUIElement::SetParam(number, value);
    }
}

CGUIValue CGUIWindow::GetParam(int32_t number)
{
    switch (number) {
    case kParamColorHidden:
        return CGUIValue(m_rColorHidden);
    case kParamColorMiddle:
        return CGUIValue(m_rColorMiddle);
    case kParamColorShown:
        return CGUIValue(m_rColorShown);
    case kParamLocationHidden:
        return CGUIValue(m_ptHidden);
    case kParamLocationMiddle:
        return CGUIValue(m_ptMiddle);
    case kParamLocationShown:
        return CGUIValue(m_ptShown);
    case kParamTimeShowHide:
        return CGUIValue(m_fShowHideTime);
    case kParamSoundHide:
        return CGUIValue(static_cast<float>(m_iSoundHide));
    case kParamSoundShow:
        return CGUIValue(static_cast<float>(m_iSoundShow));
    default:
        return CGUIElement::GetParam(number);
    }
}

// The sound and the show or hide action run only when the direction changes. A repeated show still
// sets SHOWING, and the next Update returns the window to SHOWN at once because m_fTime already
// equals the time. Enable and disable always run their action, even when the flag already has that
// value.
void CGUIWindow::ExecuteCommand(int32_t command)
{
    switch (command) {
    case GUICMD_SHOW:
        if (m_iState == GUIWND_HIDDEN || m_iState == GUIWND_HIDING) {
            GUIPlaySound(m_iSoundShow);
            m_onShow.Run();
        }
        m_iState = GUIWND_SHOWING;
        break;
    case GUICMD_HIDE:
        if (m_iState == GUIWND_SHOWING || m_iState == GUIWND_SHOWN) {
            GUIPlaySound(m_iSoundHide);
            m_onHide.Run();
        }
        m_iState = GUIWND_HIDING;
        break;
    case GUICMD_ENABLE:
        m_onEnable.Run();
        m_bEnabled = true;
        break;
    case GUICMD_DISABLE:
        m_onDisable.Run();
        m_bEnabled = false;
        break;
    default:
        CGUIElement::ExecuteCommand(command);
    }
}

// m_fTime moves between 0 (hidden) and the show/hide time (shown) by the frame delta. For example,
// with a time of 0.5 and frames of 0.1 s, SHOWING reaches SHOWN after five updates.
void CGUIWindow::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                        float scrollX, float scrollY)
{
    const float d = GUIGetFrameDelta();
    const float T = m_fShowHideTime;
    if (m_iState == GUIWND_HIDING) {
        m_fTime -= d;
        if (m_fTime <= 0.0f) {
            m_fTime = 0.0f;
            m_iState = GUIWND_HIDDEN;
        }
    } else if (m_iState == GUIWND_SHOWING) {
        m_fTime += d;
        if (m_fTime >= T) {
            m_iState = GUIWND_SHOWN;
            m_fTime = T;
        }
    }

    // Both effective flags start false each frame. Enabled is given back only in SHOWN, so the
    // window counts as disabled while it animates.
    m_bEffVisible = false;
    m_bEffEnabled = false;
    if (m_iState == GUIWND_SHOWING || m_iState == GUIWND_HIDING) {
        // f runs from 0 at hidden to 1 at shown. Each colour component and each location
        // coordinate comes from GUIBezier over the hidden, middle and shown key values. Only the
        // position of the effective rectangle is set here, not its size.
        const float f = m_fTime / T;
        const GUIRECT c(GUIBezier(m_rColorHidden.x, m_rColorMiddle.x, m_rColorShown.x, f),
                        GUIBezier(m_rColorHidden.y, m_rColorMiddle.y, m_rColorShown.y, f),
                        GUIBezier(m_rColorHidden.width, m_rColorMiddle.width, m_rColorShown.width, f),
                        GUIBezier(m_rColorHidden.height, m_rColorMiddle.height, m_rColorShown.height, f));
        m_rEffColor = Multiply(parentColor, c);
        m_rEffRect.x = parentRect.x + GUIBezier(m_ptHidden.x, m_ptMiddle.x, m_ptShown.x, f) - scrollX;
        m_rEffRect.y = parentRect.y + GUIBezier(m_ptHidden.y, m_ptMiddle.y, m_ptShown.y, f) - scrollY;
        m_bEffVisible = parentVisible;
    } else if (m_iState == GUIWND_SHOWN) {
        m_rEffColor = Multiply(parentColor, m_rColorShown);
        m_rEffRect.x = parentRect.x + m_ptShown.x - scrollX;
        m_rEffRect.y = parentRect.y + m_ptShown.y - scrollY;
        m_bEffVisible = parentVisible;
        m_bEffEnabled = m_bEnabled && parentEnabled;
    }

    // A hidden window checks no tip and updates no children. Its effective visibility stays false,
    // so Render draws nothing.
    if (m_iState != GUIWND_HIDDEN) {
        CheckTip();
        UpdateChildren();
    }
}

// The window has no drawing of its own, only its children.
void CGUIWindow::Render()
{
    if (m_bEffVisible && m_iState != GUIWND_HIDDEN)
        RenderChildren();
}

CGUIElement* GUICreate_Window(const char* id) { return new CGUIWindow(id); }

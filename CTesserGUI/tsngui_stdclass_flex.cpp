// Flex and timer.
#include "tsngui_stdclass_flex.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "ctesser.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclasses.h"

namespace {

// Parameter numbers: 114 and 115 belong to the flex, 116 to 122 to the timer.
enum : int32_t {
    PARAM_ON_UPDATE = 114,
    PARAM_ON_REDRAW = 115,
    PARAM_FACTORACTION_TIME = 116,
    PARAM_FACTORACTION_LOOPED = 117,
    PARAM_RANDOMACTION_MINTIME = 118,
    PARAM_RANDOMACTION_MAXTIME = 119,
    PARAM_ON_PERMANENTACTION = 120,
    PARAM_ON_FACTORACTION = 121,
    PARAM_ON_RANDOMACTION = 122,
};

// Truncated toward zero, saturating at the 32-bit range (NaN reads as 0),
// so no data value makes the conversion undefined.
int32_t TruncToInt(float f)
{
    if (std::isnan(f))
        return 0;
    // INT32_MIN converts to float exactly and INT32_MAX rounds up to 2^31, so these two tests
    // catch every value the cast could not hold.
    if (f <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (f >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

}  // namespace

// ---- flex ----

CGUIFlex::CGUIFlex(const char* id) : CGUIElement(id) {}

void CGUIFlex::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case PARAM_ON_UPDATE:
        m_onUpdate.SetFromValue(value);
        break;
    case PARAM_ON_REDRAW:
        m_onRedraw.SetFromValue(value);
        break;
    default:
        CGUIElement::SetParam(number, value);
        break;
    }
}

void CGUIFlex::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                      float scrollX, float scrollY)
{
    // The standard effective values, without the tip check.
    m_rEffColor.x = parentColor.x * m_rColor.x;
    m_rEffColor.y = parentColor.y * m_rColor.y;
    m_rEffColor.width = parentColor.width * m_rColor.width;
    m_rEffColor.height = parentColor.height * m_rColor.height;
    m_rEffRect.x = parentRect.x + m_rCoords.x - scrollX;
    m_rEffRect.y = parentRect.y + m_rCoords.y - scrollY;
    m_bEffVisible = m_bVisible && parentVisible;
    m_bEffEnabled = m_bEnabled && parentEnabled;

    // Without an update handler, computing the effective values is all a frame does.
    if (!m_onUpdate.IsSet())
        return;
    // A script handler gets ten call parameters in this order: effective x, y, width, height, the
    // four colour channels, visible, enabled; other kinds run without them.
    if (m_onUpdate.GetKind() == GUIACTION_SCRIPT) {
        CTesser* engine = GUIGetEngine();
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffRect.x)));
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffRect.y)));
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffRect.width)));
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffRect.height)));
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.x)));
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.y)));
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.width)));
        engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.height)));
        engine->AddCallParam(CLuaValue(m_bEffVisible));
        engine->AddCallParam(CLuaValue(m_bEffEnabled));
    }
    m_onUpdate.Run();
}

void CGUIFlex::Render()
{
    // Render reads the visibility Update computed, so it reflects the last update.
    if (m_bEffVisible)
        m_onRedraw.Run();
}

// ---- timer ----

CGUITimer::CGUITimer(const char* id) : CGUIElement(id) {}

void CGUITimer::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case PARAM_FACTORACTION_TIME: {
        const float time = value.GetFloat();
        m_fFactorTime = time > 0.0f ? time : kMinFactorTime;
        break;
    }
    case PARAM_FACTORACTION_LOOPED:
        m_bFactorLooped = value.GetBool();
        break;
    case PARAM_RANDOMACTION_MINTIME: {
        const float time = value.GetFloat();
        // A negative or NaN minimum becomes 0; if it then reaches the maximum, the maximum is
        // raised by 1, and a new interval is drawn.
        m_fRandomMin = time > 0.0f ? time : 0.0f;
        if (m_fRandomMin >= m_fRandomMax)
            m_fRandomMax += 1.0f;
        ScheduleRandom();
        break;
    }
    case PARAM_RANDOMACTION_MAXTIME:
        m_fRandomMax = value.GetFloat();
        // A maximum not above the minimum, NaN included, becomes the minimum plus 1: min 2 and max
        // 1 give max 3.
        if (!(m_fRandomMax > m_fRandomMin))
            m_fRandomMax = m_fRandomMin + 1.0f;
        ScheduleRandom();
        break;
    case PARAM_ON_PERMANENTACTION:
        m_onPermanent.SetFromValue(value);
        break;
    case PARAM_ON_FACTORACTION:
        m_onFactor.SetFromValue(value);
        break;
    case PARAM_ON_RANDOMACTION:
        m_onRandom.SetFromValue(value);
        break;
    default:
        CGUIElement::SetParam(number, value);
        break;
    }
}

CGUIValue CGUITimer::GetParam(int32_t number)
{
    switch (number) {
    case PARAM_FACTORACTION_TIME:
        return CGUIValue(m_fFactorTime);
    case PARAM_FACTORACTION_LOOPED:
        return CGUIValue(m_bFactorLooped);
    case PARAM_RANDOMACTION_MINTIME:
        return CGUIValue(m_fRandomMin);
    case PARAM_RANDOMACTION_MAXTIME:
        return CGUIValue(m_fRandomMax);
    default:
        return CGUIElement::GetParam(number);
    }
}

void CGUITimer::ExecuteCommand(int32_t command)
{
    // Restart clears the factor progress and draws a new random interval; other commands go to the
    // element.
    if (command == GUICMD_TIMER_RESTART) {
        m_fFactorElapsed = 0.0f;
        ScheduleRandom();
        return;
    }
    CGUIElement::ExecuteCommand(command);
}

void CGUITimer::ScheduleRandom()
{
    m_fRandomElapsed = 0.0f;
    // n counts tenths of a second in the range: min 1 and max 2 give n = 10, k from 0 to 9 by the
    // C library rand(), and an interval from 1.0 to 1.9. With n 0 or less the interval is the
    // minimum.
    const int32_t n = TruncToInt((m_fRandomMax - m_fRandomMin) * 10.0f);
    const int32_t k = n > 0 ? std::rand() % n : 0;
    m_fRandomInterval = static_cast<float>(k) * 0.1f + m_fRandomMin;
}

// Each enabled frame runs the permanent action, then the factor, then the random action;
// visibility is ignored and only enablement pauses the timer.
void CGUITimer::Update(GUIRECT, GUIRECT, bool, bool parentEnabled, float, float)
{
    m_bEffEnabled = m_bEnabled && parentEnabled;
    if (!m_bEffEnabled)
        return;
    const float d = GUIGetFrameDelta();

    m_onPermanent.Run();

    m_fFactorElapsed += d;
    bool factorRuns = true;
    if (m_fFactorElapsed >= m_fFactorTime) {
        // A looped period wraps to 0 and that frame reports factor 0, dropping the overshoot.
        if (m_bFactorLooped) {
            m_fFactorElapsed = 0.0f;
        } else {
            // Finished: held at the end, no call at factor 1.
            m_fFactorElapsed = m_fFactorTime;
            factorRuns = false;
        }
    }
    if (factorRuns && m_onFactor.IsSet()) {
        if (m_onFactor.GetKind() == GUIACTION_SCRIPT)
            GUIGetEngine()->AddCallParam(CLuaValue(static_cast<double>(m_fFactorElapsed / m_fFactorTime)));
        m_onFactor.Run();
    }

    m_fRandomElapsed += d;
    // At most one random run per frame; rescheduling zeroes the elapsed time, so overshoot is
    // lost.
    if (m_fRandomElapsed >= m_fRandomInterval) {
        m_onRandom.Run();
        ScheduleRandom();
    }
}

CGUIElement* GUICreate_Flex(const char* id)
{
    return new CGUIFlex(id);
}

CGUIElement* GUICreate_Timer(const char* id)
{
    return new CGUITimer(id);
}

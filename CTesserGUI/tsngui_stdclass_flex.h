// Flex and timer: elements that draw nothing of their own and exist to run
// handlers. The flex hands its per-frame state to "on_update" and its
// drawing to "on_redraw"; the timer runs handlers every frame, as a
// progress factor over a period, and at random intervals.
#pragma once

#include <cstdint>

#include "tsngui_cguielement_main.h"
#include "tsngui_datatypes.h"

class CGUIFlex : public CGUIElement {
public:
    explicit CGUIFlex(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    // "on_update" runs every frame, also while the flex is hidden or
    // disabled; a flex has no tip and updates no children.
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

private:
    CGUIAction m_onUpdate;
    CGUIAction m_onRedraw;
};

// Command 13 of the timer: restart the factor period and the random interval.
constexpr int32_t GUICMD_TIMER_RESTART = 13;

class CGUITimer : public CGUIElement {
public:
    // What a period of 0 or less (or NaN) is stored as: it would divide the
    // factor by zero.
    static constexpr float kMinFactorTime = 0.01f;

    explicit CGUITimer(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    // Only the parent's enablement matters: a disabled timer (or one under
    // a disabled ancestor) pauses.
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;

    float GetRandomInterval() const { return m_fRandomInterval; }
    float GetFactorElapsed() const { return m_fFactorElapsed; }

private:
    // Random elapsed time back to 0 and a new interval: a multiple of 0.1 s
    // from the minimum up to, not including, the maximum.
    void ScheduleRandom();

    float m_fFactorTime = 1.0f;
    bool m_bFactorLooped = false;
    float m_fRandomMin = 0.0f;
    float m_fRandomMax = 0.1f;
    CGUIAction m_onPermanent;
    CGUIAction m_onFactor;
    CGUIAction m_onRandom;
    float m_fFactorElapsed = 0.0f;
    float m_fRandomElapsed = 0.0f;
    float m_fRandomInterval = 0.1f;
};

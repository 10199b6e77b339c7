// The animated tile: over "time_animcycle" seconds it steps through texture
// frames and moves its colour, position, scale and rotation along quadratic
// curves (begin, middle control value, end). It loops, holds its last
// state, or plays once and then hides itself (commands 5 and 6).
#pragma once

#include <cstdint>
#include <vector>

#include "tsngui_datatypes.h"
#include "tsngui_stdclass_tile.h"

// Commands of the animated tile besides the four of every element.
enum GUIAnimTileCommand : int32_t {
    GUICMD_ANIM_PLAYONCE = 5,
    GUICMD_ANIM_PLAYONCE_UNLESS_PLAYING = 6,
};

class CGUIAnimTile : public CGUITile {
public:
    // What a cycle of 0 or less (or NaN) is stored as: the cycle time is
    // divided by it and wound back by it.
    static constexpr float kMinCycleTime = 0.01f;

    explicit CGUIAnimTile(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void ExecuteCommand(int32_t command) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

    // The state of the current frame, for the game and tests.
    float GetCycleTime() const { return m_fTime; }
    float GetFactor() const { return m_fFactor; }
    int32_t GetFrameIndex() const { return m_iFrame; }
    const std::vector<int32_t>& GetFrames() const { return m_frames; }
    float GetScale() const { return m_fScale; }
    float GetAngle() const { return m_fAngle; }
    const GUIPOINT& GetRotationCenter() const { return m_ptRotCenter; }
    bool IsPlayingOnce() const { return m_bPlayingOnce; }

private:
    void PlayOnce();

    GUIRECT m_rColorBegin{1.0f, 1.0f, 1.0f, 0.0f};
    GUIRECT m_rColorMiddle{1.0f, 1.0f, 1.0f, 0.5f};
    GUIRECT m_rColorEnd{1.0f, 1.0f, 1.0f, 1.0f};
    GUIPOINT m_ptLocBegin;
    GUIPOINT m_ptLocMiddle;
    GUIPOINT m_ptLocEnd;
    GUIPOINT m_ptCenter;
    float m_fScaleBegin = 1.0f;
    float m_fScaleMiddle = 1.0f;
    float m_fScaleEnd = 1.0f;
    float m_fAngleBegin = 0.0f;
    float m_fAngleMiddle = 0.0f;
    float m_fAngleEnd = 0.0f;
    std::vector<int32_t> m_frames;  // texture indexes
    float m_fCycle = 0.1f;
    bool m_bLooped = false;
    bool m_bNoParentEnabled = true;

    float m_fTime = 0.0f;
    bool m_bPlayingOnce = false;
    float m_fFactor = 0.0f;
    int32_t m_iFrame = 0;
    float m_fScale = 1.0f;
    float m_fAngle = 0.0f;
    GUIPOINT m_ptRotCenter;
};

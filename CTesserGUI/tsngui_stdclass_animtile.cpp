// The animated tile.
#include "tsngui_stdclass_animtile.h"

#include <cmath>
#include <vector>

#include "ctesser.h"
#include "ctesser_utils_demand.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclasses.h"

namespace {

// The parameter numbers this class handles itself. SetParam and GetParam pass every other number
// on to CGUITile.
enum : int32_t {
    PARAM_COLOR_MIDDLE = 19,
    PARAM_LOCATION_MIDDLE = 22,
    PARAM_COLOR_BEGIN = 31,
    PARAM_COLOR_END = 32,
    PARAM_LOCATION_BEGIN = 33,
    PARAM_LOCATION_END = 34,
    PARAM_LOCATION_CENTER = 35,
    PARAM_SCALE_BEGIN = 36,
    PARAM_SCALE_MIDDLE = 37,
    PARAM_SCALE_END = 38,
    PARAM_ANGLE_BEGIN = 39,
    PARAM_ANGLE_MIDDLE = 40,
    PARAM_ANGLE_END = 41,
    PARAM_ENUM_FRAMES = 42,
    PARAM_TIME_ANIMCYCLE = 43,
    PARAM_LOOPED = 44,
    PARAM_NOPARENTENABLED = 45,
};

// The quadratic curve from a through the control value b to c.
float Bezier(float a, float b, float c, float f)
{
    // The middle value is a control point and is not passed through. At f = 0.5 the result is (a +
    // 2b + c) / 4, so a = 0, b = 10, c = 0 gives 5.
    const float g = 1.0f - f;
    return a * g * g + 2.0f * b * f * g + c * f * f;
}

}  // namespace

CGUIAnimTile::CGUIAnimTile(const char* id) : CGUITile(id) {}

// Each case reads through the typed getter, so a value of the wrong type fails there with the
// engine assertion and the field keeps its old value.
void CGUIAnimTile::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case PARAM_COLOR_BEGIN:
        m_rColorBegin = value.GetRect();
        break;
    case PARAM_COLOR_MIDDLE:
        m_rColorMiddle = value.GetRect();
        break;
    case PARAM_COLOR_END:
        m_rColorEnd = value.GetRect();
        break;
    case PARAM_LOCATION_BEGIN:
        m_ptLocBegin = value.GetPoint();
        break;
    case PARAM_LOCATION_MIDDLE:
        m_ptLocMiddle = value.GetPoint();
        break;
    case PARAM_LOCATION_END:
        m_ptLocEnd = value.GetPoint();
        break;
    case PARAM_LOCATION_CENTER:
        m_ptCenter = value.GetPoint();
        break;
    case PARAM_SCALE_BEGIN:
        m_fScaleBegin = value.GetFloat();
        break;
    case PARAM_SCALE_MIDDLE:
        m_fScaleMiddle = value.GetFloat();
        break;
    case PARAM_SCALE_END:
        m_fScaleEnd = value.GetFloat();
        break;
    case PARAM_ANGLE_BEGIN:
        m_fAngleBegin = value.GetFloat();
        break;
    case PARAM_ANGLE_MIDDLE:
        m_fAngleMiddle = value.GetFloat();
        break;
    case PARAM_ANGLE_END:
        m_fAngleEnd = value.GetFloat();
        break;
    // Frames are appended, never replaced, so setting enum_frames twice plays both lists one after
    // the other.
    case PARAM_ENUM_FRAMES: {
        const CGUIEnum* frames = value.GetEnum();
        EHS_CHECK(frames != nullptr, EHS_GENERAL, "CGUIEnum pointer is NULL!");
        // Every texture is obtained before any is appended, so a failing
        // frame leaves the list as it was.
        std::vector<int32_t> added;
        added.reserve(static_cast<size_t>(frames->GetCount()));
        for (int32_t i = 0; i < frames->GetCount(); ++i) {
            // Each enumeration value is taken as a texture name for DemandTexture; the names are
            // not used.
            const int32_t texture = DemandTexture(frames->GetValue(i));
            EHS_CHECK(texture >= 0, EHS_GENERAL, "Invalid texture ID!");
            added.push_back(texture);
        }
        m_frames.insert(m_frames.end(), added.begin(), added.end());
        break;
    }
    // Update divides by the cycle, so zero or negative values become kMinCycleTime. The time is
    // reset so the animation restarts from its first state.
    case PARAM_TIME_ANIMCYCLE: {
        const float cycle = value.GetFloat();
        m_fCycle = cycle > 0.0f ? cycle : kMinCycleTime;
        m_fTime = 0.0f;
        break;
    }
    case PARAM_LOOPED:
        m_bLooped = value.GetBool();
        break;
    case PARAM_NOPARENTENABLED:
        m_bNoParentEnabled = value.GetBool();
        break;
    default:
        CGUITile::SetParam(number, value);
        break;
    }
}

CGUIValue CGUIAnimTile::GetParam(int32_t number)
{
    switch (number) {
    case PARAM_COLOR_BEGIN:
        return CGUIValue(m_rColorBegin);
    case PARAM_COLOR_MIDDLE:
        return CGUIValue(m_rColorMiddle);
    case PARAM_COLOR_END:
        return CGUIValue(m_rColorEnd);
    case PARAM_LOCATION_BEGIN:
        return CGUIValue(m_ptLocBegin);
    case PARAM_LOCATION_MIDDLE:
        return CGUIValue(m_ptLocMiddle);
    case PARAM_LOCATION_END:
        return CGUIValue(m_ptLocEnd);
    case PARAM_LOCATION_CENTER:
        return CGUIValue(m_ptCenter);
    case PARAM_SCALE_BEGIN:
        return CGUIValue(m_fScaleBegin);
    case PARAM_SCALE_MIDDLE:
        return CGUIValue(m_fScaleMiddle);
    case PARAM_SCALE_END:
        return CGUIValue(m_fScaleEnd);
    case PARAM_ANGLE_BEGIN:
        return CGUIValue(m_fAngleBegin);
    case PARAM_ANGLE_MIDDLE:
        return CGUIValue(m_fAngleMiddle);
    case PARAM_ANGLE_END:
        return CGUIValue(m_fAngleEnd);
    case PARAM_TIME_ANIMCYCLE:
        return CGUIValue(m_fCycle);
    case PARAM_LOOPED:
        return CGUIValue(m_bLooped);
    case PARAM_NOPARENTENABLED:
        return CGUIValue(m_bNoParentEnabled);
    default:
        // "enum_frames" cannot be read: the base reports it.
        return CGUITile::GetParam(number);
    }
}

// Restarts from time 0 and turns the tile on. Update hides and disables it again once one cycle
// has passed.
void CGUIAnimTile::PlayOnce()
{
    m_fTime = 0.0f;
    m_bPlayingOnce = true;
    m_bEnabled = true;
    m_bVisible = true;
}

void CGUIAnimTile::ExecuteCommand(int32_t command)
{
    switch (command) {
    // Enabling turns a single run into a normal one. What happens at the end of the cycle then
    // follows the looped flag.
    case GUICMD_ENABLE:
        m_bEnabled = true;
        m_bPlayingOnce = false;
        break;
    case GUICMD_ANIM_PLAYONCE:
        PlayOnce();
        break;
    // Leaves a single run already in progress untouched instead of restarting it.
    case GUICMD_ANIM_PLAYONCE_UNLESS_PLAYING:
        if (!m_bPlayingOnce)
            PlayOnce();
        break;
    default:
        CGUITile::ExecuteCommand(command);
        break;
    }
}

void CGUIAnimTile::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                          float scrollX, float scrollY)
{
    // An empty frame list makes the tile invisible, which keeps Render from indexing an empty
    // list.
    m_bEffVisible = m_bVisible && parentVisible && !m_frames.empty();
    // With "noparentenabled" set, the tile keeps animating even while its parent is disabled.
    m_bEffEnabled = m_bNoParentEnabled ? m_bEnabled : m_bEnabled && parentEnabled;
    if (m_bEffEnabled)
        m_fTime += GUIGetFrameDelta();

    const float c = m_fCycle;
    if (m_fTime >= c) {
        if (m_bPlayingOnce) {
            // The single run is over: the tile hides itself.
            m_fTime = 0.0f;
            m_bEnabled = m_bVisible = m_bEffEnabled = m_bEffVisible = false;
            m_bPlayingOnce = false;
        } else if (m_bLooped) {
            // The remainder of repeated subtraction, exactly, in one step:
            // no loop that a tiny cycle could make endless.
            m_fTime = std::fmod(m_fTime, c);
        } else {
            // Held on the last state; a cycle shorter than the margin holds
            // just inside it instead of at a negative time.
            m_fTime = c - 0.0001f;
            // For example, a cycle of 0.00005 would give a negative time, so 0.00005 × 0.9999 is
            // used instead.
            if (m_fTime < 0.0f)
                m_fTime = c * 0.9999f;
        }
    }

    // The time is below the cycle at this point, and SetParam keeps the cycle above zero, so f
    // lies in [0, 1).
    const float f = m_fTime / c;
    m_fFactor = f;
    // The colour channels (red, green, blue, alpha in x, y, width, height) are the curve value
    // times the parent's colour, channel by channel.
    m_rEffColor.x = parentColor.x * Bezier(m_rColorBegin.x, m_rColorMiddle.x, m_rColorEnd.x, f);
    m_rEffColor.y = parentColor.y * Bezier(m_rColorBegin.y, m_rColorMiddle.y, m_rColorEnd.y, f);
    m_rEffColor.width = parentColor.width * Bezier(m_rColorBegin.width, m_rColorMiddle.width, m_rColorEnd.width, f);
    m_rEffColor.height =
        parentColor.height * Bezier(m_rColorBegin.height, m_rColorMiddle.height, m_rColorEnd.height, f);
    // The location curve is an offset from the parent's corner, minus the scroll. Width and height
    // are not changed here.
    m_rEffRect.x = parentRect.x + Bezier(m_ptLocBegin.x, m_ptLocMiddle.x, m_ptLocEnd.x, f) - scrollX;
    m_rEffRect.y = parentRect.y + Bezier(m_ptLocBegin.y, m_ptLocMiddle.y, m_ptLocEnd.y, f) - scrollY;
    // The centre parameter is relative to the tile's on-screen position, and scaling and rotation
    // happen around it.
    m_ptRotCenter = GUIPOINT(m_ptCenter.x + m_rEffRect.x, m_ptCenter.y + m_rEffRect.y);
    m_fScale = Bezier(m_fScaleBegin, m_fScaleMiddle, m_fScaleEnd, f);
    m_fAngle = Bezier(m_fAngleBegin, m_fAngleMiddle, m_fAngleEnd, f);
    // f is below 1, but its product may round up to the frame count: the
    // index stays inside the list.
    const int32_t count = static_cast<int32_t>(m_frames.size());
    // For example, 4 frames at f = 0.6 give 2.4, which becomes frame 2. With no frames the clamp
    // gives -1, and the next line raises that to 0.
    int32_t frame = static_cast<int32_t>(static_cast<float>(count) * f);
    if (frame >= count)
        frame = count - 1;
    m_iFrame = frame > 0 ? frame : 0;

    // Children are updated after this tile's own state, with no parent values passed here.
    UpdateChildren();
}

void CGUIAnimTile::Render()
{
    // Invisible covers the empty frame list, so the indexing below always has a frame.
    if (!m_bEffVisible)
        return;
    CTesser* engine = GUIGetEngine();
    // A technique of -1 applies none and keeps whatever is current.
    if (m_iTechnique != -1)
        engine->TechApply(m_iTechnique);
    engine->TexSet(m_frames[static_cast<size_t>(m_iFrame)], 0);
    engine->VQuadSetColor(m_rEffColor.x, m_rEffColor.y, m_rEffColor.width, m_rEffColor.height);
    // Only scheme 1 draws a single quad here with texture coordinates, scale and rotation. Any
    // other scheme goes through DrawScheme with the rectangle alone, so scale and angle are not
    // applied.
    if (m_iDrawScheme != 1) {
        DrawScheme(m_rEffRect);
    } else {
        engine->VQuadSetTexCoords(1, m_rTexCoords.x, m_rTexCoords.y, m_rTexCoords.width, m_rTexCoords.height);
        engine->VQuadSetPos(m_rEffRect.x, m_rEffRect.y, m_rEffRect.width, m_rEffRect.height, 0.5f);
        // A scale of 1 and an angle of 0 are skipped as no-ops.
        if (m_fScale != 1.0f)
            engine->VQuadScale(m_ptRotCenter.x, m_ptRotCenter.y, m_fScale);
        if (m_fAngle != 0.0f)
            engine->VQuadRotate(m_ptRotCenter.x, m_ptRotCenter.y, m_fAngle);
        engine->SceneRender();
    }
    // Children are drawn after this tile, whichever branch drew it.
    RenderChildren();
}

// Creates an animated tile with the given ID and returns it as the base element type.
CGUIElement* GUICreate_AnimTile(const char* id)
{
    return new CGUIAnimTile(id);
}

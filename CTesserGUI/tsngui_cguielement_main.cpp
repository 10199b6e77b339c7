// The element base and the desktop.
#include "tsngui_cguielement_main.h"

#include <cmath>
#include <limits>
#include <string>

#include "ctesser.h"
#include "ctesser_utils_demand.h"
#include "tsngui_ctessergui_main.h"

namespace {

// This ID is paired with __LINE__ in SetCheckpoint calls, so a checkpoint names both this file and
// a position in it.
constexpr int32_t kFileID = 802;

}  // namespace

// A null id becomes the empty string, so m_strID is always built from a valid pointer.
CGUIElement::CGUIElement(const char* id) : m_strID(id ? id : "") {}

CGUIElement::~CGUIElement() = default;

void CGUIElement::SetParent(CGUIElement* parent)
{
    // Moving an element to a different parent is refused. Setting the same parent again passes the
    // check and calls AddChild again.
    EHS_CHECK(m_pParent == nullptr || m_pParent == parent, EHS_GAME,
              "Error in setting GUI element parent: possible element dublication!");
    m_pParent = parent;
    // A null parent is only stored; no children list is touched.
    if (parent != nullptr)
        parent->AddChild(this);
}

void CGUIElement::AddChild(CGUIElement* child)
{
    // The child is appended unsorted; the list follows z-order only after SortChildren runs.
    m_children.push_back(child);
}

int32_t CGUIElement::GetDepth() const
{
    // This counts ancestors: the desktop gives 0 and a direct child of it gives 1. AddNewElement
    // compares this value against GUI_MAX_TREE_DEPTH.
    int32_t depth = 0;
    for (const CGUIElement* e = m_pParent; e != nullptr; e = e->m_pParent)
        ++depth;
    return depth;
}

// Walks the children list in order, visiting each child at most once per
// pass even when a visit changes the list: children appended during the
// walk are visited in it, and after a re-sort the walk starts over and
// skips the children this pass has already reached.
template <class Visit>
void CGUIElement::WalkChildren(uint32_t CGUIElement::* stamp, uint32_t pass, Visit&& visit)
{
    // This snapshot is compared after each visit to detect a SortChildren call made from inside
    // the visit.
    uint32_t serial = m_sortSerial;
    size_t i = 0;
    while (i < m_children.size()) {
        CGUIElement* child = m_children[i];
        // stamp selects m_updatePass or m_renderPass, so one walk serves both passes. A child
        // already stamped with this pass number is skipped instead of visited again.
        if (child->*stamp != pass) {
            child->*stamp = pass;
            visit(child);
        }
        // Example: with the list [A, B, C], visiting B re-sorts it to [B, A, C]. The walk restarts
        // at 0, skips B and A (already stamped) and visits C.
        if (m_sortSerial != serial) {
            serial = m_sortSerial;
            i = 0;
            continue;
        }
        // The size is read again before every step, so children appended during a visit are
        // reached in this same walk.
        ++i;
    }
}

void CGUIElement::UpdateChildren()
{
    // The element's own effective values are handed down with no scroll offset.
    UpdateChildrenWith(m_rEffRect, m_rEffColor, m_bEffVisible, m_bEffEnabled, 0.0f, 0.0f);
}

void CGUIElement::UpdateChildrenWith(const GUIRECT& rect, const GUIRECT& color, bool visible, bool enabled,
                                     float scrollX, float scrollY)
{
    // Children are skipped when there are none, or when the given visible and enabled are both
    // false.
    if (m_children.empty() || (!visible && !enabled))
        return;
    // By value: a handler may change this element's own effective values
    // while its children are walked; every child of one pass sees the same.
    const GUIRECT r = rect;
    const GUIRECT c = color;
    WalkChildren(&CGUIElement::m_updatePass, GUIGetUpdatePass(), [&](CGUIElement* child) {
        child->Update(r, c, visible, enabled, scrollX, scrollY);
    });
}

void CGUIElement::RenderChildren()
{
    // An element that is not effectively visible draws none of its children.
    if (!m_bEffVisible)
        return;
    WalkChildren(&CGUIElement::m_renderPass, GUIGetRenderPass(), [](CGUIElement* child) { child->Render(); });
}

void CGUIElement::SortChildren()
{
    // Passes repeat until one makes no swap. Only a strictly greater z-order swaps, so equal
    // z-orders keep their insertion order.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 1; i < m_children.size(); ++i) {
            if (m_children[i - 1]->m_iZOrder > m_children[i]->m_iZOrder) {
                std::swap(m_children[i - 1], m_children[i]);
                swapped = true;
            }
        }
    }
    // Bumping the serial tells any walk currently running over this list to restart.
    ++m_sortSerial;
}

bool CGUIElement::IsMouseOver() const
{
    // Without an engine there is no cursor, so the mouse never counts as over the element.
    CTesser* engine = GUIGetEngine();
    if (engine == nullptr)
        return false;
    const CTesser::MouseCursorPos pos = engine->MouseGetCursorPos();
    return PointInRect(m_rEffRect, GUIPOINT(pos.x, pos.y));
}

void CGUIElement::CheckTip()
{
    // A tip is claimed only by an element that is effectively visible, has a tip and lies under
    // the cursor. Update resets the current tip each frame, so the last element updated that
    // passes these checks wins.
    if (m_bEffVisible && m_iTip != -1 && IsMouseOver())
        if (CTesserGUI* gui = CTesserGUI::GetInstance())
            gui->SetCurTip(m_iTip);
}

void CGUIElement::UpdateEffectiveValues(const GUIRECT& parentRect, const GUIRECT& parentColor, bool parentVisible,
                                        bool parentEnabled, float scrollX, float scrollY)
{
    // Colour is multiplied per component. Example: parent (1, 1, 1, 0.5) times own (1, 0.5, 1, 1)
    // gives (1, 0.5, 1, 0.5).
    m_rEffColor.x = parentColor.x * m_rColor.x;
    m_rEffColor.y = parentColor.y * m_rColor.y;
    m_rEffColor.width = parentColor.width * m_rColor.width;
    m_rEffColor.height = parentColor.height * m_rColor.height;
    // Only x and y are derived; width and height stay as SetParam copied them from the coords.
    // Example: parent x 100, coords x 20 and scroll 5 give x 115.
    m_rEffRect.x = parentRect.x + m_rCoords.x - scrollX;
    m_rEffRect.y = parentRect.y + m_rCoords.y - scrollY;
    m_bEffVisible = m_bVisible && parentVisible;
    m_bEffEnabled = m_bEnabled && parentEnabled;
    CheckTip();
}

// The base does nothing per frame; derived classes override this.
void CGUIElement::Update(GUIRECT, GUIRECT, bool, bool, float, float) {}

void CGUIElement::Render() {}

// ---- parameters and commands ----

int32_t CGUIElement::ValueToInt(const CGUIValue& value)
{
    // Examples: 3.9 gives 3, -3.9 gives -3, 1e10 gives the int32 maximum.
    const float f = value.GetFloat();
    // Truncated toward zero; beyond the 32-bit range it saturates and NaN
    // reads as 0, so no data value is undefined behaviour here.
    if (std::isnan(f))
        return 0;
    // float(INT32_MAX) rounds up to 2^31, so the >= test below also catches values that would not
    // fit in an int32_t.
    if (f <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (f >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

int32_t CGUIElement::ValueToTechnique(const CGUIValue& value)
{
    // A string is resolved through the engine, which must exist here; any other type is read as a
    // number.
    if (value.GetType() == GUIVAL_STRING) {
        CTesser* engine = GUIGetEngine();
        EHS_ASSERT(engine != nullptr);
        return engine->TechGetID(value.GetString());
    }
    return ValueToInt(value);
}

int32_t CGUIElement::ValueToTexture(const CGUIValue& value)
{
    if (value.GetType() == GUIVAL_STRING)
        return DemandTexture(value.GetString());
    return ValueToInt(value);
}

void CGUIElement::ThrowUnknownParam(int32_t number) const
{
    // The game error carries the number and this element's ID; GetParam and ExecuteCommand use the
    // matching throwers below.
    throw CEHSException(EHS_GAME, 0,
                        "Cannot set GUI element param: unknown ID! ID = " + std::to_string(number) +
                            "  Element ID = " + m_strID,
                        __FILE__, __LINE__);
}

void CGUIElement::ThrowUnknownGetParam(int32_t number) const
{
    throw CEHSException(EHS_GAME, 0,
                        "Cannot get GUI element param: unknown ID! ID = " + std::to_string(number) +
                            "  Element ID = " + m_strID,
                        __FILE__, __LINE__);
}

void CGUIElement::ThrowUnknownCommand(int32_t command) const
{
    throw CEHSException(EHS_GAME, 0,
                        "Cannot execute GUI element command: unknown ID! ID = " + std::to_string(command) +
                            "  Element ID = " + m_strID,
                        __FILE__, __LINE__);
}

void CGUIElement::SetParam(int32_t number, const CGUIValue& value)
{
    SetCheckpoint(kFileID, __LINE__);
    // These numbers are the ones the manager registers for "zorder" through "tip", and "tag".
    switch (number) {
    case 1:  // zorder
        m_iZOrder = ValueToInt(value);
        // A z-order change re-sorts the parent's list at once; a children walk running over that
        // list restarts.
        if (m_pParent != nullptr)
            m_pParent->SortChildren();
        return;
    case 2:  // coords
        m_rCoords = value.GetRect();
        // The effective rect is reset to the coords right away, so its width and height follow
        // them. Its position is recomputed on the next Update.
        m_rEffRect = m_rCoords;
        return;
    case 3:  // technique
        m_iTechnique = ValueToTechnique(value);
        return;
    case 4:  // texture
        m_iTexture = ValueToTexture(value);
        return;
    case 5:  // color
        m_rColor = value.GetRect();
        // As with the coords, the effective colour takes the new colour until the next Update
        // multiplies in the parent's.
        m_rEffColor = m_rColor;
        return;
    case 6:  // visible
        // Only the own flag changes; the effective flag follows on the next Update.
        m_bVisible = value.GetBool();
        return;
    case 7:  // enabled
        m_bEnabled = value.GetBool();
        return;
    case 8: {  // tip: an element ID (made as a tool tip under the desktop when new) or an index
        if (value.GetType() != GUIVAL_STRING) {
            m_iTip = ValueToInt(value);
            return;
        }
        CTesserGUI* gui = CTesserGUI::GetInstance();
        EHS_ASSERT(gui != nullptr);
        const std::string id = value.GetString();
        // An ID with no element creates a "tip" element under "DESKTOP", and its index is stored.
        // AddNewElement's own checks apply to that ID.
        int32_t index = gui->GetElementIndex(id);
        if (index == -1)
            index = gui->AddNewElement("tip", id, std::string("DESKTOP"));
        m_iTip = index;
        return;
    }
    case 123:  // tag
        m_iTag = ValueToInt(value);
        return;
    default:
        // Numbers that no class in the chain handles end here and throw.
        ThrowUnknownParam(number);
    }
}

CGUIValue CGUIElement::GetParam(int32_t number)
{
    CGUIValue value;
    switch (number) {
    case 1:
        // Integer fields are returned as float values.
        value.SetFloat(static_cast<float>(m_iZOrder));
        break;
    case 2:
        value.SetRect(m_rCoords);
        break;
    case 3:
        value.SetFloat(static_cast<float>(m_iTechnique));
        break;
    case 4:
        value.SetFloat(static_cast<float>(m_iTexture));
        break;
    case 5:
        value.SetRect(m_rColor);
        break;
    case 6:
        value.SetBool(m_bVisible);
        break;
    case 7:
        value.SetBool(m_bEnabled);
        break;
    case 123:
        value.SetFloat(static_cast<float>(m_iTag));
        break;
    default:
        ThrowUnknownGetParam(number);
    }
    return value;
}

void CGUIElement::ExecuteCommand(int32_t command)
{
    switch (command) {
    // Commands change only the element's own flags; effective visibility and enablement follow on
    // the next Update.
    case GUICMD_SHOW:
        m_bVisible = true;
        return;
    case GUICMD_HIDE:
        m_bVisible = false;
        return;
    case GUICMD_ENABLE:
        m_bEnabled = true;
        return;
    case GUICMD_DISABLE:
        m_bEnabled = false;
        return;
    default:
        ThrowUnknownCommand(command);
    }
}

// ---- desktop ----

CGUIDesktop::CGUIDesktop(const char* id) : CGUIElement(id)
{
    // The resolution comes from the manager's globals. Before a manager has read it, both are 0.
    m_rCoords = GUIRECT(0.0f, 0.0f, static_cast<float>(GUIGetResolutionWidth()),
                        static_cast<float>(GUIGetResolutionHeight()));
    m_rEffRect = m_rCoords;
    m_rColor = GUIRECT(1.0f, 1.0f, 1.0f, 1.0f);
    m_rEffColor = m_rColor;
    m_bVisible = true;
    m_bEnabled = true;
    m_bEffVisible = true;
    m_bEffEnabled = true;
}

void CGUIDesktop::Update(GUIRECT, GUIRECT, bool, bool, float, float)
{
    // The desktop ignores its arguments and takes its own values as effective ones, then updates
    // its children.
    m_rEffColor = m_rColor;
    m_rEffRect = m_rCoords;
    m_bEffVisible = m_bVisible;
    m_bEffEnabled = m_bEnabled;
    UpdateChildren();
}

void CGUIDesktop::Render()
{
    // Its children, in list order, when visible.
    RenderChildren();
}

CGUIElement* GUICreate_Desktop(const char* id)
{
    // The manager registers this factory as "desktop" and uses it for "DESKTOP".
    return new CGUIDesktop(id);
}

// The element base: what every GUI element shares (ID, place in the tree,
// z-order, rectangle, technique, texture, colour, visibility, enablement,
// tool tip, tag), the virtual operations through which the manager drives
// it, and the desktop, the root of the tree.
//
// Writing an element class:
// - Derive from CGUIElement (or from the class you extend) and give the
//   class a factory `CGUIElement* GUICreate_<Class>(const char* id)`
//   (tsngui_stdclasses.h); the manager registers it under its class name.
// - The constructor passes the ID on and sets the class's starting values
//   (m_rColor is (1, 1, 1, 1) already; elements start invisible and
//   disabled).
// - SetParam / GetParam / ExecuteCommand: handle your own numbers, pass
//   every other number to your parent class's operation (so the base is
//   reached last and reports an unknown number). Check the value's type
//   through its getter (GetFloat, GetRect...), which fails with the right
//   text. Event parameters: `m_onSomething.SetFromValue(value)`. A failing
//   SetParam must change nothing.
// - Update: call UpdateEffectiveValues (parent colour x colour, position
//   from the parent's effective position minus the scroll offset, visible
//   and enabled anded with the parent's, then CheckTip), then do the
//   class's own per-frame work (read the mouse and keyboard yourself:
//   input is never consumed, overlapping elements all react), then
//   UpdateChildren for classes that have children.
// - Render: draw when m_bEffVisible, then RenderChildren for containers.
// - Fire an event with `action.Run()`; queue script arguments with the
//   engine's AddCallParam just before it. A handler may add elements,
//   set parameters (re-sorting a children list), run or queue commands:
//   do not keep references into lists across a Run().
// - Time: GUIGetFrameDelta() (seconds), never a clock of your own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tsngui_datatypes.h"

class CGUIElement {
public:
    explicit CGUIElement(const char* id);
    CGUIElement(const CGUIElement&) = delete;
    CGUIElement& operator=(const CGUIElement&) = delete;

    // The eight virtual operations, in slot order.
    virtual ~CGUIElement();
    // Game error "Error in setting GUI element parent: possible element
    // dublication!" when the element already has another parent.
    virtual void SetParent(CGUIElement* parent);
    // Updates every child with this element's effective values and scroll
    // (0, 0), unless the element is neither effectively visible nor
    // effectively enabled.
    virtual void UpdateChildren();
    virtual void SetParam(int32_t number, const CGUIValue& value);
    virtual CGUIValue GetParam(int32_t number);
    virtual void ExecuteCommand(int32_t command);
    virtual void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                        float scrollX, float scrollY);
    virtual void Render();

    // Non-virtual operations.
    void AddChild(CGUIElement* child);
    // Stable bubble sort of the children by z-order, ascending.
    void SortChildren();
    bool IsMouseOver() const;
    void CheckTip();
    void RenderChildren();
    int32_t GetZOrder() const { return m_iZOrder; }
    const GUIRECT& GetCoords() const { return m_rCoords; }
    const char* GetID() const { return m_strID.c_str(); }

    // Read access for the manager, the classes and tests.
    CGUIElement* GetParent() const { return m_pParent; }
    const std::vector<CGUIElement*>& GetChildren() const { return m_children; }
    const GUIRECT& GetColor() const { return m_rColor; }
    const GUIRECT& GetEffectiveRect() const { return m_rEffRect; }
    const GUIRECT& GetEffectiveColor() const { return m_rEffColor; }
    bool IsVisible() const { return m_bVisible; }
    bool IsEnabled() const { return m_bEnabled; }
    bool IsEffectiveVisible() const { return m_bEffVisible; }
    bool IsEffectiveEnabled() const { return m_bEffEnabled; }
    int32_t GetTechnique() const { return m_iTechnique; }
    int32_t GetTexture() const { return m_iTexture; }
    int32_t GetTip() const { return m_iTip; }
    int32_t GetTag() const { return m_iTag; }
    // Levels below the desktop (the desktop is 0).
    int32_t GetDepth() const;

protected:
    // The standard effective-value update (steps 1-4): effective colour =
    // parent colour x colour; effective x, y = parent x, y + coords x, y -
    // scroll; effective visible/enabled = own and parent's; CheckTip.
    void UpdateEffectiveValues(const GUIRECT& parentRect, const GUIRECT& parentColor, bool parentVisible,
                               bool parentEnabled, float scrollX, float scrollY);
    // UpdateChildren with explicit arguments (for classes that scroll or
    // clip their children): every child is updated once per pass, also
    // when a handler re-sorts or extends the list during the walk.
    void UpdateChildrenWith(const GUIRECT& rect, const GUIRECT& color, bool visible, bool enabled, float scrollX,
                            float scrollY);

    // Value readers shared by the classes' parameters.
    // Truncated toward zero (the float must be a float value).
    static int32_t ValueToInt(const CGUIValue& value);
    // A string is a technique identifier (TechGetID: -1 with a warning when
    // not loaded); otherwise a float index.
    static int32_t ValueToTechnique(const CGUIValue& value);
    // A string is a texture identifier (DemandTexture: loaded on first
    // use); otherwise a float index.
    static int32_t ValueToTexture(const CGUIValue& value);

    // Game errors of the base for a number no class in the chain handles.
    [[noreturn]] void ThrowUnknownParam(int32_t number) const;
    [[noreturn]] void ThrowUnknownGetParam(int32_t number) const;
    [[noreturn]] void ThrowUnknownCommand(int32_t command) const;

    std::string m_strID;
    CGUIElement* m_pParent = nullptr;
    std::vector<CGUIElement*> m_children;  // not owned; update and drawing order
    int32_t m_iZOrder = 0;
    GUIRECT m_rCoords;                      // x, y relative to the parent
    int32_t m_iTechnique = -1;
    int32_t m_iTexture = -1;
    GUIRECT m_rColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bVisible = false;
    bool m_bEnabled = false;
    int32_t m_iTip = -1;
    int32_t m_iTag = 0;
    GUIRECT m_rEffColor{1.0f, 1.0f, 1.0f, 1.0f};
    GUIRECT m_rEffRect;  // width and height follow coords
    bool m_bEffVisible = false;
    bool m_bEffEnabled = false;

private:
    template <class Visit>
    void WalkChildren(uint32_t CGUIElement::* stamp, uint32_t pass, Visit&& visit);

    // Bumped by SortChildren, so a walk notices a re-sort under its feet.
    uint32_t m_sortSerial = 0;
    // The last update and render pass that reached this element through a
    // children walk.
    uint32_t m_updatePass = 0;
    uint32_t m_renderPass = 0;
};

// The root: coords (0, 0, width, height) of the current resolution, colour
// white, visible and enabled; created by the manager as "DESKTOP".
class CGUIDesktop : public CGUIElement {
public:
    explicit CGUIDesktop(const char* id);
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;
};

CGUIElement* GUICreate_Desktop(const char* id);

// GUI values and actions: the typed parameter value every element
// parameter travels as, the point and rectangle it carries, the text forms
// of both, the enumeration of GUIENUMDATA files and the event handler slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The type tag of a CGUIValue; the same codes are the parameter types of
// the manager's parameter registry.
enum GUIValueType : int32_t {
    GUIVAL_NONE = 0,
    GUIVAL_FLOAT = 1,
    GUIVAL_BOOL = 2,
    GUIVAL_STRING = 3,
    GUIVAL_FUNCTION = 4,
    GUIVAL_POINT = 5,
    GUIVAL_RECT = 6,
    GUIVAL_ENUM = 7,
};

// A native action function: registered by the game under a name.
using GUIActionFunction = void (*)();

struct GUIPOINT {
    float x = 0.0f;
    float y = 0.0f;

    GUIPOINT() = default;
    GUIPOINT(float px, float py) : x(px), y(py) {}
    GUIPOINT(int32_t px, int32_t py) : x(static_cast<float>(px)), y(static_cast<float>(py)) {}
    void Set(float px, float py)
    {
        x = px;
        y = py;
    }
    void Set(int32_t px, int32_t py)
    {
        x = static_cast<float>(px);
        y = static_cast<float>(py);
    }
};

// A rectangle (x, y, width, height), or a colour (red, green, blue, alpha).
struct GUIRECT {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    GUIRECT() = default;
    GUIRECT(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}
};

// The text forms of GUI data: numbers separated by spaces (the character
// 32 only; a run of spaces counts once, a leading space shifts the numbers
// one token on). A missing or unreadable number reads as 0.
GUIPOINT ParsePoint(const char* text);
GUIRECT ParseRect(const char* text);

// Left and top edges inside, right and bottom edges outside.
inline bool PointInRect(const GUIRECT& rect, const GUIPOINT& point)
{
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y &&
           point.y < rect.y + rect.height;
}
// Strict on every side: rectangles that only share an edge do not overlap.
inline bool RectsOverlap(const GUIRECT& a, const GUIRECT& b)
{
    return b.x + b.width > a.x && b.y + b.height > a.y && a.x + a.width > b.x && a.y + a.height > b.y;
}

// An ordered list of (name, value) pairs from a GUIENUMDATA file; built
// once, then read only. Owned by the manager's enumeration store.
class CGUIEnum {
public:
    void Add(const std::string& name, const std::string& value);
    int32_t GetCount() const { return static_cast<int32_t>(m_values.size()); }
    // std::out_of_range for an index outside 0..count-1.
    const std::string& GetValue(int32_t index) const;
    const std::string& GetName(int32_t index) const;

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_values;
};

// One typed value. Only the slot named by the tag is meaningful; every
// setter resets all slots first. A getter of the wrong type fails with an
// engine assertion (General) naming the type it expected.
class CGUIValue {
public:
    CGUIValue() = default;
    explicit CGUIValue(float value) { SetFloat(value); }
    explicit CGUIValue(bool value) { SetBool(value); }
    explicit CGUIValue(const char* value) { SetString(value); }
    explicit CGUIValue(const GUIPOINT& value) { SetPoint(value); }
    explicit CGUIValue(const GUIRECT& value) { SetRect(value); }

    void SetFloat(float value);
    void SetBool(bool value);
    void SetString(const char* value);  // copied; null is taken as ""
    void SetFunction(GUIActionFunction value);
    void SetPoint(const GUIPOINT& value);
    void SetRect(const GUIRECT& value);
    void SetEnum(CGUIEnum* value);

    float GetFloat() const;
    bool GetBool() const;
    const char* GetString() const;  // never null
    GUIActionFunction GetFunction() const;
    const GUIPOINT& GetPoint() const;
    const GUIRECT& GetRect() const;
    CGUIEnum* GetEnum() const;
    GUIValueType GetType() const { return m_type; }

private:
    void Reset();

    float m_float = 0.0f;
    bool m_bool = false;
    std::string m_string;
    GUIActionFunction m_function = nullptr;
    GUIPOINT m_point;
    GUIRECT m_rect;
    CGUIEnum* m_enum = nullptr;
    GUIValueType m_type = GUIVAL_NONE;
};

enum GUIActionKind : int32_t {
    GUIACTION_NONE = 0,
    GUIACTION_SCRIPT = 1,
    GUIACTION_NATIVE = 2,
};

// One event handler slot of an element: a Lua function by name or a
// registered native function.
class CGUIAction {
public:
    void SetScriptFunction(const char* name);
    void SetNativeFunction(GUIActionFunction function);
    // The rule of every event parameter: a string names a script function,
    // a function value is native; any other type leaves the action as it
    // was (returns false then).
    bool SetFromValue(const CGUIValue& value);

    // Script: calls the Lua function through the engine's call bridge with
    // the parameters queued just before (AddCallParam). Native: calls it.
    // Kind NONE (or any other): Game error "Unknown action type!".
    void Execute() const;
    // Execute only when a handler is set; the way elements fire events.
    void Run() const
    {
        if (m_kind != GUIACTION_NONE)
            Execute();
    }

    GUIActionKind GetKind() const { return m_kind; }
    bool IsSet() const { return m_kind != GUIACTION_NONE; }
    const std::string& GetScriptFunction() const { return m_script; }
    GUIActionFunction GetNativeFunction() const { return m_native; }

private:
    GUIActionKind m_kind = GUIACTION_NONE;
    std::string m_script;
    GUIActionFunction m_native = nullptr;
};

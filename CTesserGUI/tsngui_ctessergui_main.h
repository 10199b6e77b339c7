// The GUI manager: owns every element (the desktop at index 0), the class,
// parameter and native action registries, the enumeration and style
// stores, the delayed commands and the tool tip; updates and draws the
// element tree once per frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tsngui_cguielement_main.h"
#include "tsngui_datatypes.h"

class CTesser;
class CXMLDocument;
class CXMLNode;
class CGUIStyle;
template <class T>
class TItemsManager;

// A class factory: a new element of its class with the given ID.
using GUIElementFactory = CGUIElement* (*)(const char* id);

// Element commands every class knows; classes add their own numbers.
enum GUIElementCommand : int32_t {
    GUICMD_SHOW = 1,
    GUICMD_HIDE = 2,
    GUICMD_ENABLE = 3,
    GUICMD_DISABLE = 4,
};

// The deepest element tree (and GUI data nesting) accepted: levels below
// the desktop. Deeper data is a Game error, not a stack overflow.
constexpr int32_t GUI_MAX_TREE_DEPTH = 256;

class CTesserGUI {
public:
    // Needs the engine object (and, for the script functions, its script
    // subsystem); registers the GUI resource loaders and script functions.
    CTesserGUI();
    ~CTesserGUI();
    CTesserGUI(const CTesserGUI&) = delete;
    CTesserGUI& operator=(const CTesserGUI&) = delete;

    // The manager made by the constructor (null before and after).
    static CTesserGUI* GetInstance();

    // ---- registries ----
    void RegisterActionFunction(GUIActionFunction function, const std::string& name);
    void RegisterClass(GUIElementFactory factory, const std::string& name);
    void RegisterParam(const std::string& name, int32_t number, int32_t type);
    // Lookups: -1 / null when not registered.
    int32_t GetParamNumber(const std::string& name) const;
    int32_t GetParamType(int32_t number) const;
    GUIActionFunction GetActionFunction(const std::string& name) const;
    bool IsClassRegistered(const std::string& name) const;
    // Registration order, for the reference and tests.
    const std::vector<std::string>& GetClassNames() const { return m_classOrder; }
    const std::vector<std::string>& GetParamNames() const { return m_paramOrder; }

    // ---- elements ----
    int32_t AddNewElement(const std::string& className, const std::string& id, int32_t parentIndex);
    int32_t AddNewElement(const std::string& className, const std::string& id, const std::string& parentID);
    int32_t GetElementIndex(const std::string& id) const;
    int32_t GetElementCount() const { return static_cast<int32_t>(m_elements.size()); }
    // Null for an index outside 0..count-1.
    CGUIElement* GetElement(int32_t index) const;

    // ---- parameters ----
    void SetElementParam(const std::string& id, const std::string& param, const CGUIValue& value);
    void SetElementParam(const std::string& id, int32_t param, const CGUIValue& value);
    void SetElementParam(int32_t index, const std::string& param, const CGUIValue& value);
    void SetElementParam(int32_t index, int32_t param, const CGUIValue& value);
    CGUIValue GetElementParam(const std::string& id, const std::string& param);
    CGUIValue GetElementParam(const std::string& id, int32_t param);
    CGUIValue GetElementParam(int32_t index, const std::string& param);
    CGUIValue GetElementParam(int32_t index, int32_t param);

    // ---- commands ----
    // A delay above 0 queues the command; otherwise it runs at once.
    void ExecuteElementCommand(const std::string& id, int32_t command, float delay);
    void ExecuteElementCommand(int32_t index, int32_t command, float delay);
    int32_t GetDelayedCommandCount() const { return static_cast<int32_t>(m_delayed.size()); }

    // ---- per frame ----
    void Update();
    void Render();

    // ---- tips ----
    void SetCurTip(int32_t index);
    void SetCurTip(const std::string& id);
    int32_t GetCurTip() const { return m_iCurTip; }
    float GetTipCountdown() const { return m_fTipCountdown; }

    // ---- GUI data (tsngui_ctessergui_xmlload.cpp) ----
    void LoadGUIData(CXMLDocument& document);
    void LoadGUIEnumData(CXMLDocument& document, const std::string& id);
    void LoadGUIStyleData(CXMLDocument& document, const std::string& id);
    void LoadElement(CXMLNode* node, int32_t parentIndex);
    // False (and a warning in the log) when the text is empty: nothing to set.
    bool ProcessParam(const std::string& name, const char* text, int32_t& number, CGUIValue& value);
    // The stored enumeration or style of that resource identifier, or null.
    CGUIEnum* FindEnum(const std::string& id) const;
    CGUIStyle* FindStyle(const std::string& id) const;

private:
    struct DelayedCommand {
        int32_t element;
        int32_t command;
        float delay;
    };

    void RegisterStandardClasses();
    void RegisterStandardParams();
    int32_t ResolveElement(const std::string& id, const char* what) const;
    void CheckElementIndex(int32_t index, const char* what) const;
    int32_t ResolveParam(const std::string& name, const char* what) const;
    void LoadElementAt(CXMLNode* node, int32_t parentIndex, int32_t nesting);
    void UpdateTip();

    std::vector<std::unique_ptr<CGUIElement>> m_elements;
    std::map<std::string, GUIActionFunction> m_actions;
    std::map<std::string, GUIElementFactory> m_classes;
    std::map<std::string, int32_t> m_paramNumbers;
    std::map<int32_t, int32_t> m_paramTypes;
    std::vector<std::string> m_classOrder;
    std::vector<std::string> m_paramOrder;
    std::vector<DelayedCommand> m_delayed;

    int32_t m_iCurTip = -1;
    int32_t m_iPrevTip = -1;
    float m_fTipCountdown = 0.0f;
    float m_fPrevTipCountdown = 0.0f;
    float m_fTipDelay = 1.0f;

    std::unique_ptr<TItemsManager<CGUIEnum>> m_enums;
    std::unique_ptr<TItemsManager<CGUIStyle>> m_styles;

    bool m_bUpdating = false;
    bool m_bRendering = false;
};

// Process-wide values the element classes read.
// Seconds of the current GUI frame (the engine's frame delta, copied at the
// start of every Update; 0.1 before the first).
float GUIGetFrameDelta();
// The engine object and the resolution, taken when the manager was made.
CTesser* GUIGetEngine();
uint32_t GUIGetResolutionWidth();
uint32_t GUIGetResolutionHeight();
// The serial number of the current update and render pass (0 before the first).
uint32_t GUIGetUpdatePass();
uint32_t GUIGetRenderPass();

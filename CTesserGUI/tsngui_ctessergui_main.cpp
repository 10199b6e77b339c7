// The GUI manager: registries, element list, parameters and commands, the
// per-frame update and render, tool tips.
#include "tsngui_ctessergui_main.h"

#include <utility>

#include "ctesser.h"
#include "ctesser_utils_itemsmanager.h"
#include "tsngui_ctessergui_xmlload.h"
#include "tsngui_glue_main.h"
#include "tsngui_stdclasses.h"

namespace {

constexpr int32_t kFileID = 801;

// This is the one live manager, set by the constructor and cleared when construction fails or the
// manager is destroyed. Elements reach it through CTesserGUI::GetInstance.
CTesserGUI* g_guiInstance = nullptr;
// The frame delta is 0.1 until an Update reads the engine's timer.
float g_guiFrameDelta = 0.1f;
// This stays null until the constructor has registered the loaders. IsMouseOver, UpdateTip and
// Update test it before use.
CTesser* g_guiEngine = nullptr;
// The resolution is read once at construction; the desktop's coords are built from it.
uint32_t g_guiWidth = 0;
uint32_t g_guiHeight = 0;
// Each Update and Render increments its counter first. WalkChildren compares a child's stamp
// against this value to visit each child once per pass.
uint32_t g_guiUpdatePass = 0;
uint32_t g_guiRenderPass = 0;

[[noreturn]] void ThrowGame(const std::string& text, const char* file, int line)
{
    // Every manager error is a game error with code 0.
    throw CEHSException(EHS_GAME, 0, text, file, line);
}

// Clears a flag when the pass ends, also by an exception.
class PassGuard {
public:
    // The flag is set for the guard's lifetime and cleared when it is destroyed, also during stack
    // unwinding.
    explicit PassGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~PassGuard() { m_flag = false; }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    bool& m_flag;
};

// The loaders only pass the document to the manager of the moment, so a
// manager made again on the same engine (after the first was destroyed)
// keeps the ones its predecessor registered.
void RegisterLoader(CTesser& engine, LoadRes loader, const std::string& type)
{
    try {
        // Only the exact "already registered" message for this type is tolerated; any other
        // failure propagates.
        engine.ResRegisterLoadRes(loader, type);
    } catch (const CEHSException& e) {
        if (e.GetDescription() != "LoadRes function already registered for TypeID = " + type)
            throw;
    }
}

// number is the parameter's numeric ID and type its value type as passed to RegisterParam.
struct ParamEntry {
    const char* name;
    int32_t number;
    int32_t type;
};

// Registration order: the names of each column top to bottom, column by
// column ("tag" right after "tip"; "on_scrollshift" and "scroll_enabled"
// right after "sound_checkcell").
constexpr ParamEntry kStandardParams[] = {
    {"zorder", 1, 1}, {"coords", 2, 6}, {"technique", 3, 3}, {"texture", 4, 3}, {"color", 5, 6},
    {"visible", 6, 2}, {"enabled", 7, 2}, {"tip", 8, 3}, {"tag", 123, 1}, {"drawscheme", 9, 1},
    {"drawparams", 10, 6}, {"texcoords", 11, 6}, {"tipappeartime", 12, 1}, {"on_gotfocus", 13, 4},
    {"on_lostfocus", 14, 4}, {"on_click", 15, 4}, {"on_hotkey", 16, 4}, {"hotkey", 17, 3},
    {"color_hidden", 18, 6}, {"color_middle", 19, 6}, {"color_shown", 20, 6}, {"location_hidden", 21, 5},
    {"location_middle", 22, 5}, {"location_shown", 23, 5}, {"time_showhide", 24, 1}, {"on_hide", 25, 4},
    {"on_show", 26, 4}, {"on_enable", 27, 4}, {"on_disable", 28, 4}, {"sound_hide", 29, 3},
    {"sound_show", 30, 3}, {"color_begin", 31, 6}, {"color_end", 32, 6}, {"location_begin", 33, 5},
    {"location_end", 34, 5}, {"location_center", 35, 5}, {"scale_begin", 36, 1}, {"scale_middle", 37, 1},
    {"scale_end", 38, 1}, {"angle_begin", 39, 1}, {"angle_middle", 40, 1}, {"angle_end", 41, 1},
    // second column
    {"enum_frames", 42, 7}, {"time_animcycle", 43, 1}, {"looped", 44, 2}, {"noparentenabled", 45, 2},
    {"font", 46, 3}, {"font_color", 47, 1}, {"font_alpha", 48, 1}, {"font_setdefaulttechnique", 49, 2},
    {"font_scale", 50, 1}, {"font_shiftx", 51, 1}, {"font_shifty", 52, 1}, {"text", 53, 3},
    {"alignment", 54, 1}, {"limitviewport", 55, 2}, {"activerect", 56, 6}, {"on_input", 57, 4},
    {"blink_time", 58, 1}, {"blink_char", 59, 3}, {"maxchars", 60, 1}, {"language", 61, 1},
    {"sound_input", 62, 3}, {"texture_normal", 63, 3}, {"texture_disabled", 64, 3},
    {"texture_selected", 65, 3}, {"texture_pressed", 66, 3}, {"childscolor_normal", 67, 6},
    {"childscolor_disabled", 68, 6}, {"childscolor_selected", 69, 6}, {"childscolor_pressed", 70, 6},
    {"on_press", 71, 4}, {"on_hold", 72, 4}, {"sound_press", 73, 3}, {"sound_click", 74, 3},
    {"sound_gotfocus", 75, 3}, {"sound_lostfocus", 76, 3}, {"sound_hotkey", 77, 3},
    {"holdtime_start", 78, 1}, {"holdtime_interval", 79, 1}, {"checked", 80, 2}, {"radiobutton", 81, 2},
    // third column
    {"texture_checked_normal", 82, 3}, {"texture_checked_disabled", 83, 3},
    {"texture_checked_selected", 84, 3}, {"texture_checked_pressed", 85, 3},
    {"childscolor_checked_normal", 86, 6}, {"childscolor_checked_disabled", 87, 6},
    {"childscolor_checked_selected", 88, 6}, {"childscolor_checked_pressed", 89, 6}, {"on_check", 90, 4},
    {"on_uncheck", 91, 4}, {"sound_check", 92, 3}, {"sound_uncheck", 93, 3}, {"minvalue", 94, 1},
    {"maxvalue", 95, 1}, {"curvalue", 96, 1}, {"pagesize", 97, 1}, {"scrollspeed", 98, 1},
    {"slider", 99, 2}, {"slidersize", 100, 1}, {"on_scroll", 101, 4}, {"cellheight", 102, 1},
    {"cellscount", 103, 1}, {"selectedcell", 104, 1}, {"checkedcell", 105, 1}, {"scrolly", 106, 1},
    {"on_selectcell", 107, 4}, {"on_checkcell", 108, 4}, {"on_redrawcell", 109, 4},
    {"on_prepareframe", 110, 4}, {"sound_selectcell", 111, 3}, {"sound_checkcell", 112, 3},
    {"on_scrollshift", 124, 4}, {"scroll_enabled", 125, 2}, {"scrollx", 113, 1}, {"on_update", 114, 4},
    {"on_redraw", 115, 4}, {"factoraction_time", 116, 1}, {"factoraction_looped", 117, 2},
    {"randomaction_mintime", 118, 1}, {"randomaction_maxtime", 119, 1}, {"on_permanentaction", 120, 4},
    {"on_factoraction", 121, 4}, {"on_randomaction", 122, 4},
};

}  // namespace

// These accessors expose the globals to element code that holds no pointer to the manager.
float GUIGetFrameDelta()
{
    return g_guiFrameDelta;
}
CTesser* GUIGetEngine()
{
    return g_guiEngine;
}
uint32_t GUIGetResolutionWidth()
{
    return g_guiWidth;
}
uint32_t GUIGetResolutionHeight()
{
    return g_guiHeight;
}
uint32_t GUIGetUpdatePass()
{
    return g_guiUpdatePass;
}
uint32_t GUIGetRenderPass()
{
    return g_guiRenderPass;
}

CTesserGUI* CTesserGUI::GetInstance()
{
    return g_guiInstance;
}

CTesserGUI::CTesserGUI()
{
    SetCheckpoint(kFileID, __LINE__);
    // Only one manager may exist at a time.
    EHS_ASSERT(g_guiInstance == nullptr);
    g_guiInstance = this;
    try {
        CTesser* engine = CTesser::GetInstance();
        EHS_ASSERT(engine != nullptr);
        // Loaders are registered before g_guiEngine is published; a failure here leaves the engine
        // pointer unchanged.
        RegisterLoader(*engine, GUILoadRes_GUIData, "GUIDATA");
        RegisterLoader(*engine, GUILoadRes_GUIEnumData, "GUIENUMDATA");
        RegisterLoader(*engine, GUILoadRes_GUIStyleData, "GUISTYLEDATA");
        g_guiEngine = engine;
        uint32_t width = 0;
        uint32_t height = 0;
        engine->GfxGetResolution(width, height);
        g_guiWidth = width;
        g_guiHeight = height;
        g_guiFrameDelta = 0.1f;

        // Classes and parameters are registered before the desktop is created, and a duplicate in
        // either table throws into the catch below.
        RegisterStandardClasses();
        RegisterStandardParams();

        // The desktop is always index 0. Update and Render start from m_elements[0], and other
        // elements find it by the ID "DESKTOP".
        m_elements.emplace_back(GUICreate_Desktop("DESKTOP"));
        // Tips appear after one second of frame time by default.
        m_fTipDelay = 1.0f;

        m_enums = std::make_unique<TItemsManager<CGUIEnum>>();
        m_styles = std::make_unique<TItemsManager<CGUIStyle>>();

        GUIRegisterScriptFunctions(*engine);
    } catch (...) {
        // A manager that failed to start is no manager.
        g_guiInstance = nullptr;
        // The exception is rethrown after the instance pointer is cleared.
        throw;
    }
}

// Elements are destroyed in index order, desktop first. Children lists hold raw pointers, so each
// element is deleted once, through m_elements.
CTesserGUI::~CTesserGUI()
{
    // Every element in index order; parents do not destroy their children.
    for (auto& element : m_elements)
        element.reset();
    m_elements.clear();
    m_delayed.clear();
    // Items are freed before their managers are released.
    if (m_enums)
        m_enums->FreeAllItems();
    m_enums.reset();
    if (m_styles)
        m_styles->FreeAllItems();
    m_styles.reset();
    // The global is cleared only if it still points at this instance.
    if (g_guiInstance == this)
        g_guiInstance = nullptr;
}

// ---- registries ----

void CTesserGUI::RegisterStandardClasses()
{
    const struct {
        GUIElementFactory factory;
        const char* name;
    } classes[] = {
        {GUICreate_Desktop, "desktop"},     {GUICreate_Tile, "tile"},           {GUICreate_Tip, "tip"},
        {GUICreate_AdvTile, "advtile"},     {GUICreate_Window, "window"},       {GUICreate_AnimTile, "animtile"},
        {GUICreate_Label, "label"},         {GUICreate_TextBox, "textbox"},     {GUICreate_Button, "button"},
        {GUICreate_CheckBox, "checkbox"},   {GUICreate_VerScroll, "verscroll"}, {GUICreate_HorScroll, "horscroll"},
        {GUICreate_ListBox, "listbox"},     {GUICreate_ScrollBox, "scrollbox"}, {GUICreate_Flex, "flex"},
        {GUICreate_Timer, "timer"},
    };
    // Classes are registered in table order; a duplicated name throws.
    for (const auto& c : classes)
        RegisterClass(c.factory, c.name);
}

void CTesserGUI::RegisterStandardParams()
{
    for (const ParamEntry& p : kStandardParams)
        RegisterParam(p.name, p.number, p.type);
}

void CTesserGUI::RegisterActionFunction(GUIActionFunction function, const std::string& name)
{
    SetCheckpoint(kFileID, __LINE__);
    if (m_actions.contains(name))
        ThrowGame("Dublicated C++ Action function! ID = " + name, __FILE__, __LINE__);
    m_actions.emplace(name, function);
}

void CTesserGUI::RegisterClass(GUIElementFactory factory, const std::string& name)
{
    SetCheckpoint(kFileID, __LINE__);
    if (m_classes.contains(name))
        ThrowGame("Dublicated GUI Element class !ID = " + name, __FILE__, __LINE__);
    m_classes.emplace(name, factory);
    // m_classOrder keeps registration order next to the map.
    m_classOrder.push_back(name);
}

void CTesserGUI::RegisterParam(const std::string& name, int32_t number, int32_t type)
{
    SetCheckpoint(kFileID, __LINE__);
    // In name order; the first registered parameter that shares the name,
    // or else the number, is reported.
    for (const auto& [registered, registeredNumber] : m_paramNumbers) {
        if (registered == name)
            ThrowGame("Dublicated GUI Element parameter(strID)! strID = " + name + " iID = " + std::to_string(number),
                      __FILE__, __LINE__);
        if (registeredNumber == number)
            ThrowGame("Dublicated GUI Element parameter(iID)! strID = " + name + " iID = " + std::to_string(number),
                      __FILE__, __LINE__);
    }
    // Two maps are filled, name to number and number to type, and m_paramOrder keeps registration
    // order.
    m_paramNumbers.emplace(name, number);
    m_paramTypes.emplace(number, type);
    m_paramOrder.push_back(name);
}

int32_t CTesserGUI::GetParamNumber(const std::string& name) const
{
    const auto it = m_paramNumbers.find(name);
    // An unknown name yields -1.
    return it == m_paramNumbers.end() ? -1 : it->second;
}

int32_t CTesserGUI::GetParamType(int32_t number) const
{
    const auto it = m_paramTypes.find(number);
    // An unknown number yields -1.
    return it == m_paramTypes.end() ? -1 : it->second;
}

GUIActionFunction CTesserGUI::GetActionFunction(const std::string& name) const
{
    const auto it = m_actions.find(name);
    // An unknown name yields null.
    return it == m_actions.end() ? nullptr : it->second;
}

bool CTesserGUI::IsClassRegistered(const std::string& name) const
{
    return m_classes.contains(name);
}

// ---- elements ----

int32_t CTesserGUI::AddNewElement(const std::string& className, const std::string& id, int32_t parentIndex)
{
    SetCheckpoint(kFileID, __LINE__);
    // The checks run in this order: parent index, class, duplicate ID, empty ID, then depth. The
    // first failing one is the one reported.
    if (parentIndex < 0 || parentIndex >= GetElementCount())
        ThrowGame("Cannot add GUI element: invalid parent ID! Parent ID = " + std::to_string(parentIndex) +
                      " Element ID = " + id,
                  __FILE__, __LINE__);
    const auto factory = m_classes.find(className);
    if (factory == m_classes.end())
        ThrowGame("Cannot add GUI element: invalid class! Class ID = " + className + " Element ID = " + id,
                  __FILE__, __LINE__);
    if (GetElementIndex(id) != -1)
        ThrowGame("Cannot add GUI element: dublicated element ID! Element ID = " + id, __FILE__, __LINE__);
    if (id.empty())
        ThrowGame("Cannot add GUI element: element ID is null string!", __FILE__, __LINE__);
    CGUIElement* parent = m_elements[static_cast<size_t>(parentIndex)].get();
    // The tree is walked recursively every frame: a limit on its depth keeps
    // hostile data from exhausting the stack.
    if (parent->GetDepth() + 1 > GUI_MAX_TREE_DEPTH)
        ThrowGame("Cannot add GUI element: element tree is too deep! Element ID = " + id, __FILE__, __LINE__);

    // The unique_ptr owns the new element until the vector takes it.
    std::unique_ptr<CGUIElement> element(factory->second(id.c_str()));
    EHS_ASSERT(element != nullptr);
    CGUIElement* created = element.get();
    // The element is stored before SetParent, so its index is already count - 1 when it joins the
    // parent's children.
    m_elements.push_back(std::move(element));
    created->SetParent(parent);
    return GetElementCount() - 1;
}

int32_t CTesserGUI::AddNewElement(const std::string& className, const std::string& id, const std::string& parentID)
{
    // An unknown parent ID resolves to -1 and fails the parent check with "Parent ID = -1".
    return AddNewElement(className, id, GetElementIndex(parentID));
}

int32_t CTesserGUI::GetElementIndex(const std::string& id) const
{
    // This is a linear search in index order; the first match is returned, or -1 if none.
    const int32_t count = GetElementCount();
    for (int32_t i = 0; i < count; ++i)
        if (id == m_elements[static_cast<size_t>(i)]->GetID())
            return i;
    return -1;
}

CGUIElement* CTesserGUI::GetElement(int32_t index) const
{
    // Out-of-range indices give null rather than throwing.
    if (index < 0 || index >= GetElementCount())
        return nullptr;
    return m_elements[static_cast<size_t>(index)].get();
}

// ---- name resolution ----

namespace {
// These message prefixes have the failing element ID or index appended.
const char* const kSetWhat = "Cannot set element param: invalid element ID! Element ID = ";
const char* const kGetWhat = "Cannot get element param: invalid element ID! Element ID = ";
const char* const kCmdWhat = "Cannot pass command to element: invalid element ID! Element ID = ";
}  // namespace

int32_t CTesserGUI::ResolveElement(const std::string& id, const char* what) const
{
    const int32_t index = GetElementIndex(id);
    if (index == -1)
        ThrowGame(what + id, __FILE__, __LINE__);
    return index;
}

void CTesserGUI::CheckElementIndex(int32_t index, const char* what) const
{
    if (index < 0 || index >= GetElementCount())
        ThrowGame(what + std::to_string(index), __FILE__, __LINE__);
}

int32_t CTesserGUI::ResolveParam(const std::string& name, const char* what) const
{
    const int32_t number = GetParamNumber(name);
    // The contains test lets a parameter registered with number -1 pass, even though -1 is also
    // the not-found result.
    if (number == -1 && !m_paramNumbers.contains(name))
        ThrowGame(what + name, __FILE__, __LINE__);
    return number;
}

void CTesserGUI::SetElementParam(const std::string& id, const std::string& param, const CGUIValue& value)
{
    const int32_t index = ResolveElement(id, kSetWhat);
    // The element is resolved before the parameter, so an unknown element is reported first.
    SetElementParam(index, ResolveParam(param, "Cannot set element param: invalid param ID! Param ID = "), value);
}

void CTesserGUI::SetElementParam(const std::string& id, int32_t param, const CGUIValue& value)
{
    SetElementParam(ResolveElement(id, kSetWhat), param, value);
}

void CTesserGUI::SetElementParam(int32_t index, const std::string& param, const CGUIValue& value)
{
    CheckElementIndex(index, kSetWhat);
    SetElementParam(index, ResolveParam(param, "Cannot set element param: invalid param ID! Param ID = "), value);
}

void CTesserGUI::SetElementParam(int32_t index, int32_t param, const CGUIValue& value)
{
    SetCheckpoint(kFileID, __LINE__);
    CheckElementIndex(index, kSetWhat);
    // Dispatch is through the virtual SetParam; an unhandled number throws from the base class.
    m_elements[static_cast<size_t>(index)]->SetParam(param, value);
}

CGUIValue CTesserGUI::GetElementParam(const std::string& id, const std::string& param)
{
    const int32_t index = ResolveElement(id, kGetWhat);
    return GetElementParam(index, ResolveParam(param, "Cannot get element param: invalid param ID! Param ID = "));
}

CGUIValue CTesserGUI::GetElementParam(const std::string& id, int32_t param)
{
    return GetElementParam(ResolveElement(id, kGetWhat), param);
}

CGUIValue CTesserGUI::GetElementParam(int32_t index, const std::string& param)
{
    CheckElementIndex(index, kGetWhat);
    return GetElementParam(index, ResolveParam(param, "Cannot get element param: invalid param ID! Param ID = "));
}

CGUIValue CTesserGUI::GetElementParam(int32_t index, int32_t param)
{
    SetCheckpoint(kFileID, __LINE__);
    CheckElementIndex(index, kGetWhat);
    return m_elements[static_cast<size_t>(index)]->GetParam(param);
}

// ---- commands ----

void CTesserGUI::ExecuteElementCommand(const std::string& id, int32_t command, float delay)
{
    ExecuteElementCommand(ResolveElement(id, kCmdWhat), command, delay);
}

void CTesserGUI::ExecuteElementCommand(int32_t index, int32_t command, float delay)
{
    SetCheckpoint(kFileID, __LINE__);
    CheckElementIndex(index, kCmdWhat);
    // A positive delay queues the command and any other delay runs it now. Example: delay 0.25
    // with a 0.1 frame delta leaves 0.15, then 0.05, then -0.05, so it runs in the third Update.
    if (delay > 0.0f) {
        // The element is stored by index, not by pointer.
        m_delayed.push_back({index, command, delay});
        return;
    }
    m_elements[static_cast<size_t>(index)]->ExecuteCommand(command);
}

// ---- per frame ----

void CTesserGUI::Update()
{
    SetCheckpoint(kFileID, __LINE__);
    // A handler that calls Update again would walk the lists of the pass
    // that is running under it.
    EHS_CHECK(!m_bUpdating, EHS_GAME, "Cannot update GUI: an update is already running!");
    // The guard clears m_bUpdating however this function exits.
    PassGuard guard(m_bUpdating);
    ++g_guiUpdatePass;

    // The delta comes from the engine's timer; without an engine the last value is kept.
    g_guiFrameDelta = g_guiEngine ? g_guiEngine->TimerGetDelta() : g_guiFrameDelta;
    // The tip is cleared so that only elements passing CheckTip during this frame's tree update
    // set it.
    m_iCurTip = -1;

    // Delayed commands. Entries queued by a command's handler land at the
    // end and are reached by this same walk; the list is compacted in
    // place behind the walk (an entry is read by value before its command
    // runs, as the list may grow and move meanwhile).
    size_t kept = 0;
    for (size_t i = 0; i < m_delayed.size(); ++i) {
        DelayedCommand entry = m_delayed[i];
        entry.delay -= g_guiFrameDelta;
        if (entry.delay > 0.0f) {
            // Entries not yet due are compacted toward the front, behind the read position.
            m_delayed[kept++] = entry;
            continue;
        }
        // Run it, then drop it. Should the command fail, the entries not yet
        // reached stay queued with the ones kept so far.
        try {
            m_elements[static_cast<size_t>(entry.element)]->ExecuteCommand(entry.command);
        } catch (...) {
            // Example: with kept 1 and the failure at i 3, indices 1 to 3 are erased. These are
            // entries already run plus the failing one; the entries after it shift down behind the
            // kept entry.
            m_delayed.erase(m_delayed.begin() + static_cast<std::ptrdiff_t>(kept),
                            m_delayed.begin() + static_cast<std::ptrdiff_t>(i + 1));
            throw;
        }
    }
    // Run and expired entries are trimmed off the end.
    m_delayed.resize(kept);

    const GUIRECT none(0.0f, 0.0f, 0.0f, 0.0f);
    const GUIRECT white(1.0f, 1.0f, 1.0f, 1.0f);
    // The root gets a zero rect, white colour, visible, enabled and no scroll.
    m_elements[0]->Update(none, white, true, true, 0.0f, 0.0f);

    // The tip is handled after the tree, so m_iCurTip holds this frame's last claimant; both
    // values are then saved for the next frame's comparison.
    UpdateTip();
    m_fPrevTipCountdown = m_fTipCountdown;
    m_iPrevTip = m_iCurTip;
}

void CTesserGUI::UpdateTip()
{
    const int32_t current = m_iCurTip;
    const int32_t previous = m_iPrevTip;
    // A different tip, or none, restarts the countdown from the full delay.
    if (current != previous)
        m_fTipCountdown = m_fTipDelay;
    if (current == -1) {
        m_fTipCountdown = m_fTipDelay;
        return;
    }
    if (g_guiEngine != nullptr) {
        // Any mouse movement restarts the countdown; mouse key 2 pressed shows the tip at once.
        if (g_guiEngine->MouseGetDeltaX() != 0 || g_guiEngine->MouseGetDeltaY() != 0)
            m_fTipCountdown = m_fTipDelay;
        if (g_guiEngine->MouseIsKeyPressed(2))
            m_fTipCountdown = 0.0f;
    }
    m_fTipCountdown -= g_guiFrameDelta;
    // The countdown is clamped at zero so the exact equality test below holds. Example: delay 1.0
    // and delta 0.25 give 0.75, 0.5, 0.25, 0, so the tip appears on the fourth still frame.
    if (m_fTipCountdown < 0.0f)
        m_fTipCountdown = 0.0f;
    if (m_fTipCountdown == 0.0f) {
        CGUIElement* tip = m_elements[static_cast<size_t>(current)].get();
        // SHOW runs on the frame the countdown reaches zero, or when the pointer moves straight
        // from one tip to another. The tip is updated like a root each frame it stays shown.
        if (m_fPrevTipCountdown > 0.0f || (current != previous && previous != -1))
            tip->ExecuteCommand(GUICMD_SHOW);
        const GUIRECT none(0.0f, 0.0f, 0.0f, 0.0f);
        const GUIRECT white(1.0f, 1.0f, 1.0f, 1.0f);
        tip->Update(none, white, true, true, 0.0f, 0.0f);
    }
}

void CTesserGUI::Render()
{
    SetCheckpoint(kFileID, __LINE__);
    // A Render entered from inside a running Render fails this check instead of walking the same
    // lists.
    EHS_CHECK(!m_bRendering, EHS_GAME, "Cannot render GUI: a render is already running!");
    PassGuard guard(m_bRendering);
    ++g_guiRenderPass;
    // The tree is drawn first and the visible tip last, so the tip is drawn over the tree.
    m_elements[0]->Render();
    if (m_iCurTip != -1 && m_fTipCountdown == 0.0f)
        m_elements[static_cast<size_t>(m_iCurTip)]->Render();
}

// ---- tips ----

void CTesserGUI::SetCurTip(int32_t index)
{
    // Out-of-range indices leave the current tip unchanged.
    if (index >= 0 && index < GetElementCount())
        m_iCurTip = index;
}

void CTesserGUI::SetCurTip(const std::string& id)
{
    // An unknown ID resolves to -1 and is ignored by the index overload.
    SetCurTip(GetElementIndex(id));
}

// GUI data files: GUIDATA (element trees), GUIENUMDATA (enumerations) and
// GUISTYLEDATA (styles), and the conversion of parameter text by type.
#include "tsngui_ctessergui_xmlload.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "ctesser.h"
#include "ctesser_utils_itemsmanager.h"
#include "ctesser_utils_xml.h"
#include "tsngui_ctessergui_main.h"

namespace {

// The number this file passes, together with the current line, to every SetCheckpoint call below.
constexpr int32_t kFileID = 803;

// Raises a Game-category EHS exception with code 0 that carries the caller's file and line; it
// never returns, so ProcessParam's default case needs no return after it.
[[noreturn]] void ThrowGame(const std::string& text, const char* file, int line)
{
    throw CEHSException(EHS_GAME, 0, text, file, line);
}

// The engine singleton, asserted non-null, for use after the loaders have started.
CTesser& Engine()
{
    CTesser* engine = CTesser::GetInstance();
    EHS_ASSERT(engine != nullptr);
    return *engine;
}

// The GUI manager singleton, asserted non-null; every loader below routes its parsed document
// through it.
CTesserGUI& Manager()
{
    CTesserGUI* gui = CTesserGUI::GetInstance();
    EHS_ASSERT(gui != nullptr);
    return *gui;
}

// Standard stream extraction; text that holds no number reads as 0.
float TextToFloat(const char* text)
{
    // Only the leading number is read and the rest of the text is ignored, so "2.5px" gives 2.5
    // and "px" gives 0.
    std::istringstream in(text);
    float value = 0.0f;
    in >> value;
    return value;
}

// Shared by the enumeration and style loaders: decodes the buffer with the engine's XML encrypt
// mode, parses it, and calls the chosen member with the resource ID; a null ID is passed as an
// empty string.
template <void (CTesserGUI::*Load)(CXMLDocument&, const std::string&)>
void LoadDocument(const void* data, int32_t size, const char* strID)
{
    CTesser* engine = CTesser::GetInstance();
    EHS_ASSERT(engine != nullptr);
    CXMLDocument document;
    document.LoadFromBuffer(data, size, engine->GetXMLEncryptMode());
    document.Parse();
    (Manager().*Load)(document, strID ? strID : "");
}

}  // namespace

// ---- resource loaders ----

void GUILoadRes_GUIData(const void* data, int32_t size, const char*, int32_t, int32_t, int32_t, int32_t)
{
    // The same steps as LoadDocument, inlined because LoadGUIData takes no resource ID; the
    // trailing integer arguments are ignored.
    SetCheckpoint(kFileID, __LINE__);
    CTesser* engine = CTesser::GetInstance();
    EHS_ASSERT(engine != nullptr);
    CXMLDocument document;
    document.LoadFromBuffer(data, size, engine->GetXMLEncryptMode());
    document.Parse();
    Manager().LoadGUIData(document);
}

void GUILoadRes_GUIEnumData(const void* data, int32_t size, const char* strID, int32_t, int32_t, int32_t, int32_t)
{
    SetCheckpoint(kFileID, __LINE__);
    LoadDocument<&CTesserGUI::LoadGUIEnumData>(data, size, strID);
}

void GUILoadRes_GUIStyleData(const void* data, int32_t size, const char* strID, int32_t, int32_t, int32_t,
                             int32_t)
{
    SetCheckpoint(kFileID, __LINE__);
    LoadDocument<&CTesserGUI::LoadGUIStyleData>(data, size, strID);
}

// ---- styles ----

void CGUIStyle::Add(int32_t number, const CGUIValue& value)
{
    // The two vectors stay parallel: the i-th number pairs with the i-th value, and duplicates are
    // kept.
    m_numbers.push_back(number);
    m_values.push_back(value);
}

void CGUIStyle::Apply(int32_t elementIndex) const
{
    // The engine is checked here rather than asserted, so an empty style only warns when there is
    // a log to write to.
    if (m_numbers.empty()) {
        if (CTesser* engine = CTesser::GetInstance())
            engine->WriteEntry("Warning: an empty GUI style!", LOG_WARNING);
        return;
    }
    CTesserGUI& gui = Manager();
    // Parameters are set in the order they were added.
    for (size_t i = 0; i < m_numbers.size(); ++i)
        gui.SetElementParam(elementIndex, m_numbers[i], m_values[i]);
}

// ---- manager operations ----

CGUIEnum* CTesserGUI::FindEnum(const std::string& id) const
{
    // A negative index from FindID means nothing is stored under that ID.
    const int index = m_enums->FindID(id);
    return index < 0 ? nullptr : m_enums->GetItem(index);
}

CGUIStyle* CTesserGUI::FindStyle(const std::string& id) const
{
    const int index = m_styles->FindID(id);
    return index < 0 ? nullptr : m_styles->GetItem(index);
}

void CTesserGUI::LoadGUIData(CXMLDocument& document)
{
    SetCheckpoint(kFileID, __LINE__);
    CXMLNode* root = document.GetRoot();
    // The root must be named desktop; each child becomes a subtree under element 0, starting at
    // nesting level 1.
    if (std::strcmp(root->GetName(), "desktop") != 0)
        ThrowGame("Cannot load GUI data from XML file: invalid root node name!", __FILE__, __LINE__);
    for (int i = 0; i < root->GetChildCount(); ++i)
        LoadElementAt(root->GetChild(i), 0, 1);
}

void CTesserGUI::LoadElement(CXMLNode* node, int32_t parentIndex)
{
    // Depth is counted from 1 here, whatever the depth of the parent index passed in.
    LoadElementAt(node, parentIndex, 1);
}

void CTesserGUI::LoadElementAt(CXMLNode* node, int32_t parentIndex, int32_t nesting)
{
    SetCheckpoint(kFileID, __LINE__);
    const std::string id = node->GetAttribute("id");
    // Data nested deeper than any tree the manager accepts would only
    // exhaust the stack (nodes that reuse one ID add no depth to the tree).
    if (nesting > GUI_MAX_TREE_DEPTH)
        ThrowGame("Cannot load GUI data: elements are nested too deep! Element ID = " + id, __FILE__, __LINE__);

    // An ID that already exists is reused: the node's class name and the parent index are then
    // ignored, its attributes are applied again, and its children are added under the existing
    // element.
    int32_t index = GetElementIndex(id);
    if (index == -1)
        index = AddNewElement(node->GetName(), id, parentIndex);

    // Names and values are copied: applying a value may load other
    // resources (a style, an enumeration, a texture) on the way.
    for (node->FirstAttribute(); node->GetAttributeName() != nullptr; node->NextAttribute()) {
        const std::string name = node->GetAttributeName();
        const std::string text = node->GetAttribute(name.c_str());
        if (name == "id")
            continue;
        // Any attribute whose name begins with style (such as style or style2) names a style
        // resource; if it is not yet stored, loading the resource of that ID is tried once, and
        // the lookup is repeated.
        if (name.starts_with("style")) {
            CGUIStyle* style = FindStyle(text);
            if (style == nullptr) {
                Engine().ResLoadResource(text);
                style = FindStyle(text);
            }
            if (style == nullptr)
                ThrowGame("Cannot find GUISTYLE data! ID = " + text, __FILE__, __LINE__);
            style->Apply(index);
            continue;
        }
        // All other attributes go through ProcessParam: unknown names throw, and empty text is
        // skipped with a warning.
        int32_t number = 0;
        CGUIValue value;
        if (ProcessParam(name, text.c_str(), number, value))
            SetElementParam(index, number, value);
    }

    // Children are loaded only after every attribute of this node has been set, one level deeper
    // each time.
    for (int i = 0; i < node->GetChildCount(); ++i)
        LoadElementAt(node->GetChild(i), index, nesting + 1);
}

bool CTesserGUI::ProcessParam(const std::string& name, const char* text, int32_t& number, CGUIValue& value)
{
    SetCheckpoint(kFileID, __LINE__);
    // The name is looked up before the text is checked, so an unknown name throws even when its
    // text is empty.
    const auto found = m_paramNumbers.find(name);
    if (found == m_paramNumbers.end())
        ThrowGame("Cannot process GUI element param: invalid param name! Param name = " + name, __FILE__, __LINE__);
    number = found->second;
    const int32_t type = GetParamType(number);
    if (text == nullptr || text[0] == '\0') {
        Engine().WriteEntry("Cannot process GUI element param: value string is empty!", LOG_WARNING);
        return false;
    }
    switch (type) {
    case GUIVAL_FLOAT:
        value.SetFloat(TextToFloat(text));
        return true;
    case GUIVAL_BOOL:
        // Only the exact texts "1" and "true" give true; "TRUE", "yes" and "0" all give false.
        value.SetBool(std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0);
        return true;
    case GUIVAL_STRING:
        value.SetString(text);
        return true;
    case GUIVAL_FUNCTION:
        // A registered name gives its function, including a name registered with a null pointer
        // (hence the contains check); an unregistered name is kept as a string instead.
        if (GUIActionFunction function = GetActionFunction(text); function != nullptr || m_actions.contains(text))
            value.SetFunction(function);
        else
            value.SetString(text);
        return true;
    case GUIVAL_POINT:
        value.SetPoint(ParsePoint(text));
        return true;
    case GUIVAL_RECT:
        value.SetRect(ParseRect(text));
        return true;
    case GUIVAL_ENUM: {
        const std::string id = text;
        CGUIEnum* enumeration = FindEnum(id);
        // As with styles, a missing enumeration triggers one attempt to load the resource of that
        // ID before the lookup is repeated.
        if (enumeration == nullptr) {
            Engine().ResLoadResource(id);
            enumeration = FindEnum(id);
        }
        if (enumeration == nullptr)
            ThrowGame("Cannot find GUIENUM data! ID = " + id, __FILE__, __LINE__);
        value.SetEnum(enumeration);
        return true;
    }
    default:
        ThrowGame("Cannot process GUI element param: invalid param type id!", __FILE__, __LINE__);
    }
}

void CTesserGUI::LoadGUIEnumData(CXMLDocument& document, const std::string& id)
{
    SetCheckpoint(kFileID, __LINE__);
    CXMLNode* root = document.GetRoot();
    if (std::strcmp(root->GetName(), "guienum") != 0)
        ThrowGame("Cannot load GUIENUM data from XML file: invalid root node name!", __FILE__, __LINE__);
    // An ID that is already stored is left as it is, and the document is not read.
    if (m_enums->FindID(id) >= 0)
        return;
    auto enumeration = std::make_unique<CGUIEnum>();
    // Each root attribute is added as a name/value pair, in document order.
    for (root->FirstAttribute(); root->GetAttributeName() != nullptr; root->NextAttribute())
        enumeration->Add(root->GetAttributeName(), root->GetAttribute(root->GetAttributeName()));
    // The store owns it only if it took it (an item of the same identifier
    // may have been stored while this one was read).
    const int slot = m_enums->AddItem(enumeration.get(), id, 0);
    if (m_enums->GetItem(slot) == enumeration.get())
        enumeration.release();
}

void CTesserGUI::LoadGUIStyleData(CXMLDocument& document, const std::string& id)
{
    SetCheckpoint(kFileID, __LINE__);
    CXMLNode* root = document.GetRoot();
    if (std::strcmp(root->GetName(), "guistyle") != 0)
        ThrowGame("Cannot load GUISTYLE data from XML file: invalid root node name!", __FILE__, __LINE__);
    // As with enumerations, a style that is already stored is kept and the document is ignored.
    if (m_styles->FindID(id) >= 0)
        return;
    auto style = std::make_unique<CGUIStyle>();
    // Each root attribute is converted by ProcessParam; if an unknown name throws, the unique_ptr
    // frees the partly built style.
    for (root->FirstAttribute(); root->GetAttributeName() != nullptr; root->NextAttribute()) {
        const std::string name = root->GetAttributeName();
        const std::string text = root->GetAttribute(name.c_str());
        int32_t number = 0;
        CGUIValue value;
        if (ProcessParam(name, text.c_str(), number, value))
            style->Add(number, value);
    }
    const int slot = m_styles->AddItem(style.get(), id, 0);
    if (m_styles->GetItem(slot) == style.get())
        style.release();
}

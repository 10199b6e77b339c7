// GUI values and actions.
#include "tsngui_datatypes.h"

#include <sstream>
#include <stdexcept>

#include "ctesser.h"

namespace {

// Standard stream extraction: reading stops at the first character that
// cannot continue the number; a token with no number reads as 0.
float ReadFloat(const std::string& token)
{
    if (token.empty())
        return 0.0f;
    std::istringstream in(token);
    float value = 0.0f;
    in >> value;
    return in.fail() && value == 0.0f ? 0.0f : value;
}

// Splits at spaces (character 32 only). A space moves on to the next token
// only when the character after it is not a space, so a run of spaces
// counts once and a leading space leaves the first token empty.
template <size_t N>
void Tokenize(const char* text, std::string (&tokens)[N], size_t first)
{
    size_t current = first;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ' ') {
            if (p[1] != ' ')
                ++current;
            continue;
        }
        if (current < N)
            tokens[current] += *p;
    }
}

}  // namespace

GUIPOINT ParsePoint(const char* text)
{
    // Tokens are numbered from 1 here, as the text form counts them.
    std::string tokens[3];
    Tokenize(text ? text : "", tokens, 1);
    return GUIPOINT(ReadFloat(tokens[1]), ReadFloat(tokens[2]));
}

GUIRECT ParseRect(const char* text)
{
    std::string tokens[4];
    Tokenize(text ? text : "", tokens, 0);
    return GUIRECT(ReadFloat(tokens[0]), ReadFloat(tokens[1]), ReadFloat(tokens[2]), ReadFloat(tokens[3]));
}

// ---- CGUIEnum ----

void CGUIEnum::Add(const std::string& name, const std::string& value)
{
    m_names.push_back(name);
    m_values.push_back(value);
}

const std::string& CGUIEnum::GetValue(int32_t index) const
{
    if (index < 0)
        throw std::out_of_range("CGUIEnum::GetValue");
    return m_values.at(static_cast<size_t>(index));
}

const std::string& CGUIEnum::GetName(int32_t index) const
{
    if (index < 0)
        throw std::out_of_range("CGUIEnum::GetName");
    return m_names.at(static_cast<size_t>(index));
}

// ---- CGUIValue ----

void CGUIValue::Reset()
{
    m_float = 0.0f;
    m_bool = false;
    m_string.clear();
    m_function = nullptr;
    m_point = GUIPOINT();
    m_rect = GUIRECT();
    m_enum = nullptr;
}

void CGUIValue::SetFloat(float value)
{
    Reset();
    m_float = value;
    m_type = GUIVAL_FLOAT;
}

void CGUIValue::SetBool(bool value)
{
    Reset();
    m_bool = value;
    m_type = GUIVAL_BOOL;
}

void CGUIValue::SetString(const char* value)
{
    // The text may be this value's own string: copy before the reset.
    std::string copy = value ? value : "";
    Reset();
    m_string = std::move(copy);
    m_type = GUIVAL_STRING;
}

void CGUIValue::SetFunction(GUIActionFunction value)
{
    Reset();
    m_function = value;
    m_type = GUIVAL_FUNCTION;
}

void CGUIValue::SetPoint(const GUIPOINT& value)
{
    const GUIPOINT copy = value;
    Reset();
    m_point = copy;
    m_type = GUIVAL_POINT;
}

void CGUIValue::SetRect(const GUIRECT& value)
{
    const GUIRECT copy = value;
    Reset();
    m_rect = copy;
    m_type = GUIVAL_RECT;
}

void CGUIValue::SetEnum(CGUIEnum* value)
{
    Reset();
    m_enum = value;
    m_type = GUIVAL_ENUM;
}

float CGUIValue::GetFloat() const
{
    EHS_CHECK(m_type == GUIVAL_FLOAT, EHS_GENERAL, "CGUIValue error: current type is not float!");
    return m_float;
}

bool CGUIValue::GetBool() const
{
    EHS_CHECK(m_type == GUIVAL_BOOL, EHS_GENERAL, "CGUIValue error: current type is not boolean!");
    return m_bool;
}

const char* CGUIValue::GetString() const
{
    EHS_CHECK(m_type == GUIVAL_STRING, EHS_GENERAL, "CGUIValue error: current type is not string!");
    return m_string.c_str();
}

GUIActionFunction CGUIValue::GetFunction() const
{
    EHS_CHECK(m_type == GUIVAL_FUNCTION, EHS_GENERAL, "CGUIValue error: current type is not function pointer!");
    return m_function;
}

const GUIPOINT& CGUIValue::GetPoint() const
{
    EHS_CHECK(m_type == GUIVAL_POINT, EHS_GENERAL, "CGUIValue error: current type is not GUIPOINT!");
    return m_point;
}

const GUIRECT& CGUIValue::GetRect() const
{
    EHS_CHECK(m_type == GUIVAL_RECT, EHS_GENERAL, "CGUIValue error: current type is not GUIRECT!");
    return m_rect;
}

CGUIEnum* CGUIValue::GetEnum() const
{
    EHS_CHECK(m_type == GUIVAL_ENUM, EHS_GENERAL, "CGUIValue error: current type is not CGUIEnum*!");
    return m_enum;
}

// ---- CGUIAction ----

void CGUIAction::SetScriptFunction(const char* name)
{
    m_script = name ? name : "";
    m_kind = GUIACTION_SCRIPT;
}

void CGUIAction::SetNativeFunction(GUIActionFunction function)
{
    m_native = function;
    m_kind = GUIACTION_NATIVE;
}

bool CGUIAction::SetFromValue(const CGUIValue& value)
{
    switch (value.GetType()) {
    case GUIVAL_STRING:
        SetScriptFunction(value.GetString());
        return true;
    case GUIVAL_FUNCTION:
        SetNativeFunction(value.GetFunction());
        return true;
    default:
        return false;
    }
}

void CGUIAction::Execute() const
{
    switch (m_kind) {
    case GUIACTION_SCRIPT: {
        CTesser* engine = CTesser::GetInstance();
        EHS_ASSERT(engine != nullptr);
        // The handler may set this very event parameter again while it
        // runs; the bridge keeps its own copy of the name.
        const std::string name = m_script;
        engine->CallLuaFunction(name, -1);
        return;
    }
    case GUIACTION_NATIVE:
        if (m_native != nullptr)
            m_native();
        return;
    default:
        throw CEHSException(EHS_GAME, 0, "Unknown action type!", __FILE__, __LINE__);
    }
}

// Placeholder factories until the class is written: a plain element.
#include "tsngui_cguielement_main.h"
#include "tsngui_stdclasses.h"

CGUIElement* GUICreate_Label(const char* id)
{
    return new CGUIElement(id);
}

CGUIElement* GUICreate_TextBox(const char* id)
{
    return new CGUIElement(id);
}

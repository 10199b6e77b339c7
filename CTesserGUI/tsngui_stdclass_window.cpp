// Placeholder factories until the class is written: a plain element.
#include "tsngui_cguielement_main.h"
#include "tsngui_stdclasses.h"

CGUIElement* GUICreate_Window(const char* id)
{
    return new CGUIElement(id);
}

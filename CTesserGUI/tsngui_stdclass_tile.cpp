// Placeholder factories until the class is written: a plain element.
#include "tsngui_cguielement_main.h"
#include "tsngui_stdclasses.h"

CGUIElement* GUICreate_Tile(const char* id)
{
    return new CGUIElement(id);
}

CGUIElement* GUICreate_Tip(const char* id)
{
    return new CGUIElement(id);
}

CGUIElement* GUICreate_AdvTile(const char* id)
{
    return new CGUIElement(id);
}

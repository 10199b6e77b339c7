// The factories of the standard element classes, one per class name; the
// manager registers them (the desktop's is in tsngui_cguielement_main.h).
#pragma once

class CGUIElement;

CGUIElement* GUICreate_Tile(const char* id);
CGUIElement* GUICreate_Tip(const char* id);
CGUIElement* GUICreate_AdvTile(const char* id);
CGUIElement* GUICreate_Window(const char* id);
CGUIElement* GUICreate_AnimTile(const char* id);
CGUIElement* GUICreate_Label(const char* id);
CGUIElement* GUICreate_TextBox(const char* id);
CGUIElement* GUICreate_Button(const char* id);
CGUIElement* GUICreate_CheckBox(const char* id);
CGUIElement* GUICreate_VerScroll(const char* id);
CGUIElement* GUICreate_HorScroll(const char* id);
CGUIElement* GUICreate_ListBox(const char* id);
CGUIElement* GUICreate_ScrollBox(const char* id);
CGUIElement* GUICreate_Flex(const char* id);
CGUIElement* GUICreate_Timer(const char* id);

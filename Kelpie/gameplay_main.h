// Game play: the game's GUI manager, its screens' native actions, the
// per-frame callback and the small GUI helpers the rules use.
#pragma once

#include <cstdint>
#include <string>

#include "CTesser/ctesser_utils_cxmlvar.h"

class CTesser;
class CTesserGUI;

extern CTesser* Engine;   // given to GameMain
extern CTesserGUI* GUI;   // created by the game after the engine subsystems
extern int32_t DisplayMode;
extern float FrameTime;   // seconds, copied from the engine timer each frame
extern bool ShowFPS;
extern CXMLVarInt KelpieGameID;
extern CXMLVarFloat ActionTime;

// GUI helpers: do nothing while there is no GUI manager (start-up stopped
// early, or the rules exercised on their own).
void GuiCommand(const char* elementID, int32_t command);
void GuiSetText(const char* elementID, const std::string& text);
void GuiSetVisible(const char* elementID, bool visible);
std::string GuiGetText(const char* elementID);
// True when the screens define the element (for the extras that the game
// shows where its data has room for them).
bool GuiHasElement(const char* elementID);

// Registers the screens' native actions with the GUI manager, in order.
void RegisterGameActions();
void GamePlay_Init();
// One frame: FrameUpdate (input, board, GUI, piece, game over, F2), then
// FrameDraw (the scene up to its end), present, and F9's screenshot.
void FrameUpdate();
void FrameDraw();
bool FrameCallback();

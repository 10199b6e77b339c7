// The GUI script functions (TSNGUI_*): registered by the manager's
// constructor, listed in the script API reference.
#pragma once

#include <span>
#include <string>

#include "ctesser_scr_glue.h"

// The six functions, in registration order.
std::span<const ScrFunctionInfo> GUIGetScriptFunctionTable();
// Registers them with the engine's script subsystem.
void GUIRegisterScriptFunctions(CTesser& engine);
// The GUI section of the script API reference (Markdown), appended to the
// engine's by `tesseron --script-api`.
std::string GUIMakeApiReference();

// The game's start-up and shut-down around the engine.
#pragma once

class CTesser;

// Options of the kelpie command line, read before the engine starts.
struct KelpieOptions {
    long long frameLimit = 0; // quit after this many frames; 0: run until quit
};
KelpieOptions& GetKelpieOptions();

void Engine_InitResourcesSubsystem();
// The game's clean-up: safe before start-up finished and when run twice.
void GameShutdown();

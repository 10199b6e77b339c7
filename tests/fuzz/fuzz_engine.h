// What the engine's fuzz targets share: a data folder of their own with a
// few real resources, an engine started once on it (offscreen graphics,
// dummy audio, virtual clock), and the rule for a clean outcome.
#pragma once

#include <cstdint>
#include <string_view>

#include "ctesser.h"

namespace fuzzeng {

enum Systems : unsigned { kGraphics = 1, kSound = 2 };

// Makes /tmp/tsr_fuzz_<name>_XXXXXX with DATA/fuzz.xml holding `pack` (a
// resource pack naming files under DATA/), copies the example game's and
// Kelpie's media beside it, enters the folder and starts the engine with
// the systems asked for. The folder is removed and the engine deleted at
// exit. Returns the same engine on later calls.
CTesser* Start(const char* name, std::string_view pack, unsigned systems);

// A few frames on the virtual clock: updates, and with graphics an empty
// scene begun and ended, so what a loader left is used at least once.
void Frames(int count);

// The log gains lines with every warning; keep it small.
void TrimLog();

// Runs a step; an engine error (CEHSException) or the XML reader's thrown
// message is a clean, reported refusal. Anything else escapes to libFuzzer
// and is a finding. True when the step ran through.
template <class F>
bool Clean(F&& step)
{
    try {
        step();
        return true;
    } catch (const CEHSException&) {
    } catch (const char*) {
    }
    return false;
}

} // namespace fuzzeng

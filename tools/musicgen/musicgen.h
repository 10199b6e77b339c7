// Our tracker-music writer: a score kept as readable text becomes an
// extended module (XM, 16-bit samples, volume envelopes) whose instruments
// are synthesised here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsr::musicgen {

// One pattern cell: note 0 none, 1..96 (1 = C-0, 49 = C-4 = middle C),
// 97 key off; instrument 0 none, else 1-based; volume -1 none, else 0..64.
struct Cell {
    int note = 0;
    int instrument = 0;
    int volume = -1;
};

struct Pattern {
    std::string name;
    int rows = 0;
    std::vector<std::vector<Cell>> channels; // [channel][row]
};

struct Song {
    std::string title;
    int speed = 6;    // ticks a row
    int bpm = 125;    // tempo in the tracker's sense
    int channels = 8; // even, 2..32
    std::vector<Pattern> patterns;
    std::vector<int> order; // pattern indices
    std::vector<std::string> instruments; // names used, 1-based in cells
};

// The synthesised instruments the score may name.
std::vector<std::string> InstrumentNames();

// Parses a score (see tools/musicgen/README.md). On failure returns false
// and sets *error to "line N: what".
bool ParseScore(const std::string& text, Song& song, std::string* error);

// The module's bytes.
std::vector<uint8_t> WriteXM(const Song& song);

// Playing time of one pass through the order list, in seconds.
double SongSeconds(const Song& song);

// Note name such as "D4", "F#3" or "Bb2" to a note number (1..96); 0 when
// it is not a note.
int NoteNumber(const std::string& name);

} // namespace tsr::musicgen

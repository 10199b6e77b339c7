// The game's sound effects, synthesised: soft water and wood sounds for
// the board and the screens. Every sound is mono float frames at kRate,
// made the same way on every run (fixed noise seeds).
#pragma once

#include <string>
#include <vector>

namespace tsr::sfxgen {

inline constexpr int kGameRate = 44100;

struct GameSound {
    std::string file;         // file name inside the output folder
    std::string id;           // resource identifier
    std::vector<float> frames; // mono, kGameRate
};

std::vector<float> PieceMove();   // a soft watery slide with a few bubbles
std::vector<float> ButtonClick(); // a small wooden tock as a press starts
std::vector<float> ButtonHover(); // a faint glassy tink as the mouse comes over
std::vector<float> ButtonPress(); // a water drop as a press completes
std::vector<float> WindowShow();  // a rising whoosh
std::vector<float> WindowHide();  // a falling whoosh
std::vector<float> KeyClick();    // a light tick for typing

// All of them with their file names and identifiers.
std::vector<GameSound> GameSounds();

// Writes every game sound into `dir` as 16-bit WAV; false on the first failure.
bool WriteGameSounds(const std::string& dir);

} // namespace tsr::sfxgen

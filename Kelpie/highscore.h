// The best result: the player's name and the number of cells covered,
// kept in ".\data\kelpiehs.dat" (the name's bytes, a zero byte, the result
// as a little-endian 32-bit int).
#pragma once

#include <cstdint>
#include <string>

extern std::string PlayerName;  // "Unknown" without a file
extern int32_t BestResult;      // 0 without a file

constexpr const char* kHighscoreFile = ".\\data\\kelpiehs.dat";

// True when the file was read; false (name "Unknown", result 0) when there
// is none, or when it ends before its last byte (logged as a warning: a
// damaged file must not keep the game from starting). An empty name or a
// result below 1 is fatal.
bool LoadFile();
// Writes the name and result beside the old file, flushes them to disk and
// renames them over it, so a crash or a full disk leaves the old file whole.
void SaveFile();
// LoadFile, then shows or hides the main window's best-result panel.
void LoadBestResult();

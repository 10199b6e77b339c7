// The game's resource loaders: the level pack (resource type "LEVEL").
#pragma once

#include <cstdint>
#include <vector>

struct LevelBarrier {
    int32_t x = 0; // 1-based column
    int32_t y = 0; // 1-based row
};

// The current level: sizes 0 and no barriers until a level pack loads.
// Barriers are only ever appended (a second pack keeps the first's).
struct TLevelDesc {
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    std::vector<LevelBarrier> barriers;
};

extern TLevelDesc LevelDesc;

// The largest board we build: a bigger level pack is refused at load time,
// before anything tries to allocate it.
constexpr int64_t kMaxLevelCells = 1000000;

// LoadRes of "LEVEL": parses a level pack ("boarddata") into LevelDesc.
void RESLOAD_Level(const void* data, int32_t size, const char* strID, int32_t tag, int32_t data1, int32_t data2,
                   int32_t data3);

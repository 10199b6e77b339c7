// Fuzz target of Kelpie's level-pack loader: any bytes given as a "LEVEL"
// resource end in a loaded level that the board can be built from, or in
// the engine's error; never a crash, a read outside the buffer or a board
// too large to allocate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CTesser/ctesser_ehs.h"
#include "Kelpie/resload_functions.h"
#include "fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzbytes::Exact exact(data, size);
    LevelDesc = TLevelDesc{};
    bool loaded = false;
    try {
        RESLOAD_Level(exact.Data(), static_cast<int32_t>(size), "LVL_FUZZ", 0, 0, 0, 0);
        loaded = true;
    } catch (const CEHSException&) {
    } catch (const char*) {
    }
    if (loaded) {
        // What the board is built from at every new game.
        if (LevelDesc.sizeX < 2 || LevelDesc.sizeY < 2 ||
            static_cast<int64_t>(LevelDesc.sizeX) * LevelDesc.sizeY > kMaxLevelCells)
            std::abort();
        for (const LevelBarrier& b : LevelDesc.barriers)
            if (b.x < 1 || b.x > LevelDesc.sizeX || b.y < 1 || b.y > LevelDesc.sizeY)
                std::abort();
    }
    LevelDesc = TLevelDesc{};
    return 0;
}

// Fuzz target of texture images through the engine's loader ("TEXTURE"
// resources): PNG, JPEG, BMP and TGA files of any content become a texture
// that is drawn once and unloaded, or the engine's error. The first byte
// chooses the resource's format class, mip levels and edge length as a
// resource pack would; the rest is the image file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_bytes.h"
#include "fuzz_engine.h"

namespace {

CTesser* g_engine = nullptr;

void Init() { g_engine = fuzzeng::Start("texture", "<respack/>\n", fuzzeng::kGraphics); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_engine == nullptr)
        Init();
    if (size < 1)
        return 0;
    // Edge lengths a pack may give: the image's own size, odd, small and
    // larger than most images.
    static const int32_t kEdges[8] = {0, 0, 0, 1, 3, 16, 64, 256};
    const uint8_t options = data[0];
    const int32_t formatClass = options & 7;     // 0 and 5..7 are out of range
    const int32_t mipLevels = (options >> 3) & 3; // 0: the full chain
    const int32_t edge = kEdges[(options >> 5) & 7];
    const size_t n = size - 1;
    const fuzzbytes::Exact exact(data + 1, n);

    static const std::string kID = "TEX_FUZZ";
    int id = -1;
    fuzzeng::Clean([&] {
        id = g_engine->TexLoadFromMemory(exact.Data(), static_cast<int32_t>(n), formatClass, kID,
                                         mipLevels, 0, edge);
    });
    if (id >= 0) {
        fuzzeng::Clean([] { g_engine->SceneBegin(); });
        fuzzeng::Clean([&] {
            g_engine->TexSet(id, 0);
            g_engine->VQuadSetColor(1.0f, 1.0f, 1.0f, 1.0f);
            g_engine->VQuadSetPos(0.0f, 0.0f, 100.0f, 80.0f, 0.5f);
            g_engine->VQuadBatchBegin();
            g_engine->VQuadBatchAdd();
            g_engine->VQuadBatchEnd();
            g_engine->TexSetNoTexture(0);
        });
        fuzzeng::Clean([] { g_engine->SceneEnd(); });
        // Presented as a real frame is: the driver frees a deleted
        // texture only once the frames that drew with it are done.
        g_engine->ScenePresent();
        fuzzeng::Clean([] { g_engine->TexUnloadByStrID(kID); });
    }
    fuzzeng::TrimLog();
    return 0;
}

// Fuzz target of the technique-pack loader ("TECHNIQUE" resources): a
// fresh technique manager takes each input; every technique it accepted is
// then applied and a textured quad drawn with it, so each render state it
// parsed reaches the graphics device.
#include <cstddef>
#include <cstdint>

#include "fuzz_bytes.h"
#include "fuzz_engine.h"

namespace {

const char* const kPack =
    "<respack>\n"
    "  <r id=\"TEX_TILE\" typeid=\"TEXTURE\" filename=\"gfx\\tile.png\" tag=\"1\" data1=\"3\" data2=\"1\"/>\n"
    "</respack>\n";

CTesser* g_engine = nullptr;

void Init()
{
    g_engine = fuzzeng::Start("technique", kPack, fuzzeng::kGraphics);
    fuzzeng::Clean([] { g_engine->ResLoadResources(1); });
}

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
    const fuzzbytes::Exact exact(data, size);
    g_engine->TechManagerFreeAll();
    g_engine->TechManagerCreate();
    fuzzeng::Clean([&] { g_engine->TechLoadPack(exact.Data(), static_cast<int32_t>(size)); });

    fuzzeng::Clean([] { g_engine->SceneBegin(); });
    for (int32_t id = 0; id < 64; ++id) {
        if (!fuzzeng::Clean([&] { g_engine->TechApply(id); }))
            break;
        fuzzeng::Clean([&] {
            g_engine->TexSet(std::string("TEX_TILE"), 0);
            g_engine->TexSet(std::string("TEX_TILE"), 1);
            g_engine->VQuadSetColor(1.0f, 0.5f, 0.25f, 0.75f);
            g_engine->VQuadSetPos(10.0f + id, 10.0f, 64.0f, 64.0f, 0.5f);
            g_engine->VQuadBatchBegin();
            g_engine->VQuadBatchAdd();
            g_engine->VQuadBatchEnd();
        });
    }
    fuzzeng::Clean([] { g_engine->SceneEnd(); });
    g_engine->ScenePresent(); // as a real frame, so the driver lets go of what it drew with
    // Back to a state every next input starts from.
    g_engine->TechManagerFreeAll();
    g_engine->TechManagerCreate();
    fuzzeng::TrimLog();
    return 0;
}

// Fuzz target of the font-description loader ("FONT" resources): a fresh
// font manager takes each input; a font it accepted draws every character
// code, plain and with scaling and spacing, and measures the text, so the
// widths, cell size and colours it read are all used. The texture and
// technique a description names are loaded on demand from the data folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_bytes.h"
#include "fuzz_engine.h"

namespace {

const char* const kPack =
    "<respack>\n"
    "  <r id=\"TEX_FONT_SANS16\" typeid=\"TEXTURE\" filename=\"fonts\\sans16.png\" data1=\"3\" data2=\"1\"/>\n"
    "  <r id=\"TEQ_FONTPACK\" typeid=\"TECHNIQUE\" filename=\"fonts\\fonttech.xml\"/>\n"
    "  <r id=\"TEX_TILE\" typeid=\"TEXTURE\" filename=\"gfx\\tile.png\" data1=\"3\" data2=\"1\"/>\n"
    "  <r id=\"TEQ_HELLOPACK\" typeid=\"TECHNIQUE\" filename=\"gfx\\hellotech.xml\"/>\n"
    "</respack>\n";

CTesser* g_engine = nullptr;

void Init() { g_engine = fuzzeng::Start("font", kPack, fuzzeng::kGraphics); }

std::string AllCodes()
{
    std::string text;
    for (int c = 1; c < 256; ++c)
        text.push_back(static_cast<char>(c));
    return text;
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
    static const std::string kText = AllCodes();
    const fuzzbytes::Exact exact(data, size);
    g_engine->FontManagerFreeAll();
    g_engine->FontManagerCreate();
    int font = -1;
    fuzzeng::Clean([&] { font = g_engine->FontLoad(exact.Data(), static_cast<int32_t>(size)); });
    if (font >= 0) {
        fuzzeng::Clean([] { g_engine->SceneBegin(); });
        fuzzeng::Clean([&] {
            g_engine->FontSet(font);
            g_engine->FontDrawText(kText, 5.0f, 5.0f, 0, 3, 1.0f);
            g_engine->FontDrawText("Kelpie\n12345", 5.0f, 300.0f, 4, -1, 0.5f);
            g_engine->FontDrawTextEx(kText, 0.0f, 100.0f, 0, 9, 1.0f, true, 1.5f, 2.0f, 1.0f);
            volatile float width = g_engine->FontGetStringWidth(kText, font, 1.0f, 1.0f);
            (void)width;
        });
        fuzzeng::Clean([] { g_engine->SceneEnd(); });
    }
    g_engine->FontManagerFreeAll();
    g_engine->FontManagerCreate();
    fuzzeng::TrimLog();
    return 0;
}

// Fuzz target of the XML data loader ("XMLDATA" resources): any document
// assigns the program's XML variables or is refused with the engine's
// error; a value that holds no number keeps the variable's old value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CTesser/ctesser_res_xmldata.h"
#include "CTesser/ctesser_utils_cxmlvar.h"
#include "fuzz_bytes.h"
#include "fuzz_engine.h"

namespace {

// The variables a game declares (Kelpie's two among them).
CXMLVarInt g_gameID("kelpiegameid");
CXMLVarFloat g_actionTime("actiontime");
CXMLVarInt g_count("count");
CXMLVarFloat g_scale("scale");

CTesser* g_engine = nullptr;

void Init() { g_engine = fuzzeng::Start("xmldata", "<respack/>\n", 0); }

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
    fuzzeng::Clean([&] { RESLOAD_XMLData(exact.Data(), static_cast<int32_t>(size)); });
    // Every variable holds a value a game can compute with.
    if (!std::isfinite(g_actionTime.GetValue()) || !std::isfinite(g_scale.GetValue()))
        std::abort();
    volatile int64_t sum = int64_t(g_gameID.GetValue()) + g_count.GetValue();
    (void)sum;
    fuzzeng::TrimLog();
    return 0;
}

// The committed script API reference ends with the GUI functions, as the
// runner's --script-api writes it (regenerate with:
// tesseron --script-api > docs/script-api.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/tsr_test_files.h"
#include "ctesser_scr_glue.h"
#include "tsngui_glue_main.h"

TEST(GuiScriptApiReference, CommittedReferenceHasTheEngineThenTheGuiFunctions)
{
    const char* source = std::getenv("TSR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string committed = tsrtest::ReadFile(std::filesystem::path(source) / "docs" / "script-api.md");
    EXPECT_EQ(committed, ScrMakeApiReference() + GUIMakeApiReference())
        << "docs/script-api.md is stale: run tesseron --script-api > docs/script-api.md";
    for (const ScrFunctionInfo& info : GUIGetScriptFunctionTable())
        EXPECT_EQ(tsrtest::CountOf(committed, std::string("| `") + info.name + "` |"), 1u) << info.name;
}

// The committed script API reference begins with the one the registration
// table produces; the runner appends the GUI's functions, checked by the GUI
// tests (regenerate with: tesseron --script-api > docs/script-api.md).
#include "scr_fixture.h"

TEST(ScriptApiReference, CommittedReferenceMatchesTheRegistrationTable)
{
    const char* source = std::getenv("TSR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string committed = scrtest::ReadFile(std::filesystem::path(source) / "docs" / "script-api.md");
    const std::string engine = ScrMakeApiReference();
    EXPECT_EQ(committed.substr(0, engine.size()), engine)
        << "docs/script-api.md is stale: run tesseron --script-api > docs/script-api.md";
}

TEST(ScriptApiReference, ListsEveryFunctionOnce)
{
    const std::string reference = ScrMakeApiReference();
    for (const ScrFunctionInfo& info : ScrGetFunctionTable()) {
        const std::string cell = std::string("| `") + info.name + "` |";
        const size_t at = reference.find(cell);
        EXPECT_NE(at, std::string::npos) << info.name;
        EXPECT_EQ(reference.find(cell, at + 1), std::string::npos) << info.name;
    }
}

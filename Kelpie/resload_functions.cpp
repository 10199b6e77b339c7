// Level packs: root "boarddata" with "sizex"/"sizey", children "barier"
// with 1-based "x"/"y".
#include "resload_functions.h"

#include <cstring>
#include <sstream>
#include <string>

#include "CTesser/ctesser.h"
#include "CTesser/ctesser_utils_xml.h"

TLevelDesc LevelDesc;

namespace {

constexpr int32_t kFileID = 1503;

// Reads an attribute the way an input stream reads an int: leading blanks
// skipped, stops at the first character that cannot continue the number.
// False when the attribute is missing or empty. A text that holds no
// number at all gives 0, which every range check below refuses.
bool ReadIntAttribute(const CXMLNode& node, const char* name, int32_t& out)
{
    const char* text = node.GetAttribute(name);
    if (text[0] == '\0')
        return false;
    std::istringstream in(text);
    int32_t value = 0;
    if (!(in >> value))
        value = 0;
    out = value;
    return true;
}

} // namespace

void RESLOAD_Level(const void* data, int32_t size, const char*, int32_t, int32_t, int32_t, int32_t)
{
    SetCheckpoint(kFileID, __LINE__);
    EHS_CHECK(data != nullptr, EHS_GAME, "Error in RESLOAD_Level : Cannot load levelpack! (buffer is empty)");

    CXMLDocument doc;
    const CTesser* engine = CTesser::GetInstance();
    doc.LoadFromBuffer(data, size, engine != nullptr && engine->GetXMLEncryptMode());
    doc.Parse();
    const CXMLNode* root = doc.GetRoot();
    EHS_CHECK(std::strcmp(root->GetName(), "boarddata") == 0, EHS_GENERAL,
              "Cannot load level data: invalid XML root node name!");

    int32_t value = 0;
    EHS_CHECK(ReadIntAttribute(*root, "sizex", value), EHS_GENERAL,
              "Error in RESLOAD_Level : There is no level size X in XML!");
    LevelDesc.sizeX = value;
    EHS_CHECK(LevelDesc.sizeX > 1, EHS_GENERAL, "Error in RESLOAD_Level: invalid level size X!");
    EHS_CHECK(ReadIntAttribute(*root, "sizey", value), EHS_GENERAL,
              "Error in RESLOAD_Level : There is no level size Y in XML!");
    LevelDesc.sizeY = value;
    EHS_CHECK(LevelDesc.sizeY > 1, EHS_GENERAL, "Error in RESLOAD_Level: invalid level size Y!");
    // A board is one int per cell, built at every new game: refuse a size
    // that would make that allocation fail or take the machine down.
    EHS_CHECK(static_cast<int64_t>(LevelDesc.sizeX) * LevelDesc.sizeY <= kMaxLevelCells, EHS_GAME,
              "Error in RESLOAD_Level: level is too large (more than " + std::to_string(kMaxLevelCells) +
                  " cells)!");

    for (int i = 0; i < root->GetChildCount(); ++i) {
        const CXMLNode* child = root->GetChild(i);
        EHS_CHECK(std::strcmp(child->GetName(), "barier") == 0, EHS_GENERAL,
                  "Cannot load level data: invalid XML child node name!");
        LevelBarrier barrier;
        EHS_CHECK(ReadIntAttribute(*child, "x", barrier.x), EHS_GENERAL,
                  "Error in RESLOAD_Level : There is no barier param X in XML!");
        EHS_CHECK(barrier.x >= 1 && barrier.x <= LevelDesc.sizeX, EHS_GAME,
                  "Error in RESLOAD_Level: invalid barier X coord!");
        EHS_CHECK(ReadIntAttribute(*child, "y", barrier.y), EHS_GENERAL,
                  "Error in RESLOAD_Level : There is no barier param Y in XML!");
        EHS_CHECK(barrier.y >= 1 && barrier.y <= LevelDesc.sizeY, EHS_GAME,
                  "Error in RESLOAD_Level: invalid barier Y coord!");
        LevelDesc.barriers.push_back(barrier);
    }
}

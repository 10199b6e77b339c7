// Bad input to the real kelpie program, data type by data type: resource
// packs, XML, settings, levels, textures, techniques, fonts, sounds, music,
// playlists, scripts, screens, pack files and the best-result file, each
// truncated, with the wrong root, wrong types, numbers out of range,
// missing referenced resources or huge sizes. Every case starts the game
// on a copy of the shipped DATA/ with one damage and ends either in the
// fatal report (exit status 0, a crash record, the log closed with
// "End of log.") or in a warning while the game goes on. Nothing hangs,
// and nothing is written outside the game folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/tsr_run_program.h"
#include "common/tsr_temp_dir.h"
#include "common/tsr_test_files.h"

namespace fs = std::filesystem;

namespace {

// Returns the shipped DATA/ folder of the source tree; TSR_SOURCE_DIR must be set in the
// environment before the test program starts, because Cases() calls this while the tests are being
// registered.
fs::path SourceData()
{
    return fs::path(std::getenv("TSR_SOURCE_DIR")) / "DATA";
}

// Reads from the source tree, not from the per-case copy, so the damaged variants built from a
// shipped file never depend on what an earlier case wrote.
std::string Shipped(const std::string& relative)
{
    return tsrtest::ReadFile(SourceData() / relative);
}

// An extra resource pack, loaded with the game's own at start-up.
constexpr const char* kExtraPack = "zz_bad.xml";
// Wraps entry lines in the respack root that the game expects, so the only damage in a case is the
// entry itself.
std::string Pack(const std::string& entries)
{
    return "<respack>\n" + entries + "</respack>\n";
}
// Builds one pack entry with a fixed tag of 1 and any extra attributes in `more` placed before the
// close; Entry("TEX_X", "TEXTURE", "gfx\\cell1.png") gives <r id="TEX_X" typeid="TEXTURE"
// filename="gfx\cell1.png" tag="1" />. Filenames keep the backslashes that the pack files use.
std::string Entry(const std::string& id, const std::string& type, const std::string& file,
                  const std::string& more = "")
{
    return "  <r id=\"" + id + "\" typeid=\"" + type + "\" filename=\"" + file + "\" tag=\"1\" " + more + "/>\n";
}

// A PNG whose header claims the given size, with a correct checksum and no
// picture data after it.
uint32_t Crc32(const std::string& bytes)
{
    // Starts from all ones and inverts at the end, as the CRC-32 that PNG chunks carry requires.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
std::string BigEndian(uint32_t v)
{
    // Most significant byte first, as PNG stores integers; 13 becomes the bytes 0, 0, 0, 13, and
    // each cast keeps only the low eight bits of its shift.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    const std::string ihdr = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    // The length field counts only the 13 data bytes (width 4, height 4, then 5 more), not the
    // "IHDR" type, while the checksum covers type and data together. The header therefore passes
    // its checks, and a loader fails only on the claimed size or the missing picture.
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + ihdr + BigEndian(Crc32(ihdr));
}

// Opens `depth` elements before closing any; at 200000 that is 1,400,000 bytes of tags, enough to
// find a parser that recurses per level.
std::string Nested(size_t depth)
{
    std::string xml = "<respack>";
    for (size_t i = 0; i < depth; ++i)
        xml += "<a>";
    for (size_t i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</respack>\n";
}

// Lays out a best-result file as the name, one NUL, then the result in four bytes, least
// significant first; BestFile("ann", 0x80000000u) ends with 00 00 00 80, which sets only the top
// bit.
std::string BestFile(const std::string& name, uint32_t result)
{
    std::string bytes = name;
    bytes.push_back('\0');
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((result >> shift) & 0xFF));
    return bytes;
}

// How a case must end; the test checks each kind against different lines of gamelog.txt and
// ehslog.txt.
enum class Ends {
    Fatal,   // the fatal report of a failed check: type and description
    Thrown,  // the fatal report of a thrown message: one error line
    Warning, // a warning line; the game plays on and ends normally
    Plays,   // the format does not check this damage: the game plays on
             // and ends normally, without an error
};

// One damaged start of the game, named for the test and built only from this data.
struct BadCase {
    const char* name;
    // Paths are relative to DATA/ and use forward slashes. Each file replaces a shipped one or
    // adds a new one, and all are written after `removed` is applied.
    std::vector<std::pair<std::string, std::string>> files; // written under DATA/
    Ends ends;
    // Matched as the whole "Error type:" line, so it includes its trailing dot; empty for every
    // other ending.
    const char* type; // for Fatal
    std::string text; // the description, the thrown message or the warning
    // Removed before any file is written, so a case can take away the game's own descriptors and
    // leave only its damaged pack.
    std::vector<std::string> removed = {};  // removed from DATA/ first
};

// Lets googletest print a case by its name alone instead of its file contents, which reach 4 MiB
// in BestFileHugeName.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The level and settings files as their paths under DATA/, used as keys in `files`.
const std::string kLevel = "levels/level1.xml";
const std::string kSettings = "gamedata/kelpie.xml";

// Builds the whole table when the suite is instantiated; the shipped files read here must exist,
// or the damage built from them cannot be made.
std::vector<BadCase> Cases()
{
    const std::string cell = Shipped("gfx/cell1.png");
    const std::string wav = Shipped("sfx/piecemove.wav");
    const std::string xm = Shipped("music/kelpie.xm");
    // The font cases below need the shipped font to contain both "TEX_FONT_FONT1" (14 characters)
    // and cellsize="32" (13 characters), since the replacements use those lengths from find.
    const std::string font = Shipped("fonts/font1.xml");
    // A case name must be a valid googletest name, because it becomes the test name. The expected
    // text is compared verbatim with the game's own messages, spelling included. An empty `type`
    // and text mean nothing further is matched.
    return {
        // Resource packs (the descriptors in DATA/).
        {"PackTruncated", {{kExtraPack, "<respack>\n  <r id=\"TEX_X\" typeid=\"TEXTURE\" filen"}}, Ends::Fatal, "Game.", "Cannot find file declared in ResPack. Filename = "},
        {"PackWrongRoot", {{kExtraPack, "<resources>\n</resources>\n"}}, Ends::Fatal, "Game.", "Wrong XML ResPack descriptor: ./DATA/zz_bad.xml"},
        {"PackMissingFile", {{kExtraPack, Pack(Entry("TEX_X", "TEXTURE", "gfx\\nothere.png"))}}, Ends::Fatal, "Game.", "Cannot find file declared in ResPack. Filename = gfx\\nothere.png"},
        {"PackDuplicatedId", {{kExtraPack, Pack(Entry("TEX_CELL1", "TEXTURE", "gfx\\cell1.png"))}}, Ends::Fatal, "Game.", "Dublicated resource. ID = TEX_CELL1"},
        {"PackUnknownType", {{kExtraPack, Pack(Entry("TEX_X", "NOSUCHTYPE", "gfx\\cell1.png"))}}, Ends::Fatal, "Game.", "Cannot load resource: no function registered for Res_Type = NOSUCHTYPE"},
        {"PackEmptyFile", {{kExtraPack, ""}}, Ends::Thrown, "", "XMLERROR: the file is empty - ./DATA/zz_bad.xml"},
        {"PackBinary", {{kExtraPack, std::string("\x00\xff\x13\x37PK\x03\x04", 8) + std::string(300, '\x9c')}}, Ends::Fatal, "Game.", "Wrong XML ResPack descriptor: ./DATA/zz_bad.xml"},
        {"PackNestedDeep", {{kExtraPack, Nested(200000)}}, Ends::Fatal, "Game.", "Cannot find file declared in ResPack. Filename = "},
        // Settings (XMLDATA).
        {"SettingsWrongRoot", {{kSettings, "<settings><game kelpiegameid=\"2\" actiontime=\"0.07\"/></settings>\n"}}, Ends::Fatal, "General.", "Error in loading XMLData: invalid root node name!"},
        {"SettingsEmpty", {{kSettings, "<xmldata/>\n"}}, Ends::Fatal, "Game.", "Error in GamePlay_Init: invalid resource ID!"},
        {"SettingsTruncated", {{kSettings, "<xmldata><game kelpiegameid=\"2\" actionti"}}, Ends::Plays, "", ""},
        {"SettingsIdLetters", {{kSettings, "<xmldata><game kelpiegameid=\"two\" actiontime=\"0.07\"/></xmldata>\n"}}, Ends::Fatal, "Game.", "Error in GamePlay_Init: invalid resource ID!"},
        {"SettingsActionTimeHuge", {{kSettings, "<xmldata><game kelpiegameid=\"2\" actiontime=\"1e300\"/></xmldata>\n"}}, Ends::Warning, "", "Warning: invalid value of xml variable actiontime: \"1e300\""},
        // Levels.
        {"LevelTruncated", {{kLevel, "<boarddata sizex=\"9\" sizey=\"9\">\n<barier x=\"1\""}}, Ends::Fatal, "General.", "Error in RESLOAD_Level : There is no barier param Y in XML!"},
        {"LevelSizeOverflow", {{kLevel, "<boarddata sizex=\"99999999999\" sizey=\"9\"/>\n"}}, Ends::Fatal, "General.", "Error in RESLOAD_Level: invalid level size X!"},
        {"LevelSizeNegative", {{kLevel, "<boarddata sizex=\"9\" sizey=\"-3\"/>\n"}}, Ends::Fatal, "General.", "Error in RESLOAD_Level: invalid level size Y!"},
        {"LevelBarrierLetters", {{kLevel, "<boarddata sizex=\"9\" sizey=\"9\"><barier x=\"one\" y=\"1\"/></boarddata>\n"}}, Ends::Fatal, "Game.", "Error in RESLOAD_Level: invalid barier X coord!"},
        {"LevelManyBarriers", {{kLevel, "<boarddata sizex=\"9\" sizey=\"9\">" + [] { std::string s; for (int i = 0; i < 100000; ++i) s += "<barier x=\"1\" y=\"1\"/>"; return s; }() + "</boarddata>\n"}}, Ends::Plays, "", ""},
        // Textures.
        {"TextureTruncated", {{"gfx/cell1.png", cell.substr(0, cell.size() / 2)}}, Ends::Fatal, "General.", "Cannot create texture object!"},
        {"TextureNotAnImage", {{"gfx/cell1.png", "this is not a picture\n"}}, Ends::Fatal, "General.", "Cannot create texture object!"},
        {"TextureEmpty", {{"gfx/cell1.png", ""}}, Ends::Fatal, "General.", "Wrong resource file - check if it exists!"},
        {"TextureHugeSize", {{"gfx/cell1.png", PngHeaderOnly(100000, 100000)}}, Ends::Fatal, "General.", "Cannot create texture object!"},
        {"TextureFormatOutOfRange", {{kExtraPack, Pack(Entry("TEX_X", "TEXTURE", "gfx\\cell1.png", "data1=\"99\" data2=\"-5\" data3=\"100000\""))}}, Ends::Plays, "", ""},
        // Technique packs.
        {"TechniqueWrongRoot", {{kExtraPack, Pack(Entry("TEQ_X", "TECHNIQUE", "bad\\tech.xml"))}, {"bad/tech.xml", "<techniques><technique id=\"TEQ_Y\"/></techniques>\n"}}, Ends::Fatal, "General.", "Wrong XML root node name: must be techniquespack!"},
        {"TechniqueBadValue", {{kExtraPack, Pack(Entry("TEQ_X", "TECHNIQUE", "bad\\tech.xml"))}, {"bad/tech.xml", "<techniquespack><technique id=\"TEQ_Y\" tag=\"0\" alphablending=\"MAYBE\" s0_colorop=\"SHINY\"/></techniquespack>\n"}}, Ends::Plays, "", ""},
        {"TechniqueTruncated", {{kExtraPack, Pack(Entry("TEQ_X", "TECHNIQUE", "bad\\tech.xml"))}, {"bad/tech.xml", "<techniquespack><technique id=\"TEQ_Y\" alphablend"}}, Ends::Plays, "", ""},
        // Fonts.
        {"FontWrongRoot", {{"fonts/font1.xml", "<font id=\"FNT_FONT1\"/>\n"}}, Ends::Fatal, "Game.", "XML file doesn't contain font description!"},
        {"FontMissingTexture", {{"fonts/font1.xml", std::string(font).replace(font.find("TEX_FONT_FONT1"), 14, "TEX_NOSUCHFONT")}}, Ends::Fatal, "General.", "Cannot load font texture!"},
        {"FontCellSizeZero", {{"fonts/font1.xml", std::string(font).replace(font.find("cellsize=\"32\""), 13, "cellsize=\"0\"")}}, Ends::Plays, "", ""},
        {"FontCellSizeHuge", {{"fonts/font1.xml", std::string(font).replace(font.find("cellsize=\"32\""), 13, "cellsize=\"2000000000\"")}}, Ends::Plays, "", ""},
        // Sounds and music.
        {"SoundNotAudio", {{"sfx/piecemove.wav", "RIFF but not really\n"}}, Ends::Fatal, "General.", "Cannot load sample!"},
        {"SoundTruncated", {{"sfx/piecemove.wav", wav.substr(0, 30)}}, Ends::Fatal, "General.", "Cannot load sample!"},
        {"SoundEmpty", {{"sfx/piecemove.wav", ""}}, Ends::Fatal, "General.", "Wrong resource file - check if it exists!"},
        {"MusicNotMusic", {{"music/kelpie.xm", "Extended Module: nothing\n"}}, Ends::Fatal, "General.", "Cannot load music!"},
        {"MusicTruncated", {{"music/kelpie.xm", xm.substr(0, 200)}}, Ends::Plays, "", ""},
        // Playlists.
        {"PlaylistWrongRoot", {{kExtraPack, Pack(Entry("PL_X", "PLAYLIST", "bad\\pl.xml"))}, {"bad/pl.xml", "<songs id=\"PL_X\"/>\n"}}, Ends::Fatal, "Game.", "XML file doesn't contain playlist data!"},
        {"PlaylistMissingMusic", {{kExtraPack, Pack(Entry("PL_X", "PLAYLIST", "bad\\pl.xml"))}, {"bad/pl.xml", "<playlist id=\"PL_X\"><e id=\"MUS_NOSUCH\"/></playlist>\n"}}, Ends::Warning, "", "Cannot find resource with ID = MUS_NOSUCH"},
        // Scripts.
        {"ScriptSyntax", {{kExtraPack, Pack(Entry("SCR_X", "SCRIPT", "bad\\x.lua"))}, {"bad/x.lua", "function (\n"}}, Ends::Fatal, "Lua.", R"([string "SCR_X"]:1: '<name>' expected near '(')"},
        {"ScriptRuntimeError", {{kExtraPack, Pack(Entry("SCR_X", "SCRIPT", "bad\\x.lua"))}, {"bad/x.lua", "local t = nil\nt.field = 1\n"}}, Ends::Fatal, "Lua.", R"([string "SCR_X"]:2: attempt to index local 't' (a nil value))"},
        {"ScriptEndlessRecursion", {{kExtraPack, Pack(Entry("SCR_X", "SCRIPT", "bad\\x.lua"))}, {"bad/x.lua", "local function f(n) return f(n + 1) + 1 end\nf(1)\n"}}, Ends::Fatal, "Lua.", R"([string "SCR_X"]:1: stack overflow)"},
        {"ScriptWrongArgumentType", {{kExtraPack, Pack(Entry("SCR_X", "SCRIPT", "bad\\x.lua"))}, {"bad/x.lua", "TSN_LOG_AddEntry({})\n"}}, Ends::Fatal, "Game.", "Error in glue function: glue_TSN_LOG_AddEntry.Invalid argument type. Index = 1"},
        {"ScriptTruncated", {{kExtraPack, Pack(Entry("SCR_X", "SCRIPT", "bad\\x.lua"))}, {"bad/x.lua", "function OnFrame()\n  if true then\n"}}, Ends::Fatal, "Lua.", R"([string "SCR_X"]:3: 'end' expected (to close 'if' at line 2) near '<eof>')"},
        // Screens (GUI data).
        {"ScreenWrongRoot", {{kExtraPack, Pack(Entry("GUI_X", "GUIDATA", "bad\\gui.xml"))}, {"bad/gui.xml", "<screen><tile id=\"T_X\"/></screen>\n"}}, Ends::Fatal, "Game.", "Cannot load GUI data from XML file: invalid root node name!"},
        {"ScreenUnknownClass", {{kExtraPack, Pack(Entry("GUI_X", "GUIDATA", "bad\\gui.xml"))}, {"bad/gui.xml", "<desktop><gadget id=\"G_X\"/></desktop>\n"}}, Ends::Fatal, "Game.", "Cannot add GUI element: invalid class! Class ID = gadget Element ID = G_X"},
        {"ScreenMissingStyle", {{kExtraPack, Pack(Entry("GUI_X", "GUIDATA", "bad\\gui.xml"))}, {"bad/gui.xml", "<desktop><tile id=\"T_X\" style=\"STYLE_NOSUCH\"/></desktop>\n"}}, Ends::Fatal, "Game.", "Cannot find GUISTYLE data! ID = STYLE_NOSUCH"},
        {"ScreenMissingTexture", {{kExtraPack, Pack(Entry("GUI_X", "GUIDATA", "bad\\gui.xml"))}, {"bad/gui.xml", "<desktop><tile id=\"T_X\" coords=\"0 0 10 10\" texture=\"TEX_NOSUCH\" visible=\"1\"/></desktop>\n"}}, Ends::Fatal, "Game.", "Invalid texture demand. ID = TEX_NOSUCH"},
        {"ScreenCoordsLetters", {{kExtraPack, Pack(Entry("GUI_X", "GUIDATA", "bad\\gui.xml"))}, {"bad/gui.xml", "<desktop><tile id=\"T_X\" coords=\"a b c\"/></desktop>\n"}}, Ends::Plays, "", ""},
        {"ScreenCoordsHuge", {{kExtraPack, Pack(Entry("GUI_X", "GUIDATA", "bad\\gui.xml"))}, {"bad/gui.xml", "<desktop><tile id=\"T_X\" coords=\"1e30 -1e30 1e38 1e38\" visible=\"1\"/></desktop>\n"}}, Ends::Plays, "", ""},
        {"ScreenTruncated", {{kExtraPack, Pack(Entry("GUI_X", "GUIDATA", "bad\\gui.xml"))}, {"bad/gui.xml", "<desktop><tile id=\"T_X\" coo"}}, Ends::Plays, "", ""},
        // Pack files: the only data, unreadable.
        {"PakGarbage", {{"game.pak", std::string(64, '\x5a')}}, Ends::Fatal, "Game.", "Corrupt resource pack ./DATA/game.pak: entry count 1515870810 is larger than a file of 64 bytes can hold", {"game.xml", "media.xml"}},
        {"PakTruncatedTable", {{"game.pak", std::string("\x40\x42\x0f\x00", 4)}}, Ends::Fatal, "Game.", "Corrupt resource pack ./DATA/game.pak: entry count 1000000 is larger than a file of 4 bytes can hold", {"game.xml", "media.xml"}},
        // The best-result file.
        {"BestFileHugeName", {{"kelpiehs.dat", std::string(4 << 20, 'a')}}, Ends::Warning, "", "kelpiehs.dat ends inside the player name; no best result loaded."},
        {"BestFileResultNegative", {{"kelpiehs.dat", BestFile("ann", 0x80000000u)}}, Ends::Fatal, "Game.", "Error in LoadFile: Invalid count moves!"},
        {"BestFileNameOnly", {{"kelpiehs.dat", std::string("ann\0\x01", 5)}}, Ends::Warning, "", "kelpiehs.dat ends inside the best result; no best result loaded."},
    };
}

// The parameterised fixture; each BadCase becomes one test.
class BadInput : public ::testing::TestWithParam<BadCase> {};

// Every file below `root`, relative to it.
std::set<std::string> Listing(const fs::path& root)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files.insert(fs::relative(entry.path(), root).generic_string());
    return files;
}

// The lines of the log that tell how the run ended.
std::string Gist(const std::string& log)
{
    std::istringstream in(log);
    std::string gist, line;
    while (std::getline(in, line))
        if (line.starts_with(" !: ") || line.starts_with(" !!!: "))
            gist += line + "\n";
    return gist;
}

TEST_P(BadInput, EndsInItsReportOrWarningWithinTheGameFolder)
{
    // Everything of a case lives in a fresh temporary folder, so cases cannot see each other's
    // writes.
    const BadCase& c = GetParam();
    tsrtest::TempDir root;
    const fs::path game = root.Path() / "game";
    // HOME, TMPDIR and the XDG folders all point here, so any file the game writes to a per-user
    // place lands in this folder and fails the emptiness check.
    const fs::path outside = root.Path() / "outside"; // home, temporary files, settings
    // Given to the game as TSR_LOCK_DIR, and the only folder outside the game whose contents are
    // ignored.
    const fs::path lock = root.Path() / "lock";
    fs::create_directories(game);
    fs::create_directories(outside);
    fs::create_directories(lock);
    // Each case damages its own copy; the source DATA/ is never written.
    fs::copy(SourceData(), game / "DATA", fs::copy_options::recursive);
    // The copy starts without a best-result file, so only cases that write kelpiehs.dat have one.
    fs::remove(game / "DATA" / "kelpiehs.dat");
    for (const std::string& gone : c.removed)
        fs::remove_all(game / "DATA" / gone);
    for (const auto& [path, bytes] : c.files)
        tsrtest::WriteFile(game / "DATA" / path, bytes);
    // The replay sits outside the game folder, so it appears in the expected listing of the root
    // as "input.rpl".
    const fs::path replay = root.Path() / "input.rpl";
    // A new game, a click on the board, then the window is closed.
    tsrtest::WriteFile(replay, "step 100\n12 keydown N\n13 keyup N\n16 mousemove 64 80\n17 buttondown 1\n"
                               "18 buttonup 1\n30 close\n");
    // Taken after the damage is applied, so the later comparison catches only files the game
    // itself created or deleted in DATA/.
    const std::set<std::string> dataBefore = Listing(game / "DATA");

    // TSR_RECORD with no value is removed from the child's environment. The 180000 ms limit is
    // below the 240000 ms default, and RunProgram returns -1 both for a killed program and for one
    // that did not exit normally, so a hang or a crash fails the status check.
    const int status = tsrtest::RunProgram(TSR_KELPIE_PATH, {}, game,
                                           {{"TSR_LOCK_DIR", lock.string()},
                                            {"TSR_REPLAY", replay.string()},
                                            {"TSR_RECORD", {}},
                                            {"TSR_FRAME_LIMIT", "0"},
                                            {"HOME", outside.string()},
                                            {"TMPDIR", outside.string()},
                                            {"XDG_CONFIG_HOME", outside.string()},
                                            {"XDG_DATA_HOME", outside.string()},
                                            {"XDG_CACHE_HOME", outside.string()},
                                            {"XDG_RUNTIME_DIR", outside.string()},
                                            // The graphics driver's own shader cache is the
                                            // system's, not the game's writing.
                                            {"MESA_SHADER_CACHE_DISABLE", "true"}},
                                           std::chrono::milliseconds{180000});
    // Both logs are written in the game folder, the current folder of the run.
    const std::string log = tsrtest::ReadFile(game / "gamelog.txt");
    const std::string ehs = tsrtest::ReadFile(game / "ehslog.txt");
    const std::string gist = Gist(log);

    // Even the fatal endings must exit with status 0; only a crash, a signal or a timeout gives
    // another value.
    EXPECT_EQ(status, 0) << gist;
    // The log is closed properly: its last heading is the end.
    const size_t end = log.rfind("--==: End of log.");
    EXPECT_NE(end, std::string::npos) << gist;
    EXPECT_EQ(log.find("--==: ", end + 1), std::string::npos);
    switch (c.ends) {
    case Ends::Fatal:
        // Both the log and the crash record must carry the same description, each matched up to
        // its newline.
        EXPECT_NE(log.find("Fatal error!"), std::string::npos) << gist;
        EXPECT_NE(log.find(std::string(" !!!: Error type: ") + c.type + "\n"), std::string::npos) << gist;
        EXPECT_NE(log.find(" !!!: Error desc: " + c.text + "\n"), std::string::npos) << gist;
        EXPECT_NE(ehs.find("Exception desc: " + c.text + "\n"), std::string::npos) << ehs;
        break;
    case Ends::Thrown:
        // A thrown message is logged as a bare error line, with neither the fatal report nor a
        // crash record.
        EXPECT_EQ(log.find("Fatal error!"), std::string::npos) << gist;
        EXPECT_NE(log.find(" !!!: " + c.text + "\n"), std::string::npos) << gist;
        EXPECT_TRUE(ehs.empty()) << "a thrown message leaves no crash record";
        break;
    case Ends::Warning:
        // Searched without the leading space, so any error line anywhere fails; the crash record
        // is not checked for this kind.
        EXPECT_EQ(log.find("!!!: "), std::string::npos) << gist;
        EXPECT_NE(log.find(" !: " + c.text + "\n"), std::string::npos) << gist;
        break;
    case Ends::Plays:
        // Warnings are allowed here; only an error line or a crash record fails.
        EXPECT_EQ(log.find("!!!: "), std::string::npos) << gist;
        EXPECT_TRUE(ehs.empty()) << ehs;
        break;
    }

    // Nothing outside the game folder but the single-copy lock, nothing in
    // DATA/ but the best-result file of a game that saved one.
    EXPECT_TRUE(Listing(outside).empty());
    std::set<std::string> around = Listing(root.Path());
    // Drops the game tree and the lock's contents but keeps the "lock" folder itself, which is why
    // it is in the expected set.
    std::erase_if(around, [](const std::string& p) {
        return p == "game" || p.starts_with("game/") || p.starts_with("lock/");
    });
    // An exact set: any stray file or folder at the top of the temporary root fails the case.
    EXPECT_EQ(around, (std::set<std::string>{"input.rpl", "lock", "outside"}));
    std::set<std::string> dataAfter = Listing(game / "DATA");
    // The game may neither add nor remove anything under DATA/, best-result file included.
    EXPECT_EQ(dataAfter, dataBefore);
    std::set<std::string> top = Listing(game);
    std::erase_if(top, [](const std::string& p) { return p == "DATA" || p.starts_with("DATA/"); });
    // Besides DATA/, the two logs are the only files the game may leave in its folder.
    std::erase_if(top, [](const std::string& p) { return p == "gamelog.txt" || p == "ehslog.txt"; });
    EXPECT_TRUE(top.empty()) << ::testing::PrintToString(top);
}

// Each test is named after its case, so a failure names the damage, for example
// Survey/BadInput.EndsInItsReportOrWarningWithinTheGameFolder/PackTruncated.
INSTANTIATE_TEST_SUITE_P(Survey, BadInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// kelpie [--frames N] [GAME_FOLDER]: the game, run in the folder that holds
// its DATA/ (the current folder unless one is given), through the engine's
// process entry.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "CTesser/ctesser.h"
#include "engineroutine.h"

namespace {

// Takes the stream so that --help prints this text to stdout and exits 0, while a usage error
// prints the same text to stderr before exiting 2.
void PrintUsage(FILE* out)
{
    std::fputs("Usage: kelpie [--frames N] [GAME_FOLDER]\n"
               "\n"
               "Plays Kelpie from GAME_FOLDER/DATA (default: ./DATA). The log (gamelog.txt),\n"
               "crash records (ehslog.txt) and screenshots (F9) are written in the game\n"
               "folder; the best result is kept in DATA/kelpiehs.dat.\n"
               "\n"
               "  --frames N   quit after N frames\n"
               "  --help       show this text\n"
               "\n"
               "Input replay and recording: TSR_REPLAY=<file>, TSR_RECORD=<file>.\n",
               out);
}

// from_chars must consume the whole text as a decimal number, so "12x", " 5", "+5" and a value
// beyond long long's range all fail; 0 and negatives parse but are refused by the final test.
bool ParseCount(std::string_view text, long long& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out > 0;
}

// The game folder holds DATA/; a DATA folder given itself means its parent.
std::filesystem::path GameFolder(const std::filesystem::path& given)
{
    // Made absolute and normalised first so that a trailing separator or "." can be dropped: run
    // in /games/k, "./data/" becomes "/games/k/data/", whose empty filename gives "/games/k/data";
    // its name, upper-cased so any case matches, is DATA, so /games/k is returned.
    std::filesystem::path path = std::filesystem::absolute(given).lexically_normal();
    if (path.filename().empty())
        path = path.parent_path();
    std::string name = path.filename().string();
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "DATA" ? path.parent_path() : path;
}

} // namespace

// Arguments may come in any order. At most one folder is accepted, and every usage error exits
// with 2 before the engine starts. The folder is entered before TesseronMain, which still receives
// the unchanged argv, because DATA, the log and the screenshots are all relative to the current
// folder.
int main(int argc, char** argv)
{
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--frames") {
            // The count is parsed straight into the options returned by GetKelpieOptions; ++i
            // below then skips it so it is not read as a folder.
            if (i + 1 >= argc || !ParseCount(argv[i + 1], GetKelpieOptions().frameLimit)) {
                std::fprintf(stderr, "kelpie: --frames needs a positive whole number\n");
                return 2;
            }
            ++i;
            continue;
        }
        // Rejects an unknown dash option, and also a second bare argument once a folder is already
        // set.
        if (arg.starts_with("-") || !folder.empty()) {
            std::fprintf(stderr, "kelpie: unexpected argument '%s'\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
        folder = arg;
    }
    if (!folder.empty()) {
        const std::filesystem::path game = GameFolder(folder);
        // The error message shows the resolved path, so a DATA folder that was given appears here
        // as its parent.
        if (chdir(game.c_str()) != 0) {
            std::fprintf(stderr, "kelpie: cannot enter '%s': %s\n", game.c_str(), std::strerror(errno));
            return 2;
        }
    }
    return TesseronMain(argc, argv);
}

/*
 * Reads and writes the best-result file: the player name as bytes up to a zero byte, then the
 * result as four little-endian bytes. LoadFile fills PlayerName and BestResult, or resets them to
 * "Unknown" and 0 when the file is missing or ends too early. LoadBestResult then shows or hides
 * the best-result tile accordingly. SaveFile writes the same layout to a ".new" file, syncs it and
 * renames it over the target, so the target is replaced in one rename instead of being rewritten
 * in place.
 */
#include "highscore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "CTesser/ctesser.h"
#include "gameplay_main.h"
#include "platform/files/tsr_files.h"

std::string PlayerName = "Unknown";
int32_t BestResult = 0;

namespace {

constexpr int32_t kFileID = 1505;

void WriteLog(const std::string& text, int kind)
{
    // With no engine instance the text is dropped; a negative kind writes a plain line, and any
    // other kind writes an entry of that kind.
    if (CTesser* engine = CTesser::GetInstance()) {
        if (kind < 0)
            engine->WriteLine(text);
        else
            engine->WriteEntry(text, kind);
    }
}

void SetNoResult()
{
    PlayerName = "Unknown";
    BestResult = 0;
}

// fsync of the folder that holds the file, so the rename itself is on disk.
void SyncFolder(const std::filesystem::path& file)
{
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    // Failing to open the folder skips the sync without an error.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool LoadFile()
{
    SetCheckpoint(kFileID, __LINE__);
    WriteLog("Loading highscore data...", -1);
    if (!tsr::FileExists(kHighscoreFile)) {
        SetNoResult();
        return false;
    }
    tsr::UniqueFile file = tsr::OpenFile(kHighscoreFile, "rb");
    EHS_CHECK(file != nullptr, EHS_GAME, "Can't open file kelpiehs.dat!");

    std::string name;
    int c = 0;
    // Stops at the zero byte or at the end of the file; c tells the two cases apart.
    while ((c = std::fgetc(file.get())) != EOF && c != 0)
        name.push_back(static_cast<char>(c));
    if (c == EOF) {
        WriteLog("kelpiehs.dat ends inside the player name; no best result loaded.", LOG_WARNING);
        SetNoResult();
        return false;
    }
    // A file that starts with its zero byte has an empty name and is refused.
    EHS_CHECK(!name.empty(), EHS_GAME, "Error in LoadFile: Invalid player name!");

    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file.get()) != 4) {
        WriteLog("kelpiehs.dat ends inside the best result; no best result loaded.", LOG_WARNING);
        SetNoResult();
        return false;
    }
    // Little-endian bytes 0x2A 0 0 0 give 42.
    const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                                static_cast<uint32_t>(bytes[2]) << 16 |
                                                static_cast<uint32_t>(bytes[3]) << 24);
    // The result must be positive, so a stored 0 is refused.
    EHS_CHECK(result > 0, EHS_GAME, "Error in LoadFile: Invalid count moves!");
    PlayerName = name;
    BestResult = result;
    return true;
}

void SaveFile()
{
    SetCheckpoint(kFileID, __LINE__);
    const std::filesystem::path target = tsr::ResolvePath(kHighscoreFile);
    std::filesystem::path temp = target;
    temp += ".new";

    std::string bytes = PlayerName;
    bytes.push_back('\0');
    const uint32_t result = static_cast<uint32_t>(BestResult);
    // For example, the name "Ann" with a result of 300 becomes "Ann", a zero byte, and then 0x2C
    // 0x01 0x00 0x00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((result >> shift) & 0xFF));

    bool ok = false;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        // Repeats after partial writes and stops at an error or at a zero-length write.
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ok = done == bytes.size() && fsync(fd) == 0;
        // close runs even after an earlier failure, because it is evaluated before ok.
        ok = close(fd) == 0 && ok;
        ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
        if (!ok)
            std::remove(temp.c_str());
    }
    EHS_CHECK(ok, EHS_GAME, "Can't writing file kelpiehs.dat!");
    // Runs only when the check above has passed.
    SyncFolder(target);
}

void LoadBestResult()
{
    SetCheckpoint(kFileID, __LINE__);
    if (!LoadFile()) {
        // With no readable result the tile receives command 2; after a load it receives command 1
        // and the name and count.
        GuiCommand("TILE_MW_BESTRESULT", 2);
        return;
    }
    GuiCommand("TILE_MW_BESTRESULT", 1);
    GuiSetText("L_MW_BESTRESULT_NAME", PlayerName);
    GuiSetText("L_MW_BESTRESULT_MOVES", std::to_string(BestResult));
}

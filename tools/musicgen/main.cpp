// musicgen SCORE OUT.xm: writes the tracker module of a score.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/musicgen/musicgen.h"

// Reads the whole score file named by the first argument as text, parses it into a Song, and
// writes the bytes from WriteXM to the second path. A wrong argument count returns 2. An
// unreadable score, a parse error (printed with the parser's "line N: what" message) or a failed
// write returns 1. On success it prints the pattern and order counts and the playing time of one
// pass.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: musicgen SCORE OUT.xm\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "musicgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    tsr::musicgen::Song song;
    std::string error;
    if (!tsr::musicgen::ParseScore(text.str(), song, &error)) {
        std::fprintf(stderr, "musicgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = tsr::musicgen::WriteXM(song);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "musicgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu patterns, %zu orders, %.1f s\n", argv[2], song.patterns.size(), song.order.size(),
                tsr::musicgen::SongSeconds(song));
    return 0;
}

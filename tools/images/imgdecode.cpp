// Decodes image files with the engine's decoder (PNG, JPEG, BMP, TGA).
//
//   imgdecode FILE OUT.rgba     writes the pixels as 8-bit RGBA rows, prints "W H"
//   imgdecode --batch           reads file names, one a line, from standard input;
//                               answers each with "OK W H\n" and the W*H*4 bytes,
//                               or "ERR reason\n"
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image/tsr_image.h"

namespace {

bool DecodeFile(const std::string& path, tsr::image::Image& img, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return tsr::image::Decode(bytes.data(), bytes.size(), img, &error);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--batch") {
        std::string path;
        while (std::getline(std::cin, path)) {
            tsr::image::Image img;
            std::string error;
            if (DecodeFile(path, img, error)) {
                std::printf("OK %d %d\n", img.width, img.height);
                std::fwrite(img.rgba.data(), 1, img.rgba.size(), stdout);
            } else {
                std::printf("ERR %s\n", error.empty() ? "refused" : error.c_str());
            }
            std::fflush(stdout);
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgdecode FILE OUT.rgba | imgdecode --batch\n");
        return 2;
    }
    tsr::image::Image img;
    std::string error;
    if (!DecodeFile(argv[1], img, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(img.rgba.data()),
                                                   std::streamsize(img.rgba.size()));
    std::printf("%d %d\n", img.width, img.height);
    return 0;
}

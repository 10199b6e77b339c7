// Real-world image files: tests/tex/realworld/ holds one small picture of
// our own art written by real encoders (ImageMagick, netpbm, cjpeg) in
// every layout of PNG, JPEG, BMP and TGA the engine reads, made by
// tools/images/make_realworld.sh, with ImageMagick's decode of each as the
// reference. Each file is one case: the engine's generic decoder (the one
// textures use) must give the reference's size and pixels; exactly, except
// where manifest.tsv allows a difference (the 5- and 6-bit channels of
// 16-bit bitmaps, whose widening to 8 bits has two conventions). The
// script's header tells where ImageMagick is set apart from its defaults.
//
// png_rgb16.png and png_rgba16.png (16-bit, no gAMA, sRGB, iCCP or cHRM)
// guard PNG_IMAGE_FLAG_16BIT_sRGB: without it libpng takes their samples
// as linear light and brightens them. png_rgba16_adam7.png guards the
// interlaced 16-bit path around libpng's simplified reader.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/tsr_test_files.h"
#include "platform/image/tsr_image.h"

using namespace tsr::image;
namespace fs = std::filesystem;

namespace {

fs::path Folder()
{
    const char* src = std::getenv("TSR_SOURCE_DIR");
    return fs::path(src ? src : ".") / "tests" / "tex" / "realworld";
}

struct RealFile {
    std::string name;
    int width = 0;
    int height = 0;
    std::string reference;
    int maxDifference = 0;
    std::string what;
};

// gtest names a failing case by its parameter.
void PrintTo(const RealFile& f, std::ostream* os) { *os << f.name; }

// manifest.tsv: file, width, height, reference, max difference, what it
// is, its header; '#' starts a comment line.
std::vector<RealFile> ReadManifest()
{
    std::vector<RealFile> files;
    std::istringstream in(tsrtest::ReadFile(Folder() / "manifest.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cols;
        std::istringstream fields(line);
        for (std::string c; std::getline(fields, c, '\t');)
            cols.push_back(c);
        if (cols.size() < 6)
            continue;
        files.push_back({cols[0], std::atoi(cols[1].c_str()), std::atoi(cols[2].c_str()), cols[3],
                         std::atoi(cols[4].c_str()), cols[5]});
    }
    return files;
}

// The whole of a gzip file, inflated; empty on any error.
std::string Gunzip(const std::string& packed)
{
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    std::string out;
    char buf[1 << 14];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

FileType TypeOfName(const std::string& name)
{
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".png")
        return FileType::PNG;
    if (ext == ".jpg")
        return FileType::JPEG;
    if (ext == ".bmp")
        return FileType::BMP;
    if (ext == ".tga")
        return FileType::TGA;
    return FileType::Unknown;
}

class RealWorldImage : public ::testing::TestWithParam<RealFile> {};

TEST_P(RealWorldImage, DecodesAsImageMagickDoes)
{
    const RealFile& f = GetParam();
    SCOPED_TRACE(f.name + ": " + f.what);
    const std::string bytes = tsrtest::ReadFile(Folder() / f.name);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << (Folder() / f.name);
    const std::string ref = Gunzip(tsrtest::ReadFile(Folder() / f.reference));
    ASSERT_EQ(ref.size(), size_t(f.width) * f.height * 4) << "reference " << f.reference;

    EXPECT_EQ(DetectType(bytes.data(), bytes.size()), TypeOfName(f.name));
    Image out;
    std::string err;
    ASSERT_TRUE(Decode(bytes.data(), bytes.size(), out, &err)) << err;
    ASSERT_EQ(out.width, f.width);
    ASSERT_EQ(out.height, f.height);
    ASSERT_EQ(out.rgba.size(), ref.size());

    int worst = 0;
    size_t differing = 0, first = ref.size();
    for (size_t i = 0; i < ref.size(); ++i) {
        const int d = std::abs(int(out.rgba[i]) - int(uint8_t(ref[i])));
        if (d > 0) {
            ++differing;
            first = std::min(first, i);
        }
        worst = std::max(worst, d);
    }
    if (worst > f.maxDifference) {
        const size_t texel = first / 4;
        ADD_FAILURE() << differing << " of " << ref.size() << " values differ, by up to " << worst << " (allowed "
                      << f.maxDifference << "); first at texel " << texel % size_t(f.width) << ","
                      << texel / size_t(f.width) << " channel " << first % 4 << ": " << int(out.rgba[first])
                      << " instead of " << int(uint8_t(ref[first]));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RealWorldImage, ::testing::ValuesIn(ReadManifest()), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return n;
});

// The manifest and the folder agree, and the set covers what it is for.
TEST(RealWorldImages, ManifestListsEveryFileAndEveryKind)
{
    const auto files = ReadManifest();
    ASSERT_GE(files.size(), 40u) << "manifest in " << Folder();
    std::set<std::string> listed, refs;
    std::set<FileType> kinds;
    for (const auto& f : files) {
        listed.insert(f.name);
        refs.insert(f.reference);
        kinds.insert(TypeOfName(f.name));
        EXPECT_TRUE(fs::exists(Folder() / f.reference)) << f.reference;
        EXPECT_GE(f.width, 32);
        EXPECT_GE(f.height, 24);
    }
    EXPECT_EQ(kinds, (std::set<FileType>{FileType::PNG, FileType::JPEG, FileType::BMP, FileType::TGA}));
    for (const char* must : {"png_rgb16.png", "png_rgba16.png", "png_rgba16_adam7.png", "png_palette8_trns.png",
                             "png_rgba8_adam7.png", "jpeg_420.jpg", "jpeg_progressive.jpg", "jpeg_cmyk.jpg",
                             "bmp_32_v5_alpha.bmp", "bmp_8_rle.bmp", "tga_32_rle.tga"})
        EXPECT_TRUE(listed.count(must)) << must;
    for (const auto& entry : fs::directory_iterator(Folder())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "manifest.tsv") {
            EXPECT_TRUE(listed.count(name)) << name << " is not in the manifest";
        }
    }
    for (const auto& entry : fs::directory_iterator(Folder() / "ref"))
        EXPECT_TRUE(refs.count("ref/" + entry.path().filename().string())) << entry.path() << " is not used";
}

} // namespace

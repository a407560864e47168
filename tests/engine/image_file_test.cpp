/*
 * Tests three helpers: is_safe_relative_path on path strings, is_regular_file on real paths, and
 * read_image_size on small files whose headers give a size, are cut short or match no known
 * format. The fixture makes a fresh temporary directory for each test; write() records each file
 * it creates there, and TearDown deletes those files before removing the directory.
 */
#include "engine/image_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place and returns null on failure, so dir is
        // only set from a directory that was created.
        char tmpl[] = "/tmp/tintwell-image-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override
    {
        for (const std::string& f : files)
            std::remove(f.c_str());
        // rmdir only removes an empty directory, so the files recorded by write must go first.
        rmdir(dir.c_str());
    }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files.push_back(path);
        return path;
    }
    std::string dir;
    std::vector<std::string> files;
};

TEST(SafePathTest, OnlyRelativePathsWithoutParentComponents)
{
    struct Case {
        const char* path;
        bool safe;
    };
    // Two dots only count as a whole path component: "a..b.png" and "..a/b" pass, while ".." at
    // the start, middle or end fails, as do empty and absolute paths.
    const Case cases[] = {
        {"brush.png", true},    {"data/brushes/a.png", true},
        {"./a.png", true},      {"a..b.png", true},
        {"..a/b", true},        {"", false},
        {"/etc/passwd", false}, {"..", false},
        {"../a.png", false},    {"data/../../a.png", false},
        {"data/..", false},     {"a/../b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_safe_relative_path(c.path), c.safe) << c.path;
    // The seven-byte string keeps its NUL, so the parent component after it must still be
    // rejected.
    EXPECT_FALSE(is_safe_relative_path(std::string("a\0/../b", 7)));
}

TEST_F(ImageFileTest, RegularFilesOnly)
{
    // A written file counts; the directory and a path that does not exist do not.
    EXPECT_TRUE(is_regular_file(write("x.bin", {1, 2, 3})));
    EXPECT_FALSE(is_regular_file(dir));
    EXPECT_FALSE(is_regular_file(dir + "/missing"));
}

TEST_F(ImageFileTest, SizesFromHeaders)
{
    // Signature, IHDR of 5000 x 7 (CRCs are the decoder's business), IEND.
    const std::vector<unsigned char> ihdr = {
        0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
        0,    0x13, 0x88, 0,   0,    0,    7,    8,    2, 0, 0, 0,  1,   2,   3,   4};
    const std::vector<unsigned char> iend = {0,   0,   0,    0,    'I',  'E',
                                             'N', 'D', 0xae, 0x42, 0x60, 0x82};
    const std::vector<unsigned char> idat_cut = {0, 0, 0, 100, 'I', 'D', 'A', 'T', 1, 2, 3};
    // The first vector is taken by value, so joining never changes the vectors passed in.
    auto join = [](std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<unsigned char> png = join(ihdr, iend);
    std::vector<unsigned char> bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    bmp[18] = 0x01;  // width 4097
    bmp[19] = 0x10;
    bmp[22] = 0xfe;  // height -2: top-down
    bmp[23] = bmp[24] = bmp[25] = 0xff;
    // GIF: screen 10 x 10, global table of 2 entries, one extension, then a 300 x 5000 frame.
    std::vector<unsigned char> gif = {
        'G',  'I',  'F', '8', '9', 'a', 10, 0, 10,   0, 0x80, 0, 0, 0,    0,    0,    1,    1, 1,
        0x21, 0xf9, 4,   0,   0,   0,   0,  0, 0x2c, 0, 0,    0, 0, 0x2c, 0x01, 0x88, 0x13, 0};
    // JPEG: an APP0 segment, then SOF0 with height 600, width 800.
    std::vector<unsigned char> jpg = {0xff, 0xd8, 0xff, 0xe0, 0,    4,    'J',  'F',  0xff,
                                      0xc0, 0,    11,   8,    0x02, 0x58, 0x03, 0x20, 3};
    std::vector<unsigned char> tga(18, 0);
    tga[12] = 0x10;  // width 4112
    tga[13] = 0x10;
    tga[14] = 3;

    struct Case {
        std::string path;
        ImageHeader result;
        long width, height;
    };
    // A .tga name, in either case, is read as TGA even when its bytes are a PNG's, and a BMP
    // height stored as -2 is reported as 2.
    const Case cases[] = {
        {write("a.png", png), ImageHeader::SIZE_KNOWN, 5000, 7},
        {write("a.bmp", bmp), ImageHeader::SIZE_KNOWN, 4097, 2},
        {write("a.gif", gif), ImageHeader::SIZE_KNOWN, 300, 5000},
        {write("a.jpg", jpg), ImageHeader::SIZE_KNOWN, 800, 600},
        // SDL_image decodes a ".tga" as TGA whatever its first bytes are
        {write("a.TGA", tga), ImageHeader::SIZE_KNOWN, 4112, 3},
        {write("png.tga", png), ImageHeader::SIZE_KNOWN, 0x4849, 0x5244},
        {write("short.png", std::vector<unsigned char>(png.begin(), png.begin() + 12)),
         ImageHeader::MALFORMED, 0, 0},
        // The decoder would read past the end of these without noticing.
        {write("no-end.png", ihdr), ImageHeader::MALFORMED, 0, 0},
        {write("cut-chunk.png", join(ihdr, idat_cut)), ImageHeader::MALFORMED, 0, 0},
        {write("chunk-past-end.png", join(join(ihdr, {0x80, 0, 0, 0, 'I', 'D', 'A', 'T'}), iend)),
         ImageHeader::MALFORMED, 0, 0},
        {write("short.bmp", {'B', 'M', 0, 0}), ImageHeader::MALFORMED, 0, 0},
        {write("cut.jpg", {0xff, 0xd8, 0xff, 0xe0, 0, 40, 1}), ImageHeader::MALFORMED, 0, 0},
        {write("cut.gif", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21}),
         ImageHeader::MALFORMED, 0, 0},
        {write("a.xpm", {'/', '*', ' ', 'X', 'P', 'M'}), ImageHeader::UNKNOWN, 0, 0},
    };
    // w and h are only compared when the size is known; MALFORMED and UNKNOWN cases check only the
    // result.
    for (const Case& c : cases) {
        long w = 0;
        long h = 0;
        EXPECT_EQ(read_image_size(c.path, w, h), c.result) << c.path;
        if (c.result == ImageHeader::SIZE_KNOWN) {
            EXPECT_EQ(w, c.width) << c.path;
            EXPECT_EQ(h, c.height) << c.path;
        }
    }
}

}  // namespace

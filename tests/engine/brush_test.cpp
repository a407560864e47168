#include "engine/brush.h"
#include "engine/surface.h"
#include "tests/support/files.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(BrushTest, Defaults)
{
    Brush b;
    EXPECT_EQ(b.tool, 1);
    EXPECT_EQ(b.filename(), "");
    EXPECT_EQ(b.image(), nullptr);
    ASSERT_NE(b.mask(), nullptr);
    EXPECT_EQ(b.mask()->width, 21);
    EXPECT_EQ(b.mask()->height, 21);
    EXPECT_EQ(b.color, Color(0, 0, 0));
    EXPECT_EQ(b.opacity, 128);
    EXPECT_EQ(b.spacing_factor, 1.0f);
    EXPECT_EQ(b.spacing(), 1.75f);
    EXPECT_EQ(b.size(), 21);
    EXPECT_EQ(b.shape.kind, 0);
    EXPECT_EQ(b.shape.radius, 10.0f);
    EXPECT_EQ(b.shape.spikes, 2);
    EXPECT_EQ(b.shape.hardness, 0.5f);
    EXPECT_EQ(b.shape.aspect_ratio, 1.0f);
    EXPECT_EQ(b.shape.angle, 0.0f);
}

TEST(BrushTest, SizeIsTheLargerSide)
{
    Brush b;
    b.set_mask(std::make_unique<GrayscaleBuffer>(7, 31, 0));
    EXPECT_EQ(b.size(), 31);
    EXPECT_EQ(b.spacing(), 7.0f / 12.0f);
}

TEST(BrushTest, WithoutAMask)
{
    Brush b;
    b.shape.kind = 3;
    b.set_mask(b.shape.generate());
    EXPECT_EQ(b.mask(), nullptr);
    EXPECT_EQ(b.size(), 0);
    EXPECT_GT(b.spacing(), 0.0f);
}

std::vector<uint8_t> mask_values(const Brush& b)
{
    const GrayscaleBuffer* m = b.mask();
    return m ? std::vector<uint8_t>(m->data.get(), m->data.get() + size_t(m->width) * m->height)
             : std::vector<uint8_t>();
}

TEST(BrushTest, ADroppedGeneratedMaskIsMadeAgainWithTheSameValues)
{
    Brush b;
    b.shape.kind = 2;
    b.shape.radius = 7.5f;
    b.shape.spikes = 5;
    b.shape.hardness = 0.3f;
    b.shape.aspect_ratio = 1.7f;
    b.shape.angle = 33;
    b.set_mask(b.shape.generate());
    const std::vector<uint8_t> values = mask_values(b);
    const int size = b.size();
    const float spacing = b.spacing();
    EXPECT_EQ(b.held_bytes(), values.size());

    b.drop_mask();
    EXPECT_TRUE(b.mask_dropped());
    EXPECT_EQ(b.mask(), nullptr);
    EXPECT_EQ(b.held_bytes(), 0u);
    ASSERT_TRUE(b.restore_mask());
    EXPECT_FALSE(b.mask_dropped());
    EXPECT_EQ(mask_values(b), values);
    EXPECT_EQ(b.size(), size);
    EXPECT_EQ(b.spacing(), spacing);
    EXPECT_TRUE(b.restore_mask()) << "a brush that holds its mask keeps it";
    EXPECT_EQ(mask_values(b), values);

    b.drop_mask();
    b.set_mask(std::make_unique<GrayscaleBuffer>(3, 3, 9));
    EXPECT_FALSE(b.mask_dropped()) << "a new mask ends the drop";
}

TEST(BrushTest, ABrushWithoutAMaskHasNothingToDrop)
{
    Brush b;
    b.shape.kind = 3;
    b.set_mask(b.shape.generate());
    b.drop_mask();
    EXPECT_FALSE(b.mask_dropped());
    EXPECT_FALSE(b.restore_mask());
    EXPECT_EQ(b.held_bytes(), 0u);
}

// Brush images are opened relative to the working directory, as the client does.
class BrushLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        in_dir.emplace(dir);
        ASSERT_EQ(mkdir("sub", 0700), 0);
    }
    void TearDown() override { SDL_Quit(); }
    // A w x h 24-bit BMP, every pixel (v, v, v).
    void write_bmp(const std::string& name, int w, int h, Uint8 v)
    {
        const SurfacePtr s(SDL_CreateRGBSurface(0, w, h, 24, 0xff, 0xff00, 0xff0000, 0));
        ASSERT_TRUE(s);
        SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, v, v, v));
        ASSERT_EQ(SDL_SaveBMP(s.get(), name.c_str()), 0);
    }
    std::string load_output(Brush& b, const std::string& name)
    {
        testing::internal::CaptureStdout();
        b.load(name);
        return testing::internal::GetCapturedStdout();
    }
    test_support::TempDir temp;
    const std::string dir = temp.path();
    std::optional<test_support::WorkingFolder> in_dir;

    // Each name is refused with its line and leaves a fresh brush as it was.
    void expect_refused(const std::vector<std::string>& names)
    {
        Brush b;
        const GrayscaleBuffer* mask = b.mask();
        for (const std::string& name : names) {
            EXPECT_EQ(load_output(b, name), "# ERROR: Couldn't load file " + name + "\n") << name;
            EXPECT_EQ(b.mask(), mask) << name;
            EXPECT_EQ(b.filename(), "") << name;
            EXPECT_EQ(b.image(), nullptr) << name;
        }
    }
};

TEST_F(BrushLoadTest, LoadsAnImageIntoTheMask)
{
    write_bmp("sub/dark.bmp", 3, 2, 0);
    Brush b;
    b.tool = 0;
    b.color = Color(1, 2, 3);
    b.opacity = 99;
    EXPECT_EQ(load_output(b, "sub/dark.bmp"), "");
    EXPECT_EQ(b.filename(), "sub/dark.bmp");
    ASSERT_NE(b.image(), nullptr);
    ASSERT_NE(b.mask(), nullptr);
    EXPECT_EQ(b.mask()->width, 3);
    EXPECT_EQ(b.mask()->height, 2);
    EXPECT_EQ(b.mask()->at(2, 1), 255);
    EXPECT_EQ(b.tool, 0);
    EXPECT_EQ(b.color, Color(1, 2, 3));
    EXPECT_EQ(b.opacity, 99);
    EXPECT_EQ(b.shape.radius, 10.0f);

    write_bmp("grey.bmp", 4096, 1, 128);  // the largest side accepted
    EXPECT_EQ(load_output(b, "grey.bmp"), "");
    EXPECT_EQ(b.filename(), "grey.bmp");
    EXPECT_EQ(b.size(), 4096);
    EXPECT_EQ(b.mask()->at(4095, 0), 127);
}

TEST_F(BrushLoadTest, RefusedNamesChangeNothing)
{
    write_bmp("sub/ok.bmp", 2, 2, 0);
    write_bmp("wide.bmp", 4097, 1, 0);
    write_bmp("tall.bmp", 1, 4097, 0);
    FILE* f = std::fopen("sub/fake.bmp", "wb");
    std::fputs("BM", f);
    std::fclose(f);
    const std::string absolute = dir + "/sub/ok.bmp";
    expect_refused({"missing.png", absolute, "../" + dir.substr(dir.rfind('/') + 1) + "/sub/ok.bmp",
                    "sub/../sub/ok.bmp", "sub", "", "wide.bmp", "tall.bmp", "sub/fake.bmp"});
}

// What the programs wrote differs from client to client: a brush read from
// there would paint differently in each, however its name is spelt.
TEST_F(BrushLoadTest, NothingInTheFoldersTheProgramsWriteIsOpened)
{
    ASSERT_EQ(mkdir("images", 0755), 0);
    ASSERT_EQ(mkdir("sessions", 0755), 0);
    ASSERT_EQ(mkdir("store", 0755), 0);
    write_bmp("images/canvas-1.png", 3, 3, 0);
    write_bmp("sessions/log.bmp", 3, 3, 0);
    write_bmp("store/kept.bmp", 3, 3, 0);
    ASSERT_EQ(symlink("images", "pictures"), 0);
    ASSERT_EQ(symlink("images/canvas-1.png", "brush.bmp"), 0);
    ASSERT_EQ(symlink("../sessions", "sub/logs"), 0);
    expect_refused({"images/canvas-1.png", "./images/canvas-1.png", "images//canvas-1.png",
                    "images/./canvas-1.png", "pictures/canvas-1.png", "brush.bmp",
                    "sessions/log.bmp", "sub/logs/log.bmp", "images"});

    // A folder of that name that is only a link to another: that other one.
    ASSERT_EQ(rename("images", "old-images"), 0);
    ASSERT_EQ(symlink("store", "images"), 0);
    Brush b;
    EXPECT_EQ(load_output(b, "store/kept.bmp"), "# ERROR: Couldn't load file store/kept.bmp\n");
    EXPECT_EQ(load_output(b, "old-images/canvas-1.png"), "");
    EXPECT_EQ(b.filename(), "old-images/canvas-1.png");
}

TEST_F(BrushLoadTest, ADroppedImageBrushIsLoadedAgainFromItsFile)
{
    write_bmp("sub/ink.bmp", 5, 4, 60);
    Brush b;
    ASSERT_EQ(load_output(b, "sub/ink.bmp"), "");
    const std::vector<uint8_t> values = mask_values(b);
    ASSERT_NE(b.image(), nullptr);
    EXPECT_EQ(b.held_bytes(), values.size() + size_t(b.image()->h) * b.image()->pitch);

    b.drop_mask();
    EXPECT_EQ(b.image(), nullptr);
    EXPECT_EQ(b.held_bytes(), 0u);
    EXPECT_EQ(b.filename(), "sub/ink.bmp");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(b.restore_mask());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(b.image(), nullptr);
    EXPECT_EQ(mask_values(b), values);

    // A file gone since: said as a load says it, and the brush stays dropped
    // until the file is back.
    b.drop_mask();
    ASSERT_EQ(std::rename("sub/ink.bmp", "sub/ink.bak"), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(b.restore_mask());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "# ERROR: Couldn't load file sub/ink.bmp\n");
    EXPECT_TRUE(b.mask_dropped());
    EXPECT_EQ(b.mask(), nullptr);
    ASSERT_EQ(std::rename("sub/ink.bak", "sub/ink.bmp"), 0);
    EXPECT_TRUE(b.restore_mask());
    EXPECT_EQ(mask_values(b), values);

    // The image left beside a generated mask is not needed again.
    b.image_file.clear();
    b.set_mask(b.shape.generate());
    const std::vector<uint8_t> generated = mask_values(b);
    b.drop_mask();
    EXPECT_TRUE(b.restore_mask());
    EXPECT_EQ(b.image(), nullptr);
    EXPECT_EQ(mask_values(b), generated);
}

// Image files in every format SDL_image decodes, each cut short or claiming a
// size far beyond the limit. Only the header bytes a decoder reads first are
// written; what follows is missing.

std::string le16(unsigned v)
{
    return {char(v & 0xff), char(v >> 8 & 0xff)};
}
std::string le32(uint32_t v)
{
    return le16(v & 0xffff) + le16(v >> 16);
}
std::string be16(unsigned v)
{
    return {char(v >> 8 & 0xff), char(v & 0xff)};
}
std::string be32(uint32_t v)
{
    return be16(v >> 16) + be16(v & 0xffff);
}

uint32_t crc32_of(const std::string& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The signature and a well-formed IHDR of an 8-bit RGB image; no image data.
std::string png_header(uint32_t w, uint32_t h)
{
    const std::string ihdr = "IHDR" + be32(w) + be32(h) + std::string("\x08\x02\0\0\0", 5);
    return "\x89PNG\r\n\x1a\n" + be32(13) + ihdr + be32(crc32_of(ihdr));
}

std::string png_end()
{
    return be32(0) + "IEND" + be32(crc32_of("IEND"));
}

// File header and a 40-byte info header of a 24-bit image; no rows.
std::string bmp_header(int32_t w, int32_t h)
{
    return "BM" + le32(54 + 100) + le32(0) + le32(54) + le32(40) + le32(uint32_t(w)) +
           le32(uint32_t(h)) + le16(1) + le16(24) + le32(0) + le32(0) + le32(0) + le32(0) +
           le32(0) + le32(0);
}

// A screen and its first frame, both w x h, with a two-colour table; the
// image data stops after its first byte.
std::string gif_header(unsigned w, unsigned h)
{
    return "GIF89a" + le16(w) + le16(h) + std::string("\x80\0\0", 3) + std::string(6, '\0') + "," +
           le16(0) + le16(0) + le16(w) + le16(h) + std::string("\0\x02\x05", 3);
}

// SOI, a baseline frame header and the end marker: no scan.
std::string jpeg_header(unsigned w, unsigned h)
{
    return std::string("\xff\xd8\xff\xc0", 4) + be16(11) + "\x08" + be16(h) + be16(w) +
           std::string("\x01\x01\x11\0\xff\xd9", 6);
}

// An uncompressed 24-bit TGA header; SDL_image takes any ".tga" as TGA.
std::string tga_header(unsigned w, unsigned h)
{
    return std::string("\0\0\x02", 3) + std::string(9, '\0') + le16(w) + le16(h) + "\x18\x20";
}

// An icon directory of one entry pointing at a 32-bit bitmap header of w x h
// (its height doubled for the mask, as in icon files).
std::string icon_header(unsigned type, int32_t w, int32_t h)
{
    return le16(0) + le16(type) + le16(1) + std::string("\0\0\0\0", 4) + le16(1) + le16(32) +
           le32(40 + uint32_t(w) * uint32_t(h) * 4) + le32(22) + le32(40) + le32(uint32_t(w)) +
           le32(uint32_t(2 * h)) + le16(1) + le16(32) + std::string(24, '\0');
}

std::string lbm_header(unsigned w, unsigned h)
{
    const std::string bmhd = be16(w) + be16(h) + std::string(4, '\0') +
                             std::string("\x08\0\0\0", 4) + be16(0) + "\x0a\x0b" + be16(w) +
                             be16(h);
    return "FORM" + be32(4 + 8 + 20 + 8 + 48) + "ILBM" + "BMHD" + be32(20) + bmhd + "BODY" +
           be32(48);
}

// ZSoft, version 5, run-length, 8 bits, one plane, window w x h.
std::string pcx_header(unsigned w, unsigned h)
{
    std::string header = std::string("\x0a\x05\x01\x08", 4) + le16(0) + le16(0) + le16(w - 1) +
                         le16(h - 1) + le16(72) + le16(72) + std::string(48, '\0') + "\0\x01" +
                         le16(w) + le16(1);
    header.resize(128, '\0');
    return header;
}

// A little-endian TIFF whose one directory gives the size and points at
// strips that are not there.
std::string tiff_header(uint32_t w, uint32_t h)
{
    auto entry = [](unsigned tag, unsigned type, uint32_t value) {
        return le16(tag) + le16(type) + le32(1) + le32(value);
    };
    return "II" + le16(42) + le32(8) + le16(8) + entry(256, 4, w) + entry(257, 4, h) +
           entry(258, 3, 8) + entry(259, 3, 1) + entry(262, 3, 1) + entry(273, 4, 4000) +
           entry(278, 4, h) + entry(279, 4, w * h) + le32(0);
}

std::string xcf_header(uint32_t w, uint32_t h)
{
    return std::string("gimp xcf file\0", 14) + be32(w) + be32(h) + be32(0);
}

std::string xv_header(unsigned w, unsigned h)
{
    return "P7 332\n#END_OF_COMMENTS\n" + std::to_string(w) + " " + std::to_string(h) + " 255\n";
}

// A lossy WebP of one VP8 key frame of w x h; the frame data stops there.
std::string webp_header(unsigned w, unsigned h)
{
    const std::string frame = std::string("\x50\x02\x00\x9d\x01\x2a", 6) + le16(w) + le16(h);
    return "RIFF" + le32(4 + 8 + 600) + "WEBP" + "VP8 " + le32(600) + frame;
}

std::string xpm(const std::string& size, int rows)
{
    std::string text = "/* XPM */\nstatic const char *v[] = {\n\"" + size +
                       "\",\n\"  c black\",\n\". c white\",\n";
    for (int i = 0; i < rows; ++i)
        text += "\"    \",\n";
    return text + "};\n";
}

using Recogniser = int (*)(SDL_RWops*);

struct ImageFixture {
    std::string name;
    std::string bytes;
    Recogniser format;  // SDL_image's own test of the format; null for TGA
    int loads_as;       // the side of the image it gives, 0 when refused
};

std::vector<ImageFixture> truncated_and_oversized_images()
{
    const std::string cut_xpm = xpm("4 4 2 1 ", 4).substr(0, 120);  // inside the pixel rows
    // The GIF and TGA decoders finish a cut image with what they have; its
    // size is the one the header gave and that was checked.
    return {
        {"cut.png", png_header(4, 4), IMG_isPNG, 0},
        {"big.png", png_header(5000, 5000) + png_end(), IMG_isPNG, 0},
        {"cut.bmp", bmp_header(4, 4) + "\x01\x02", IMG_isBMP, 0},
        {"big.bmp", bmp_header(5000, -5000), IMG_isBMP, 0},
        {"cut.gif", gif_header(4, 4), IMG_isGIF, 4},
        {"big.gif", gif_header(5000, 5000), IMG_isGIF, 0},
        {"cut.jpg", jpeg_header(4, 4), IMG_isJPG, 0},
        {"big.jpg", jpeg_header(5000, 5000), IMG_isJPG, 0},
        {"cut.tga", tga_header(4, 4) + "\x01\x02\x03", nullptr, 4},
        {"big.tga", tga_header(5000, 5000) + "\x01\x02\x03", nullptr, 0},
        {"cut.cur", icon_header(2, 4, 4).substr(0, 30), IMG_isCUR, 0},
        {"big.cur", icon_header(2, 5000, 5000), IMG_isCUR, 0},
        {"cut.ico", icon_header(1, 4, 4).substr(0, 30), IMG_isICO, 0},
        {"big.ico", icon_header(1, 5000, 5000), IMG_isICO, 0},
        {"cut.lbm", lbm_header(4, 4), IMG_isLBM, 0},
        {"big.lbm", lbm_header(5000, 5000), IMG_isLBM, 0},
        {"cut.pcx", pcx_header(4, 4) + "\xc1", IMG_isPCX, 0},
        {"big.pcx", pcx_header(5000, 5000), IMG_isPCX, 0},
        {"cut.ppm", "P6\n4 4\n255\n\x01\x02", IMG_isPNM, 0},
        {"big.pgm", "P5\n5000 5000\n255\n\x01", IMG_isPNM, 0},
        {"cut.tif", tiff_header(4, 4), IMG_isTIF, 0},
        {"big.tif", tiff_header(5000, 5000), IMG_isTIF, 0},
        {"cut.xcf", xcf_header(4, 4), IMG_isXCF, 0},
        {"big.xcf", xcf_header(5000, 5000), IMG_isXCF, 0},
        {"cut.xpm", cut_xpm, IMG_isXPM, 0},
        {"big.xpm", xpm("5000 5000 2 1 ", 1), IMG_isXPM, 0},
        {"whole.xpm", xpm("4 4 2 1 ", 4), IMG_isXPM, 0},
        {"cut.xv", xv_header(4, 4) + "\x01", IMG_isXV, 0},
        {"big.xv", xv_header(5000, 5000) + "\x01", IMG_isXV, 0},
        {"cut.webp", webp_header(4, 4), IMG_isWEBP, 0},
        {"big.webp", webp_header(5000, 5000), IMG_isWEBP, 0},
    };
}

// Only PNG, BMP, GIF, JPEG and TGA have their size read before the decoder
// allocates: every other format is refused unread, even a whole file, and
// the five refuse what is too large, a PNG cut short, and what their decoder
// cannot finish.
// Without that, the cut XPM crashes the loader and the large XCF never
// returns. An image brush must come through every refusal as it was.
TEST_F(BrushLoadTest, TruncatedAndOversizedImagesOfEveryFormat)
{
    write_bmp("sub/ok.bmp", 2, 3, 0);
    Brush b;
    for (const ImageFixture& f : truncated_and_oversized_images()) {
        FILE* out = std::fopen(f.name.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
        std::fclose(out);
        if (f.format) {
            SDL_RWops* rw = SDL_RWFromFile(f.name.c_str(), "rb");
            ASSERT_TRUE(rw);
            EXPECT_TRUE(f.format(rw)) << f.name << " is not what SDL_image takes for its format";
            SDL_RWclose(rw);
        }
        ASSERT_EQ(load_output(b, "sub/ok.bmp"), "");
        const GrayscaleBuffer* mask = b.mask();
        const SDL_Surface* image = b.image();
        const std::string out_text = load_output(b, f.name);
        if (f.loads_as) {
            EXPECT_EQ(out_text, "") << f.name;
            EXPECT_EQ(b.filename(), f.name);
            EXPECT_EQ(b.size(), f.loads_as) << f.name;
            continue;
        }
        EXPECT_EQ(out_text, "# ERROR: Couldn't load file " + f.name + "\n") << f.name;
        EXPECT_EQ(b.filename(), "sub/ok.bmp") << f.name;
        EXPECT_EQ(b.mask(), mask) << f.name;
        EXPECT_EQ(b.image(), image) << f.name;
        EXPECT_EQ(b.size(), 3) << f.name;
    }
}

}  // namespace

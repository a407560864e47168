#include "engine/brush.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    b.set_mask(new GrayscaleBuffer(7, 31, 0));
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

// Brush images are opened relative to the working directory, as the client does.
class BrushLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        char tmpl[] = "/tmp/tintwell-brush-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(mkdir("sub", 0700), 0);
    }
    void TearDown() override
    {
        for (const std::string& f : files)
            std::remove(f.c_str());
        rmdir("sub");
        EXPECT_EQ(chdir(old_cwd), 0);
        rmdir(dir.c_str());
        SDL_Quit();
    }
    // A w x h 24-bit BMP, every pixel (v, v, v).
    void write_bmp(const std::string& name, int w, int h, Uint8 v)
    {
        SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 24, 0xff, 0xff00, 0xff0000, 0);
        ASSERT_TRUE(s);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, v, v, v));
        ASSERT_EQ(SDL_SaveBMP(s, name.c_str()), 0);
        SDL_FreeSurface(s);
        files.push_back(name);
    }
    std::string load_output(Brush& b, const std::string& name)
    {
        testing::internal::CaptureStdout();
        b.load(name);
        return testing::internal::GetCapturedStdout();
    }
    std::string dir;
    char old_cwd[4096];
    std::vector<std::string> files;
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
    files.push_back("sub/fake.bmp");
    FILE* f = std::fopen("sub/fake.bmp", "wb");
    std::fputs("BM", f);
    std::fclose(f);
    const std::string absolute = dir + "/sub/ok.bmp";
    const std::string names[] = {
        "missing.png",       absolute,   "../" + dir.substr(dir.rfind('/') + 1) + "/sub/ok.bmp",
        "sub/../sub/ok.bmp", "sub",      "",
        "wide.bmp",          "tall.bmp", "sub/fake.bmp",
    };
    Brush b;
    const GrayscaleBuffer* mask = b.mask();
    for (const std::string& name : names) {
        EXPECT_EQ(load_output(b, name), "# ERROR: Couldn't load file " + name + "\n") << name;
        EXPECT_EQ(b.mask(), mask) << name;
        EXPECT_EQ(b.filename(), "") << name;
        EXPECT_EQ(b.image(), nullptr) << name;
    }
}

}  // namespace

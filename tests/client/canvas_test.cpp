// The shared picture: committing strokes and what is told of them, clearing,
// reading pixels, drawing into the window and writing PNG files.
#include "client/canvas.h"
#include "client/globals.h"
#include "client/navigation.h"
#include "client/screen_buffer.h"
#include "tests/client/client_fixture.h"
#include "tests/client/loopback_peer.h"
#include "tests/client/paint_reference.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// The rectangle of canvas pixels that differ between two packed pictures,
// or an empty one.
Rect changed_bounds(const std::string& before, const std::string& after, int width)
{
    // The rectangle starts inverted so that the first changed pixel sets every side. Left stays
    // INT_MAX only when no byte differs.
    Rect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        // Pixels are packed at three bytes each, row after row, so byte 301 of a 100-wide picture
        // belongs to pixel 100 at (0, 1).
        const int pixel = static_cast<int>(i / 3);
        const int x = pixel % width, y = pixel / width;
        r = Rect(std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                 std::max(r.bottom, y + 1));
    }
    return r.left == INT_MAX ? Rect() : r;
}

// Each pixel gets bytes derived from its x and y and truncated to 8 bits, so a shifted or sheared
// copy shows up.
void fill_pattern(Canvas& c)
{
    SDL_Surface* s = c.surface.get();
    for (int y = 0; y < s->h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            // The surface holds three bytes per pixel, addressed through pitch because rows may be
            // padded.
            row[x * 3] = static_cast<uint8_t>(x);
            row[x * 3 + 1] = static_cast<uint8_t>(y * 7);
            row[x * 3 + 2] = static_cast<uint8_t>(x * 3 + y);
        }
    }
}

class CanvasTest : public ::testing::Test {
protected:
    // Each test assigns the canvas pointer it includes; deleting it here also covers tests an
    // assertion ended early.
    void TearDown() override
    {
        delete canvas;
        canvas = nullptr;
    }
};

TEST_F(CanvasTest, StartsBlackAndClearsToWhite)
{
    canvas = new Canvas(37, 5);
    // A new canvas is all zero bytes, and clear sets every byte to 0xff.
    EXPECT_EQ(packed_rgb(canvas->surface.get()), std::string(37 * 5 * 3, '\0'));
    canvas->clear();
    EXPECT_EQ(packed_rgb(canvas->surface.get()), std::string(37 * 5 * 3, '\xff'));
}

TEST_F(CanvasTest, GetPixelInsideAndOutside)
{
    canvas = new Canvas(40, 30);
    fill_pattern(*canvas);
    // The output is preset so that each miss can be seen to leave it untouched.
    uint8_t rgb[3] = {1, 2, 3};
    for (const auto& p :
         {std::pair<int, int>{-1, 0}, {40, 0}, {0, 30}, {0, -1}, {INT_MIN, INT_MAX}}) {
        EXPECT_FALSE(canvas->get_pixel(p.first, p.second, rgb));
        EXPECT_EQ(rgb[0], 1);
        EXPECT_EQ(rgb[1], 2);
        EXPECT_EQ(rgb[2], 3);
    }
    ASSERT_TRUE(canvas->get_pixel(39, 29, rgb));
    EXPECT_EQ(rgb[0], 39);
    EXPECT_EQ(rgb[1], static_cast<uint8_t>(29 * 7));
    EXPECT_EQ(rgb[2], static_cast<uint8_t>(39 * 3 + 29));
    // Reading a pixel leaves the surface's lock count at 0.
    EXPECT_EQ(canvas->surface->locked, 0);
}

TEST_F(CanvasTest, StrokeWithABrushWithoutMaskChangesNothing)
{
    canvas = new Canvas(50, 50);
    canvas->clear();
    Brush brush;
    // With no mask the brush stamps nothing, and the canvas stays white.
    brush.set_mask(nullptr);
    canvas->apply_stroke(make_stroke({{25, 25}}), brush);
    EXPECT_EQ(packed_rgb(canvas->surface.get()), std::string(50 * 50 * 3, '\xff'));
}

TEST_F(CanvasTest, StrokeAtTheCoordinateLimitsChangesNothing)
{
    canvas = new Canvas(50, 50);
    canvas->clear();
    Brush brush;
    brush.tool = 0;
    // Points far beyond the int range, or at its limits, paint nothing.
    canvas->apply_stroke(make_stroke({{-1e20f, 1e20f}, {2147483647.0f, -2147483648.0f}}), brush);
    EXPECT_EQ(packed_rgb(canvas->surface.get()), std::string(50 * 50 * 3, '\xff'));
}

TEST_F(CanvasTest, DrawCopiesTheRectangleUnderTheView)
{
    canvas = new Canvas(200, 100);
    fill_pattern(*canvas);
    SurfacePtr dst(SDL_CreateRGBSurface(0, 300, 200, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0));
    SDL_FillRect(dst.get(), nullptr, SDL_MapRGB(dst->format, 9, 9, 9));
    // The destination rectangle starts at (58, 22) and the offsets are 48 and 12. Its first pixel
    // therefore shows canvas (10, 10), and its last, (157, 71), shows canvas (109, 59).
    canvas->draw(dst.get(), Rect(58, 22, 158, 72), 48, 12);
    auto at = [&](int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<Uint32*>(dst->pixels)[y * dst->pitch / 4 + x], dst->format, &r, &g,
                   &b);
        return Rgb{r, g, b};
    };
    auto canvas_at = [&](int x, int y) {
        uint8_t rgb[3];
        canvas->get_pixel(x, y, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    };
    EXPECT_EQ(at(58, 22), canvas_at(10, 10));
    EXPECT_EQ(at(157, 71), canvas_at(109, 59));
    EXPECT_EQ(at(100, 50), canvas_at(52, 38));
    // Pixels one beyond each edge of the rectangle keep the fill of 9, 9, 9.
    EXPECT_EQ(at(57, 22), (Rgb{9, 9, 9}));
    EXPECT_EQ(at(158, 71), (Rgb{9, 9, 9}));
    EXPECT_EQ(at(157, 72), (Rgb{9, 9, 9}));
}

TEST_F(CanvasTest, PngOfAnOddWidthReadsBackWithoutShear)
{
    canvas = new Canvas(1001, 37);
    // 1001 * 3 = 3003 bytes round up to a pitch of 3004, so each row carries a pad byte the PNG
    // rows must leave out.
    ASSERT_EQ(canvas->surface->pitch, 3004);
    fill_pattern(*canvas);
    test_support::TempDir dir;
    const std::string file = dir.path() + "/wide.png";
    // Stdout is captured to check that a successful save prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(canvas->save_png(file), PngSave::written);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(canvas->surface->locked, 0);
    const DecodedImage png = decode_png(file, dir.path());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 1001);
    EXPECT_EQ(png.height, 37);
    EXPECT_EQ(png.bit_depth, 8);
    // PNG colour type 2 is RGB without alpha.
    EXPECT_EQ(png.color_type, 2);
    // The decoded bytes equal the packed canvas bytes only if no row took in a pad byte.
    EXPECT_TRUE(png.rgb == packed_rgb(canvas->surface.get()));
}

TEST_F(CanvasTest, DefaultSizedPngReadsBackWithTheSamePixels)
{
    // At three bytes a pixel this canvas holds 12 MiB of pixel data.
    canvas = new Canvas(2048, 2048);
    fill_pattern(*canvas);
    test_support::TempDir dir;
    const std::string file = dir.path() + "/full.png";
    ASSERT_EQ(canvas->save_png(file), PngSave::written);
    const DecodedImage png = decode_png(file, dir.path());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 2048);
    EXPECT_EQ(png.height, 2048);
    EXPECT_TRUE(png.rgb == packed_rgb(canvas->surface.get()));
}

TEST_F(CanvasTest, SaveIntoAMissingDirectoryFailsAndTheCanvasStillDraws)
{
    canvas = new Canvas(20, 10);
    canvas->clear();
    test_support::TempDir dir;
    // The images directory is never created, so the save fails and prints one error line naming
    // the file.
    const std::string missing = dir.path() + "/images/canvas-1.png";
    testing::internal::CaptureStdout();
    EXPECT_EQ(canvas->save_png(missing), PngSave::failed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Couldn't write " + missing + "\n");
    // The surface is unlocked again after a failed save as well.
    EXPECT_EQ(canvas->surface->locked, 0);
    struct stat st;
    EXPECT_NE(stat(missing.c_str(), &st), 0);

    SurfacePtr dst(SDL_CreateRGBSurface(0, 20, 10, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0));
    SDL_FillRect(dst.get(), nullptr, 0);
    canvas->draw(dst.get(), Rect(0, 0, 20, 10), 0, 0);
    // After the failed save the canvas still draws its white pixels into the window surface.
    EXPECT_EQ(static_cast<Uint32*>(dst->pixels)[0] & 0xffffff, 0xffffffu);

    const std::string existing = dir.path() + "/canvas-1.png";
    EXPECT_EQ(canvas->save_png(existing), PngSave::written);
    EXPECT_EQ(stat(existing.c_str(), &st), 0);
}

// A save makes a new file or none: what stands at the name, a link to a file
// that does not exist yet above all, is never written through or over. A taken
// name is no failure to report: the caller moves on to another name.
TEST_F(CanvasTest, AnythingAtTheNameIsLeftAsItWas)
{
    canvas = new Canvas(20, 10);
    canvas->clear();
    test_support::TempDir dir;
    const std::string file = dir.path() + "/taken.png";
    const std::string dangling = dir.path() + "/dangling.png";
    const std::string linked = dir.path() + "/linked.png";
    test_support::write_file(file, "someone else's");
    // outside.png does not exist, so writing through this link would create it.
    ASSERT_EQ(symlink("outside.png", dangling.c_str()), 0);
    ASSERT_EQ(symlink("taken.png", linked.c_str()), 0);
    for (const std::string& name : {file, dangling, linked}) {
        testing::internal::CaptureStdout();
        // A plain file, a dangling link and a link to an existing file each give name_taken and
        // print nothing.
        EXPECT_EQ(canvas->save_png(name), PngSave::name_taken);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(canvas->surface->locked, 0);
    }
    EXPECT_EQ(test_support::read_file(file), "someone else's");
    struct stat st;
    // outside.png was not created, and dangling.png is still a symbolic link.
    EXPECT_NE(lstat((dir.path() + "/outside.png").c_str(), &st), 0);
    ASSERT_EQ(lstat(dangling.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(CanvasTest, ADeviceAtTheNameIsATakenNameAndKept)
{
    struct stat st;
    // /dev/full refuses all written data, and the test runs only where it is a character device.
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode))
        GTEST_SKIP() << "no /dev/full";
    canvas = new Canvas(300, 300);
    fill_pattern(*canvas);
    testing::internal::CaptureStdout();
    // An existing device counts as a taken name and stays a character device afterwards.
    EXPECT_EQ(canvas->save_png("/dev/full"), PngSave::name_taken);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(canvas->surface->locked, 0);
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A file that cannot grow past 2000 bytes: libpng's write fails half-way.
TEST_F(CanvasTest, FailedWriteRemovesThePartlyWrittenFile)
{
    test_support::TempDir dir;
    const std::string file = dir.path() + "/partial.png";
    ForkedClient child([&] {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the child.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 2000 bytes apply to every file the child writes.
        rlimit limit = {2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        canvas = new Canvas(200, 200);
        SDL_Surface* s = canvas->surface.get();
        // Random bytes from a fixed seed compress poorly, so the PNG grows past 2000 bytes.
        srand(7);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w * 3; ++x)
                static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<uint8_t>(rand());
        const PngSave saved = canvas->save_png(file);
        // _exit does not flush stdio, so the flush here lets the parent read the error line.
        std::fflush(nullptr);
        // The exit code is 3 if the save did not fail, 4 if the surface stayed locked, and 0
        // otherwise.
        _exit(saved != PngSave::failed ? 3 : (s->locked ? 4 : 0));
    });
    EXPECT_EQ(child.wait(10000), 0);
    EXPECT_EQ(child.output(), "Error: Couldn't write " + file + "\n");
    struct stat st;
    // The partly written file has been removed.
    EXPECT_NE(stat(file.c_str(), &st), 0);
}

// With the view and the navigator of start-up in place.
class CanvasInClientTest : public ::testing::Test {
protected:
    CanvasInClientTest() : world(400, 300) {}
    void SetUp() override { ASSERT_TRUE(world.ok); }
    ClientWorld world;
};

TEST_F(CanvasInClientTest, OnePointStrokeChangesAndMarksItsGrownRectangleOnly)
{
    Brush brush;  // 21 x 21 mask
    brush.tool = 0;
    brush.opacity = 255;
    // A 21-wide mask has half 10, so a point at (100, 100) marks from 90 up to 100 + 10 + 1 = 111.
    ASSERT_EQ(brush.size(), 21);
    const std::string before = packed_rgb(canvas->surface.get());
    screen_buffer->set_dirty(false);
    canvas->apply_stroke(make_stroke({{100, 100}}), brush);

    EXPECT_EQ(screen_buffer->get_dirty_rect(), Rect(90, 90, 111, 111));
    const Rect changed = changed_bounds(before, packed_rgb(canvas->surface.get()), 400);
    EXPECT_FALSE(changed.empty());
    // Changed pixels must lie within the marked rectangle; the soft edge may make them span less.
    EXPECT_GE(changed.left, 90);
    EXPECT_GE(changed.top, 90);
    EXPECT_LE(changed.right, 111);
    EXPECT_LE(changed.bottom, 111);
}

TEST_F(CanvasInClientTest, StrokeAtTheCornerIsCutAtZero)
{
    Brush brush;
    brush.tool = 0;
    ReferencePicture expected(400, 300);
    const Stroke stroke = make_stroke({{2, 3}});
    expected.paint(stroke, brush);
    screen_buffer->set_dirty(false);
    canvas->apply_stroke(stroke, brush);
    // Point (2, 3) grown by 10 would start at (-8, -7). It is cut at 0 and ends at 13 and 14.
    EXPECT_EQ(screen_buffer->get_dirty_rect(), Rect(0, 0, 13, 14));
    // The reference painter's bytes match only if cutting the rectangle did not shift the stamp.
    EXPECT_EQ(packed_rgb(canvas->surface.get()), expected.rgb());
}

TEST_F(CanvasInClientTest, StrokeRightOfTheCanvasChangesNothingAndMarksAnInvertedRectangle)
{
    Brush brush;
    brush.tool = 0;
    const std::string before = packed_rgb(canvas->surface.get());
    screen_buffer->set_dirty(false);
    canvas->apply_stroke(make_stroke({{5000, 10}}), brush);
    EXPECT_EQ(packed_rgb(canvas->surface.get()), before);
    const Rect& dirty = screen_buffer->get_dirty_rect();
    // The rectangle is not normalised after the cut, so its left lies beyond its right.
    EXPECT_GT(dirty.left, dirty.right);
}

TEST_F(CanvasInClientTest, EmptyStrokeMarksTheTopLeftCorner)
{
    Brush brush;
    const std::string before = packed_rgb(canvas->surface.get());
    screen_buffer->set_dirty(false);
    canvas->apply_stroke(Stroke(), brush);
    EXPECT_EQ(packed_rgb(canvas->surface.get()), before);
    // With no points, the marked rectangle reaches from the corner to 10, the default brush's half
    // size.
    EXPECT_EQ(screen_buffer->get_dirty_rect(), Rect(0, 0, 10, 10));
}

TEST_F(CanvasInClientTest, StrokesRebuildTheThumbnailAndClearsDoNot)
{
    SDL_Surface* thumb = navigation->get_thumbnail();
    // The thumbnail as it stands before any stroke; the stroke must change it.
    const std::string black = packed_rgb(thumb);
    Brush brush;
    canvas->apply_stroke(make_stroke({{5, 5}}), brush);
    const std::string after_stroke = packed_rgb(thumb);
    EXPECT_NE(after_stroke, black);

    // The canvas is blackened directly, so that the clear changes every pixel while the thumbnail
    // must keep its bytes from after the stroke.
    SDL_FillRect(canvas->surface.get(), nullptr, 0);
    screen_buffer->set_dirty(false);
    canvas->clear();
    EXPECT_EQ(packed_rgb(thumb), after_stroke);
    EXPECT_TRUE(screen_buffer->is_dirty());
    // A clear marks the whole 400 by 300 canvas.
    EXPECT_EQ(screen_buffer->get_dirty_rect(), Rect(0, 0, 400, 300));
}

}  // namespace

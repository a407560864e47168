// The reader of received lines, the line buffer, the offline loop-back and
// the stroke block, driven directly (no socket).
#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"
#include "client/network_client.h"
#include "tests/client/canvas_fixture.h"
#include "tests/client/paint_reference.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <functional>
#include <locale>
#include <string>
#include <vector>

namespace {

// Statuses handed to the exit hook, so a version mismatch is recorded instead of ending the test
// process.
std::vector<int> exit_statuses;

void record_exit(int status)
{
    exit_statuses.push_back(status);
}

// Blackens the whole canvas, so that a later clear shows up as every byte turning 255.
void paint_canvas_black()
{
    SDL_FillRect(canvas->surface.get(), nullptr, SDL_MapRGB(canvas->surface->format, 0, 0, 0));
}

// True only when every packed R, G and B byte of the canvas equals value; canvas_all(255) means
// entirely white.
bool canvas_all(uint8_t value)
{
    const std::string rgb = packed_rgb(canvas->surface.get());
    return rgb.find_first_not_of(static_cast<char>(value)) == std::string::npos;
}

// Uses at, so asking for an id the reader never created throws instead of inserting a painter.
const ClientPainter& painter(int id)
{
    return *client_painters.at(id);
}

// Every test gets a 64 x 48 canvas. The exit hook is installed after the base SetUp and removed
// before the base TearDown, so it never outlives the test.
class NetworkClientTest : public CanvasFixture {
protected:
    NetworkClientTest() : CanvasFixture(64, 48) {}

    void SetUp() override
    {
        CanvasFixture::SetUp();
        exit_statuses.clear();
        NetworkClient::set_exit_hook(record_exit);
    }

    void TearDown() override
    {
        NetworkClient::set_exit_hook(nullptr);
        CanvasFixture::TearDown();
    }

    // Standard output of the lines, carried out in order.
    std::string read_lines(const std::vector<std::string>& lines)
    {
        testing::internal::CaptureStdout();
        for (const std::string& line : lines)
            client.process_line(line);
        return testing::internal::GetCapturedStdout();
    }

    // Passes raw bytes through the client's buffering, which splits them into lines at each
    // newline and keeps the unfinished rest pending.
    std::string receive(const std::string& bytes)
    {
        testing::internal::CaptureStdout();
        client.receive(bytes.data(), bytes.size());
        return testing::internal::GetCapturedStdout();
    }

    NetworkClient client;
};

// Ids come out in the container's iteration order; the tables list them ascending, for example
// INT_MIN, -7, INT_MAX.
std::vector<int> painter_ids()
{
    std::vector<int> ids;
    for (const auto& entry : client_painters)
        ids.push_back(entry.first);
    return ids;
}

// One reader case: the lines, the exact console output expected, the painter ids left afterwards,
// and an optional further check.
struct ReaderCase {
    const char* name;
    std::vector<std::string> lines;
    std::string output;
    std::vector<int> painters;
    std::function<void()> check;  // may be empty
};

// Requires an open stroke and compares its coordinates exactly, one by one, so the count must also
// match.
void expect_points(int id, const std::vector<std::pair<float, float>>& points)
{
    const Stroke* s = painter(id).get_stroke();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(s->points()[i].x, points[i].first) << i;
        EXPECT_EQ(s->points()[i].y, points[i].second) << i;
    }
}

TEST_F(NetworkClientTest, ReaderTable)
{
    // Many rejected lines still create a painter once the id has been read, for example an unknown
    // command or too few words. Lines rejected before the id, such as "client 6", create none.
    const ReaderCase cases[] = {
        {"empty line", {""}, "", {}, nullptr},
        {"blanks only", {"    "}, "", {}, nullptr},
        {"comment", {"# anything at all"}, "", {}, nullptr},
        {"lone comment word", {"#"}, "", {}, nullptr},
        {"word that begins with #", {"#comment"}, "# invalid command: #comment\n", {}, nullptr},
        {"stroke_begin", {"client 3 stroke_begin"}, "", {3}, [] { expect_points(3, {}); }},
        {"stroke_begin with one word too many",
         {"client 3 stroke_begin now"},
         "# invalid command: client 3 stroke_begin now\n",
         {3},
         [] { EXPECT_EQ(painter(3).get_stroke(), nullptr); }},
        {"two blanks before dab",
         {"client 3 stroke_begin", "client 3  dab 0 10 12"},
         "",
         {3},
         [] {
             expect_points(3, {{10, 12}});
         }},
        {"dab numbers read as atoi",
         {"client 3 stroke_begin", "client 3 dab 1 12.5 -4"},
         "",
         {3},
         [] {
             // 12.5 reads as 12 because the number stops at the dot, as atoi would; -4 keeps its
             // sign.
             expect_points(3, {{12, -4}});
         }},
        {"dab in exponent form reads its leading digit",
         {"client 3 stroke_begin", "client 3 dab 0 1e+06 7"},
         "",
         {3},
         [] {
             // The number stops at the letter e, so 1e+06 reads as 1.
             expect_points(3, {{1, 7}});
         }},
        {"dab coordinates beyond int saturate",
         {"client 3 stroke_begin", "client 3 dab 0 99999999999 -99999999999"},
         "",
         {3},
         [] {
             // Out-of-range coordinates clamp to the int limits instead of wrapping.
             expect_points(3, {{static_cast<float>(INT_MAX), static_cast<float>(INT_MIN)}});
         }},
        {"dab with five words",
         {"client 3 stroke_begin", "client 3 dab 0 10"},
         "# invalid command: client 3 dab 0 10\n",
         {3},
         [] { expect_points(3, {}); }},
        {"first dab of a new id",
         {"client 5 dab 0 10 10"},
         "",
         {5},
         [] { EXPECT_EQ(painter(5).get_stroke(), nullptr); }},
        {"id that is no number", {"client x stroke_begin"}, "", {0}, [] { expect_points(0, {}); }},
        {"huge and negative ids",
         {"client 99999999999 set_tool 0", "client -99999999999 set_tool 0",
          "client -7 set_tool 0"},
         "",
         {INT_MIN, -7, INT_MAX},
         nullptr},
        {"generic brush as the client writes it",
         {"client 1 set_generic_brush 1 7.5 3 0.25 2 45 "},
         "",
         {1},
         [] {
             // The six numbers after set_generic_brush are kind, radius, spikes, hardness, aspect
             // ratio and angle, and the trailing blank is accepted.
             const Brush& b = painter(1).get_brush();
             EXPECT_EQ(b.shape.kind, 1);
             EXPECT_EQ(b.shape.radius, 7.5f);
             EXPECT_EQ(b.shape.spikes, 3);
             EXPECT_EQ(b.shape.hardness, 0.25f);
             EXPECT_EQ(b.shape.aspect_ratio, 2.0f);
             EXPECT_EQ(b.shape.angle, 45.0f);
             ASSERT_NE(b.mask(), nullptr);
         }},
        {"generic brush with the default values",
         {"client 1 set_generic_brush 0 10 2 0.5 1 0 "},
         "",
         {1},
         [] {
             const Brush& b = painter(1).get_brush();
             ASSERT_NE(b.mask(), nullptr);
             // A radius of 10 yields a mask 21 pixels wide, that is 2 * 10 + 1.
             EXPECT_EQ(b.mask()->width, 21);
             EXPECT_EQ(b.filename(), "");
         }},
        {"generic brush with eight words",
         {"client 1 set_generic_brush 0 10 2 0.5 1"},
         "# invalid command: client 1 set_generic_brush 0 10 2 0.5 1\n",
         {1},
         [] { EXPECT_EQ(painter(1).get_brush().shape.radius, 10.0f); }},
        {"generic brush of radius 1e300",
         {"client 1 set_generic_brush 0 1e300 2 0.5 1 0"},
         "",
         {1},
         [] { EXPECT_EQ(painter(1).get_brush().mask(), nullptr); }},
        {"generic brush of shape 3",
         {"client 1 set_generic_brush 3 10 2 0.5 1 0"},
         "",
         {1},
         [] { EXPECT_EQ(painter(1).get_brush().mask(), nullptr); }},
        {"generic brush of absurd integers",
         {"client 1 set_generic_brush 99999999999 nan -99999999999 inf -inf 1e-50"},
         "",
         {1},
         [] { EXPECT_EQ(painter(1).get_brush().mask(), nullptr); }},
        {"colour keeps low 8 bits",
         {"client 2 set_color 300 -1 255"},
         "",
         {2},
         [] { EXPECT_EQ(painter(2).get_brush().color, Color(44, 255, 255)); }},
        {"colour with four words",
         {"client 2 set_color 1 2"},
         "# invalid command: client 2 set_color 1 2\n",
         {2},
         [] { EXPECT_EQ(painter(2).get_brush().color, Color(0, 0, 0)); }},
        {"opacity keeps low 8 bits",
         {"client 2 set_opacity 257"},
         "",
         {2},
         [] { EXPECT_EQ(painter(2).get_brush().opacity, 1); }},
        {"negative opacity",
         {"client 2 set_opacity -1"},
         "",
         {2},
         [] { EXPECT_EQ(painter(2).get_brush().opacity, 255); }},
        {"tool unchecked",
         {"client 2 set_tool 7"},
         "",
         {2},
         [] { EXPECT_EQ(painter(2).get_brush().tool, 7); }},
        {"tool with a fraction",
         {"client 2 set_tool 0.9"},
         "",
         {2},
         [] { EXPECT_EQ(painter(2).get_brush().tool, 0); }},
        {"brush image that cannot be loaded",
         {"client 2 set_brush no-such-brush.png"},
         "# ERROR: Couldn't load file no-such-brush.png\n",
         {2},
         [] {
             // A failed load prints an error, leaves the file name empty and keeps the mask the
             // brush already had.
             EXPECT_EQ(painter(2).get_brush().filename(), "");
             EXPECT_NE(painter(2).get_brush().mask(), nullptr);
         }},
        {"brush file name with a blank",
         {"client 2 set_brush my brush.png"},
         "# invalid command: client 2 set_brush my brush.png\n",
         {2},
         nullptr},
        {"message words each followed by a blank",
         {"client 4 message hello   world"},
         "hello world \n",
         {4},
         nullptr},
        {"message without words", {"client 4 message"}, "\n", {4}, nullptr},
        {"message keeps tabs", {"client 4 message a\tb"}, "a\tb \n", {4}, nullptr},
        {"stroke_end with carriage return",
         {"client 3 stroke_begin", "client 3 stroke_end\r"},
         "# invalid command: client 3 stroke_end\\x0d\n",
         {3},
         [] { expect_points(3, {}); }},
        {"stroke_end without stroke",
         {"client 5 stroke_end"},
         "# got stroke_end before stroke_begin\n",
         {5},
         [] { EXPECT_TRUE(canvas_all(255)); }},
        {"unknown command still makes the painter",
         {"client 6 frobnicate 1 2"},
         "# invalid command: client 6 frobnicate 1 2\n",
         {6},
         nullptr},
        {"client with two words", {"client 6"}, "# invalid command: client 6\n", {}, nullptr},
        {"client alone", {"client"}, "# invalid command: client\n", {}, nullptr},
        {"commands are case-sensitive",
         {"Client 1 stroke_begin"},
         "# invalid command: Client 1 stroke_begin\n",
         {},
         nullptr},
        {"tab is no separator",
         {"client\t1 stroke_begin"},
         "# invalid command: client\t1 stroke_begin\n",
         {},
         nullptr},
        {"bare command without prefix",
         {"stroke_end"},
         "# invalid command: stroke_end\n",
         {},
         nullptr},
        {"binary bytes",
         {std::string("\x01\xff\x00z", 4)},
         "# invalid command: \\x01\\xff\\x00z\n",
         {},
         nullptr},
        {"version 0", {"version 0"}, "", {}, [] { EXPECT_TRUE(exit_statuses.empty()); }},
        {"version without digits reads as 0",
         {"version abc"},
         "",
         {},
         [] { EXPECT_TRUE(exit_statuses.empty()); }},
        {"version 1",
         {"version 1"},
         "# version mismatch: version 1\n# upgrade your tintwell client\n",
         {},
         [] { EXPECT_EQ(exit_statuses, std::vector<int>{1}); }},
        {"version 2 with blanks around",
         {" version  2 "},
         "# version mismatch:  version  2 \n# upgrade your tintwell client\n",
         {},
         [] { EXPECT_EQ(exit_statuses, std::vector<int>{1}); }},
        {"version 4294967296 is not 0",
         {"version 4294967296"},
         "# version mismatch: version 4294967296\n# upgrade your tintwell client\n",
         {},
         [] { EXPECT_EQ(exit_statuses, std::vector<int>{1}); }},
        {"version alone",
         {"version"},
         "# invalid command: version\n",
         {},
         [] { EXPECT_TRUE(exit_statuses.empty()); }},
        {"version with two more words",
         {"version 0 1"},
         "# invalid command: version 0 1\n",
         {},
         [] { EXPECT_TRUE(exit_statuses.empty()); }},
        {"your_id", {"your_id 5"}, "", {}, nullptr},
        {"your_id alone", {"your_id"}, "# invalid command: your_id\n", {}, nullptr},
        {"your_id with three words",
         {"your_id 5 6"},
         "# invalid command: your_id 5 6\n",
         {},
         nullptr},
    };
    // Each case starts with no painters and no recorded exit statuses. The canvas is not reset
    // between cases.
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        client_painters.clear();
        exit_statuses.clear();
        EXPECT_EQ(read_lines(c.lines), c.output);
        // The ids are checked even for invalid lines, so a case also shows whether a line created
        // a painter before it was rejected.
        EXPECT_EQ(painter_ids(), c.painters);
        if (c.check)
            c.check();
    }
}

TEST_F(NetworkClientTest, ClearWithOrWithoutMoreWordsWhitensTheCanvas)
{
    // Extra words after clear and leading blanks are both accepted.
    for (const char* line : {"clear", "clear now please", "  clear"}) {
        SCOPED_TRACE(line);
        paint_canvas_black();
        EXPECT_EQ(read_lines({line}), "");
        EXPECT_TRUE(canvas_all(255));
    }
}

// A client that joins after a "clear" replays only the lines after it; one
// that was there has read the lines before it too. Both must end with the
// same picture, the same console lines and idle painters with default brushes.
TEST_F(NetworkClientTest, AfterAClearEveryCanvasIsTheLateJoinersCanvas)
{
    // The lines before the clear and the lines after it. A late joiner replays only the lines
    // after.
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"a clear inside another client's stroke block",
         {"client 1 set_generic_brush 0 6 2 0.5 1 0 ", "client 1 set_tool 0",
          "client 1 set_opacity 255", "client 1 set_color 0 0 0", "client 1 stroke_begin",
          "client 1 dab 0 10 10", "client 1 dab 0 20 15"},
         {"client 1 dab 0 30 20", "client 1 dab 0 40 25", "client 1 stroke_end"}},
        {"settings before the clear, a stroke after it",
         {"client 2 set_generic_brush 1 15 2 1 1 0 ", "client 2 set_tool 0",
          "client 2 set_opacity 255", "client 2 set_color 250 0 0"},
         {"client 2 stroke_begin", "client 2 dab 0 32 24", "client 2 stroke_end"}},
        {"two painters, one mid-stroke, one with settings",
         {"client 3 stroke_begin", "client 3 dab 0 5 5", "client 4 set_color 0 0 250",
          "client 4 set_tool 0"},
         {"client 4 stroke_begin", "client 4 dab 0 50 40", "client 4 stroke_end",
          "client 3 dab 0 60 5", "client 3 stroke_end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->clear();
        client_painters.clear();
        read_lines(c.before);
        // The canvas is wiped in the middle of the sequence; any stroke block still open across it
        // must not leak into the picture drawn afterwards.
        read_lines({"clear"});
        const std::string present_out = read_lines(c.after);
        const std::string present = packed_rgb(canvas->surface.get());
        // The brushes are back to their defaults (tool 1, black, opacity 128, size 21) even where
        // the lines before the clear set others. So the clear resets every painter's brush and
        // drops any open stroke.
        for (const auto& entry : client_painters) {
            EXPECT_EQ(entry.second->get_stroke(), nullptr) << entry.first;
            const Brush& b = entry.second->get_brush();
            EXPECT_EQ(b.tool, 1) << entry.first;
            EXPECT_EQ(b.color, Color(0, 0, 0)) << entry.first;
            EXPECT_EQ(b.opacity, 128) << entry.first;
            EXPECT_EQ(b.size(), 21) << entry.first;
        }

        // The late joiner starts from a fresh canvas with no painters and reads only the lines
        // after the clear.
        canvas->clear();
        client_painters.clear();
        const std::string late_out = read_lines(c.after);
        EXPECT_EQ(present_out, late_out);
        // Compared with == so that a mismatch prints only the message, not two whole canvases of
        // bytes.
        EXPECT_TRUE(present == packed_rgb(canvas->surface.get())) << "the canvases differ";
    }
}

TEST_F(NetworkClientTest, PointsTakeTheReceiversClock)
{
    const Uint32 before = SDL_GetTicks();
    // The received dab carries a time of 4000000000. The point instead gets the local ticks read
    // during the call and a pressure of 1.
    read_lines({"client 1 stroke_begin", "client 1 dab 4000000000 3 4"});
    const Uint32 after = SDL_GetTicks();
    const Dab& d = painter(1).get_stroke()->points().at(0);
    EXPECT_GE(d.time, before);
    EXPECT_LE(d.time, after);
    EXPECT_EQ(d.pressure, 1.0f);
}

TEST_F(NetworkClientTest, ReadsLinesSplitAcrossReadsAndSeveralPerRead)
{
    // An unfinished line stays pending and has no effect yet; painter 1 does not exist until its
    // line ends.
    EXPECT_EQ(receive("client 1 stro"), "");
    EXPECT_EQ(client.pending(), "client 1 stro");
    EXPECT_EQ(client_painters.count(1), 0u);

    // One read completes the pending line, carries two whole lines and starts a new one, which
    // becomes the new pending text.
    EXPECT_EQ(receive("ke_begin\nclient 1 dab 0 1 2\nclient 1 dab 0 3 4\nclient 1 da"), "");
    expect_points(1, {{1, 2}, {3, 4}});
    EXPECT_EQ(client.pending(), "client 1 da");

    EXPECT_EQ(receive("b 0 5 6\n"), "");
    expect_points(1, {{1, 2}, {3, 4}, {5, 6}});
    EXPECT_EQ(client.pending(), "");
}

TEST_F(NetworkClientTest, CarriageReturnStaysPartOfTheLine)
{
    // Only the newline ends a line, so the carriage return stays in the command. The error shows
    // it as \x0d.
    EXPECT_EQ(receive("client 1 stroke_begin\r\n"),
              "# invalid command: client 1 stroke_begin\\x0d\n");
}

TEST_F(NetworkClientTest, LineAtTheLimitIsCarriedOut)
{
    const std::string prefix = "client 4 message ";
    // The word length is chosen so that the line without its newline is exactly
    // kMaxReceivedLineBytes long, the longest one accepted.
    const std::string word(kMaxReceivedLineBytes - prefix.size(), 'w');
    EXPECT_EQ(receive(prefix + word + "\n"), word + " \n");
}

TEST_F(NetworkClientTest, OverlongLineIsDroppedWithOneConsoleLine)
{
    const std::string error = "# ERROR: Dropped a received line longer than 65600 bytes\n";
    const std::string line = "client 4 message " + std::string(kMaxReceivedLineBytes, 'w');
    // The line arrives in reads of 1024 bytes, as poll hands them on.
    std::string out;
    testing::internal::CaptureStdout();
    for (size_t at = 0; at < line.size(); at += 1024) {
        client.receive(line.data() + at, std::min<size_t>(1024, line.size() - at));
        ASSERT_LE(client.pending().size(), kMaxReceivedLineBytes);
    }
    // 200000 more bytes without a newline still belong to the dropped line: they are discarded and
    // print no second error.
    const std::string more(200000, 'x');
    client.receive(more.data(), more.size());
    EXPECT_LE(client.pending().size(), kMaxReceivedLineBytes);
    // The newline ends the dropped line, and the following line is read normally.
    const std::string rest = "\nclient 4 message after\n";
    client.receive(rest.data(), rest.size());
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, error + "after \n");
    EXPECT_EQ(client.pending(), "");
}

TEST_F(NetworkClientTest, OneByteOverTheLimitIsDropped)
{
    // "# " plus kMaxReceivedLineBytes - 1 bytes is one byte over the limit. The valid "version 0"
    // after it prints nothing, so the error is the whole output.
    const std::string line = "# " + std::string(kMaxReceivedLineBytes - 1, 'x');
    EXPECT_EQ(receive(line + "\nversion 0\n"),
              "# ERROR: Dropped a received line longer than 65600 bytes\n");
}

TEST_F(NetworkClientTest, HostileLinesLeaveTheClientReading)
{
    std::string hostile;
    hostile += std::string("\x00\x01\x02\xfe\xff", 5) + "\n";
    hostile += "stroke_end\n";
    hostile += "client 1 stroke_end\n";
    // Radius 1e300 gives a brush without a mask, so the stroke that follows is skipped with an
    // error instead of drawn.
    hostile += "client 1 set_generic_brush 0 1e300 1e300 nan 0 1e300\n";
    hostile += "client 1 set_generic_brush 2 5 99999999999 1 0 0\n";
    hostile += "client 1 stroke_begin\nclient 1 dab 0 -99999999999 99999999999\nclient 1 dab 0 "
               "99999999999 -5\n";
    hostile += "client 1 stroke_end\n";
    hostile += "client 1 set_generic_brush 0 3 2 1 1 0\n";
    hostile += "client 1 set_tool 1\nclient 1 set_opacity 255\n";
    // Dabs far off the canvas on either side of row 10 are drawn with the 3-pixel brush.
    hostile +=
        "client 1 stroke_begin\nclient 1 dab 0 -2000000000 10\nclient 1 dab 0 2000000000 10\n";
    hostile += "client 1 stroke_end\n";
    hostile += "client 2 stroke_begin\nclient 2 dab 0 20 20\nclient 2 stroke_end\n";
    const std::string out = receive(hostile);
    EXPECT_NE(out.find("# got stroke_end before stroke_begin\n"), std::string::npos) << out;
    EXPECT_NE(out.find("# ERROR: Stroke skipped: the brush has no mask\n"), std::string::npos)
        << out;
    // The last stroke of client 2 is drawn whatever came before.
    uint8_t rgb[3];
    // get_pixel reports whether the point lies on the canvas. A red value below 255 shows that
    // client 2's black, half-opaque default stroke was painted.
    ASSERT_TRUE(canvas->get_pixel(20, 20, rgb));
    EXPECT_LT(rgb[0], 255);
}

TEST_F(NetworkClientTest, OfflineClearIsPassedUnchanged)
{
    paint_canvas_black();
    testing::internal::CaptureStdout();
    // Offline, a clear line is handed on unchanged, not prefixed with a client id, so it wipes the
    // canvas and creates no painter.
    client.send("clear\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(canvas_all(255));
    EXPECT_TRUE(client_painters.empty());

    paint_canvas_black();
    testing::internal::CaptureStdout();
    client.send(" clear \n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(canvas_all(255));
}

TEST_F(NetworkClientTest, OfflineLinesComeBackAsClientZero)
{
    testing::internal::CaptureStdout();
    // Every other complete line comes back prefixed with "client 0 ". That makes "clear all" and
    // "hello" invalid commands, while "unfinished", lacking a newline, is never carried out.
    client.send("clear all\nset_tool 0\nhello\nunfinished");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "# invalid command: client 0 clear all\n# invalid command: client 0 hello\n");
    EXPECT_EQ(painter_ids(), std::vector<int>{0});
    EXPECT_EQ(painter(0).get_brush().tool, 0);
}

TEST_F(NetworkClientTest, OfflineStrokeIsDrawnBeforeSendStrokeReturns)
{
    Brush brush;
    brush.tool = 0;
    brush.color = Color(10, 200, 30);
    brush.opacity = 255;
    brush.shape.radius = 4.0f;
    brush.set_mask(brush.shape.generate());
    // The whole block loops back during send_stroke, so the canvas already matches a reference
    // painting of the same stroke when the call returns.
    const Stroke stroke = make_stroke({{5, 5}, {20, 9}, {40, 30}});

    testing::internal::CaptureStdout();
    client.send_stroke(stroke, brush);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    ReferencePicture expected(64, 48);
    expected.paint(stroke, brush);
    EXPECT_EQ(packed_rgb(canvas->surface.get()), expected.rgb());
    EXPECT_FALSE(canvas_all(255));
    ASSERT_EQ(painter_ids(), std::vector<int>{0});
    // Painter 0 ends idle but keeps the brush settings the block sent.
    EXPECT_EQ(painter(0).get_stroke(), nullptr);
    EXPECT_EQ(painter(0).get_brush().color, brush.color);
}

TEST_F(NetworkClientTest, ExitHookEndsOnlyThroughVersion)
{
    // Neither valid lines nor invalid ones reach the exit hook; only a version other than 0 does,
    // with status 1.
    read_lines({"version 0", "your_id 3", "client 1 stroke_end", "nonsense"});
    EXPECT_TRUE(exit_statuses.empty());
    read_lines({"version 7"});
    EXPECT_EQ(exit_statuses, std::vector<int>{1});
}

// The offline loop-back paints into the globals.
class StrokeBlock : public CanvasFixture {
protected:
    StrokeBlock() : CanvasFixture(32, 32) {}
};

TEST_F(StrokeBlock, ExampleByteForByte)
{
    // The generic brush line ends with a blank before its newline, and dab lines give time, x and
    // y but no pressure.
    Brush brush;  // circle, radius 10, 2 spikes, hardness 0.5, aspect 1, angle 0, tool 1
    const Stroke stroke = [] {
        Stroke s;
        s.add(Dab{5000, 100, 200, 1});
        s.add(Dab{5016, 101, 202, 1});
        return s;
    }();
    EXPECT_EQ(format_stroke_block(stroke, brush), "set_generic_brush 0 10 2 0.5 1 0 \n"
                                                  "set_tool 1\n"
                                                  "set_opacity 128\n"
                                                  "set_color 0 0 0\n"
                                                  "stroke_begin\n"
                                                  "dab 5000 100 200\n"
                                                  "dab 5016 101 202\n"
                                                  "stroke_end\n");
}

TEST_F(StrokeBlock, NumbersAsSixSignificantDigitsAndBytesAsNumbers)
{
    Brush brush;
    brush.shape.kind = 2;
    // Numbers are written with six significant digits, so 12.3456789 becomes 12.3457, and 1000000
    // becomes 1e+06 below. The time 4294967295 is written unsigned.
    brush.shape.radius = 12.3456789f;
    brush.shape.spikes = 17;
    brush.shape.hardness = 0.001f;
    brush.shape.aspect_ratio = 19.5f;
    brush.shape.angle = 179.999f;
    brush.tool = 0;
    brush.opacity = 0;
    brush.color = Color(255, 10, 7);
    Stroke stroke;
    stroke.add(Dab{4294967295u, 1000000, -3, 1});
    stroke.add(Dab{0, 0.5f, 2048, 1});
    EXPECT_EQ(format_stroke_block(stroke, brush),
              "set_generic_brush 2 12.3457 17 0.001 19.5 179.999 \n"
              "set_tool 0\n"
              "set_opacity 0\n"
              "set_color 255 10 7\n"
              "stroke_begin\n"
              "dab 4294967295 1e+06 -3\n"
              "dab 0 0.5 2048\n"
              "stroke_end\n");
    brush.opacity = 65;  // 'A' if written as a character
    EXPECT_NE(format_stroke_block(stroke, brush).find("set_opacity 65\n"), std::string::npos);
}

TEST_F(StrokeBlock, ImageBrushAndEmptyStroke)
{
    Brush brush;
    brush.image_file = "data/brushes/chalk.png";
    // An image brush sends set_brush with its file name in place of set_generic_brush. An empty
    // stroke still sends stroke_begin and stroke_end.
    EXPECT_EQ(format_stroke_block(Stroke(), brush), "set_brush data/brushes/chalk.png\n"
                                                    "set_tool 1\n"
                                                    "set_opacity 128\n"
                                                    "set_color 0 0 0\n"
                                                    "stroke_begin\n"
                                                    "stroke_end\n");
}

// A numeric facet with a comma as decimal point and dots between groups of three digits.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

TEST_F(StrokeBlock, PointWhateverTheGlobalLocale)
{
    // The global locale is swapped only around the formatting call and restored before any check
    // runs.
    const std::locale old =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    Brush brush;
    Stroke stroke;
    stroke.add(Dab{123456, 1500.5f, 2, 1});
    const std::string block = format_stroke_block(stroke, brush);
    std::locale::global(old);
    EXPECT_NE(block.find("set_generic_brush 0 10 2 0.5 1 0 \n"), std::string::npos) << block;
    // The block still uses a point and no grouping: 1500.5 stays 1500.5 and 123456 stays unbroken.
    EXPECT_NE(block.find("dab 123456 1500.5 2\n"), std::string::npos) << block;
}

TEST_F(StrokeBlock, ReadsBackIntoTheSameBrush)
{
    Brush brush;
    brush.shape.kind = 1;
    brush.shape.radius = 3.25f;
    brush.shape.spikes = 5;
    brush.shape.hardness = 0.75f;
    brush.shape.aspect_ratio = 1.5f;
    brush.shape.angle = 30;
    brush.tool = 0;
    brush.opacity = 200;
    brush.color = Color(1, 2, 3);
    brush.set_mask(brush.shape.generate());
    NetworkClient offline;
    testing::internal::CaptureStdout();
    // Sending offline reads the block back into painter 0, so every field written must parse back
    // to the same value and rebuild a mask of the same width.
    offline.send_stroke(make_stroke({{3, 4}}), brush);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const Brush& got = client_painters.at(0)->get_brush();
    EXPECT_EQ(got.shape.kind, 1);
    EXPECT_EQ(got.shape.radius, 3.25f);
    EXPECT_EQ(got.shape.spikes, 5);
    EXPECT_EQ(got.shape.hardness, 0.75f);
    EXPECT_EQ(got.shape.aspect_ratio, 1.5f);
    EXPECT_EQ(got.shape.angle, 30.0f);
    EXPECT_EQ(got.tool, 0);
    EXPECT_EQ(got.opacity, 200);
    EXPECT_EQ(got.color, Color(1, 2, 3));
    ASSERT_NE(got.mask(), nullptr);
    EXPECT_EQ(got.mask()->width, brush.mask()->width);
}

}  // namespace

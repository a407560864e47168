// The network client against a real TCP peer on 127.0.0.1 made in the test:
// the handshake, reads split and joined, the stroke block on the wire, a whole
// session drawn and saved, and the ways a connection ends the client (those in
// a forked child, which the client ends itself).
#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"
#include "client/network_client.h"
#include "tests/client/loopback_peer.h"
#include "tests/client/paint_reference.h"
#include "tests/support/files.h"
#include "tests/support/socket.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_net.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The seventeen-byte line the client writes as soon as it connects; the tests ask for one byte
// more than its size and still expect exactly this, so a pass also shows nothing else arrived
// within the wait.
const std::string kHandshake = "client_version 1\n";
// Every scripted server reply starts with these two lines, so the client has a version and an id
// before any relayed "client N" line reaches it.
const std::string kGreeting = "version 0\nyour_id 1\n";
// Bounds for a forked client, which valgrind on a busy machine makes slow.
const int kChildMs = 20000;

// Each test brings up SDL's timer and SDL_net. The canvas and client_painters it touches are
// globals shared with the client code, so both are reset around every test and no painter or
// picture carries over.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assert in SetUp keeps the test body from running on a half-started SDL.
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        ASSERT_EQ(SDLNet_Init(), 0);
        ASSERT_TRUE(listener.ok());
        client_painters.clear();
    }
    void TearDown() override
    {
        client_painters.clear();
        // canvas stays null in the forked-client tests, which build theirs only in the child;
        // deleting null does nothing.
        delete canvas;
        canvas = nullptr;
        SDLNet_Quit();
        SDL_Quit();
    }

    // Polls until done() or two seconds have passed.
    template <typename Done> bool poll_until(NetworkClient& client, Done done)
    {
        // 400 rounds of a poll and a 5 ms delay give about two seconds; done() is checked again on
        // return, so a condition met by the last poll still counts.
        for (int i = 0; i < 400 && !done(); ++i) {
            client.poll();
            SDL_Delay(5);
        }
        return done();
    }

    // A fresh white canvas and the client connected, nothing polled yet; the
    // peer it reached, not ok if none came within two seconds.
    Peer connect_client(NetworkClient& client, int canvas_width, int canvas_height)
    {
        canvas = new Canvas(canvas_width, canvas_height);
        canvas->clear();
        // The listener is already bound, so the connect can finish before accept is called, and
        // one thread can play both ends.
        client.connect("127.0.0.1", static_cast<Uint16>(listener.port()));
        return listener.accept(2000);
    }

    Listener listener;
};

TEST_F(ConnectionTest, SendsTheHandshakeAtOnceAndTheStrokeBlockAsWritten)
{
    NetworkClient client;
    Peer peer = connect_client(client, 300, 300);
    // The client counts as online right after connect, before any poll or greeting.
    EXPECT_TRUE(client.online());
    ASSERT_TRUE(peer.ok());
    // Nothing was polled and no greeting sent: the handshake is there already.
    EXPECT_EQ(peer.read_bytes(kHandshake.size() + 1, 300), kHandshake);

    // A default Brush; the expected block shows how its fields go out: shape "0 10 2 0.5 1 0 "
    // with a trailing space, tool 1, opacity 128, black.
    Brush brush;
    Stroke stroke;
    // Only the first three Dab fields reach the wire: the trailing 1 appears nowhere in the dab
    // lines.
    stroke.add(Dab{5000, 100, 200, 1});
    stroke.add(Dab{5016, 101, 202, 1});
    const std::string block =
        "set_generic_brush 0 10 2 0.5 1 0 \nset_tool 1\nset_opacity 128\nset_color 0 0 0\n"
        "stroke_begin\ndab 5000 100 200\ndab 5016 101 202\nstroke_end\n";
    client.send_stroke(stroke, brush);
    EXPECT_EQ(peer.read_bytes(block.size() + 1, 500), block);
    // Online the stroke waits for the server's echo.
    EXPECT_TRUE(client_painters.empty());
    // Nothing was painted locally, so the first dab's pixel (100, 200) still has the white
    // canvas's red 255.
    uint8_t rgb[3];
    canvas->get_pixel(100, 200, rgb);
    EXPECT_EQ(rgb[0], 255);

    // Raw text goes out unchanged; reading 7 bytes for a 6-byte line shows nothing follows it.
    client.send("clear\n");
    EXPECT_EQ(peer.read_bytes(7, 500), "clear\n");
}

TEST_F(ConnectionTest, ReadsLinesSplitAcrossReadsAndSeveralPerRead)
{
    NetworkClient client;
    Peer peer = connect_client(client, 64, 64);
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(peer.read_bytes(kHandshake.size(), 500), kHandshake);

    // The data ends mid-word, so "client 1 d" can only wait in pending until its newline arrives.
    ASSERT_TRUE(peer.send_all(kGreeting + "client 1 stroke_begin\nclient 1 dab 0 7 8\nclient 1 d"));
    // Once pending holds just the fragment, both complete lines were handled: stroke_begin made
    // painter 1 and the dab line added one dab.
    ASSERT_TRUE(poll_until(client, [&] { return client.pending() == "client 1 d"; }));
    ASSERT_EQ(client_painters.count(1), 1u);
    ASSERT_EQ(client_painters.at(1)->get_stroke()->size(), 1u);

    // Joined with the held fragment, this completes "client 1 dab 0 9 10", the stroke's second
    // dab.
    ASSERT_TRUE(peer.send_all("ab 0 9 10\n"));
    ASSERT_TRUE(poll_until(client, [&] { return client.pending().empty(); }));
    EXPECT_EQ(client_painters.at(1)->get_stroke()->size(), 2u);
}

TEST_F(ConnectionTest, ReadsAtMost1024BytesPerPoll)
{
    NetworkClient client;
    Peer peer = connect_client(client, 64, 64);
    ASSERT_TRUE(peer.ok());
    // 3000 bytes of one unfinished comment line, already queued at the client.
    ASSERT_TRUE(peer.send_all("# " + std::string(2998, 'c')));
    // The pause lets all 3000 bytes reach the client's socket, so how much a poll takes is set by
    // the client, not by what has arrived.
    SDL_Delay(100);
    ASSERT_TRUE(poll_until(client, [&] { return !client.pending().empty(); }));
    // poll_until stops at the first poll that found data, so this is exactly one read of 1024
    // bytes.
    EXPECT_EQ(client.pending().size(), 1024u);
    client.poll();
    // A second poll appends another 1024, leaving 952 queued.
    EXPECT_EQ(client.pending().size(), 2048u);
}

// A session as the server relays it, cut into pieces at awkward places:
// the canvas must hold exactly what the engine paints for these strokes, and
// its PNG file the same bytes.
TEST_F(ConnectionTest, SessionEndsWithTheEnginesPixelsAndThePngHoldsThem)
{
    // The odd width makes each 903-byte row sit in a 904-byte pitch, so comparing packed rows
    // catches any mix-up of pitch and width.
    const int w = 301, h = 203;  // 903 bytes per row, pitch 904
    NetworkClient client;
    Peer peer = connect_client(client, w, h);
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(peer.read_bytes(kHandshake.size(), 500), kHandshake);

    // The reference below paints 52 for the wire's 52.9 and ignores the dab times. The -3 and 299,
    // 202 dabs reach past the left edge and the last corner pixel. The final client 3 line only
    // marks that everything before it was read.
    const std::string session =
        kGreeting +
        "client 1 set_generic_brush 0 6 2 0.8 1 0 \nclient 1 set_tool 1\nclient 1 set_opacity 255\n"
        "client 1 set_color 200 30 40\nclient 1 stroke_begin\nclient 1 dab 0 10 10\n"
        "client 1 dab 16 40 25\nclient 1 dab 33 60 60\nclient 1 stroke_end\n"
        "client 2 set_generic_brush 1 3 2 0.5 2 30 \nclient 2 set_tool 0\nclient 2 set_opacity "
        "100\n"
        "client 2 set_color 0 0 255\nclient 2 stroke_begin\nclient 2 dab 0 50 12\n"
        "client 2 dab 0 52.9 14\nclient 2 dab 0 -3 150\nclient 2 dab 0 299 202\nclient 2 "
        "stroke_end\n"
        "client 1 message hello there\n"
        "client 1 set_generic_brush 2 12 5 0.3 1.5 10 \nclient 1 stroke_begin\n"
        "client 1 dab 0 150 100\nclient 1 set_color 0 120 0\nclient 1 dab 0 250 180\n"
        "client 1 stroke_end\n"
        "client 3 stroke_begin\n";
    // Seven piece sizes summing to 1392 and used in turn: the 1-, 2- and 3-byte pieces split lines
    // inside words, and 1024 equals one poll's whole read.
    const size_t cuts[] = {1, 7, 300, 2, 1024, 55, 3};
    // Capture starts before the first poll, so the message line's output is caught.
    testing::internal::CaptureStdout();
    size_t at = 0;
    for (size_t i = 0; at < session.size(); ++i) {
        // The last piece is cut short to what remains of the session.
        const size_t n = std::min(cuts[i % 7], session.size() - at);
        ASSERT_TRUE(peer.send_all(session.substr(at, n)));
        at += n;
        client.poll();
    }
    // Painter 3 appears only when the last line is read, so every earlier line has been handled.
    const bool done = poll_until(client, [] { return client_painters.count(3) == 1; });
    // The capture is ended before the assert on done, which would otherwise return with stdout
    // still captured.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello there \n");
    ASSERT_TRUE(done);

    // Brushes set field by field here stand for the wire's set_generic_brush arguments in order:
    // kind, radius, spikes, hardness, aspect ratio, angle.
    ReferencePicture expected(w, h);
    Brush one;
    one.shape.radius = 6;
    one.shape.hardness = 0.8f;
    one.opacity = 255;
    one.color = Color(200, 30, 40);
    // The mask is generated from the shape only after all its fields are set.
    one.set_mask(one.shape.generate());
    expected.paint(make_stroke({{10, 10}, {40, 25}, {60, 60}}), one);
    Brush two;
    two.shape.kind = 1;
    two.shape.radius = 3;
    two.shape.aspect_ratio = 2;
    two.shape.angle = 30;
    two.tool = 0;
    two.opacity = 100;
    two.color = Color(0, 0, 255);
    two.set_mask(two.shape.generate());
    expected.paint(make_stroke({{50, 12}, {52, 14}, {-3, 150}, {299, 202}}), two);
    // Client 1 never resends tool or opacity, so the brush keeps tool 1 and 255; its stroke is
    // painted all in the green that was set between its two dabs.
    one.shape.kind = 2;
    one.shape.radius = 12;
    one.shape.spikes = 5;
    one.shape.hardness = 0.3f;
    one.shape.aspect_ratio = 1.5f;
    one.shape.angle = 10;
    one.color = Color(0, 120, 0);
    one.set_mask(one.shape.generate());
    expected.paint(make_stroke({{150, 100}, {250, 180}}), one);

    const std::string canvas_rgb = packed_rgb(canvas->surface.get());
    EXPECT_EQ(canvas_rgb, expected.rgb());
    // Guards against both pictures passing by staying white.
    EXPECT_NE(canvas_rgb, std::string(canvas_rgb.size(), '\xff'));

    test_support::TempDir dir;
    const std::string file = dir.path() + "/session.png";
    ASSERT_EQ(canvas->save_png(file), PngSave::written);
    // Decoded by convert, so the check does not rest on the client's own PNG writer.
    const DecodedImage png = decode_png(file, dir.path());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.bit_depth, 8);
    // PNG colour type 2 is RGB with no alpha, at 8 bits per channel.
    EXPECT_EQ(png.color_type, 2);
    EXPECT_EQ(png.width, w);
    EXPECT_EQ(png.height, h);
    // A failure reports only the mismatch, not both strings of 301 × 203 × 3 = 183,309 bytes.
    EXPECT_TRUE(png.rgb == expected.rgb());
}

TEST_F(ConnectionTest, OverlongAndHostileLinesOverTheWireLeaveTheClientDrawing)
{
    NetworkClient client;
    Peer peer = connect_client(client, 64, 64);
    ASSERT_TRUE(peer.ok());
    // In order: a 100,000-byte message past the 65600-byte limit, five raw bytes, a stroke_end
    // with no stroke open, one valid stroke, and client 9 as a marker that everything was read.
    const std::string hostile =
        kGreeting + "client 1 message " + std::string(100000, 'z') + "\n" +
        std::string("\x00\x7f\x80\xff\n", 5) + "client 1 stroke_end\n" +
        "client 1 stroke_begin\nclient 1 dab 0 30 30\nclient 1 stroke_end\n" +
        "client 9 stroke_begin\n";
    ASSERT_TRUE(peer.send_all(hostile));
    testing::internal::CaptureStdout();
    const bool done = [&] {
        // With at most 1024 bytes read per poll, the message alone takes about 98 polls; 2000
        // short rounds leave room for them.
        for (int i = 0; i < 2000 && client_painters.count(9) == 0; ++i) {
            client.poll();
            SDL_Delay(1);
        }
        return client_painters.count(9) == 1;
    }();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    // The overlong message's text never appears: the line is dropped whole and the raw bytes are
    // echoed as escapes.
    EXPECT_EQ(out, "# ERROR: Dropped a received line longer than 65600 bytes\n"
                   "# invalid command: \\x00\\x7f\\x80\\xff\n"
                   "# got stroke_end before stroke_begin\n");
    uint8_t rgb[3];
    ASSERT_TRUE(canvas->get_pixel(30, 30, rgb));
    // A red below 255 at (30, 30) shows the valid stroke was painted after all the errors.
    EXPECT_LT(rgb[0], 255);
}

// The body of a client process working in folder: connect, then the main
// loop's poll for at most five seconds; returning means the client did not
// end itself.
void run_client(int port, const std::string& folder, int sends = 0)
{
    // The client writes its picture under images/ relative to the working folder, so chdir keeps
    // that inside the test's folder.
    if (chdir(folder.c_str()) != 0)
        return;
    SDL_Init(SDL_INIT_TIMER);
    SDLNet_Init();
    // canvas and network_client are the globals the client code reads, set here as the program
    // would.
    canvas = new Canvas(32, 32);
    canvas->clear();
    network_client = new NetworkClient();
    network_client->connect("127.0.0.1", static_cast<Uint16>(port));
    // Sends come 100 ms apart, which gives the peer's close time to reach the child before a later
    // send.
    for (int i = 0; i < sends; ++i) {
        SDL_Delay(100);
        network_client->send("clear\n");
    }
    // 500 rounds of 10 ms are the five seconds the comment above names.
    for (int i = 0; i < 500; ++i) {
        network_client->poll();
        SDL_Delay(10);
    }
}

// The session may be gone for good: before it ends, the client keeps its
// picture where F5 would, or says why it could not.
TEST_F(ConnectionTest, ServerClosingSavesTheCanvasAndEndsTheClientWithStatusOne)
{
    struct Case {
        const char* name;
        std::vector<std::string> present;  // in the client's folder beforehand
        std::string saved;                 // empty: nothing can be written
        std::string line;
    };
    // Numbering takes the lowest free number: with 1 and 3 taken, 2. Without the folder, nothing
    // is written and the line says so.
    const Case cases[] = {
        {"an empty images folder",
         {"images"},
         "images/canvas-1.png",
         "# connection lost, canvas saved as images/canvas-1.png\n"},
        {"the first free number, as F5 takes it",
         {"images", "images/canvas-1.png", "images/canvas-3.png"},
         "images/canvas-2.png",
         "# connection lost, canvas saved as images/canvas-2.png\n"},
        {"no images folder", {}, "", "Error: Couldn't write images/canvas-1.png\n"},
    };
    // The session sets no brush, so painter 1 paints with a default Brush, and the reference does
    // the same.
    ReferencePicture expected(32, 32);
    Brush brush;
    expected.paint(make_stroke({{10, 12}, {20, 18}}), brush);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        for (const std::string& name : c.present) {
            // Names with no dot become folders and the others files; "taken" is just content that
            // fills the name.
            if (name.find('.') == std::string::npos)
                mkdir((dir.path() + "/" + name).c_str(), 0755);
            else
                test_support::write_file(dir.path() + "/" + name, "taken");
        }
        const int port = listener.port();
        const std::string folder = dir.path();
        // port and folder are copied into the lambda, which runs in the forked child.
        ForkedClient child([port, folder] { run_client(port, folder); });
        Peer peer = listener.accept(kChildMs);
        ASSERT_TRUE(peer.ok());
        ASSERT_EQ(peer.read_bytes(kHandshake.size(), 2000), kHandshake);
        ASSERT_TRUE(peer.send_all(
            kGreeting + "client 1 message hi\nclient 1 stroke_begin\n"
                        "client 1 dab 0 10 12\nclient 1 dab 0 20 18\nclient 1 stroke_end\n"));
        // The pause lets the child read and paint the stroke before the close, so the saved
        // picture holds it.
        SDL_Delay(100);
        peer.close();
        EXPECT_EQ(child.wait(kChildMs), 1);
        EXPECT_EQ(child.output(), "hi \n" + c.line);
        // With no images folder there is no file to decode.
        if (c.saved.empty())
            continue;
        const DecodedImage png = decode_png(dir.path() + "/" + c.saved, dir.path());
        ASSERT_TRUE(png.ok);
        EXPECT_TRUE(png.rgb == expected.rgb()) << "the saved picture is not the canvas";
    }
}

TEST_F(ConnectionTest, VersionOneAfterTheGreetingEndsTheClientWithStatusOne)
{
    const int port = listener.port();
    test_support::TempDir dir;
    const std::string folder = dir.path();
    ForkedClient child([port, folder] { run_client(port, folder); });
    Peer peer = listener.accept(kChildMs);
    ASSERT_TRUE(peer.ok());
    // The client ends at "version 1", so the message after it never prints.
    ASSERT_TRUE(peer.send_all(kGreeting + "version 1\nclient 1 message never\n"));
    EXPECT_EQ(child.wait(kChildMs), 1);
    EXPECT_EQ(child.output(), "# version mismatch: version 1\n# upgrade your tintwell client\n");
}

TEST_F(ConnectionTest, SendingAfterTheServerLeftIsReportedAndTheNextPollEndsTheClient)
{
    const int port = listener.port();
    test_support::TempDir dir;
    const std::string folder = dir.path();
    // Three sends, 100 ms apart, after the peer has already closed.
    ForkedClient child([port, folder] { run_client(port, folder, 3); });
    Peer peer = listener.accept(kChildMs);
    ASSERT_TRUE(peer.ok());
    peer.close();
    // Not killed by SIGPIPE (status 141): the send reports, the poll ends.
    EXPECT_EQ(child.wait(kChildMs), 1);
    EXPECT_NE(child.output().find("SDLNet_TCP_Send: "), std::string::npos) << child.output();
}

TEST_F(ConnectionTest, RefusedConnectionEndsTheClientWithStatusTwo)
{
    // Nothing listens on this port, so the connect is refused.
    const int port = test_support::free_loopback_port();
    test_support::TempDir dir;
    const std::string folder = dir.path();
    ForkedClient child([port, folder] { run_client(port, folder); });
    EXPECT_EQ(child.wait(kChildMs), 2);
    const std::string out = child.output();
    // rfind from position 0 finds only a match at the start, so this checks a prefix.
    EXPECT_EQ(out.rfind("SDLNet_TCP_Open: ", 0), 0u) << out;
    // The output ends with the host and port the child tried.
    const std::string tail = " 127.0.0.1:" + std::to_string(port) + "\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

}  // namespace

// The real programs in real windows: each client on its own private X server,
// driven with xdotool; the pictures compared through the PNG files of F5.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/client/png_reader.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"
#include "tests/support/xvfb.h"

namespace ts = test_support;

namespace {

const int canvas_side = 2048;
// Bounds only: under valgrind on a busy machine a window can take half a minute.
const int wait_ms = 45000;
const std::string offline_title = "Tintwell - offline mode";

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct Picture : RgbPicture {
    bool white_at(int x, int y) const
    {
        const uint8_t* p = at_pixel(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }

    bool all_white() const
    {
        for (uint8_t v : rgb)
            if (v != 255)
                return false;
        return true;
    }
};

// One client: its own X server, working directory (images/ and the data
// files) and process, started through launcher when one is given.
class Client {
public:
    explicit Client(const std::vector<std::string>& args, const std::string& title,
                    const std::vector<std::string>& launcher = {})
    {
        mkdir((dir.path() + "/images").c_str(), 0755);
        symlink(TINTWELL_SOURCE_DIR "/data", (dir.path() + "/data").c_str());
        if (!x.ok())
            return;
        std::vector<std::string> argv = launcher;
        argv.push_back(TINTWELL_CLIENT_PATH);
        argv.insert(argv.end(), args.begin(), args.end());
        process.reset(new ts::ChildProcess(argv, dir.path(), x.env()));
        window = ts::find_window(x.display(), title, wait_ms);
        // No window manager: give the window the keyboard ourselves.
        if (!window.empty())
            ts::xdotool(x.display(), {"windowfocus", "--sync", window});
    }

    bool ready() const { return !window.empty(); }

    bool move(int x_, int y_)
    {
        return ts::xdotool(
            x.display(), {"mousemove", "--window", window, std::to_string(x_), std::to_string(y_)});
    }

    // A button-1 drag through window points.
    bool drag(const std::vector<std::pair<int, int>>& path)
    {
        bool ok = move(path[0].first, path[0].second);
        ok = ok && ts::xdotool(x.display(), {"mousedown", "1"});
        for (size_t i = 1; ok && i < path.size(); ++i)
            ok = move(path[i].first, path[i].second);
        return ok && ts::xdotool(x.display(), {"mouseup", "1"});
    }

    bool key(const std::string& name) { return ts::xdotool(x.display(), {"key", name}); }

    // F5, then the picture it saved, once it is complete on disk.
    bool save(Picture& picture, std::string* bytes = nullptr)
    {
        if (!key("F5"))
            return false;
        const std::string file = dir.path() + "/images/canvas-" + std::to_string(++saves) + ".png";
        for (int waited = 0; waited < wait_ms; waited += 100) {
            sleep_ms(100);
            if (exists(file) && read_png(file, picture)) {
                if (bytes)
                    *bytes = ts::read_file(file);
                return true;
            }
        }
        return false;
    }

    bool running() { return process && process->running(); }

    ts::TempDir dir;
    ts::Xvfb x{1024, 768};
    std::unique_ptr<ts::ChildProcess> process;
    std::string window;
    int saves = 0;
};

// Relayed lines may still be on their way: save again until the pictures
// agree and show what is expected, a bounded number of times.
template <typename Check>
bool save_until(Client& a, Client& b, Picture& pa, std::string& bytes_a, std::string& bytes_b,
                Check check)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        Picture pb;
        if (!a.save(pa, &bytes_a) || !b.save(pb, &bytes_b))
            return false;
        if (bytes_a == bytes_b && check(pa))
            return true;
        sleep_ms(500);
    }
    return false;
}

// A late joiner replays the history first: save until its PNG file holds
// these bytes, a bounded number of times.
bool saves_the_same(Client& late, const std::string& bytes)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        Picture picture;
        std::string saved;
        if (!late.save(picture, &saved))
            return false;
        if (saved == bytes)
            return true;
        sleep_ms(500);
    }
    return false;
}

std::vector<std::pair<int, int>> line(int x0, int y0, int x1, int y1, int steps)
{
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= steps; ++i)
        points.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    return points;
}

// Canvas (x, y) is at window (38 + x, 2 + y) while the view is not scrolled.
const int view_left = 38;
const int view_top = 2;

TEST(RealWindowTest, OfflineDragPaintsAndClearWhitens)
{
    Client c({}, offline_title);
    ASSERT_TRUE(c.x.ok());
    ASSERT_TRUE(c.ready()) << c.process->output() << c.process->error_output();

    std::vector<std::pair<int, int>> path =
        line(view_left + 100, view_top + 100, view_left + 300, view_top + 100, 20);
    const auto down = line(view_left + 300, view_top + 110, view_left + 300, view_top + 300, 19);
    path.insert(path.end(), down.begin(), down.end());
    ASSERT_TRUE(c.drag(path));

    Picture p;
    ASSERT_TRUE(c.save(p)) << c.process->output();
    ASSERT_EQ(canvas_side, p.width);
    ASSERT_EQ(canvas_side, p.height);
    for (int x = 100; x <= 300; x += 25)
        EXPECT_FALSE(p.white_at(x, 100)) << "along the path at " << x;
    EXPECT_FALSE(p.white_at(300, 200));
    EXPECT_FALSE(p.white_at(300, 300));
    EXPECT_TRUE(p.white_at(100, 300)) << "far from the path";
    EXPECT_TRUE(p.white_at(1500, 1500));
    EXPECT_TRUE(p.white_at(200, 200));

    ASSERT_TRUE(c.key("c"));
    Picture cleared;
    ASSERT_TRUE(c.save(cleared));
    EXPECT_TRUE(exists(c.dir.path() + "/images/canvas-2.png"));
    EXPECT_TRUE(cleared.all_white());
    EXPECT_TRUE(c.running());
}

// A dangling link at the first free name takes it: F5 saves under the next
// one and creates nothing where the link leads.
TEST(RealWindowTest, F5SavesPastALinkAtTheFirstFreeName)
{
    Client c({}, offline_title);
    ASSERT_TRUE(c.x.ok());
    ASSERT_TRUE(c.ready()) << c.process->output() << c.process->error_output();
    ASSERT_EQ(symlink("../outside.png", (c.dir.path() + "/images/canvas-1.png").c_str()), 0);
    c.saves = 1;
    Picture p;
    ASSERT_TRUE(c.save(p)) << c.process->output();
    EXPECT_TRUE(p.all_white());
    EXPECT_FALSE(exists(c.dir.path() + "/outside.png")) << "written through the link";
    EXPECT_EQ(c.process->output(),
              "# use '" TINTWELL_CLIENT_PATH " HOSTNAME PORT' to connect a networking session\n");
}

// F5 under a file-size limit below the canvas's PNG fails as on a full disk:
// the error line, no file, and the client paints on; once the limit is
// lifted, F5 saves again under the same name.
TEST(RealWindowTest, F5PastTheFileSizeLimitFailsAndPaintingGoesOn)
{
    Client c({}, offline_title);
    ASSERT_TRUE(c.x.ok());
    ASSERT_TRUE(c.ready()) << c.process->output() << c.process->error_output();
    // Only the soft limit, which the test may raise again.
    const rlimit small = {8192, RLIM_INFINITY};
    ASSERT_EQ(prlimit(c.process->pid(), RLIMIT_FSIZE, &small, nullptr), 0);
    ASSERT_TRUE(c.key("F5"));
    ASSERT_TRUE(c.process->wait_for_output("Error: Couldn't write images/canvas-1.png\n", wait_ms))
        << c.process->output();
    EXPECT_TRUE(ts::files_in(c.dir.path() + "/images").empty());
    ASSERT_TRUE(c.running());

    const rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(c.process->pid(), RLIMIT_FSIZE, &none, nullptr), 0);
    ASSERT_TRUE(c.drag(line(view_left + 100, view_top + 100, view_left + 300, view_top + 100, 20)));
    Picture p;
    ASSERT_TRUE(c.save(p)) << c.process->output();
    EXPECT_FALSE(p.white_at(200, 100)) << "the stroke painted after the failed save";
}

// Started with standard output closed, the client's display connection took
// its number: its console lines went into the X stream and the client hung,
// its server gone, until killed. It must save and end as always.
TEST(RealWindowTest, AClientStartedWithStandardOutputClosedSavesWhenItsServerGoes)
{
    ts::RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    const std::string port = std::to_string(server.port());
    // No option that prints before the display is opened: the first line
    // written is then the one that went into the display connection.
    Client c({"127.0.0.1", port}, "Tintwell - online: 127.0.0.1:" + port,
             {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"});
    ASSERT_TRUE(c.x.ok());
    ASSERT_TRUE(c.ready()) << c.process->error_output();
    ASSERT_TRUE(server.console_shows("# Sockets used: 2\n")) << server.console();
    server.process().signal(SIGKILL);
    EXPECT_EQ(c.process->wait(wait_ms), 1) << c.process->error_output();
    Picture p;
    ASSERT_TRUE(read_png(c.dir.path() + "/images/canvas-1.png", p));
    EXPECT_EQ(p.width, canvas_side);
    EXPECT_EQ(p.height, canvas_side);
    EXPECT_TRUE(p.all_white());
}

// A session of strokes from a third, raw client: brushes, shapes, tools,
// colours, opacities and a clear in between.
std::string session_blocks()
{
    struct Block {
        const char* brush;
        int tool, opacity, r, g, b;
        std::vector<std::pair<int, int>> points;
    };
    const std::vector<Block> blocks = {
        {"set_generic_brush 0 10 2 0.5 1 0 ", 1, 255, 255, 0, 0, line(50, 50, 400, 60, 7)},
        {"set_generic_brush 1 6 2 1 1 0 ", 0, 128, 0, 0, 255, line(60, 300, 60, 600, 5)},
        {"set_generic_brush 2 14 4 0.2 2.5 30 ", 1, 200, 0, 160, 40, line(500, 500, 900, 800, 9)},
    };
    std::string text;
    uint32_t t = 1000;
    auto add = [&](const Block& k) {
        text += std::string(k.brush) + "\n";
        text += "set_tool " + std::to_string(k.tool) + "\n";
        text += "set_opacity " + std::to_string(k.opacity) + "\n";
        text += "set_color " + std::to_string(k.r) + " " + std::to_string(k.g) + " " +
                std::to_string(k.b) + "\n";
        text += "stroke_begin\n";
        for (const auto& p : k.points)
            text += "dab " + std::to_string(t += 16) + " " + std::to_string(p.first) + " " +
                    std::to_string(p.second) + "\n";
        text += "stroke_end\n";
    };
    add(blocks[0]);
    add(blocks[1]);
    text += "clear\n";
    add(blocks[2]);
    Block over = blocks[0];
    over.points = line(400, 700, 700, 400, 12);
    over.opacity = 90;
    over.r = 20;
    over.g = 20;
    over.b = 220;
    add(over);
    return text;
}

// A real server in a folder of its own, and the arguments and caption of a
// client connected to it.
struct Session {
    ts::RunningServer server;
    const int port = server.port();
    const std::vector<std::string> args = {"127.0.0.1", std::to_string(port)};
    const std::string title = "Tintwell - online: 127.0.0.1:" + std::to_string(port);
};

TEST(RealWindowTest, TwoClientsAndALateJoinerShowTheSamePicture)
{
    Session session;
    const int port = session.port;
    const std::vector<std::string>& args = session.args;
    const std::string& title = session.title;
    ts::LineSocket raw;
    ASSERT_TRUE(raw.connect(port, wait_ms));
    ASSERT_TRUE(raw.send_all("client_version 1\n"));
    ASSERT_NE(std::string::npos, raw.read_until("your_id", 5000).find("your_id"));
    Client a(args, title);
    Client b(args, title);
    ASSERT_TRUE(a.ready()) << a.process->output();
    ASSERT_TRUE(b.ready()) << b.process->output();

    ASSERT_TRUE(raw.send_all(session_blocks()));
    Picture pa;
    std::string bytes_a, bytes_b;
    // The last stroke of the session is in.
    ASSERT_TRUE(save_until(a, b, pa, bytes_a, bytes_b, [](const Picture& p) {
        return !p.white_at(650, 450);
    })) << "the two clients' PNG files never agreed";
    EXPECT_TRUE(pa.white_at(60, 400)) << "the stroke before the clear is gone";
    EXPECT_FALSE(pa.white_at(500, 500)) << "the stroke after the clear";

    // A drag in one real client reaches the other.
    ASSERT_TRUE(a.drag(line(view_left + 100, view_top + 400, view_left + 500, view_top + 400, 20)));
    ASSERT_TRUE(save_until(a, b, pa, bytes_a, bytes_b, [](const Picture& p) {
        return !p.white_at(300, 400);
    })) << "the drag did not reach both clients alike";

    // A client joining now replays the history.
    Client late(args, title);
    ASSERT_TRUE(late.ready()) << late.process->output();
    EXPECT_TRUE(saves_the_same(late, bytes_a)) << "the late client's PNG differs";
    EXPECT_TRUE(a.running());
    EXPECT_TRUE(b.running());
    EXPECT_TRUE(late.running());
}

// A raw client of the session: handshaken, and told its id.
struct RawPeer {
    bool join(int port)
    {
        if (!socket.connect(port, wait_ms) || !socket.send_all("client_version 1\n"))
            return false;
        const std::string greeting = socket.read_until("\n", 5000);
        const std::string id_line = socket.read_until("\n", 5000);
        if (greeting != "version 0\n" || id_line.rfind("your_id ", 0) != 0)
            return false;
        id = id_line.substr(8, id_line.size() - 9);
        return true;
    }

    // Sends lines and waits for the server's relay of the last one back.
    bool send_relayed(const std::string& lines)
    {
        const size_t last = lines.rfind('\n', lines.size() - 2);
        const std::string echo = "client " + id + " " + lines.substr(last + 1);
        return socket.send_all(lines) &&
               socket.read_until(echo, wait_ms).find(echo) != std::string::npos;
    }

    ts::LineSocket socket;
    std::string id;
};

std::string dab_lines(const std::vector<std::pair<int, int>>& points)
{
    std::string text;
    for (const auto& p : points)
        text += "dab 0 " + std::to_string(p.first) + " " + std::to_string(p.second) + "\n";
    return text;
}

// The server relays a block in pieces of its 1024-byte reads, so another
// client's "clear" can fall inside it, after the brush settings and inside
// the stroke. The clients that were there and one that joins after the clear,
// which replays only what follows it, must save the same picture.
TEST(RealWindowTest, AClearInsideAnotherClientsBlockLeavesEveryCanvasAlike)
{
    Session session;
    const std::vector<std::string>& args = session.args;
    const std::string& title = session.title;
    RawPeer painter, clearer;
    ASSERT_TRUE(painter.join(session.port));
    ASSERT_TRUE(clearer.join(session.port));
    Client a(args, title);
    Client b(args, title);
    ASSERT_TRUE(a.ready()) << a.process->output();
    ASSERT_TRUE(b.ready()) << b.process->output();

    // A block of a few kilobytes, its first half relayed before the clear.
    const auto first_half = line(100, 100, 700, 100, 120);
    const auto second_half = line(700, 110, 700, 700, 120);
    ASSERT_TRUE(painter.send_relayed("set_generic_brush 1 30 2 1 1 0 \nset_tool 0\n"
                                     "set_opacity 255\nset_color 220 0 0\nstroke_begin\n" +
                                     dab_lines(first_half)));
    ASSERT_TRUE(clearer.socket.send_all("clear\n"));
    ASSERT_NE(painter.socket.read_until("\nclear\n", wait_ms).find("clear"), std::string::npos);
    // The rest of the block, then a stroke that only the brush set before the
    // clear would make red and wide.
    ASSERT_TRUE(painter.send_relayed(dab_lines(second_half) + "stroke_end\nstroke_begin\n" +
                                     dab_lines({{400, 900}}) + "stroke_end\n"));

    Picture pa;
    std::string bytes_a, bytes_b;
    ASSERT_TRUE(save_until(a, b, pa, bytes_a, bytes_b, [](const Picture& p) {
        return !p.white_at(400, 900);
    })) << "the two clients' PNG files never agreed";
    EXPECT_TRUE(pa.white_at(400, 100)) << "the stroke the clear cut is not drawn";
    EXPECT_TRUE(pa.white_at(700, 500)) << "not even its part after the clear";
    EXPECT_TRUE(pa.white_at(400 + 15, 900)) << "the stroke after the clear has the default brush";
    const uint8_t* centre = pa.at_pixel(400, 900);
    EXPECT_EQ(centre[0], centre[2]) << "and its black, not the red set before the clear";

    Client late(args, title);
    ASSERT_TRUE(late.ready()) << late.process->output();
    EXPECT_TRUE(saves_the_same(late, bytes_a)) << "the late joiner's PNG differs";
    EXPECT_TRUE(a.running());
    EXPECT_TRUE(b.running());
    EXPECT_TRUE(late.running());
}

// One client has saved its canvas; a peer then names that file, and the same
// file by other ways, as a brush. Only that client holds the file, so a brush
// read from it would make its canvas differ from everyone else's.
TEST(RealWindowTest, ABrushNamedInTheImagesFolderPaintsAlikeEverywhere)
{
    Session session;
    const std::vector<std::string>& args = session.args;
    const std::string& title = session.title;
    RawPeer peer;
    ASSERT_TRUE(peer.join(session.port));
    Client a(args, title);
    Client b(args, title);
    ASSERT_TRUE(a.ready()) << a.process->output();
    ASSERT_TRUE(b.ready()) << b.process->output();
    Picture saved;
    ASSERT_TRUE(a.save(saved)) << a.process->output();
    ASSERT_EQ(symlink("images", (a.dir.path() + "/pictures").c_str()), 0);

    std::string block;
    const char* const names[] = {"images/canvas-1.png", "./images//canvas-1.png",
                                 "pictures/canvas-1.png"};
    int y = 200;
    for (const char* name : names) {
        block += std::string("set_brush ") + name + "\nset_tool 0\nset_opacity 255\n" +
                 "set_color 200 0 0\nstroke_begin\n" + dab_lines({{300, y}}) + "stroke_end\n";
        y += 300;
    }
    ASSERT_TRUE(peer.send_relayed(block));

    Picture pa;
    std::string bytes_a, bytes_b;
    EXPECT_TRUE(save_until(a, b, pa, bytes_a, bytes_b, [](const Picture& p) {
        return !p.white_at(300, 800);
    })) << "the two clients' PNG files never agreed";
    for (const char* line : {"# ERROR: Couldn't load file images/canvas-1.png\n",
                             "# ERROR: Couldn't load file pictures/canvas-1.png\n"}) {
        EXPECT_NE(a.process->output().find(line), std::string::npos) << a.process->output();
    }

    Client late(args, title);
    ASSERT_TRUE(late.ready()) << late.process->output();
    EXPECT_TRUE(saves_the_same(late, bytes_a)) << "the late joiner's PNG differs";
    EXPECT_TRUE(a.running());
    EXPECT_TRUE(b.running());
}

}  // namespace

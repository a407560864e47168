// A real client in a real session whose peers each ask for the largest
// generated mask: the client's resident memory must stay within the painters'
// mask budget above what it held once started.
#include "client/mask_budget.h"
#include "engine/brush.h"
#include "engine/brush_mask.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace ts = test_support;

namespace {

const int kPeers = 200;
// A square of radius 1000 turned by 45 degrees, as wide across as the
// generator allows: 4001 x 4001 bytes, 16 MB, for a 56-byte line.
const char* const kLargestBrush = "set_generic_brush 1 1000 2 0.5 0.547 45 ";
const int kWaitMs = 180000;

// A field of /proc/PID/status in bytes, or -1.
long long status_bytes(int pid, const std::string& field)
{
    const long long kb = ts::status_kb(pid, field);
    return kb < 0 ? -1 : kb * 1024;
}

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(PainterMemory, TwoHundredPeersWithTheLargestMasksStayWithinTheBudget)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow and quarantine are resident memory too";
#endif
    const std::unique_ptr<GrayscaleBuffer> largest(
        generate_brush_mask(1, 2, 1000.0f, 0.5f, 0.547f, 45.0f));
    ASSERT_TRUE(largest);
    ASSERT_EQ(largest->width, kMaxBrushMaskSide);
    ASSERT_EQ(largest->height, kMaxBrushMaskSide);

    ts::RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    const int port = server.port();
    ts::LineSocket first;
    ASSERT_TRUE(first.connect(port));
    // A small canvas, so that its buffers are a few kilobytes of what is measured.
    ts::TempDir client_dir;
    ts::ChildProcess client(
        {TINTWELL_CLIENT_PATH, "-c", "64x64", "127.0.0.1", std::to_string(port)},
        client_dir.path());
    ASSERT_TRUE(client.wait_for_output("Connecting to: ", 10000)) << client.error_output();
    // A line of one peer through the server: the client is connected and idle.
    ASSERT_TRUE(first.send_all("client_version 1\nset_tool\n"));
    ASSERT_TRUE(client.wait_for_output(" set_tool\n", 10000)) << client.output();
    sleep_ms(200);
    const long long started = status_bytes(client.pid(), "VmRSS");
    ASSERT_GT(started, 0);

    // Each peer connects, asks for the largest mask and leaves once the
    // server has relayed it, with a line that the client reports once it has
    // made that mask.
    for (int i = 0; i < kPeers; ++i) {
        ts::LineSocket peer;
        ASSERT_TRUE(peer.connect(port));
        ASSERT_TRUE(
            peer.send_all("client_version 1\n" + std::string(kLargestBrush) + "\nset_tool\n"));
        peer.read_until("your_id ", 5000);
        const std::string id = peer.read_until("\n", 5000);
        const std::string echo = "client " + id.substr(0, id.size() - 1) + " set_tool\n";
        ASSERT_NE(peer.read_until(echo, 5000).find(echo), std::string::npos) << i;
    }
    auto reported = [&client] {
        const std::string out = client.output();
        int lines = 0;
        for (size_t at = out.find("set_tool\n"); at != std::string::npos;
             at = out.find("set_tool\n", at + 1))
            ++lines;
        return lines;
    };
    for (int waited = 0; waited < kWaitMs && reported() < 1 + kPeers && client.running();
         waited += 100)
        sleep_ms(100);
    ASSERT_EQ(reported(), 1 + kPeers) << "the client did not read every line: " << client.output();
    const long long peak = status_bytes(client.pid(), "VmHWM");
    const long long now = status_bytes(client.pid(), "VmRSS");
    EXPECT_TRUE(client.running());

    // Allocator bookkeeping and SDL's own work may add a few megabytes.
    const long long slack = 16ll << 20;
    EXPECT_LE(peak, started + static_cast<long long>(kPainterMaskBudgetBytes) + slack)
        << "started at " << started / 1024 << " kB, peaked at " << peak / 1024 << " kB";
    EXPECT_LE(now, started + static_cast<long long>(kPainterMaskBudgetBytes) + slack)
        << "now " << now / 1024 << " kB";
    std::cout << "client memory: " << started / 1024 << " kB started, " << peak / 1024
              << " kB at the peak, " << now / 1024 << " kB after " << kPeers << " masks"
              << std::endl;
}

}  // namespace

// The real tintwell-server (tests/support/running_server.h) and raw-socket
// clients that talk to it.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

using test_support::files_in;
using test_support::kWaitMs;
using test_support::RunningServer;
using test_support::ServerStart;

// The real server, started afresh for each test; the test stops at once when
// it does not listen.
class RunningServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listening()) << server.console(); }

    RunningServer server;
};

// A raw client: connected and greeted; handshaken on request.
struct RawClient {
    test_support::LineSocket socket;
    std::string greeting;
    int id = 0;

    // expected_id 0 takes whatever id the greeting gives.
    bool join(RunningServer& server, int expected_id, bool handshake = true)
    {
        if (!socket.connect(server.port(), kWaitMs))
            return false;
        greeting = socket.read_until("your_id ", kWaitMs);
        greeting += socket.read_until("\n", kWaitMs);
        id = std::atoi(greeting.c_str() + greeting.rfind(' ') + 1);
        if (expected_id != 0 && id != expected_id)
            return false;
        if (greeting != "version 0\nyour_id " + std::to_string(id) + "\n")
            return false;
        if (handshake && !socket.send_all("client_version 1\n"))
            return false;
        return server.sync(socket);
    }

    // Exactly bytes arrive (waiting until they have), and nothing else for a while.
    ::testing::AssertionResult receives(const std::string& bytes, int quiet_ms = 100)
    {
        std::string got = bytes.empty() ? "" : socket.read_until(bytes, kWaitMs);
        std::string more = socket.read_for(quiet_ms);
        if (got == bytes && more.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "expected '" << bytes << "', got '" << got << "' then '" << more << "'";
    }

    // Closes with a reset instead of an orderly end.
    void reset()
    {
        linger hard{1, 0};
        setsockopt(socket.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket.close();
    }
};

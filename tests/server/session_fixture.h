// A fixture for driving connections and session files in-process: a fresh
// working folder with "images/" and "sessions/", empty server globals, and
// connections over recorded sockets instead of the network.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "server/client_connection.h"
#include "server/server.h"
#include "server/session.h"
#include "tests/support/files.h"

// Records what is sent to it; can be told to fail its sends, or to hand out
// prepared reads.
class RecordingPeer : public PeerSocket {
public:
    std::string sent;
    bool fail_sends = false;
    std::string pending_read;
    bool closed = false;

    bool ready() override { return closed || !pending_read.empty(); }
    int receive(char* buffer, int capacity) override
    {
        if (pending_read.empty())
            return closed ? 0 : -1;
        int count = static_cast<int>(std::min<std::size_t>(pending_read.size(), capacity));
        pending_read.copy(buffer, static_cast<std::size_t>(count));
        pending_read.erase(0, static_cast<std::size_t>(count));
        return count;
    }
    int send(const char* data, int length) override
    {
        if (fail_sends)
            return -1;
        sent.append(data, static_cast<std::size_t>(length));
        return length;
    }
};

// The texts of session_history, in order.
inline std::vector<std::string> history_texts()
{
    std::vector<std::string> texts;
    session_history.for_each_text([&texts](const char* text, std::size_t count) {
        texts.emplace_back(text, count);
        return true;
    });
    return texts;
}

// session_history holding exactly texts.
inline void set_history(const std::vector<std::string>& texts)
{
    session_history.clear();
    for (const std::string& text : texts)
        ASSERT_TRUE(session_history.append(text));
}

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        make_folders();
        clients.clear();
        session_history.clear();
    }
    void TearDown() override
    {
        clients.clear();
        session_history.clear();
        close_session_log();
    }

    virtual void make_folders()
    {
        mkdir("images", 0755);
        mkdir("sessions", 0755);
    }

    // Adds a connection with the next id; its peer stays reachable here.
    RecordingPeer& add_client(bool handshaken = true)
    {
        RecordingPeer* peer = new RecordingPeer;
        Uint32 id = static_cast<Uint32>(clients.size() + 1);
        clients.emplace_back(new ClientConnection(id, std::unique_ptr<PeerSocket>(peer)));
        if (handshaken) {
            clients.back()->handle_line("client_version 1");
            peer->sent.clear();
        }
        return *peer;
    }

    ClientConnection& client(std::size_t id) { return *clients[id - 1]; }

    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

    test_support::TempDir dir_;
    test_support::WorkingFolder in_dir_{dir_.path()};
};

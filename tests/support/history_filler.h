// Gives a running tintwell-server a large session history quickly: relay lines
// sent from many connections at once, none of them handshaken, so the server
// sends nothing back. For the tests and benchmarks that need megabytes or
// gigabytes of history.
#pragma once

#include <cstddef>

namespace test_support {

struct HistoryFill {
    bool ok = false;
    std::size_t bytes = 0;  // relayed text the server has taken in, "client N " and feed included
    std::size_t lines = 0;
};

// Relays "message fff..." lines of line_bytes bytes (feed not counted, at
// least 8) until the history has grown by as many whole texts as fit in
// target_bytes, from up to `connections` connections at a time. Each
// connection sends a quarter of a megabyte, well within the server's
// handshake deadline, then closes its side; the call returns once the server
// has closed every one, which it does only after handling all that it sent.
HistoryFill fill_history(int port, std::size_t target_bytes, std::size_t line_bytes = 65000,
                         int connections = 16);

}  // namespace test_support

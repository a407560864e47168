// Starting the real client binary from a test.
#pragma once

#include <string>
#include <vector>

namespace client_binary {

const std::string kClient = TINTWELL_CLIENT_PATH;
// Under valgrind on a busy machine a start of the client can take ten seconds.
const int kStartTimeoutMs = 30000;
const std::vector<std::string> kDummyVideo = {"SDL_VIDEODRIVER=dummy"};

// The client's argv: its path, then args.
inline std::vector<std::string> client_with(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {kClient};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace client_binary

#include "tests/support/process.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace test_support {

TempDir::TempDir()
{
    char name[] = "/tmp/tintwell-dir-XXXXXX";
    if (mkdtemp(name) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

const std::string& TempDir::path() const
{
    return path_;
}

WorkingFolder::WorkingFolder(const std::string& folder)
{
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr)
        throw std::runtime_error("getcwd failed");
    previous_ = here;
    if (chdir(folder.c_str()) != 0)
        throw std::runtime_error("cannot enter " + folder);
}

WorkingFolder::~WorkingFolder()
{
    // Every later test would run in the wrong folder.
    if (chdir(previous_.c_str()) != 0) {
        std::fprintf(stderr, "cannot go back to %s\n", previous_.c_str());
        std::abort();
    }
}

long long status_kb(pid_t pid, const std::string& field)
{
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atoll(line.c_str() + field.size() + 1);
    }
    return -1;
}

double load_average()
{
    const std::string loadavg = read_file("/proc/loadavg");
    return loadavg.empty() ? -1.0 : std::atof(loadavg.c_str());
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace test_support

/*
 * Scope-bound filesystem helpers for tests: TempDir creates a unique folder with mkdtemp and
 * deletes it recursively when destroyed, and WorkingFolder switches the process's current
 * directory and switches back when destroyed. The free functions read whole files, write whole
 * files, list a folder and size an entry. Each class's constructor makes its change and its
 * destructor undoes it.
 */
#include "tests/support/files.h"

#include <dirent.h>
#include <sys/stat.h>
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
    // mkdtemp replaces the six X's in place, so the name must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/tintwell-dir-XXXXXX";
    if (mkdtemp(name) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be fully removed.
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
    // The old folder is recorded before chdir; if entering fails, the constructor throws and no
    // destructor runs, so nothing needs restoring.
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

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // Streaming the rdbuf copies every byte; a file that cannot be opened yields an empty string
    // rather than an error.
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after write reflects both a failed open and a short write.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    // readdir gives entries in no defined order, so callers get the names unsorted.
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

long long file_size(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace test_support

// Folders and files for the tests: a temporary folder, the working folder
// for a scope, and whole-file reads and writes. What the classes make or
// change is undone by their destructors.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// A fresh folder under /tmp, removed with all it holds on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const;

private:
    std::string path_;
};

// Makes folder the working directory while it lives, and goes back to the one
// before when it goes, so that a failed assertion cannot leave the tests that
// follow in another folder. Throws when it cannot enter folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string previous_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The names in folder, "." and ".." left out; none for a folder that cannot be read.
std::vector<std::string> files_in(const std::string& folder);
// The size of the entry at path (a link's own), or -1 when there is none.
long long file_size(const std::string& path);

}  // namespace test_support

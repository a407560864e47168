/*
 * Gives a fuzzer its own working folder, made under /tmp with images and sessions subfolders,
 * entered with chdir and removed recursively at process exit. empty_scratch_subdir deletes the
 * entries of one subfolder, and silence_stdout sends standard output to /dev/null unless
 * TINTWELL_FUZZ_VERBOSE is set.
 */
#include "fuzz/scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string scratch_path;

void remove_tree(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (dir) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "/" + name;
            struct stat info;
            // lstat rather than stat: a symbolic link to a folder is unlinked, not followed into.
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                remove_tree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

void remove_scratch()
{
    if (!scratch_path.empty())
        remove_tree(scratch_path);
}

}  // namespace

std::string enter_scratch_dir(const char* tag)
{
    std::string pattern = std::string("/tmp/tintwell-fuzz-") + tag + "-XXXXXX";
    // mkdtemp rewrites the six X's in place, so pattern must stay writable; made points into it.
    char* made = mkdtemp(&pattern[0]);
    if (!made || chdir(made) != 0) {
        std::perror("scratch folder");
        std::abort();
    }
    scratch_path = made;
    mkdir("images", 0755);
    mkdir("sessions", 0755);
    // Registered only once the folder exists and scratch_path names it.
    std::atexit(remove_scratch);
    return scratch_path;
}

void empty_scratch_subdir(const char* name)
{
    DIR* dir = opendir(name);
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string file = entry->d_name;
        if (file == "." || file == "..")
            continue;
        unlink((std::string(name) + "/" + file).c_str());
    }
    closedir(dir);
}

void silence_stdout()
{
    if (std::getenv("TINTWELL_FUZZ_VERBOSE"))
        return;
    std::fflush(stdout);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, 1);
        close(null_fd);
    }
}

// Files for the tests: reading and writing whole files, and scratch
// directories that remove themselves, so that every test writes only inside
// a directory of its own and leaves nothing behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvorin::test_support {

// The whole file as bytes; "" when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes text as the whole file, making its folders first. The file may be
// written by its owner alone, whatever the umask (a start-up file that
// others may write is not run).
inline void write_file(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, ignored);
}

// A fresh, empty directory in the system's temporary folder, named
// kelvorin-TAG-XXXXXX, removed with everything in it when the object goes.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& tag = "test") : path(make(tag)) {}
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The path of name inside the directory, as text for building commands.
    std::string file(const std::string& name) const { return (path / name).string(); }
    void write(const std::string& name, std::string_view text) const { write_file(path / name, text); }
    std::string read(const std::string& name) const { return read_file(path / name); }

    const std::filesystem::path path;

private:
    static std::filesystem::path make(const std::string& tag) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("kelvorin-" + tag + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory: " + pattern);
        return pattern;
    }
};

// A scratch directory that is the working directory while it lives; the
// previous working directory comes back before the directory is removed.
class WorkingScratchDirectory : public ScratchDirectory {
public:
    explicit WorkingScratchDirectory(const std::string& tag = "test")
        : ScratchDirectory(tag), previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

private:
    std::filesystem::path previous_;
};

}  // namespace kelvorin::test_support

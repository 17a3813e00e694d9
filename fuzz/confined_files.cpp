// The fuzzers' file layer: the renamed file and process calls of the core
// library, each taking its paths inside the scratch directory.
#include "confined_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <system_error>

namespace kelvorin::fuzz {
namespace {

// Read access lets an absolute path reach the font directory as well as the scratch directory;
// Write access allows the scratch directory only.
enum class Access { Read, Write };

// Empties a directory depth first. A directory that cannot be opened, whether missing or not a
// directory, is left alone.
void remove_scratch_files(const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = directory + "/" + name;
        // The program makes no directories, but a harness input may name one
        // it could; both kinds go.
        if (unlink(path.c_str()) != 0) {
            // unlink fails on a directory, so its contents go first; rmdir only succeeds once the
            // directory is empty.
            remove_scratch_files(path);
            rmdir(path.c_str());
        }
    }
    closedir(dir);
}

// Both paths are resolved with realpath because confine compares them as text prefixes. If the
// temporary base were reached through a symbolic link, a resolved path given by the program would
// otherwise never match. If resolving fails, the unresolved text is kept.
struct Scratch {
    std::string path;
    std::string font_directory;

    Scratch() {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the trailing XXXXXX in
        // place, so pattern then names the directory it made.
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kelvorin-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("kelvorin fuzz: cannot make a scratch directory");
            std::abort();
        }
        char* resolved = ::realpath(pattern.c_str(), nullptr);
        path = resolved != nullptr ? resolved : pattern;
        std::free(resolved);
        char* fonts = ::realpath(KELVORIN_SOURCE_FONT_DIR, nullptr);
        font_directory = fonts != nullptr ? fonts : KELVORIN_SOURCE_FONT_DIR;
        std::free(fonts);
    }
    ~Scratch() {
        remove_scratch_files(path);
        rmdir(path.c_str());
    }
};

// Made on the first call. The static is destroyed at process exit, and its destructor removes the
// directory and everything in it.
Scratch& scratch() {
    static Scratch instance;
    return instance;
}

// Splits on '/' and compares each component with "..". For example, "a/../b" is refused, while
// "a..b" and "..x" are not. The loop runs while start <= size, so the empty component after a
// trailing slash is also visited; the step past the last component ends it.
bool has_parent_component(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// A bare prefix is not enough: the next character must be '/'. With directory "/tmp/k-abc",
// "/tmp/k-abcd/x" fails because the character there is 'd', while "/tmp/k-abc/x" passes.
bool inside(std::string_view path, const std::string& directory) {
    return path == directory ||
           (path.size() > directory.size() && path.substr(0, directory.size()) == directory &&
            path[directory.size()] == '/');
}

// The path to hand to the system, or nothing (errno set) when it is refused.
std::optional<std::string> confine(const char* path, Access access) {
    if (path == nullptr) {
        errno = EFAULT;
        return std::nullopt;
    }
    const std::string_view text(path);
    if (has_parent_component(text)) {
        errno = EACCES;
        return std::nullopt;
    }
    const Scratch& s = scratch();
    // An empty path stays empty, so the system call fails on it as it would have without this
    // layer.
    if (text.empty()) return std::string();
    // A relative name is joined to the scratch directory: "POINTS.DAT" becomes
    // "<scratch>/POINTS.DAT".
    if (text.front() != '/') return s.path + "/" + std::string(text);
    if (inside(text, s.path)) return std::string(text);
    if (access == Access::Read && inside(text, s.font_directory)) return std::string(text);
    errno = EACCES;
    return std::nullopt;
}

// An open counts as a write when the access mode is not O_RDONLY, or when it creates, truncates or
// appends. So O_RDONLY | O_CREAT is a write.
Access open_access(int flags) {
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
    return writes ? Access::Write : Access::Read;
}

// Any 'w', 'a' or '+' in the mode makes it a write. "r" and "rb" are reads, and so is a null mode.
Access mode_access(const char* mode) {
    return mode != nullptr && std::strpbrk(mode, "wa+") != nullptr ? Access::Write : Access::Read;
}

}  // namespace

const std::string& scratch_directory() { return scratch().path; }

// Only the contents are removed; the directory itself stays for the next input.
void clear_scratch_directory() { remove_scratch_files(scratch().path); }

// The name is joined without confine. A failure aborts, since the input cannot run without its
// file.
void put_scratch_file(const std::string& name, std::string_view bytes) {
    const std::string path = scratch().path + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror("kelvorin fuzz: cannot write a scratch file");
        std::abort();
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

}  // namespace kelvorin::fuzz

using kelvorin::fuzz::Access;
using kelvorin::fuzz::confine;

// Runs call on the confined path, or fails with -1 when it is refused.
template <typename Call>
static auto on_confined(const char* path, Access access, Call call) -> decltype(call("")) {
    // On refusal, errno is already set by confine, and the result is -1 like a failed system call.
    const auto confined = confine(path, access);
    return confined ? call(confined->c_str()) : -1;
}

extern "C" {

std::FILE* kelvorin_confined_fopen(const char* path, const char* mode) {
    const auto confined = confine(path, kelvorin::fuzz::mode_access(mode));
    return confined ? std::fopen(confined->c_str(), mode) : nullptr;
}

static int open_confined(const char* path, int flags, mode_t mode) {
    const auto confined = confine(path, kelvorin::fuzz::open_access(flags));
    return confined ? ::open(confined->c_str(), flags, mode) : -1;
}

int kelvorin_confined_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument is read only when O_CREAT or O_TMPFILE is set, because only then does a
    // caller of open pass it. Reading it otherwise would take an argument that was never given.
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return open_confined(path, flags, mode);
}

// The two-argument form never carries a mode, so 0 is passed.
int kelvorin_confined_open_2(const char* path, int flags) { return open_confined(path, flags, 0); }

int kelvorin_confined_openat(int dir, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    // An absolute path, or one relative to the working directory, is checked like a plain open.
    if (dir == AT_FDCWD || (path != nullptr && path[0] == '/')) return open_confined(path, flags, mode);
    // Relative to a directory that was itself opened through this layer.
    if (path == nullptr || kelvorin::fuzz::has_parent_component(path)) {
        errno = EACCES;
        return -1;
    }
    // The relative name goes to openat unchanged, resolved against dir.
    return ::openat(dir, path, flags, mode);
}

int kelvorin_confined_creat(const char* path, mode_t mode) {
    return open_confined(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

DIR* kelvorin_confined_opendir(const char* path) {
    const auto confined = confine(path, Access::Read);
    return confined ? ::opendir(confined->c_str()) : nullptr;
}

// Both names need write access. If from is refused, to is never checked, and errno comes from the
// refusal of from.
int kelvorin_confined_rename(const char* from, const char* to) {
    const auto a = confine(from, Access::Write);
    if (!a) return -1;
    const auto b = confine(to, Access::Write);
    return b ? std::rename(a->c_str(), b->c_str()) : -1;
}

// The wrappers below differ only in the access they ask for: removing or changing a file counts as
// a write, while stat, lstat, access and readlink count as reads.
int kelvorin_confined_remove(const char* path) {
    return on_confined(path, Access::Write, [](const char* p) { return std::remove(p); });
}
int kelvorin_confined_unlink(const char* path) {
    return on_confined(path, Access::Write, [](const char* p) { return ::unlink(p); });
}
int kelvorin_confined_mkdir(const char* path, mode_t mode) {
    return on_confined(path, Access::Write, [=](const char* p) { return ::mkdir(p, mode); });
}
int kelvorin_confined_rmdir(const char* path) {
    return on_confined(path, Access::Write, [](const char* p) { return ::rmdir(p); });
}
int kelvorin_confined_stat(const char* path, struct stat* buf) {
    return on_confined(path, Access::Read, [=](const char* p) { return ::stat(p, buf); });
}
int kelvorin_confined_lstat(const char* path, struct stat* buf) {
    return on_confined(path, Access::Read, [=](const char* p) { return ::lstat(p, buf); });
}
int kelvorin_confined_access(const char* path, int how) {
    return on_confined(path, Access::Read, [=](const char* p) { return ::access(p, how); });
}
ssize_t kelvorin_confined_readlink(const char* path, char* buf, size_t size) {
    return on_confined(path, Access::Read, [=](const char* p) { return ::readlink(p, buf, size); });
}
int kelvorin_confined_chmod(const char* path, mode_t mode) {
    return on_confined(path, Access::Write, [=](const char* p) { return ::chmod(p, mode); });
}
int kelvorin_confined_chown(const char* path, uid_t uid, gid_t gid) {
    return on_confined(path, Access::Write, [=](const char* p) { return ::chown(p, uid, gid); });
}
int kelvorin_confined_lchown(const char* path, uid_t uid, gid_t gid) {
    return on_confined(path, Access::Write, [=](const char* p) { return ::lchown(p, uid, gid); });
}
int kelvorin_confined_truncate(const char* path, off_t size) {
    return on_confined(path, Access::Write, [=](const char* p) { return ::truncate(p, size); });
}

// The caller's resolved buffer is passed through as given. A refused path returns null with errno
// set.
char* kelvorin_confined_realpath(const char* path, char* resolved) {
    const auto confined = confine(path, Access::Read);
    return confined ? ::realpath(confined->c_str(), resolved) : nullptr;
}

// The template's last characters are replaced in the caller's copy too, so
// that the name it keeps is the file that was made.
static int make_temporary(char* pattern, int flags, bool with_flags) {
    auto confined = confine(pattern, Access::Write);
    if (!confined) return -1;
    // Both calls rewrite the confined copy's trailing characters in place, not the caller's
    // pattern.
    const int fd = with_flags ? ::mkostemp(confined->data(), flags) : ::mkstemp(confined->data());
    if (fd >= 0) {
        // The last min(6, length) characters are copied back. For example, "outXXXXXX" is confined
        // to "<scratch>/outXXXXXX"; mkstemp turns the copy into "<scratch>/outABCDEF", and
        // "ABCDEF" then replaces the caller's six X's.
        const std::size_t length = std::strlen(pattern);
        const std::size_t suffix = length < 6 ? length : 6;
        std::memcpy(pattern + length - suffix, confined->data() + confined->size() - suffix, suffix);
    }
    return fd;
}

int kelvorin_confined_mkstemp(char* pattern) { return make_temporary(pattern, 0, false); }
int kelvorin_confined_mkostemp(char* pattern, int flags) { return make_temporary(pattern, flags, true); }

// No program is ever started: the print spooler cannot be found.
int kelvorin_confined_posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                                  char* const[], char* const[]) {
    // posix_spawn reports failure through its return value, not errno, so the error number itself
    // is returned and no pid is written.
    return ENOENT;
}

}  // extern "C"

// The asm label gives this C++ function an unmangled symbol name, so the library's renamed
// references can bind to it.
std::filesystem::file_status kelvorin_confined_fs_status(const std::filesystem::path& path, std::error_code& error)
    __asm__("kelvorin_confined_fs_status");
std::filesystem::file_status kelvorin_confined_fs_status(const std::filesystem::path& path, std::error_code& error) {
    const auto confined = confine(path.c_str(), Access::Read);
    // A refused path reports permission_denied through error and returns a status of type none,
    // the same shape std::filesystem uses for a failed query.
    if (!confined) {
        error = std::make_error_code(std::errc::permission_denied);
        return std::filesystem::file_status(std::filesystem::file_type::none);
    }
    return std::filesystem::status(*confined, error);
}

std::filesystem::file_status kelvorin_confined_fs_symlink_status(const std::filesystem::path& path,
                                                                 std::error_code& error)
    __asm__("kelvorin_confined_fs_symlink_status");
std::filesystem::file_status kelvorin_confined_fs_symlink_status(const std::filesystem::path& path,
                                                                 std::error_code& error) {
    // This is handled like the status wrapper above, except that a final symbolic link is not
    // followed.
    const auto confined = confine(path.c_str(), Access::Read);
    if (!confined) {
        error = std::make_error_code(std::errc::permission_denied);
        return std::filesystem::file_status(std::filesystem::file_type::none);
    }
    return std::filesystem::symlink_status(*confined, error);
}

// The complete-object constructor std::ifstream(const std::string&, openmode):
// builds the stream in place on the confined path (an empty path, which
// fails to open, when refused).
void kelvorin_confined_ifstream(std::ifstream* self, const std::string& path, std::ios_base::openmode mode)
    __asm__("kelvorin_confined_ifstream");
void kelvorin_confined_ifstream(std::ifstream* self, const std::string& path, std::ios_base::openmode mode) {
    // An openmode that includes out is checked as a write; otherwise the path is checked as a
    // read.
    const auto confined = confine(path.c_str(), (mode & std::ios_base::out) ? Access::Write : Access::Read);
    // self is raw storage, so the stream is placement-constructed there rather than assigned.
    new (self) std::ifstream(confined.value_or(std::string()), mode);
}

#include "core/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/terminating_signals.h"

namespace kelvorin {
namespace {

// A signal handler cannot reach the writers that own temporary files, so
// their names live here, process-wide, in fixed storage that a handler may
// read. An entry is filled while the stop signals are held back, and marked
// used only once its file exists.
constexpr int kTemporarySlots = 8;
constexpr std::size_t kMaxTemporaryPath = 4096;
// The used flags lie together, apart from the paths: the check at exit then
// reads one cache line instead of a page of each slot.
struct TemporaryTable {
    volatile std::sig_atomic_t used[kTemporarySlots] = {};
    char paths[kTemporarySlots][kMaxTemporaryPath] = {};
    bool exit_hook_registered = false;
};
TemporaryTable g_temporaries;

// Holds the terminating signals back for its lifetime (all but the faults
// of the running code), so that a handler never sees an entry half filled,
// nor one whose file was just renamed into place.
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        const sigset_t held = asynchronous_terminating_signals();
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

void on_stop_signal(int signal_number) {
    remove_temporary_files_now();
    // SA_RESETHAND put the default action back: the signal raised again ends
    // the program as it would have without this handler.
    std::raise(signal_number);
}

// Catches each terminating signal that still has its default action. An
// ignored signal stays ignored (nohup); one with a handler already (the
// console's terminal restore) removes the temporary files itself.
void catch_stop_signals() {
    for (const int s : terminating_signals()) {
        struct sigaction current {};
        if (sigaction(s, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = on_stop_signal;
        action.sa_mask = asynchronous_terminating_signals();
        action.sa_flags = SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
    if (!g_temporaries.exit_hook_registered) {
        g_temporaries.exit_hook_registered = true;
        std::atexit(remove_temporary_files_now);
    }
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows symbolic links at the end of the path. A link to a name that does
// not exist yet gives that name, so the file is created where the link points.
bool follow_links(std::string& path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) return false;
        const std::string text(link, static_cast<std::size_t>(length));
        path = text.front() == '/' ? text : directory_of(path) + "/" + text;
    }
    return false;  // a loop of links
}

// Root passes every permission check, so a file without any write bit is
// refused as well: the user made it read-only on purpose.
bool may_replace(const std::string& path, const struct stat& status) {
    return ::access(path.c_str(), W_OK) == 0 && (status.st_mode & 0222) != 0;
}

// A device, FIFO or socket: opened as it is, never created or truncated. A
// FIFO is opened without waiting, so one that nobody reads is refused
// instead of hanging the program; writes to it then wait as usual.
std::FILE* open_node(const std::string& path, const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return nullptr;
    const bool fifo = S_ISFIFO(status.st_mode);
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
    if (fd < 0) return nullptr;
    if (fifo) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) ::close(fd);
    return stream;
}

}  // namespace

void remove_temporary_files_now() {
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
        if (g_temporaries.used[slot]) {
            ::unlink(g_temporaries.paths[slot]);
            g_temporaries.used[slot] = 0;
        }
    }
}

bool AtomicFileWriter::open(const std::string& target) {
    discard();
    if (target.empty() || target.size() > kMaxTemporaryPath / 2) return false;
    std::string destination = target;
    if (!follow_links(destination)) return false;
    struct stat status {};
    const bool exists = ::stat(destination.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(status.st_mode)) {
        stream_ = open_node(destination, status);
        destination_ = destination;
        return stream_ != nullptr;
    }
    if (exists && !may_replace(destination, status)) return false;

    const std::string directory = directory_of(destination);
    if (directory.size() + 40 >= kMaxTemporaryPath) return false;
    catch_stop_signals();
    int fd = -1;
    {
        const StopSignalsHeld held;
        int free_slot = 0;
        while (free_slot < kTemporarySlots && g_temporaries.used[free_slot]) ++free_slot;
        if (free_slot == kTemporarySlots) return false;
        char* const path = g_temporaries.paths[free_slot];
        // A hidden name of fixed length: it fits wherever the target's name fits.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            std::snprintf(path, kMaxTemporaryPath, "%s/.kelvorin-%ld-%d.tmp", directory.c_str(),
                          static_cast<long>(getpid()), attempt);
            fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) return false;
        }
        if (fd < 0) return false;
        g_temporaries.used[free_slot] = 1;
        slot_ = free_slot;
    }
    if (exists) {
        // Ownership carries over where the system allows it (as root, or to
        // a group of one's own); the permission bits always do.
        if (status.st_uid != geteuid() || status.st_gid != getegid()) {
            const int ignored = fchown(fd, status.st_uid, status.st_gid);
            (void)ignored;
        }
        fchmod(fd, status.st_mode & 0777);
    }
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        ::close(fd);
        discard();
        return false;
    }
    destination_ = destination;
    return true;
}

bool AtomicFileWriter::commit() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    written = std::fclose(stream_) == 0 && written;
    stream_ = nullptr;
    if (slot_ < 0) return written;
    const StopSignalsHeld held;
    const char* const path = g_temporaries.paths[slot_];
    if (written) written = std::rename(path, destination_.c_str()) == 0;
    if (!written) ::unlink(path);
    g_temporaries.used[slot_] = 0;
    slot_ = -1;
    return written;
}

void AtomicFileWriter::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (slot_ < 0) return;
    const StopSignalsHeld held;
    ::unlink(g_temporaries.paths[slot_]);
    g_temporaries.used[slot_] = 0;
    slot_ = -1;
}

bool write_whole_file(const std::string& target, std::string_view text, Messages& messages) {
    AtomicFileWriter file;
    if (!file.open(target)) {
        messages.show_message(msg::kUnableToOpenFile(target.c_str()));
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size();
    if (!written || !file.commit()) {
        messages.show_message(msg::kUnableToWriteFile(target.c_str()));
        return false;
    }
    return true;
}

}  // namespace kelvorin

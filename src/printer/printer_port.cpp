// Printer devices: files opened for writing and the system print spooler.
#include "printer/printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "core/atomic_file.h"

extern char** environ;

namespace kelvorin {
namespace {

// A file or device. A page written to a file appears under its name only
// when finished; a page abandoned half way leaves the earlier file alone.
class FilePort : public PrinterPort {
public:
    bool open(const std::string& path) { return file_.open(path); }
    bool write(const void* data, std::size_t size) override {
        if (file_.stream() == nullptr || std::fwrite(data, 1, size, file_.stream()) != size) failed_ = true;
        return !failed_;
    }
    bool finish() override {
        if (!failed_) return file_.commit();
        file_.discard();
        return false;
    }

private:
    AtomicFileWriter file_;
    bool failed_ = false;
};

// The write end of a pipe to a started program. SIGPIPE is held back while
// writing, so a program that goes away gives a write error, not the end of
// Kelvorin.
class PipePort : public PrinterPort {
public:
    PipePort(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
    ~PipePort() override { finish(); }
    bool write(const void* data, std::size_t size) override {
        if (fd_ < 0 || failed_) return false;
        sigset_t pipe_signal;
        sigset_t old_mask;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
        const auto* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd_, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (errno == EPIPE) {
                    const timespec no_wait{0, 0};
                    sigtimedwait(&pipe_signal, nullptr, &no_wait);
                }
                failed_ = true;
                break;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
        return !failed_;
    }
    bool finish() override {
        if (fd_ < 0) return finished_ok_;
        if (::close(fd_) != 0) failed_ = true;
        fd_ = -1;
        int status = 0;
        pid_t r = 0;
        do {
            r = waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        finished_ok_ = !failed_ && r == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return finished_ok_;
    }

private:
    int fd_;
    pid_t pid_;
    bool failed_ = false;
    bool finished_ok_ = false;
};

}  // namespace

bool MemoryPort::write(const void* data, std::size_t size) {
    sink_.append(static_cast<const char*>(data), size);
    return true;
}

std::unique_ptr<PrinterPort> ProcessSpoolerLauncher::start(const std::vector<std::string>& argv) {
    if (argv.empty()) return nullptr;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // The spooler's own chatter ("request id is ...") would land on the
    // console screen; its exit status says all we need.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return nullptr;
    }
    return std::make_unique<PipePort>(fds[1], pid);
}

bool is_spooler_device(const std::string& device_name) {
    std::string upper;
    for (const char c : device_name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // Device names are matched in any letter case, as the PC's were.
    return upper == "PRN" || upper == "LPT1" || upper == "LPT2" || upper == "LPT3";
}

std::vector<std::string> spooler_command() { return {"lp", "-o", "raw"}; }

std::unique_ptr<PrinterPort> open_printer_port(const std::string& device_name,
                                               SpoolerLauncher& launcher) {
    if (is_spooler_device(device_name)) return launcher.start(spooler_command());
    auto port = std::make_unique<FilePort>();
    if (!port->open(device_name)) return nullptr;
    return port;
}

}  // namespace kelvorin

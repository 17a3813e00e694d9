// AtomicFileWriter: a target changes only when a complete file is committed;
// links are followed, devices and FIFOs written in place, temporary files
// removed on failure and on a stop signal.
#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/scratch_files.h"

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch directory. path(name) names dir/name, and temporary_files
// inspects that same directory.
class AtomicFile : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return scratch.file(name); }
    void write(const std::string& name, const std::string& text) const { scratch.write(name, text); }
    std::string read(const std::string& name) const { return scratch.read(name); }
    // Names in the directory other than the ones the test made.
    int temporary_files() const {
        int count = 0;
        // Only entries ending in ".tmp" are counted (the bool adds 1 per match), so the leftover
        // check relies on the writer's temporaries carrying that extension.
        for (const auto& entry : fs::directory_iterator(dir)) count += entry.path().extension() == ".tmp";
        return count;
    }
    // Writes through the writer's buffered stdio stream. True means fwrite accepted every byte,
    // not that the bytes reached the file, so the /dev/full failure is checked at commit instead.
    static bool put(AtomicFileWriter& file, const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size();
    }
    // scratch must be declared before dir, which binds a reference to its path member.
    test_support::ScratchDirectory scratch{"atomic"};
    const fs::path& dir = scratch.path;
};

TEST_F(AtomicFile, TargetChangesOnlyWhenCommitted) {
    write("plot.png", "old");
    {
        AtomicFileWriter file;
        ASSERT_TRUE(file.open(path("plot.png")));
        ASSERT_TRUE(put(file, "half"));
        // While open, exactly one temporary file exists and the target still reads "old".
        EXPECT_EQ(temporary_files(), 1);
        EXPECT_EQ(read("plot.png"), "old");
    }  // destroyed without commit: abandoned
    EXPECT_EQ(read("plot.png"), "old");
    EXPECT_EQ(temporary_files(), 0);

    // The same writer is reused for several opens below, including after a commit.
    AtomicFileWriter file;
    ASSERT_TRUE(file.open(path("plot.png")));
    ASSERT_TRUE(put(file, "new"));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(read("plot.png"), "new");
    EXPECT_EQ(temporary_files(), 0);

    // New names are created; missing directories and directories are refused.
    ASSERT_TRUE(file.open(path("fresh.png")));
    // Committing with nothing written creates an empty regular file under the new name.
    EXPECT_TRUE(file.commit());
    EXPECT_TRUE(fs::is_regular_file(dir / "fresh.png"));
    // A path in a missing directory and a path naming a directory both fail at open and leave no
    // temporary.
    EXPECT_FALSE(file.open(path("missing/x.png")));
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(file.open(path("sub")));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    EXPECT_EQ(temporary_files(), 0);
}

TEST_F(AtomicFile, LinksAreFollowedAndPermissionsKept) {
    write("real.fun", "old");
    // Mode 0640 differs from a usual default, so the check below shows the mode was carried over.
    chmod(path("real.fun").c_str(), 0640);
    // The link target is relative, so it resolves inside dir.
    fs::create_symlink("real.fun", dir / "link.fun");
    fs::create_symlink("later.fun", dir / "dangling.fun");
    AtomicFileWriter file;
    ASSERT_TRUE(file.open(path("link.fun")));
    put(file, "new");
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(fs::is_symlink(dir / "link.fun"));
    EXPECT_EQ(read("real.fun"), "new");
    struct stat status {};
    ASSERT_EQ(stat(path("real.fun").c_str(), &status), 0);
    // The mask keeps permission, setuid, setgid and sticky bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    // A link to a name not there yet creates the file it names.
    ASSERT_TRUE(file.open(path("dangling.fun")));
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.fun"));
    EXPECT_TRUE(fs::is_regular_file(dir / "later.fun"));
    // A loop of links leads nowhere.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    // Two links naming each other: open fails instead of following them forever.
    EXPECT_FALSE(file.open(path("loop1")));

    // Root replaces another user's file for that user.
    if (geteuid() == 0) {
        write("theirs.fun", "old");
        ASSERT_EQ(chown(path("theirs.fun").c_str(), 65534, 65534), 0);
        ASSERT_TRUE(file.open(path("theirs.fun")));
        ASSERT_TRUE(file.commit());
        ASSERT_EQ(stat(path("theirs.fun").c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 65534U);
        EXPECT_EQ(status.st_gid, 65534U);
    }
}

TEST_F(AtomicFile, ReadOnlyFilesAreRefusedEvenForRoot) {
    write("kept.fun", "old");
    chmod(path("kept.fun").c_str(), 0444);
    AtomicFileWriter file;
    // The check runs as root too, where write permission alone would not stop a write, so open
    // must refuse 0444 itself.
    EXPECT_FALSE(file.open(path("kept.fun")));
    EXPECT_EQ(read("kept.fun"), "old");
    EXPECT_EQ(temporary_files(), 0);
}

TEST_F(AtomicFile, DevicesAndFifosAreWrittenInPlace) {
    AtomicFileWriter file;
    ASSERT_TRUE(file.open("/dev/null"));
    put(file, "bytes");
    EXPECT_TRUE(file.commit());
    // Not every system has /dev/full; there every write fails, so commit must report false while
    // the device stays a character device.
    if (fs::exists("/dev/full")) {
        ASSERT_TRUE(file.open("/dev/full"));
        put(file, std::string(100000, 'x'));
        EXPECT_FALSE(file.commit());
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }

    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // Nobody reads it: refused at once instead of waiting for ever.
    EXPECT_FALSE(file.open(path("pipe")));
    // O_NONBLOCK lets this open return with no writer yet. Holding the read end open is what lets
    // the writer's open succeed.
    const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(file.open(path("pipe")));
    const std::string text(200000, 'p');  // more than the pipe holds: the writer waits for the reader
    std::string received;
    std::thread drain([&] {
        // Reads now block. The loop ends only when read returns 0, once every write end is closed,
        // so the join after commit depends on commit closing the FIFO.
        fcntl(reader, F_SETFL, 0);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    // put blocks once the pipe fills, so the drain thread must already be running.
    put(file, text);
    EXPECT_TRUE(file.commit());
    drain.join();
    ::close(reader);
    EXPECT_EQ(received, text);
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_EQ(temporary_files(), 0);
}

TEST_F(AtomicFile, TerminatingSignalsRemoveTemporaryFiles) {
    write("kept.png", "old");
    // SIGQUIT, SIGXCPU and SIGXFSZ dump core by default, hence the zero core limit in the child.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
                                    SIGVTALRM, SIGPROF, SIGPIPE}) {
        // Each signal kills a separate child, leaving the test process alive.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // Restores the default action, so an inherited ignore or handler cannot keep the child
            // alive.
            std::signal(signal_number, SIG_DFL);
            AtomicFileWriter kept;
            AtomicFileWriter fresh;
            if (!kept.open(path("kept.png")) || !fresh.open(path("fresh.png"))) _exit(2);
            put(kept, "half");
            put(fresh, "half");
            // Only kept is flushed, so its temporary holds data when the signal arrives.
            std::fflush(kept.stream());
            std::raise(signal_number);
            // Reached only if the signal did not end the process. _exit runs no destructors, so
            // the writers cannot clean up by the normal route.
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die by the signal itself; cleanup that ended with an ordinary exit status
        // would fail here.
        ASSERT_TRUE(WIFSIGNALED(status)) << signal_number << " " << status;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(read("kept.png"), "old");
        EXPECT_FALSE(fs::exists(dir / "fresh.png"));
        EXPECT_EQ(temporary_files(), 0) << signal_number;
    }
}

}  // namespace
}  // namespace kelvorin

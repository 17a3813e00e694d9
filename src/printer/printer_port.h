// Where a printed page goes: a byte sink opened by device name.
//
// "PRN", "LPT1", "LPT2" and "LPT3" (in any letter case) are the system print
// spooler: the page is handed as raw data to `lp -o raw`, started without a
// shell through a SpoolerLauncher, and written through a pipe. Any other name
// is a file or device opened for writing in binary (AtomicFileWriter: a file
// is replaced only by a complete page, a device is written to directly). Tests supply their own
// launcher to see the stream without a spooler.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kelvorin {

class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // Writes all bytes; false on a write error.
    virtual bool write(const void* data, std::size_t size) = 0;
    // Flushes and closes; false when anything written was not delivered
    // (a write or close error, or a spooler that failed).
    virtual bool finish() = 0;
};

// Starts a program (argv[0] looked up in PATH, no shell) with a pipe to its
// standard input; nullptr when it cannot be started.
class SpoolerLauncher {
public:
    virtual ~SpoolerLauncher() = default;
    virtual std::unique_ptr<PrinterPort> start(const std::vector<std::string>& argv) = 0;
};

// The real launcher: posix_spawnp with a pipe; finish waits for the program
// and succeeds only when it exits with status 0.
class ProcessSpoolerLauncher : public SpoolerLauncher {
public:
    std::unique_ptr<PrinterPort> start(const std::vector<std::string>& argv) override;
};

// True for the names that mean the system printer.
bool is_spooler_device(const std::string& device_name);

// The command line that takes a raw PCL job: lp -o raw.
std::vector<std::string> spooler_command();

// Opens the device by name; nullptr when it cannot be opened.
std::unique_ptr<PrinterPort> open_printer_port(const std::string& device_name,
                                               SpoolerLauncher& launcher);

// A port that keeps the bytes in memory (tests, benchmarks).
class MemoryPort : public PrinterPort {
public:
    explicit MemoryPort(std::string& sink) : sink_(sink) {}
    bool write(const void* data, std::size_t size) override;
    bool finish() override { return true; }

private:
    std::string& sink_;
};

}  // namespace kelvorin

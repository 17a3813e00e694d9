/*
 * Opens and checks a file, maps it read-only, then closes the descriptor. MappedFile owns the
 * mapping and unmaps it on destruction or move assignment. A moved-from object holds null and 0,
 * so it unmaps nothing.
 */
#include "core/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace kelvorin {

std::optional<MappedFile> MappedFile::open(const std::string& path, std::size_t max_bytes) {
    // O_NONBLOCK keeps a FIFO from blocking the open; O_NOCTTY stops a terminal from becoming the
    // controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    void* memory = MAP_FAILED;
    std::size_t size = 0;
    // A directory would "open" and report a nonsense size.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<unsigned long long>(status.st_size) <= max_bytes) {
        size = static_cast<std::size_t>(status.st_size);
        memory = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // The mapping keeps the file; the descriptor is not needed.
    ::close(fd);
    // Every failed check leaves memory at MAP_FAILED, so this one test covers them all.
    if (memory == MAP_FAILED) return std::nullopt;
    return MappedFile(memory, size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The old mapping is released before this object takes the other's.
        if (memory_ != nullptr) ::munmap(memory_, size_);
        memory_ = std::exchange(other.memory_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    if (memory_ != nullptr) ::munmap(memory_, size_);
}

}  // namespace kelvorin

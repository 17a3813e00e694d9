// A data file's bytes mapped read-only into memory, for big files that are
// read in place (the screen font collection): no copy is made, and the
// pages come from the system's file cache several at a time instead of
// each being filled by a read. Only a regular file of 1 to max_bytes bytes
// is mapped; the open does not wait (a FIFO is refused, not waited on).
// The bytes are those of the file while it is mapped: a file that is
// truncated meanwhile cannot be read past its new end (as with any mapped
// file, fonts that a font library maps included).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvorin {

class MappedFile {
public:
    // The mapped file, or nothing when it cannot be opened, is not a
    // regular file, is empty or larger than max_bytes, or cannot be mapped.
    static std::optional<MappedFile> open(const std::string& path, std::size_t max_bytes);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view text() const { return {static_cast<const char*>(memory_), size_}; }

private:
    MappedFile(void* memory, std::size_t size) : memory_(memory), size_(size) {}
    void* memory_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kelvorin

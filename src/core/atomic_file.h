// Writing a file so that its name never shows a half-written file, and so
// that nothing the program did not create is ever removed.
//
// AtomicFileWriter::open(target) decides where the bytes go:
//  - a symbolic link is followed to the file it names; the link stays;
//  - an existing device, FIFO or socket is written straight into: sending
//    the bytes there is the job, and renaming over it would replace the node;
//  - a regular file or a new name gets a new temporary file in the same
//    directory; commit() renames it over the target only after every write,
//    the flush and the close succeeded, and the replaced file's permission
//    bits (and owner, where the system allows) carry over.
// An existing file the user may not write is refused; so is one without any
// write bit even for root, who passes every permission check: the missing
// bit is taken as the user's wish that the file stays as it is. A writer
// destroyed or discarded before commit() removes its temporary file only.
//
// Temporary files are listed in a fixed process-wide table that a signal
// handler can read: every terminating signal that can be caught
// (core/terminating_signals.h; and any handler that calls
// remove_temporary_files_now) removes them before the program ends.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/messages.h"

namespace kelvorin {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter() { discard(); }

    // False when the target cannot be written (missing directory, no
    // permission, a directory, a FIFO nobody reads); then nothing was created.
    bool open(const std::string& target);
    // The open stream; nullptr before open() or after commit()/discard().
    std::FILE* stream() const { return stream_; }
    // Finishes the file: false when anything was not written, and then the
    // target is as it was (a device has what reached it).
    bool commit();
    // Abandons the file: the temporary file is removed, the target untouched.
    void discard();

private:
    std::FILE* stream_ = nullptr;
    std::string destination_;  // the target with its links followed
    int slot_ = -1;            // the temporary file's entry in the table; -1 writing directly
};

// Writes the whole of text to target through an AtomicFileWriter. False,
// with "Unable to open file" or "Unable to write" shown, when it failed.
bool write_whole_file(const std::string& target, std::string_view text, Messages& messages);

// Removes every temporary file listed. Async-signal-safe.
void remove_temporary_files_now();

}  // namespace kelvorin

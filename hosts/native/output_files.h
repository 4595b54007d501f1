// Files the commands write: whether two names reach one file, and a file that replaces its
// target only once it is complete, so that a failed or interrupted command leaves the old one.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace zepha::hosts {

// True when writing to `a` and to `b` would write one regular file: the same file through
// another path or a symbolic link included, for files that exist and for files not yet made.
// Existing files that are not regular (a terminal, /dev/null, a pipe) take both writers' bytes
// in turn without one undoing the other, so they never count.
bool same_file(const std::string& a, const std::string& b);

// A regular file as the system knows it, whatever its names.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The regular file open on `descriptor` (standard input, say), or nothing when it is not one.
std::optional<FileIdentity> regular_file_on(int descriptor);

// True when writing to `path` would write the regular file `file`.
bool reaches_file(const std::string& path, const FileIdentity& file);

// Why a file could not be written at `path`, found without making or changing anything ("No
// such file or directory" for a folder that is not there), or the empty string when it could.
// A file that is there must take writing; one still to be made needs a folder that takes new
// files.
std::string unwritable_reason(const std::string& path);

// A file written beside its target under a name of its own and renamed onto the target when
// complete. Until then the target keeps what it held; a temporary that is not put in place is
// removed when this ends. A target that exists and is not a regular file (/dev/stdout) is
// written directly, since it cannot be replaced.
class ReplacingFile {
public:
    // Creates the temporary (or opens the target written directly); `ready()` says whether it
    // could, `error()` why not.
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool ready() const { return stream_ != nullptr || closed_; }
    // "TARGET: reason", after a failure.
    const std::string& error() const { return error_; }
    const std::string& target() const { return target_; }
    // Where the bytes go: the temporary, or the target itself when written directly.
    const std::string& write_path() const { return write_path_; }
    // Open for writing in binary until close_stream() or put_in_place().
    std::FILE* stream() const { return stream_; }

    // Closes the stream for a writer that opens write_path() itself; false with error() when
    // what was written through the stream did not all arrive.
    bool close_stream();
    // Closes the stream and renames the temporary onto the target, with the target's
    // permissions when it had some; false with error() when a write, the close or the rename
    // failed (the target then keeps what it held).
    bool put_in_place();

private:
    bool fail(const std::string& reason);
    void discard();

    std::string target_;
    std::string replaced_;  // the file the target reaches, which the temporary replaces
    std::string write_path_;
    std::FILE* stream_ = nullptr;
    bool closed_ = false;   // the stream was closed whole, the file waits to be put in place
    bool direct_ = false;   // the target itself is written
    int signal_slot_ = -1;  // where a signal finds the temporary to remove
    std::string error_;
};

// From now on, SIGINT, SIGTERM, SIGHUP and SIGPIPE first remove the temporaries of every
// ReplacingFile still pending, then end the process as the signal would have (an ignored signal
// stays ignored). For commands that hold no other state a signal could save.
void remove_temporaries_on_signals();

}  // namespace zepha::hosts

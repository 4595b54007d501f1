// Names compared by what they reach on the disk, never by their spelling; temporaries made
// beside the target, so that the rename that puts one in place stays within one file system.
#include "native/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zepha::hosts {

namespace {

namespace fs = std::filesystem;

// The path a write reaches: a symbolic link at its end followed, as opening it follows it
// (a dangling one included, which the open would create through). Loops stop where the
// system's own limit on links would.
fs::path followed(fs::path path) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)) || error) {
            return path;
        }
        fs::path target = fs::read_symlink(path, error);
        if (error) {
            return path;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// The file a write to `path` reaches: for a file that exists, as the system resolves it.
fs::path reached(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    return error ? followed(path) : real;
}

// A full name without "." and ".." for a file that need not exist yet.
fs::path full_name(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) {
        return path.lexically_normal();
    }
    fs::path full = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : full;
}

// Where a signal finds the temporaries still pending. Written only from the thread that makes
// and puts in place the files, read by the handler: a slot's path is complete before it is
// marked live.
struct SignalSlot {
    volatile std::sig_atomic_t live = 0;
    char path[4096] = {};
};
SignalSlot g_signal_slots[4];

int claim_signal_slot(const std::string& path) {
    if (path.size() >= sizeof g_signal_slots[0].path) {
        return -1;
    }
    for (int index = 0; index < static_cast<int>(std::size(g_signal_slots)); ++index) {
        SignalSlot& slot = g_signal_slots[index];
        if (slot.live == 0) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            slot.live = 1;
            return index;
        }
    }
    return -1;
}

void release_signal_slot(int& index) {
    if (index >= 0) {
        g_signal_slots[index].live = 0;
        index = -1;
    }
}

extern "C" void remove_temporaries_and_end(int signal_number) {
    for (SignalSlot& slot : g_signal_slots) {
        if (slot.live != 0) {
            ::unlink(slot.path);
        }
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A tag for a temporary's name; a name taken already is met by the exclusive open, so this
// only needs to make that rare.
std::uint64_t name_tag() {
    static std::atomic<std::uint64_t> serial{0};
    std::uint64_t value =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 32) ^
        (serial.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

std::string reason_of(int error_number) {
    return error_number != 0 ? std::strerror(error_number) : "write error";
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    std::error_code error;
    const fs::file_status status_a = fs::status(a, error);
    const fs::file_status status_b = fs::status(b, error);
    const bool exists_a = fs::exists(status_a);
    const bool exists_b = fs::exists(status_b);
    if (exists_a || exists_b) {
        // A file that is there and one still to be made are two files.
        if (!exists_a || !exists_b || !fs::is_regular_file(status_a)) {
            return false;
        }
        const bool same = fs::equivalent(a, b, error);
        return same && !error;
    }
    return full_name(followed(a)) == full_name(followed(b));
}

std::string unwritable_reason(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return std::strerror(EISDIR);
        }
        return ::access(path.c_str(), W_OK) == 0 ? "" : reason_of(errno);
    }
    if (errno != ENOENT) {
        return reason_of(errno);
    }
    // Not there (or a link to nothing yet): made in the folder the name ends in.
    fs::path folder = followed(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    if (::stat(folder.c_str(), &status) != 0) {
        return reason_of(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? "" : reason_of(errno);
}

std::optional<FileIdentity> regular_file_on(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<unsigned long long>(status.st_dev),
                        static_cast<unsigned long long>(status.st_ino)};
}

bool reaches_file(const std::string& path, const FileIdentity& file) {
    // A link at the end is followed, as the open that writes would follow it; a file not yet
    // made is another file.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           FileIdentity{static_cast<unsigned long long>(status.st_dev),
                        static_cast<unsigned long long>(status.st_ino)} == file;
}

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
    std::error_code error;
    const fs::file_status status = fs::status(target_, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        direct_ = true;
        write_path_ = target_;
        errno = 0;
        stream_ = std::fopen(target_.c_str(), "wb");
        if (stream_ == nullptr) {
            fail(reason_of(errno));
        }
        return;
    }
    // Beside the file the target reaches, so that the rename replaces that file and not a link
    // to it.
    const fs::path real = reached(target_);
    replaced_ = real.string();
    const fs::path folder = real.parent_path();
    const std::string name = real.filename().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[24];
        std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(name_tag()));
        const std::string candidate = (folder / ("." + name + "." + tag + ".tmp")).string();
        errno = 0;
        // "x": made here and now, never a file that was there.
        stream_ = std::fopen(candidate.c_str(), "wbx");
        if (stream_ != nullptr) {
            write_path_ = candidate;
            signal_slot_ = claim_signal_slot(candidate);
            return;
        }
        if (errno != EEXIST) {
            fail(reason_of(errno));
            return;
        }
    }
    fail("no free name for a temporary file beside it");
}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::close_stream() {
    if (stream_ == nullptr) {
        return closed_;
    }
    const bool written = std::ferror(stream_) == 0;
    errno = 0;
    const bool closed = std::fclose(stream_) == 0;
    const int close_errno = errno;
    stream_ = nullptr;
    if (!written || !closed) {
        return fail(reason_of(closed ? 0 : close_errno));
    }
    closed_ = true;
    return true;
}

bool ReplacingFile::put_in_place() {
    if (!close_stream()) {
        return false;
    }
    closed_ = false;
    if (direct_) {
        return true;
    }
    std::error_code error;
    const fs::file_status old = fs::status(replaced_, error);
    if (!error && fs::is_regular_file(old)) {
        // The replacement keeps who may read and write the file; failing that, the defaults.
        fs::permissions(write_path_, old.permissions(), error);
    }
    fs::rename(write_path_, replaced_, error);
    if (error) {
        return fail(error.message());
    }
    release_signal_slot(signal_slot_);
    write_path_ = target_;
    direct_ = true;  // nothing is left to remove
    return true;
}

bool ReplacingFile::fail(const std::string& reason) {
    error_ = target_ + ": " + reason;
    discard();
    return false;
}

void ReplacingFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    closed_ = false;
    if (!direct_ && !write_path_.empty()) {
        std::error_code error;
        fs::remove(write_path_, error);
        write_path_.clear();
    }
    release_signal_slot(signal_slot_);
}

void remove_temporaries_on_signals() {
    // SIGPIPE too: a progress line or a table into a pipe whose reader went away.
    for (int signal_number : {SIGINT, SIGTERM,
#ifdef SIGHUP
                              SIGHUP, SIGPIPE
#endif
         }) {
        if (std::signal(signal_number, remove_temporaries_and_end) == SIG_IGN) {
            std::signal(signal_number, SIG_IGN);
        }
    }
}

}  // namespace zepha::hosts

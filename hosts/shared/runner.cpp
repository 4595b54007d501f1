// The runner owns the machine for the length of one program and turns every way the program
// can end into an exit status.
#include "shared/runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "shared/run_record.h"
#include "zepha/languages.h"
#include "zepha/program.h"

namespace zepha::hosts {

namespace {

// Closes an output file however the run ends, so that every byte written reaches the disk.
class OutputFile {
public:
    explicit OutputFile(std::FILE* file) : file_(file) {}
    ~OutputFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    std::FILE* get() const { return file_; }
    // False when a write or the close failed; errno then says why.
    bool close() {
        if (file_ == nullptr) {
            return true;
        }
        bool written = std::ferror(file_) == 0;
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return written && closed;
    }

private:
    std::FILE* file_;
};

// The record's observer is the program's only while this lives.
class InstalledObserver {
public:
    explicit InstalledObserver(RunObserver* observer) { set_run_observer(observer); }
    ~InstalledObserver() { set_run_observer(nullptr); }
    InstalledObserver(const InstalledObserver&) = delete;
    InstalledObserver& operator=(const InstalledObserver&) = delete;
};

// The record and the host's own observer, each told of the run in that order.
class BothObservers final : public RunObserver {
public:
    BothObservers(RunObserver* first, RunObserver* second) : first_(first), second_(second) {}
    void on_run_start(const CollisionState& m, int ch, double no) override {
        first_->on_run_start(m, ch, no);
        second_->on_run_start(m, ch, no);
    }
    void on_collision(double i, const CollisionState& m) override {
        first_->on_collision(i, m);
        second_->on_collision(i, m);
    }

private:
    RunObserver* first_;
    RunObserver* second_;
};

// An output opened without emptying it yet, so that an output that cannot be opened leaves the
// ones opened before it as they were.
struct OpenedOutput {
    int descriptor = -1;
    bool created = false;  // made by this open: removed again when a later output fails
};

// Opens `path` for writing as fopen's "wb" would (following a link, making a missing file),
// but without truncating it; -1 with errno when it cannot be opened.
OpenedOutput open_untruncated(const std::string& path) {
    OpenedOutput opened;
    opened.descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (opened.descriptor >= 0 || errno != ENOENT) {
        return opened;
    }
    opened.descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened.descriptor >= 0) {
        opened.created = true;
        return opened;
    }
    // A link to a file not yet made: the file is made through it, as fopen makes it.
    if (errno == EEXIST) {
        opened.descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    }
    return opened;
}

// The trace and the record, each opened before either is emptied: nothing is written over
// unless every output can be written. False, with one line on standard error, when one cannot
// be opened; the files opened are then closed and those made removed.
bool open_outputs(const Options& options, std::FILE*& trace, std::FILE*& record) {
    struct Output {
        const std::optional<std::string>* path;
        const char* what;
        std::FILE** file;
        OpenedOutput opened;
    };
    Output outputs[] = {{&options.trace, "trace", &trace, {}},
                        {&options.record, "record", &record, {}}};
    const auto give_up = [&](const Output& failed, int error) {
        std::fprintf(stderr, "zepha: cannot write %s %s: %s\n", failed.what,
                     failed.path->value().c_str(), std::strerror(error));
        for (Output& output : outputs) {
            if (*output.file != nullptr) {
                std::fclose(*output.file);
                *output.file = nullptr;
            } else if (output.opened.descriptor >= 0) {
                ::close(output.opened.descriptor);
            }
            if (output.opened.descriptor >= 0 && output.opened.created) {
                ::unlink(output.path->value().c_str());
            }
            output.opened.descriptor = -1;
        }
        return false;
    };
    for (Output& output : outputs) {
        if (*output.path) {
            output.opened = open_untruncated(**output.path);
            if (output.opened.descriptor < 0) {
                return give_up(output, errno);
            }
        }
    }
    for (Output& output : outputs) {
        if (output.opened.descriptor < 0) {
            continue;
        }
        // Only a regular file is emptied: a terminal, a pipe or a device takes what comes.
        struct stat status {};
        if (::fstat(output.opened.descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            ::ftruncate(output.opened.descriptor, 0) != 0) {
            return give_up(output, errno);
        }
        *output.file = ::fdopen(output.opened.descriptor, "wb");
        if (*output.file == nullptr) {
            return give_up(output, errno);
        }
    }
    return true;
}

bool close_output(OutputFile& file, const std::optional<std::string>& path, const char* what) {
    // A pipe fails a write for one reason only, its reader gone, and the stream keeps no errno
    // of a write it failed earlier.
    struct stat status {};
    const bool pipe = file.get() != nullptr && ::fstat(::fileno(file.get()), &status) == 0 &&
                      (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
    errno = 0;
    if (file.close()) {
        return true;
    }
    const int error = errno != 0 ? errno : pipe ? EPIPE : 0;
    std::fprintf(stderr, "zepha: cannot write %s %s: %s\n", what, path->c_str(),
                 error != 0 ? std::strerror(error) : "write error");
    return false;
}

}  // namespace

void ProgramHost::flush_outputs() {
    for (std::FILE* output : outputs_) {
        if (output != nullptr) {
            std::fflush(output);
        }
    }
}

pc98::MachineOptions machine_options(const Options& options) {
    pc98::MachineOptions machine;
    machine.mouse = options.no_mouse ? pc98::MouseDriver::Missing : pc98::MouseDriver::Installed;
    machine.clock_seconds = options.seed;
    return machine;
}

int run_program(ProgramHost& host, const Options& options, ProgramEntry entry) {
    // Every start, the first of a process or a later one in the same page, finds the program's
    // own state as a process start does.
    reset_program_state();
    if (options.language) {
        set_language(*options.language);
    }
    std::FILE* trace_stream = nullptr;
    std::FILE* record_stream = nullptr;
    if (!open_outputs(options, trace_stream, record_stream)) {
        return kStatusUsage;
    }
    OutputFile trace(trace_stream);
    OutputFile record_file(record_stream);
    RunRecord record(record_file.get(), current_machine_seed);
    RunObserver* const record_observer = record_file.get() != nullptr ? &record : nullptr;
    RunObserver* const host_observer = host.run_observer();
    BothObservers both(record_observer, host_observer);
    RunObserver* installed = record_observer != nullptr ? record_observer : host_observer;
    if (record_observer != nullptr && host_observer != nullptr) {
        installed = &both;
    }
    InstalledObserver observer(installed);

    pc98::MachineOptions settings = machine_options(options);
    settings.trace = trace.get();
    pc98::Machine machine(host, settings);
    machine.make_current();

    // The host may flush them at its waits until they are closed.
    struct HeldOutputs {
        ProgramHost& host;
        ~HeldOutputs() { host.outputs_[0] = host.outputs_[1] = nullptr; }
    } held{host};
    host.outputs_[0] = record_file.get();
    host.outputs_[1] = trace.get();

    int status = 0;
    try {
        host.attach(machine);
        entry();
    } catch (const pc98::ProgramExit& end) {
        status = end.status;
    }
    try {
        status = host.on_program_end(status);
    } catch (const pc98::ProgramExit& end) {
        status = end.status;
    }
    const bool trace_written = close_output(trace, options.trace, "trace");
    const bool record_written = close_output(record_file, options.record, "record");
    if (!trace_written || !record_written) {
        return kStatusUsage;
    }
    return status;
}

}  // namespace zepha::hosts

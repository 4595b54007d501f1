// The runner owns the machine for the length of one program and turns every way the program
// can end into an exit status.
#include "shared/runner.h"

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

std::FILE* open_output(const std::optional<std::string>& path, const char* what) {
    if (!path) {
        return nullptr;
    }
    std::FILE* file = std::fopen(path->c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "zepha: cannot write %s %s: %s\n", what, path->c_str(),
                     std::strerror(errno));
    }
    return file;
}

bool close_output(OutputFile& file, const std::optional<std::string>& path, const char* what) {
    errno = 0;
    if (file.close()) {
        return true;
    }
    std::fprintf(stderr, "zepha: cannot write %s %s: %s\n", what, path->c_str(),
                 errno != 0 ? std::strerror(errno) : "write error");
    return false;
}

}  // namespace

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
    OutputFile trace(open_output(options.trace, "trace"));
    if (options.trace && trace.get() == nullptr) {
        return kStatusUsage;
    }
    OutputFile record_file(open_output(options.record, "record"));
    if (options.record && record_file.get() == nullptr) {
        return kStatusUsage;
    }
    RunRecord record(record_file.get(), current_machine_seed);
    InstalledObserver observer(record_file.get() != nullptr ? &record : nullptr);

    pc98::MachineOptions settings = machine_options(options);
    settings.trace = trace.get();
    pc98::Machine machine(host, settings);
    machine.make_current();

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

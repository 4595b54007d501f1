// The runner owns the machine for the length of one program and turns every way the program
// can end into an exit status.
#include "common/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace zepha::hosts {

namespace {

// Closes the trace file however the run ends, so that every byte written reaches the disk.
class TraceFile {
public:
    explicit TraceFile(std::FILE* file) : file_(file) {}
    ~TraceFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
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

}  // namespace

pc98::MachineOptions machine_options(const Options& options) {
    pc98::MachineOptions machine;
    machine.mouse = options.no_mouse ? pc98::MouseDriver::Missing : pc98::MouseDriver::Installed;
    machine.clock_seconds = options.seed;
    return machine;
}

int run_program(ProgramHost& host, const Options& options, ProgramEntry entry) {
    std::FILE* trace_file = nullptr;
    if (options.trace) {
        trace_file = std::fopen(options.trace->c_str(), "wb");
        if (trace_file == nullptr) {
            std::fprintf(stderr, "zepha: cannot write trace %s: %s\n", options.trace->c_str(),
                         std::strerror(errno));
            return kStatusUsage;
        }
    }
    TraceFile trace(trace_file);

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
    errno = 0;
    if (!trace.close()) {
        std::fprintf(stderr, "zepha: cannot write trace %s: %s\n", options.trace->c_str(),
                     errno != 0 ? std::strerror(errno) : "write error");
        return kStatusUsage;
    }
    return status;
}

}  // namespace zepha::hosts

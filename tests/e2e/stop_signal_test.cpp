// A headless run stopped by SIGINT, SIGTERM or SIGHUP: the program binary, a run far too long
// to finish, the signal sent once the record has rows. The process must end by itself with
// 128 + the signal's number, its record made of whole rows and its trace of whole sequences.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "headless_run.h"
#include "temp_folder.h"
#include "whole_outputs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 100 million collisions in movement mode, confirmed: the run is still going when signalled.
constexpr const char* kEndlessRun = "type 0.1\\n100\\n10\\n0\\n0\\n0\\n1\\n100000000\\n\ntype y\n";

struct StopCase {
    int signal;
    const char* name;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class StoppedRun : public ::testing::Test {
protected:
    ~StoppedRun() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the binary with standard input closed to it, standard output to `output` (when
    // not -1, else nowhere) and standard error into a file, every stop signal at its default
    // whatever this process was started with, except `ignored` (when not 0), which it inherits
    // ignored as from nohup or `trap '' SIGNAL`.
    void start(const std::vector<std::string>& arguments, int ignored = 0, int output = -1) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output >= 0) {
            posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, path("stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            if (stop != ignored) {
                sigaddset(&defaults, stop);
            }
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // An ignored disposition is what a new program inherits; this one is put back at once.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before = {};
        if (ignored != 0) {
            sigaction(ignored, &ignore, &before);
        }
        const int spawned =
            posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        if (ignored != 0) {
            sigaction(ignored, &before, nullptr);
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
    }

    // Waits until the record has grown past `bytes`; false at the deadline or once the process
    // has ended (left to wait_for_end to collect).
    bool record_grows_past(std::uintmax_t bytes, std::chrono::seconds timeout) const {
        const auto deadline = Clock::now() + timeout;
        std::error_code error;
        while (Clock::now() < deadline) {
            siginfo_t ended = {};
            if (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                    0 &&
                ended.si_pid == pid_) {
                return false;
            }
            const std::uintmax_t size = fs::file_size(path("record.csv"), error);
            if (!error && size > bytes) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // The raw wait status, or nothing when the process still runs at the deadline.
    std::optional<int> wait_for_end(std::chrono::seconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    test_support::TempFolder folder_{"stop"};
    const fs::path dir_ = folder_.path();
    pid_t pid_ = -1;
};

class StopSignal : public StoppedRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignal, EndsWithItsStatusAndLeavesWholeOutputs) {
    const StopCase c = GetParam();
    std::ofstream(path("script.txt")) << kEndlessRun;
    start({ZEPHA_BINARY, "--headless", "--seed", "3", "--script", path("script.txt"), "--record",
           path("record.csv"), "--trace", path("trace.bin")});
    // Rows reach the file in blocks; the first block on disk means the run is under way.
    ASSERT_TRUE(record_grows_past(0, 60s)) << "the record never grew";
    ASSERT_EQ(::kill(pid_, c.signal), 0);
    const std::optional<int> status = wait_for_end(30s);
    ASSERT_TRUE(status) << "the run went on after " << c.name;
    const std::string errors = test_support::read_file(path("stderr.txt"));
    ASSERT_TRUE(WIFEXITED(*status))
        << "killed by signal " << WTERMSIG(*status) << " instead of ending by itself; " << errors;
    EXPECT_EQ(WEXITSTATUS(*status), 128 + c.signal) << errors;
    EXPECT_NE(errors.find("zepha: stopped by signal " + std::to_string(c.signal)),
              std::string::npos)
        << errors;
    EXPECT_EQ(test_support::record_fault(test_support::read_file(path("record.csv"))), "");
    EXPECT_EQ(test_support::trace_fault(test_support::read_file(path("trace.bin"))), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{SIGINT, "SIGINT"}, StopCase{SIGTERM, "SIGTERM"},
                                           StopCase{SIGHUP, "SIGHUP"},
                                           StopCase{SIGPIPE, "SIGPIPE"}),
                         [](const auto& info) { return std::string(info.param.name); });

class IgnoredStopSignal : public StopSignal {};

// A stop signal the process was started with ignored is not a stop: the run goes on past it,
// and another stop signal still ends it as usual.
TEST_P(IgnoredStopSignal, InheritedIgnoreIsKept) {
    const StopCase c = GetParam();
    const int other = c.signal == SIGTERM ? SIGINT : SIGTERM;
    std::ofstream(path("script.txt")) << kEndlessRun;
    start({ZEPHA_BINARY, "--headless", "--seed", "3", "--script", path("script.txt"), "--record",
           path("record.csv"), "--trace", path("trace.bin")},
          c.signal);
    ASSERT_TRUE(record_grows_past(0, 60s)) << "the record never grew";
    ASSERT_EQ(::kill(pid_, c.signal), 0);
    std::error_code error;
    const std::uintmax_t at_signal = fs::file_size(path("record.csv"), error);
    ASSERT_FALSE(error);
    // Rows go on arriving in blocks of a few KiB: many of them after the signal.
    EXPECT_TRUE(record_grows_past(at_signal + 256 * 1024, 60s))
        << "the run stopped at an ignored " << c.name << "; "
        << test_support::read_file(path("stderr.txt"));
    ASSERT_EQ(::kill(pid_, other), 0);
    const std::optional<int> status = wait_for_end(30s);
    ASSERT_TRUE(status) << "the run went on after signal " << other;
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 128 + other) << test_support::read_file(path("stderr.txt"));
    EXPECT_EQ(test_support::record_fault(test_support::read_file(path("record.csv"))), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredStopSignal,
                         ::testing::Values(StopCase{SIGINT, "SIGINT"}, StopCase{SIGTERM, "SIGTERM"},
                                           StopCase{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PipedOutput {
    const char* name;
    const char* piped;  // the option whose file is the pipe
    const char* kept;   // the option whose file is on the disk
    std::string (*fault)(const std::string&);
};

void PrintTo(const PipedOutput& c, std::ostream* out) {
    *out << c.name;
}

class BrokenPipe : public StoppedRun, public ::testing::WithParamInterface<PipedOutput> {};

// A record or a trace into a pipe whose reader goes away mid-run: the run ends by itself at
// the next collision, as a stop signal ends it, the output on the disk is whole, and the
// output that could not be written makes the status 2.
TEST_P(BrokenPipe, EndsTheRunWithTheOtherOutputWhole) {
    const PipedOutput c = GetParam();
    std::ofstream(path("script.txt")) << kEndlessRun;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    start({ZEPHA_BINARY, "--headless", "--seed", "3", "--script", path("script.txt"), c.piped,
           "/dev/stdout", c.kept, path("kept.out")},
          0, ends[1]);
    ::close(ends[1]);
    // Bytes through the pipe, and the other output on the disk, mean the run is under way (the
    // record has rows only then, the trace also before); then the reader goes.
    char bytes[4096];
    const auto deadline = Clock::now() + 60s;
    std::error_code error;
    do {
        ASSERT_GT(::read(ends[0], bytes, sizeof bytes), 0) << "the pipe ran dry";
        ASSERT_LT(Clock::now(), deadline) << "the run never got under way";
    } while (fs::file_size(path("kept.out"), error) == 0 || error);
    ::close(ends[0]);
    const std::optional<int> status = wait_for_end(30s);
    ASSERT_TRUE(status) << "the run went on after its reader went away";
    const std::string errors = test_support::read_file(path("stderr.txt"));
    ASSERT_TRUE(WIFEXITED(*status))
        << "killed by signal " << WTERMSIG(*status) << " instead of ending by itself; " << errors;
    EXPECT_EQ(WEXITSTATUS(*status), 2) << errors;
    EXPECT_EQ(errors, "zepha: stopped by signal " + std::to_string(SIGPIPE) +
                          " (Broken pipe)\nzepha: cannot write " + (c.piped + 2) +
                          " /dev/stdout: Broken pipe\n");
    EXPECT_EQ(c.fault(test_support::read_file(path("kept.out"))), "");
}

INSTANTIATE_TEST_SUITE_P(Outputs, BrokenPipe,
                         ::testing::Values(PipedOutput{"RecordInAPipe", "--record", "--trace",
                                                       test_support::trace_fault},
                                           PipedOutput{"TraceInAPipe", "--trace", "--record",
                                                       test_support::record_fault}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Running the program binary headless on a script, in a folder of its own, bounded in time so
// that a hang fails a test instead of blocking it; and the small readers its outcome needs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

inline constexpr int kTimedOut = 124;  // the status timeout(1) gives a process it stopped

inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

inline int count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

// The console's cursor position sequence for a column and row counted from 0.
inline std::string locate(int column, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

struct HeadlessOutcome {
    int status = -1;     // exit status, 128 + signal when killed, kTimedOut when over time
    std::string trace;   // raw bytes sent to the text plane
    std::string errors;  // standard error
};

// Runs `binary --headless --script script.txt --trace trace.bin OPTIONS` in `dir`, so the
// files the script names land there; `environment` is what env(1) takes before the binary
// ("-u LC_ALL LANG=en_US.UTF-8"), nothing when empty.
inline HeadlessOutcome run_headless(const std::filesystem::path& dir, const std::string& binary,
                                    const std::string& script, const std::string& options,
                                    int time_limit_seconds, const std::string& environment = "") {
    std::ofstream(dir / "script.txt", std::ios::binary) << script;
    const std::string command = "cd '" + dir.string() + "' && timeout " +
                                std::to_string(time_limit_seconds) + " " +
                                (environment.empty() ? "" : "env " + environment + " ") + binary +
                                " --headless --script script.txt --trace trace.bin " + options +
                                " 2>stderr.txt >/dev/null </dev/null";
    HeadlessOutcome outcome;
    const int raw = std::system(command.c_str());
    if (WIFEXITED(raw)) {
        outcome.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        outcome.status = 128 + WTERMSIG(raw);
    }
    outcome.trace = read_file(dir / "trace.bin");
    outcome.errors = read_file(dir / "stderr.txt");
    return outcome;
}

}  // namespace test_support

// A virtual X server for window tests: Xvfb started on a free display with its screen in a
// file, optionally a window manager on it, tools run with a bound on their time, and the
// screen read back pixel by pixel. Everything it starts it also stops.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/frame.h"

// Runs the processes of a window test and reads back what they drew. spawn() starts a child;
// wait_for_exit() polls and reaps it, and stop() ends it by signal, so both run_tool() and
// XDisplay rest on these three. XDisplay::start() must come first, because it records the
// directory and the DISPLAY setting that start_window_manager() and screen() use. The server
// writes its screen into a file in that directory, and read_framebuffer() turns the file into a
// Screen of plain RGB values. Failures come back as an empty optional or a message, not as an
// exception of this code's own.
extern char** environ;

namespace test_support {

using namespace std::chrono_literals;

// Every subprocess is bounded by this; a hung X server or tool fails the test, never hangs it.
inline constexpr auto kToolTimeout = std::chrono::seconds(10);

// Returns the first match in PATH order, or nothing. spawn() needs this full path, since
// posix_spawn does not search PATH itself.
inline std::optional<std::string> find_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        std::string candidate = directory + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

struct SpawnOptions {
    std::vector<std::string> environment;  // NAME=value added to ours
    // For both descriptors, -1 leaves the child with the stream it inherits from us.
    int stdout_fd = -1;
    int stderr_fd = -1;
    // Closed in the child only; the parent's copies stay open and are the caller's to close.
    std::vector<int> close_in_child;
};

inline pid_t spawn(const std::vector<std::string>& arguments, const SpawnOptions& options = {}) {
    // Ours, less what the options set anew: a name given twice would be read as the first.
    auto named_in_options = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& added : options.environment) {
            if (added.starts_with(name)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!named_in_options(*entry)) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.stdout_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.stdout_fd, STDOUT_FILENO);
    }
    if (options.stderr_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.stderr_fd, STDERR_FILENO);
    }
    for (int fd : options.close_in_child) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    pid_t pid = -1;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// The exit status, or nothing when the process still runs at the deadline.
inline std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG makes waitpid return 0 at once while the child runs, which is what lets the loop
        // keep its own deadline. A successful call also reaps the child, so its status can be
        // fetched only once.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A death by signal is folded into the same number as shells do it: SIGKILL, signal 9,
            // gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // The deadline is tested after waitpid, so a timeout of 0 ms still makes one check. A
        // waitpid error also ends the wait with nothing, as more polling would not help.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
}

inline void stop(pid_t pid) {
    // kill() treats 0 and negative numbers as process groups or as every process it may signal, so
    // the -1 of a process that never started must not reach it.
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    // SIGTERM gives the process three seconds to clean up. SIGKILL cannot be caught, and the
    // second wait is there to reap the process, so that it does not stay a zombie.
    if (!wait_for_exit(pid, 3000ms)) {
        ::kill(pid, SIGKILL);
        wait_for_exit(pid, 3000ms);
    }
}

struct ToolResult {
    std::optional<int> status;  // empty: timed out and killed
    std::string output;
};

// Collects standard output until the tool closes it or kToolTimeout runs out, then allows one more
// second for the exit. Standard error is not captured. Output read before a timeout is kept in the
// result.
inline ToolResult run_tool(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    int out[2];
    if (::pipe(out) != 0) {
        return {};
    }
    // The parent closes its write end right after the spawn; while it stayed open, read() would
    // never report end of file. The child drops the read end for its part.
    pid_t pid = spawn(arguments, {environment, out[1], -1, {out[0]}});
    ::close(out[1]);
    ToolResult result;
    auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    char buffer[256];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts fractions of a millisecond, so a remainder of 0.4 ms ends the loop here. A
        // negative number must not reach poll(), which would take it as no time limit.
        if (left <= 0ms) {
            break;
        }
        pollfd descriptor{out[0], POLLIN, 0};
        if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        ssize_t count = ::read(out[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(out[0]);
    result.status = wait_for_exit(pid, 1000ms);
    if (!result.status) {
        stop(pid);
    }
    return result;
}

// A screen of the X server as its framebuffer file holds it (XWD, 32 bits a pixel).
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // frame pixels, as the machine composes them
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool operator==(const Screen&) const = default;
};

inline std::optional<Screen> read_framebuffer(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (data.size() < 100) {
        return std::nullopt;
    }
    auto field = [&](int index) {
        const unsigned char* p = &data[static_cast<std::size_t>(index) * 4];
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    };
    std::uint32_t header_size = field(0), width = field(4), height = field(5);
    std::uint32_t byte_order = field(7), bits_per_pixel = field(11), bytes_per_line = field(12);
    std::uint32_t colours = field(19);
    std::size_t offset = header_size + colours * 12;
    if (bits_per_pixel != 32 || offset + std::size_t{bytes_per_line} * height > data.size()) {
        return std::nullopt;
    }
    Screen screen;
    screen.width = static_cast<int>(width);
    screen.height = static_cast<int>(height);
    screen.pixels.resize(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &data[offset + y * bytes_per_line + x * 4];
            // The screen's 32-bit pixel keeps red, green and blue in its low three bytes, in
            // the file's byte order.
            const pc98::PixelBytes bytes = byte_order == 0 ? pc98::PixelBytes{p[2], p[1], p[0]}
                                                           : pc98::PixelBytes{p[1], p[2], p[3]};
            screen.pixels[std::size_t{y} * width + x] = pc98::frame_pixel(bytes);
        }
    }
    return screen;
}

// The screen once two reads in a row agree. Xvfb's framebuffer file is the screen itself, written
// as a window draws: one read can hold part of an update (a blink of the cursor, a new frame)
// and the rest of the screen as it was. While the screen keeps changing, the last read.
inline std::optional<Screen> read_settled_framebuffer(const std::filesystem::path& file) {
    using namespace std::chrono_literals;
    std::optional<Screen> last = read_framebuffer(file);
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::this_thread::sleep_for(10ms);
        std::optional<Screen> next = read_framebuffer(file);
        if (next && last && *next == *last) {
            return next;
        }
        last = std::move(next);
    }
    return last;
}

// Xvfb on a display it chooses itself, its screen kept in `directory`/Xvfb_screen0, and on
// request openbox over it, ready once it has run its start-up command.
class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() {
        // The window manager goes first, as it is a client of the server and would otherwise lose
        // its display while running.
        stop(window_manager_);
        stop(server_);
    }

    // An empty string when the server runs, otherwise why it does not.
    std::string start(const std::filesystem::path& directory, const std::string& screen_size) {
        directory_ = directory;
        auto xvfb = find_in_path("Xvfb");
        if (!xvfb) {
            return "Xvfb is not installed";
        }
        int display_pipe[2];
        if (::pipe(display_pipe) != 0) {
            return "no pipe for the display number";
        }
        // The server gets the pipe's write end by number, which works because pipe() descriptors
        // stay open across exec. A size of "640x480" becomes "640x480x24"; that depth is stored in
        // 32 bits a pixel, the only layout read_framebuffer() accepts.
        server_ = spawn({*xvfb, "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                         screen_size + "x24", "-fbdir", directory.string(), "-nolisten", "tcp"},
                        {{}, -1, -1, {display_pipe[0]}});
        ::close(display_pipe[1]);
        if (server_ <= 0) {
            ::close(display_pipe[0]);
            return "Xvfb did not start";
        }
        std::string number;
        pollfd descriptor{display_pipe[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
        char c = 0;
        // The server writes its display number and a newline once it has found a free one. Polling
        // in steps of 100 ms keeps the deadline in force while nothing arrives.
        while (std::chrono::steady_clock::now() < deadline && ::poll(&descriptor, 1, 100) >= 0) {
            if ((descriptor.revents & (POLLIN | POLLHUP)) != 0) {
                // A read of no bytes means the server closed its end, usually by exiting, so
                // waiting longer is pointless.
                if (::read(display_pipe[0], &c, 1) != 1 || c == '\n') {
                    break;
                }
                number += c;
            }
        }
        ::close(display_pipe[0]);
        if (number.empty()) {
            return "Xvfb gave no display number within the time allowed";
        }
        display_ = "DISPLAY=:" + number;
        return "";
    }

    // An empty string when openbox manages the display, otherwise why it does not.
    std::string start_window_manager() {
        auto openbox = find_in_path("openbox");
        if (!openbox) {
            return "openbox is not installed";
        }
        // openbox creates this file through its start-up command, and its existence ends the wait
        // below. The directory must not already hold one, or the wait ends at once.
        const std::filesystem::path ready = directory_ / "window-manager-ready";
        const std::filesystem::path log = directory_ / "openbox.log";
        int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        window_manager_ = spawn({*openbox, "--startup", "touch " + ready.string()},
                                {{display_}, output, output, {}});
        if (output >= 0) {
            ::close(output);
        }
        if (window_manager_ <= 0) {
            return "openbox did not start";
        }
        auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
        while (!std::filesystem::exists(ready)) {
            // With a timeout of 0 ms this is a single check, so an openbox that exits early ends
            // the wait without using up the ten seconds.
            if (std::chrono::steady_clock::now() >= deadline ||
                wait_for_exit(window_manager_, 0ms)) {
                return "openbox did not get ready";
            }
            std::this_thread::sleep_for(20ms);
        }
        return "";
    }

    const std::string& display() const { return display_; }  // "DISPLAY=:N"
    std::optional<Screen> screen() const {
        return read_settled_framebuffer(directory_ / "Xvfb_screen0");
    }

private:
    std::filesystem::path directory_;
    std::string display_;
    pid_t server_ = -1;
    pid_t window_manager_ = -1;
};

}  // namespace test_support

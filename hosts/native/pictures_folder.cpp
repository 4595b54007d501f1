// The pictures folder, asked of xdg-user-dir (xdg-user-dirs) as the desktop names it.
#include "native/pictures_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// POSIX leaves this declaration to the program; posix_spawnp below passes it on, so the child runs
// with this process's environment.
extern char** environ;

namespace zepha::hosts {

namespace {

// The error_code overload keeps a path that cannot be examined from throwing: it simply counts as
// no folder.
bool is_folder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// The first line xdg-user-dir writes, or nothing when it cannot be run or fails. Its answer
// is a path: a few kilobytes are more than any.
std::optional<std::string> ask_xdg_user_dir() {
    // Tested before each append, not after, so the text may pass it by less than one buffer: at
    // most 8191 + 512 = 8703 bytes.
    constexpr std::size_t kMostBytes = 8192;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child under their own numbers; the copy that
    // adddup2 makes on standard output does not carry the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    char name[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* arguments[] = {name, which, nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, name, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    // The read loop ends at end of file, which comes only once no write end is open. That is why
    // the parent's copy of out[1] is closed before it; otherwise read would wait forever.
    if (spawned == 0) {
        char buffer[512];
        for (;;) {
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            // Past the limit the bytes are still read but dropped, so that the child cannot block
            // on a full pipe and keep waitpid waiting.
            if (text.size() < kMostBytes) {
                text.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    ::close(out[0]);
    // posix_spawnp returns its error number. On failure there is no child to wait for, and `pid`
    // must not be used.
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as failed, as does a nonzero status, which is also how a
    // failed exec may show itself.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    // Without a line end, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::string choose_pictures_folder(const std::optional<std::string>& answered, const char* home) {
    const std::string home_folder = home != nullptr ? home : "";
    if (answered && is_folder(*answered)) {
        std::error_code error;
        // Compares the folders themselves, not their spelling, so a trailing slash or a link to
        // the home folder is still recognised. If the comparison fails it yields false and the
        // answer is used.
        const bool is_home =
            !home_folder.empty() && std::filesystem::equivalent(*answered, home_folder, error);
        if (!is_home) {
            return *answered;
        }
    }
    if (!home_folder.empty()) {
        const std::string pictures = (std::filesystem::path(home_folder) / "Pictures").string();
        if (is_folder(pictures)) {
            return pictures;
        }
    }
    return "";
}

std::string pictures_folder() {
    // getenv gives null when HOME is unset, which the choice treats like an empty home.
    return choose_pictures_folder(ask_xdg_user_dir(), std::getenv("HOME"));
}

}  // namespace zepha::hosts

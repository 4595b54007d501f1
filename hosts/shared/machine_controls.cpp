// Pause, step and pace as a small state machine the host asks at every wait.
#include "shared/machine_controls.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace zepha::hosts {

void MachineControls::press(ControlKey key) {
    switch (key) {
        case ControlKey::PauseResume:
            // A step still under way (the program waits for input before its next collision)
            // looks like running, so F9 stops it.
            state_ = state_ == State::Paused ? State::Running : State::Paused;
            return;
        case ControlKey::Step:
            if (state_ == State::Paused) {
                state_ = State::Stepping;
            }
            return;
        case ControlKey::Slower:
            pace_ = pace_ == 0 ? kFastestPace : std::max(1, pace_ / 2);
            return;
        case ControlKey::Faster:
            if (pace_ != 0) {
                pace_ = pace_ >= kFastestPace ? 0 : pace_ * 2;
            }
            return;
    }
}

void MachineControls::on_wait(pc98::WaitKind kind, bool idle) {
    if (state_ == State::Stepping && kind == pc98::WaitKind::KeyPoll && !idle) {
        state_ = State::Paused;
    }
}

void MachineControls::show_notice(std::string text, Clock::time_point now) {
    notice_ = std::move(text);
    notice_until_ = now + kNoticeDuration;
}

std::string MachineControls::title(std::optional<unsigned> seed, Clock::time_point now) const {
    std::string text = "Zepha";
    if (seed) {
        text += " - seed " + std::to_string(*seed);
    }
    text += pace_ == 0 ? " - as fast as possible" : " - " + std::to_string(pace_) + " collisions/s";
    if (state_ == State::Paused) {
        text += " - paused";
    }
    if (!hint_.empty()) {
        text += " - " + hint_;
    }
    if (!notice_.empty() && now < notice_until_) {
        text += " - " + notice_;
    }
    return text;
}

MachineControls::Clock::time_point MachineControls::title_changes_at(Clock::time_point now) const {
    if (!notice_.empty() && now < notice_until_) {
        return notice_until_;
    }
    return Clock::time_point::max();
}

std::string screenshot_name(const std::tm& local_time) {
    char name[64];
    std::snprintf(name, sizeof name, "zepha-%04d%02d%02d-%02d%02d%02d.png",
                  local_time.tm_year + 1900, local_time.tm_mon + 1, local_time.tm_mday,
                  local_time.tm_hour, local_time.tm_min, local_time.tm_sec);
    return name;
}

std::optional<std::string> unused_screenshot_path(const std::string& folder, std::time_t now,
                                                  std::error_code& error) {
    // A few thousand shots in one second is no one's wish; past that, the folder is strange.
    constexpr int kMostCopies = 9999;
    error.clear();
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = screenshot_name(local);
    const std::filesystem::path base = std::filesystem::path(folder) / name;
    std::filesystem::path path = base;
    for (int copy = 2;; ++copy) {
        // "Not there" is the answer wanted; any other failure (a folder that cannot be
        // searched, a loop of links, a name too long) leaves nothing to name the file by.
        if (!std::filesystem::exists(path, error)) {
            if (error) {
                return std::nullopt;
            }
            return path.string();
        }
        if (copy > kMostCopies) {
            error = std::make_error_code(std::errc::file_exists);
            return std::nullopt;
        }
        path = base;
        path.replace_filename(name.substr(0, name.size() - 4) + "-" + std::to_string(copy) +
                              ".png");
    }
}

}  // namespace zepha::hosts

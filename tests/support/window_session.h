// A window test's session: an Xvfb display of its own, a folder of its own, the program it starts
// (`zepha_`, stopped at the end) and its window (`id_`, placed at `left_`, `top_`), driven by
// xdotool: its title, keys sent to it, and F12's screenshots as the title names them.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "needs_tools.h"
#include "x_display.h"

namespace test_support {

class WindowSession : public ::testing::Test {
protected:
    // `name` names the session's folder under the temporary folder.
    void start_session(const std::string& name) {
        ZEPHA_NEEDS_TOOLS("Xvfb", "xdotool");
        xdotool_ = find_in_path("xdotool").value_or("");
        ASSERT_TRUE(std::filesystem::exists(ZEPHA_BINARY))
            << "build the zepha target first: " << ZEPHA_BINARY;
        directory_ =
            std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        ASSERT_EQ(x_.start(directory_, "1024x768"), "");
    }

    void TearDown() override {
        stop(zepha_);
        if (!HasFailure() && !directory_.empty()) {
            std::filesystem::remove_all(directory_);
        }
    }

    ToolResult xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), xdotool_);
        ToolResult result = run_tool(arguments, {x_.display()});
        EXPECT_EQ(result.status, 0) << "xdotool " << arguments[1] << " failed: " << result.output;
        return result;
    }

    std::string title() {
        std::string name = xdotool({"getwindowname", id_}).output;
        return name.substr(0, name.find('\n'));
    }

    void key(const std::string& name) { xdotool({"windowfocus", "--sync", id_, "key", name}); }

    // A screenshot by F12: the file it wrote, as the title names it. `after` is the screenshot
    // before (empty for the first): the title may still name it when the new one is asked for.
    std::filesystem::path screenshot(const std::filesystem::path& after) {
        using namespace std::chrono_literals;
        key("F12");
        std::string seen;
        const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            seen = title();
            const auto at = seen.find("saved ");
            if (at != std::string::npos) {
                const std::filesystem::path named = directory_ / seen.substr(at + 6);
                if (named != after) {
                    return named;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "no screenshot named in the title: " << seen;
        return {};
    }

    std::string xdotool_;
    XDisplay x_;
    std::filesystem::path directory_;
    std::string id_;
    int left_ = 0;
    int top_ = 0;
    pid_t zepha_ = -1;
};

}  // namespace test_support

// A test that cannot run for want of a tool fails, naming the tool and what installs it; with
// ZEPHA_ALLOW_SKIP=1 in the environment (a developer's choice, never CI's) it is skipped instead,
// and tools/run-ctest.sh lists it with this reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "x_display.h"

namespace test_support {

inline bool skipping_allowed() {
    const char* allow = std::getenv("ZEPHA_ALLOW_SKIP");
    return allow != nullptr && std::string(allow) == "1";
}

// The tools of the list that are not on PATH, as "a, b"; empty when all are there.
inline std::string missing_tools(std::initializer_list<const char*> tools) {
    std::string missing;
    for (const char* tool : tools) {
        if (!find_in_path(tool)) {
            missing += (missing.empty() ? "" : ", ") + std::string(tool);
        }
    }
    return missing;
}

inline std::string cannot_run_because(const std::string& missing) {
    return "needs " + missing +
           ", not found here; tools/install-deps.sh test installs what is missing";
}

}  // namespace test_support

// Ends the test (or its SetUp) unless every tool named is on PATH.
#define ZEPHA_NEEDS_TOOLS(...)                                                         \
    do {                                                                               \
        const std::string zepha_missing_ = test_support::missing_tools({__VA_ARGS__}); \
        if (!zepha_missing_.empty()) {                                                 \
            if (test_support::skipping_allowed()) {                                    \
                GTEST_SKIP() << test_support::cannot_run_because(zepha_missing_);      \
            }                                                                          \
            FAIL() << test_support::cannot_run_because(zepha_missing_)                 \
                   << " (ZEPHA_ALLOW_SKIP=1 skips such tests instead)";                \
        }                                                                              \
    } while (false)

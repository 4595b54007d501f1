// Whole screens against the reviewed references in tests/fixtures/screens: the program is run
// from the fixtures' script and every page it would dump is compared with the reviewed image
// as colour numbers, never as PNG bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "headless/headless_host.h"
#include "machine_fixture.h"
#include "mouse.h"
#include "native/png_writer.h"
#include "platform/machine.h"
#include "routines.h"

namespace {

const std::string kScreens = std::string(ZEPHA_FIXTURES) + "/screens/";

// Keeps each page the script asks for instead of writing it.
class CapturedPages final : public zepha::hosts::FileOutputs {
public:
    void page(const pc98::Machine& machine, int page, const std::string& path) override {
        pages[path] = machine.graphics().page(page);
        palettes[path] = machine.graphics().palette();
    }

    std::map<std::string, pc98::Page> pages;
    std::map<std::string, pc98::Palette> palettes;
};

// Names the first pixel that differs and leaves the actual image beside the expected one.
::testing::AssertionResult matches_reference(const std::string& name, const pc98::Page& actual,
                                             const pc98::Palette& palette) {
    zepha::hosts::IndexedImage expected;
    const std::string error = zepha::hosts::read_indexed_png(kScreens + name, expected);
    if (!error.empty()) {
        return ::testing::AssertionFailure() << error;
    }
    if (expected.width != pc98::kScreenWidth || expected.height != pc98::kScreenHeight) {
        return ::testing::AssertionFailure()
               << name << " is " << expected.width << " x " << expected.height << ", not 640 x 400";
    }
    ::testing::AssertionResult same = test_support::same_pixels(expected.pixels, actual);
    if (same) {
        return same;
    }
    const std::string actual_path = kScreens + name + ".actual.png";
    const std::string written = zepha::hosts::write_page_png(actual_path, actual, palette);
    return ::testing::AssertionFailure()
           << name << ": " << same.message() << "; actual image "
           << (written.empty() ? "written to " + actual_path : "not written: " + written);
}

TEST(ReferenceScreens, StartConfirmationAndResultWindowAsReviewed) {
    zepha::hosts::ScriptParse parse = zepha::hosts::load_script(kScreens + "screens.script");
    ASSERT_TRUE(parse.script) << parse.error;
    CapturedPages captured;
    zepha::hosts::HeadlessHost host(std::move(*parse.script), &captured);
    zepha::hosts::Options options;
    options.seed = 1;
    options.speed = 0;
    options.headless = true;
    EXPECT_EQ(zepha::hosts::run_program(host, options, zepha::program_main), 1);

    for (const char* name : {"start.png", "confirmation.png", "result_window.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(captured.pages.count(name), 1u) << "the script dumps no page " << name;
        EXPECT_TRUE(matches_reference(name, captured.pages[name], captured.palettes[name]));
    }
}

}  // namespace

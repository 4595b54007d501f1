// The build tool that makes the web build's font, run as the build runs it: its output is the
// subset of the committed font with the characters of the texts, and a font it cannot read or an
// output it cannot write is a message and a failed status, with no image left behind for the
// build to embed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/font_image.h"
#include "shown_characters.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Built on the ZEPHA_SOURCE_DIR macro, so the path does not depend on the directory the test is
// started from.
std::string committed_font() {
    return std::string(ZEPHA_SOURCE_DIR) + "/assets/font/font16.bin";
}

// A file that cannot be opened reads as an empty string and raises no failure, so a caller that
// cares has to check for it.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
    // No exit status can be -1, so this value means the command did not exit normally.
    int status = -1;
    std::string errors;
};

// The shell splits `arguments` at blanks, so the paths in it must hold none. Each call writes
// errors.txt anew, and the outcome carries the messages of its own run only.
Outcome run_tool(const std::string& arguments, const fs::path& folder) {
    const fs::path errors = folder / "errors.txt";
    const std::string command =
        std::string(ZEPHA_FONT_SUBSET) + " " + arguments + " 2>" + errors.string();
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
    // and WEXITSTATUS turns it back into 2.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.errors = read_text(errors);
    return outcome;
}

TEST(FontSubsetTool, WritesTheSubsetOfTheCommittedFontWithTheTextsCharacters) {
    test_support::TempFolder folder("font-subset");
    const fs::path output = folder.path() / "shown.bin";
    const Outcome outcome = run_tool(committed_font() + " " + output.string(), folder.path());
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    const std::string written = read_text(output);
    // Worked out from the font embedded in this test, while the tool reads the committed file, so
    // the two fonts have to agree as well.
    const std::vector<std::uint8_t> expected =
        pc98::subset_font_image(pc98::embedded_font(), zepha::font_subset::shown_characters());
    // A missing output reads as empty and would equal an empty expectation.
    ASSERT_FALSE(expected.empty());
    // The cast matters where char is signed: byte 0x81 would be -127 there and never equal 129.
    // With both ends given, a difference in length fails too.
    EXPECT_TRUE(
        std::equal(written.begin(), written.end(), expected.begin(), expected.end(),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
}

TEST(FontSubsetTool, RefusesWhatItCannotReadOrWriteAndLeavesNoImage) {
    test_support::TempFolder folder("font-subset");
    const fs::path not_a_font = folder.path() / "readme.txt";
    std::ofstream(not_a_font) << "not a font\n";
    const fs::path output = folder.path() / "out.bin";
    const struct {
        const char* what;
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"no arguments", "", 2, "usage: zepha_font_subset FONT OUTPUT"},
        {"a missing font", (folder.path() / "missing.bin").string() + " " + output.string(), 1,
         "cannot read"},
        {"a folder for the font", folder.path().string() + " " + output.string(), 1, "cannot read"},
        {"a file that is no font image", not_a_font.string() + " " + output.string(), 1,
         "is not a font image"},
        {"an output in no folder",
         committed_font() + " " + (folder.path() / "none" / "out.bin").string(), 1, "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run_tool(c.arguments, folder.path());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << outcome.errors;
        // One folder serves all the cases, so an image left by one would also fail those after it.
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(fs::exists(folder.path() / "out.bin.partial"));
    }
}

}  // namespace

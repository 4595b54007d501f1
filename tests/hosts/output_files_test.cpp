// Output files: two names are one file when writing to both would write one file, whatever
// their spelling; a replacing file leaves its target as it was until it is put in place whole.
#include "native/output_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zepha::hosts {
namespace {

namespace fs = std::filesystem;

class OutputFiles : public ::testing::Test {
protected:
    test_support::TempFolder folder_{"output-files"};
    const fs::path dir = folder_.path();

    OutputFiles() {
        fs::create_directories(dir / "sub");
        write("a.csv", "old a\n");
        write("b.csv", "old b\n");
        fs::create_hard_link(dir / "a.csv", dir / "hard.csv");
        fs::create_symlink("a.csv", dir / "link.csv");
        fs::create_symlink("new.csv", dir / "dangling.csv");
        fs::create_symlink("sub", dir / "folder");
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Every file of the folder but the ones the fixture made: a temporary left behind shows.
    std::vector<std::string> strays() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "a.csv" && name != "b.csv" && name != "hard.csv" && name != "link.csv" &&
                name != "dangling.csv" && name != "folder" && name != "sub") {
                names.push_back(name);
            }
        }
        return names;
    }
};

TEST_F(OutputFiles, NamesAreOneFileByWhatTheyReach) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"a.csv", "a.csv", true},
        {"a.csv", "sub/../a.csv", true},
        {"a.csv", "./a.csv", true},
        {"a.csv", "link.csv", true},  // a link to it
        {"a.csv", "hard.csv", true},  // another name of the same file
        {"a.csv", "b.csv", false},
        {"new.csv", "sub/../new.csv", true},  // neither made yet
        {"new.csv", "dangling.csv", true},    // a link that writing would make the file through
        {"sub/new.csv", "folder/new.csv", true},
        {"new.csv", "sub/new.csv", false},
        {"a.csv", "new.csv", false},  // one there, one still to be made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " and " + c.b);
        EXPECT_EQ(same_file(path(c.a), path(c.b)), c.same);
        EXPECT_EQ(same_file(path(c.b), path(c.a)), c.same);
    }
    // Relative names are taken from the working folder, as opening them would.
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    EXPECT_TRUE(same_file("a.csv", path("a.csv")));
    EXPECT_TRUE(same_file("new.csv", path("sub/../new.csv")));
    fs::current_path(here);
    // A device takes both writers' bytes; neither undoes the other.
    EXPECT_FALSE(same_file("/dev/null", "/dev/null"));
}

TEST_F(OutputFiles, TargetKeepsItsBytesUntilPutInPlace) {
    {
        ReplacingFile file(path("a.csv"));
        ASSERT_TRUE(file.ready()) << file.error();
        EXPECT_NE(file.write_path(), path("a.csv"));
        EXPECT_EQ(fs::path(file.write_path()).parent_path(), dir);
        std::fputs("new a\n", file.stream());
        std::fflush(file.stream());
        EXPECT_EQ(read("a.csv"), "old a\n");
        // Abandoned: a run that failed or ended early.
    }
    EXPECT_EQ(read("a.csv"), "old a\n");
    EXPECT_EQ(strays(), std::vector<std::string>{});

    fs::permissions(dir / "a.csv", fs::perms::owner_read | fs::perms::owner_write);
    ReplacingFile file(path("a.csv"));
    ASSERT_TRUE(file.ready()) << file.error();
    std::fputs("new a\n", file.stream());
    ASSERT_TRUE(file.put_in_place()) << file.error();
    EXPECT_EQ(read("a.csv"), "new a\n");
    EXPECT_EQ(read("hard.csv"), "old a\n");  // the old file itself was never written
    EXPECT_EQ(fs::status(dir / "a.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

TEST_F(OutputFiles, WritesThatFailLeaveTheTargetAndNoTemporary) {
    ReplacingFile file(path("b.csv"));
    ASSERT_TRUE(file.ready()) << file.error();
    std::fputs("half of b", file.stream());
    // A read from a stream open only for writing fails and marks the stream as failed, as a
    // full disk would.
    EXPECT_EQ(std::fgetc(file.stream()), EOF);
    EXPECT_FALSE(file.put_in_place());
    EXPECT_TRUE(file.error().starts_with(path("b.csv") + ": ")) << file.error();
    EXPECT_EQ(read("b.csv"), "old b\n");
    EXPECT_EQ(strays(), std::vector<std::string>{});

    ReplacingFile missing(path("nowhere/c.csv"));
    EXPECT_FALSE(missing.ready());
    EXPECT_EQ(missing.error(), path("nowhere/c.csv") + ": No such file or directory");
}

TEST_F(OutputFiles, LinksKeepPointingAtTheReplacedFile) {
    for (const char* name : {"link.csv", "dangling.csv"}) {
        SCOPED_TRACE(name);
        ReplacingFile file(path(name));
        ASSERT_TRUE(file.ready()) << file.error();
        std::fprintf(file.stream(), "through %s\n", name);
        ASSERT_TRUE(file.put_in_place()) << file.error();
        EXPECT_TRUE(fs::is_symlink(dir / name));
        EXPECT_EQ(read(name), std::string("through ") + name + "\n");
    }
    EXPECT_EQ(read("a.csv"), "through link.csv\n");
    EXPECT_EQ(read("new.csv"), "through dangling.csv\n");
    fs::remove(dir / "new.csv");
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

TEST_F(OutputFiles, DevicesAreWrittenDirectly) {
    ReplacingFile file("/dev/null");
    ASSERT_TRUE(file.ready()) << file.error();
    EXPECT_EQ(file.write_path(), "/dev/null");
    std::fputs("gone", file.stream());
    EXPECT_TRUE(file.put_in_place()) << file.error();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace zepha::hosts

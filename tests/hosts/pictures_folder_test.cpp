// The pictures folder F12 saves into: xdg-user-dir's answer, then ~/Pictures, then the current
// folder; and xdg-user-dir itself asked, with a home of the test's own.
#include "native/pictures_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "needs_tools.h"
#include "temp_folder.h"

namespace zepha::hosts {
namespace {

namespace fs = std::filesystem;

TEST(PicturesFolder, TheFirstFolderThereIsChosen) {
    test_support::TempFolder temp("pictures");
    // Bilder always exists and Fotos, named in one row, is never made, so the table can tell a
    // folder that is there from one that is not. Pictures itself is left to the loop.
    const fs::path home = temp.path() / "home";
    fs::create_directories(home / "Bilder");
    fs::create_directories(temp.path() / "bare");
    // The temporary stream makes an empty regular file and closes it at once. A path that exists
    // but is no folder must be passed over like a missing one.
    std::ofstream(temp.path() / "file");
    const std::string pictures = (home / "Pictures").string();
    const std::string bilder = (home / "Bilder").string();
    const std::string bare = (temp.path() / "bare").string();
    const std::string file = (temp.path() / "file").string();
    struct Case {
        const char* what;
        // No value means no answer came, while an empty string is an answer with nothing in it;
        // both must lead on to Pictures.
        std::optional<std::string> answered;
        bool pictures_there;
        std::optional<std::string> home;
        // Empty when neither the answer nor Pictures under the home will do.
        std::string chosen;
    };
    const Case cases[] = {
        {"the answer", bilder, true, home.string(), bilder},
        {"the answer, Pictures absent", bilder, false, home.string(), bilder},
        {"the answer, no home", bilder, false, std::nullopt, bilder},
        {"no command", std::nullopt, true, home.string(), pictures},
        {"the home folder itself", home.string(), true, home.string(), pictures},
        {"the home folder with a slash", home.string() + "/", true, home.string(), pictures},
        {"the home folder, no Pictures", home.string(), false, home.string(), ""},
        {"a folder not there", (home / "Fotos").string(), true, home.string(), pictures},
        {"a file", file, true, home.string(), pictures},
        {"an empty answer", std::string(), true, home.string(), pictures},
        {"nothing at all", std::nullopt, false, home.string(), ""},
        {"no home", std::nullopt, true, std::nullopt, ""},
        {"an empty home", std::nullopt, true, std::string(), ""},
        {"another folder than home", bare, false, home.string(), bare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows share one folder, so each sets Pictures up afresh instead of inheriting what the
        // row before left. Both calls accept a folder already in the wanted state.
        if (c.pictures_there) {
            fs::create_directories(pictures);
        } else {
            fs::remove_all(pictures);
        }
        // A missing home goes in as a null pointer and an empty one as "", which are separate rows
        // of the table.
        EXPECT_EQ(choose_pictures_folder(c.answered, c.home ? c.home->c_str() : nullptr), c.chosen);
    }
}

// xdg-user-dir reads the user's folders from $XDG_CONFIG_HOME/user-dirs.dirs.
TEST(PicturesFolder, AsksXdgUserDir) {
    ZEPHA_NEEDS_TOOLS("xdg-user-dir");
    test_support::TempFolder temp("pictures-asked");
    const fs::path home = temp.path() / "home";
    fs::create_directories(home / "Bilder");
    fs::create_directories(home / "Pictures");
    fs::create_directories(temp.path() / "config");
    const std::string saved_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // Setting a variable can invalidate the pointer getenv gave, so the text is copied first.
    // Afterwards the pointer serves only to tell a variable that was set from one that was not.
    const char* saved_config = std::getenv("XDG_CONFIG_HOME");
    const std::string saved_config_text = saved_config != nullptr ? saved_config : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (temp.path() / "config").c_str(), 1);
    // Asked while the config folder is still empty: xdg-user-dir then answers with the home folder
    // itself, which counts as no answer, so Pictures is expected.
    const std::string unset = pictures_folder();
    std::ofstream(temp.path() / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const std::string set = pictures_folder();
    ::setenv("HOME", saved_home.c_str(), 1);
    // The environment belongs to the whole process, so it is put back before the results are
    // compared, and later tests do not see this test's folders.
    if (saved_config != nullptr) {
        ::setenv("XDG_CONFIG_HOME", saved_config_text.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(unset, (home / "Pictures").string());
    EXPECT_EQ(set, (home / "Bilder").string());
}

}  // namespace
}  // namespace zepha::hosts

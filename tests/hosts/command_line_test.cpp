// The command line: each option in both spellings, the ranges, and the faults that end with one
// line of reason and status 2.
#include "cli/command_line.h"
#include "cli/locale_language.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zepha::hosts {
namespace {

// The vector is taken by value so that a test can write its arguments as a braced list. The views
// point into the caller's strings, which must outlive the call. No program name goes in the list;
// the argc and argv form is tried on its own further down.
CommandLine parse(std::vector<std::string_view> arguments) {
    return parse_command_line(arguments);
}

TEST(CommandLine, DefaultsWithoutOptions) {
    CommandLine line = parse({});
    ASSERT_EQ(line.action, CommandLineAction::Run);
    EXPECT_FALSE(line.options.seed);
    EXPECT_EQ(line.options.speed, 60);
    // A scale of 0 cannot be asked for, since --scale 0 is refused in the table of faults, so here
    // it tells that no scale was given. Speed is different: 0 is a value the user may give, and
    // its default is 60.
    EXPECT_EQ(line.options.scale, 0);
    EXPECT_FALSE(line.options.fullscreen);
    EXPECT_FALSE(line.options.whole_pixels);
    EXPECT_FALSE(line.options.no_mouse);
    EXPECT_FALSE(line.options.script);
    EXPECT_FALSE(line.options.headless);
    EXPECT_FALSE(line.options.trace);
    EXPECT_FALSE(line.options.language);
    EXPECT_FALSE(line.options.theory);
}

// -h and -V are --help and --version, answered once the whole line is well formed.
TEST(CommandLine, ShortHelpAndVersion) {
    // Asking for help does not excuse a fault elsewhere on the line: -h followed by --seed x still
    // fails. Short options cannot be run together as -hV, take no =value and are case-sensitive,
    // so -v and -H are refused. An -h straight after --seed is not a request for help either.
    const struct {
        std::vector<std::string_view> arguments;
        CommandLineAction action;
    } cases[] = {
        {{"-h"}, CommandLineAction::ShowHelp},
        {{"-V"}, CommandLineAction::ShowVersion},
        {{"--seed", "3", "-h"}, CommandLineAction::ShowHelp},
        {{"-V", "--headless"}, CommandLineAction::ShowVersion},
        {{"-h", "--seed", "x"}, CommandLineAction::Fail},
        {{"-v"}, CommandLineAction::Fail},
        {{"-H"}, CommandLineAction::Fail},
        {{"-hV"}, CommandLineAction::Fail},
        {{"-h=1"}, CommandLineAction::Fail},
        {{"--seed", "-h"}, CommandLineAction::Fail},
    };
    for (const auto& c : cases) {
        // The trace shows the first argument alone, so each case needs at least one, and the cases
        // that start with -h look alike in a failure report.
        SCOPED_TRACE(c.arguments[0]);
        // The second parse belongs to the failure message and runs when the comparison fails.
        EXPECT_EQ(parse(c.arguments).action, c.action) << parse(c.arguments).error;
    }
    // A bad argument with a single dash is reported as unexpected, in the same words as a stray
    // file name; the words "unknown option" are for those with two dashes.
    EXPECT_EQ(parse({"-v"}).error, "zepha: unexpected argument '-v' (try 'zepha --help')");
}

// The help names every key of the window and of the program.
TEST(CommandLine, HelpListsTheKeys) {
    const std::string help = usage_text();
    for (const char* key :
         {"F1",     "F3",        "F6",     "F7",     "F8",     "F9",         "F10",
          "F11",    "Alt+Enter", "F12",    "Ctrl+Q", "Esc",    "Space",      "D or d",
          "G or g", "R or r",    "X or x", "Y or y", "N or n", "-h, --help", "-V, --version"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key;
    }
}

TEST(CommandLine, EveryLanguageByItsCode) {
    for (const auto& arguments : std::vector<std::vector<std::string_view>>{
             {"--lang", "en"}, {"--lang=en"}, {"--lang", "ja"}, {"--lang=ja"}}) {
        SCOPED_TRACE(arguments[0]);
        CommandLine line = parse(arguments);
        ASSERT_EQ(line.action, CommandLineAction::Run) << line.error;
        // Two arguments mean the separate spelling, where the code is the second one. One argument
        // is the joined spelling, and dropping the 7 characters of "--lang=" leaves the code:
        // "--lang=ja" gives "ja".
        EXPECT_EQ(line.options.language,
                  arguments.size() == 2 ? arguments[1] : arguments[0].substr(7));
    }
    EXPECT_NE(usage_text().find("--lang CODE"), std::string::npos);
    EXPECT_NE(usage_text().find("ja, en"), std::string::npos);
}

// Without --lang: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty names the
// locale; Japanese for ja and for C, POSIX or nothing, English for any other language.
TEST(LocaleLanguage, TheFirstLocaleVariableSetChoosesTheLanguage) {
    // A null pointer is a variable that is not set and "" one that is set but empty; both are
    // passed over. A C in LC_ALL does count as set, so it gives Japanese even with en_US in the
    // other two. The rows "jv_ID" and "japanese" make sure that the whole language code is
    // compared, not its first letter or its first two.
    const struct {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* language;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ja"},
        {"", "", "", "ja"},
        {nullptr, nullptr, "C", "ja"},
        {nullptr, nullptr, "POSIX", "ja"},
        {nullptr, nullptr, "C.UTF-8", "ja"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, nullptr, "ja_JP.eucJP", "ja"},
        {nullptr, nullptr, "ja", "ja"},
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "en_GB", "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "en"},
        {nullptr, nullptr, "fr_FR@euro", "en"},
        {nullptr, nullptr, "jv_ID", "en"},
        {nullptr, nullptr, "japanese", "en"},
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "en"},
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja"},
        {"C", "en_US.UTF-8", "en_US.UTF-8", "ja"},
        {"de_AT", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
        {"ja_JP.UTF-8", "en_US.UTF-8", "C", "ja"},
        {"", "", "en_US.UTF-8", "en"},
        {"", "ja_JP.UTF-8", "en_US.UTF-8", "ja"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "LC_ALL=" << (c.lc_all ? c.lc_all : "(unset)")
                     << " LC_MESSAGES=" << (c.lc_messages ? c.lc_messages : "(unset)")
                     << " LANG=" << (c.lang ? c.lang : "(unset)"));
        // The three values are handed over directly, in the order LC_ALL, LC_MESSAGES, LANG, so
        // the environment of the test run has no effect on the result.
        EXPECT_EQ(locale_language({c.lc_all, c.lc_messages, c.lang}), c.language);
    }
}

TEST(CommandLine, EveryOptionSeparateOrJoined) {
    // Both rows must give the same options. Flags are written alike in each because they take no
    // value. The lone "-" after --script has to be taken as its value and not as a stray argument,
    // and 65535 is the largest seed accepted.
    const std::vector<std::vector<std::string_view>> spellings = {
        {"--seed", "65535", "--speed", "0", "--scale", "3", "--fullscreen", "--whole-pixels",
         "--no-mouse", "--script", "-", "--headless", "--trace", "out.bin", "--shots", "pics",
         "--theory"},
        {"--seed=65535", "--speed=0", "--scale=3", "--fullscreen", "--whole-pixels", "--no-mouse",
         "--script=-", "--headless", "--trace=out.bin", "--shots=pics", "--theory"},
    };
    for (const auto& arguments : spellings) {
        SCOPED_TRACE(arguments[0]);
        CommandLine line = parse(arguments);
        ASSERT_EQ(line.action, CommandLineAction::Run) << line.error;
        EXPECT_EQ(line.options.seed, 65535);
        EXPECT_EQ(line.options.speed, 0);
        EXPECT_EQ(line.options.scale, 3);
        EXPECT_TRUE(line.options.fullscreen);
        EXPECT_TRUE(line.options.whole_pixels);
        EXPECT_TRUE(line.options.no_mouse);
        EXPECT_EQ(line.options.script, "-");
        EXPECT_TRUE(line.options.headless);
        EXPECT_EQ(line.options.trace, "out.bin");
        EXPECT_EQ(line.options.shots, "pics");
        EXPECT_TRUE(line.options.theory);
    }
}

TEST(CommandLine, SeedZeroIsASeed) {
    // Zero is the low end of the seed's range: -1 is refused below, while 0 must come back as a
    // seed that was given, unlike the unset seed of the defaults.
    CommandLine line = parse({"--seed", "0"});
    ASSERT_EQ(line.action, CommandLineAction::Run);
    EXPECT_EQ(line.options.seed, 0);
}

TEST(CommandLine, HelpAndVersion) {
    EXPECT_EQ(parse({"--help"}).action, CommandLineAction::ShowHelp);
    EXPECT_EQ(parse({"--seed", "5", "--version"}).action, CommandLineAction::ShowVersion);
    // Help needs no script even with --headless.
    EXPECT_EQ(parse({"--headless", "--help"}).action, CommandLineAction::ShowHelp);
    EXPECT_EQ(version_text(), "zepha 1.0.0\n");
    std::string usage = usage_text();
    for (const char* option :
         {"--seed", "--speed", "--scale", "--fullscreen", "--whole-pixels", "--no-mouse",
          "--script", "--headless", "--trace", "--theory", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(CommandLine, FaultsGiveOneLineOfReason) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string reason_part;
    };
    // An option with nothing after it "needs a value", whereas "--seed=" has a value, the empty
    // one, and that value is bad. The long run of nines is more than 64 bits hold and must be
    // refused, not wrapped round. The name with a NUL is built with its length, 6, because a view
    // made from the bare literal would stop after the "r".
    const Case cases[] = {
        {{"--sed", "1"}, "unknown option '--sed'"},
        {{"-x"}, "unexpected argument '-x'"},
        {{"script.txt"}, "unexpected argument 'script.txt'"},
        {{"--seed"}, "'--seed' needs a value"},
        {{"--script"}, "'--script' needs a value"},
        {{"--seed", "65536"}, "bad value '65536' for --seed"},
        {{"--seed", "-1"}, "bad value '-1' for --seed"},
        {{"--seed=12a"}, "bad value '12a' for --seed"},
        {{"--seed="}, "bad value '' for --seed"},
        {{"--speed", "-5"}, "bad value '-5' for --speed"},
        {{"--speed", "99999999999999999999"}, "for --speed"},
        {{"--scale", "0"}, "bad value '0' for --scale"},
        {{"--scale", "two"}, "bad value 'two' for --scale"},
        {{"--trace="}, "bad value '' for --trace"},
        {{"--shots="}, "bad value '' for --shots (a folder name)"},
        {{"--shots"}, "'--shots' needs a value"},
        {{"--shots", "a\tb"}, "bad value 'a\\x09b' for --shots (a folder name without control"},
        {{"--fullscreen=yes"}, "'--fullscreen' takes no value"},
        {{"--whole-pixels=1"}, "'--whole-pixels' takes no value"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--lang", "de"}, "bad value 'de' for --lang (one of ja, en)"},
        {{"--lang=EN"}, "bad value 'EN' for --lang"},
        {{"--lang="}, "bad value '' for --lang"},
        {{"--lang"}, "'--lang' needs a value"},
        // A file to write holds no control byte; a value is shown with its control bytes
        // written out, so that the refusal stays one line.
        {{"--record", "a\nb"}, "bad value 'a\\x0Ab' for --record (a file name without control"},
        {{"--trace=a\x1b[2Jb"}, "bad value 'a\\x1B[2Jb' for --trace (a file name without"},
        {{"--record", std::string_view("r\0.csv", 6)}, "bad value 'r\\x00.csv' for --record"},
        {{"--trace", "t\x7f"}, "bad value 't\\x7F' for --trace"},
        {{"--seed", "1\r"}, "bad value '1\\x0D' for --seed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason_part);
        CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, CommandLineAction::Fail);
        EXPECT_TRUE(line.error.starts_with("zepha: ")) << line.error;
        EXPECT_NE(line.error.find(c.reason_part), std::string::npos) << line.error;
        // The reason itself carries no line end; the tests that run the binary expect exactly one
        // on standard error.
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
}

TEST(CommandLine, ArgvFormSkipsTheProgramName) {
    // The count passed below is 6, the program name included. Were that name not skipped, it would
    // be refused as an unexpected argument. --headless stands before --script here, so its need
    // for a script has to be judged after the whole line is read.
    const char* argv[] = {"zepha", "--seed", "7", "--headless", "--script", "s.txt"};
    CommandLine line = parse_command_line(6, argv);
    ASSERT_EQ(line.action, CommandLineAction::Run) << line.error;
    EXPECT_EQ(line.options.seed, 7);
    EXPECT_EQ(line.options.script, "s.txt");
}

struct Process {
    // The exit status, or -1 when the shell did not end normally.
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the zepha binary through the shell, bounded in time, standard input from `input`;
// `prefix` goes before the command (an environment for it).
Process run_zepha(const std::string& arguments, const std::string& input = "",
                  const std::string& prefix = "") {
    const test_support::TempFolder dir("command-line");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the shell opens it as standard input.
    std::ofstream(dir / "in") << input;
    // A home of its own: the user's settings and pictures stay untouched.
    std::string command = "HOME='" + dir.path().string() + "' XDG_CONFIG_HOME='" +
                          (dir / "config").string() + "' " + prefix + "timeout 10 '" +
                          std::string(ZEPHA_BINARY) + "' " + arguments + " <'" +
                          (dir / "in").string() + "' >'" + (dir / "out").string() + "' 2>'" +
                          (dir / "err").string() + "'";
    // The arguments go into the command unquoted, so the shell splits them at spaces and a test
    // must not put shell characters in them unless it means them. When the ten seconds run out,
    // timeout ends with status 124, which matches neither the 0 nor the 2 that the tests expect.
    int raw = std::system(command.c_str());
    // Both outputs are read while the folder object is still alive.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
}

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running. Otherwise a binary that is not
        // there would show up as a puzzling status from the shell in each test.
        ASSERT_TRUE(std::filesystem::exists(ZEPHA_BINARY))
            << "the zepha binary is not built (" << ZEPHA_BINARY << ")";
    }
};

TEST_F(Binary, UsageFaultsEndWithStatus2AndOneLine) {
    // The cases go beyond the parser: a script that does not exist and a trace in a folder that
    // does not exist are well formed as arguments and fail when the files are needed. /dev/null
    // exists but is no folder. All must end in the same way.
    const char* cases[] = {
        "--bogus",
        "--seed 70000",
        "--lang fr",
        "--speed",
        "--headless",
        "--headless --script /nonexistent/script.txt",
        "--headless --script - --trace /nonexistent/dir/trace.bin",
        // Refused before any window opens: a folder for screenshots that is not there.
        "--shots /nonexistent/folder",
        "--shots /dev/null",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        Process process = run_zepha(arguments);
        EXPECT_EQ(process.status, 2);
        EXPECT_TRUE(process.out.empty()) << process.out;
        EXPECT_TRUE(process.err.starts_with("zepha: ")) << process.err;
        EXPECT_EQ(std::count(process.err.begin(), process.err.end(), '\n'), 1) << process.err;
    }
}

TEST_F(Binary, MalformedScriptIsRefusedBeforeTheProgramStarts) {
    Process process = run_zepha("--headless --script - --trace /dev/stdout", "key 28\nmove 1\n");
    EXPECT_EQ(process.status, 2);
    EXPECT_EQ(process.err, "-:2: move needs X Y\n");
    // Nothing reached the text plane: the program never ran.
    EXPECT_TRUE(process.out.empty()) << process.out;
}

TEST_F(Binary, WindowThatCannotOpenEndsWithStatus2AndOneLine) {
    // With both display variables removed and SDL held to its x11 driver, no window can open, even
    // on a desktop. The prefix must end in a space, as it is joined directly to the timeout
    // command.
    Process process =
        run_zepha("--no-mouse", "", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ");
    EXPECT_EQ(process.status, 2);
    EXPECT_TRUE(process.err.starts_with("zepha: ")) << process.err;
    EXPECT_EQ(std::count(process.err.begin(), process.err.end(), '\n'), 1) << process.err;
}

// Every option the help explains is in its usage lines, and every option the parser takes is
// explained: the two halves of the help cannot drift apart.
TEST(CommandLine, TheUsageLinesNameEveryOptionTheHelpExplains) {
    const std::string help = usage_text();
    // The usage lines run up to the first blank line. Without one, the synopsis would be the whole
    // text, no line would be left to look at, and the count at the end would fail.
    const std::string synopsis = help.substr(0, help.find("\n\n"));
    std::istringstream lines(help.substr(synopsis.size()));
    int explained = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  --")) {
            continue;
        }
        // The name runs from the two dashes to the next space: in "  --seed N" that space is at 8,
        // so 6 characters are taken, "--seed". With no space after it, the rest of the line is the
        // name.
        const std::string option = line.substr(2, line.find(' ', 2) - 2);
        ++explained;
        EXPECT_NE(synopsis.find("[" + option), std::string::npos) << option;
        const std::string_view arguments[] = {option};
        // Given alone, an option may still be refused for want of a value, so the test looks for
        // the one reason that would show the parser does not know it.
        EXPECT_EQ(parse_command_line(arguments).error.find("unknown option"), std::string::npos)
            << option;
    }
    // Guards against a change of layout that leaves the loop with no lines to check, which would
    // otherwise pass unnoticed.
    EXPECT_GT(explained, 5);
}

TEST_F(Binary, HelpAndVersionGoToStandardOutput) {
    Process help = run_zepha("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: zepha")) << help.out;
    EXPECT_TRUE(help.err.empty()) << help.err;
    Process version = run_zepha("--version");
    EXPECT_EQ(version.status, 0);
    // The same text that version_text() must return, with nothing added on the way out.
    EXPECT_EQ(version.out, "zepha 1.0.0\n");
}

}  // namespace
}  // namespace zepha::hosts

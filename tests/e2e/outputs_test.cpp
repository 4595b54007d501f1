// What the commands write, through the program binary: a standard output that takes nothing is
// a failure; two outputs on one file are refused before anything is written; an interrupted
// ensemble leaves the files of an earlier one as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;

constexpr int kUsage = 2;
constexpr int kUsedUp = 3;

const std::string kEnsemble =
    "ensemble --mt 1 --mb 10 --ut 2 --vb 1 --angle 0 --push 0 --collisions 40 --runs 50 "
    "--seed 3 --threads 1";

class Outputs : public ::testing::Test {
protected:
    test_support::TempFolder folder_{"outputs"};
    const fs::path dir = folder_.path();

    Outputs() { fs::create_directories(dir / "sub"); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Runs the binary with `arguments` in the test's folder; `redirect` sends its standard
    // output somewhere (a file of the folder unless told), standard error goes to err.txt,
    // standard input comes from `input`.
    int run(const std::string& arguments, const std::string& redirect = ">out.txt",
            const std::string& input = "/dev/null") const {
        // A home of the test's own: no settings of the user's are read or written.
        const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                    "' XDG_CONFIG_HOME='" + dir.string() + "/config' timeout 60 '" +
                                    std::string(ZEPHA_BINARY) + "' " + arguments + " " + redirect +
                                    " 2>err.txt <" + input;
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string errors() const { return read_file(dir / "err.txt"); }
};

// A full disk under standard output: the command says so and fails.
TEST_F(Outputs, StandardOutputThatTakesNothingIsAFailure) {
    const std::pair<std::string, std::string> cases[] = {
        {"--help", "zepha: "},
        {"--version", "zepha: "},
        {"ensemble --help", "zepha ensemble: "},
        {kEnsemble, "zepha ensemble: "},
    };
    for (const auto& [arguments, who] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run(arguments, ">/dev/full"), kUsage);
        const std::string text = errors();
        // The ensemble's progress line comes first; the failure is the line after it.
        const std::size_t start = text.rfind('\n', text.size() - 2) + 1;
        EXPECT_EQ(text.substr(start),
                  who + "cannot write standard output: No space left on device\n")
            << text;
    }
}

// Two outputs on one file, by one name, by another path or through a link: status 2, one line,
// and the file as it was.
TEST_F(Outputs, TwoOutputsOnOneFileAreRefusedBeforeAnything) {
    const std::string idle = "text t.txt\n";
    struct Case {
        std::string arguments;
        std::string script;
        std::string reason;
    };
    const Case cases[] = {
        {"--record x --trace x", idle, "--record x and --trace x are the same file"},
        {"--record x --trace sub/../x", idle, "are the same file"},
        {"--record link --trace x", idle, "are the same file"},
        {"--record s.txt", idle, "--record s.txt and the script s.txt are the same file"},
        {"--trace ./s.txt", idle, "the script s.txt are the same file"},
        {"--record x", "key 28\ntext x\n", "s.txt:2: text x would write over --record x"},
        {"--trace x", "shot sub/../x\n", "s.txt:1: shot sub/../x would write over --trace x"},
        {"--record x", "page 1 link\n", "s.txt:1: page link would write over --record x"},
        {"", "text s.txt\n", "s.txt:1: text s.txt would write over the script s.txt"},
        {kEnsemble + " --csv x --plot x", "", "--csv x and --plot x are the same file"},
        {kEnsemble + " --csv x --plot link", "", "--csv x and --plot link are the same file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " / " + c.script);
        fs::remove_all(dir / "link");
        fs::remove_all(dir / "t.txt");
        write("x", "keep\n");
        fs::create_symlink("x", dir / "link");
        write("s.txt", c.script);
        const bool ensemble = c.arguments.starts_with("ensemble");
        const std::string arguments =
            ensemble ? c.arguments : "--headless --script s.txt --seed 1 " + c.arguments;
        EXPECT_EQ(run(arguments), kUsage);
        const std::string text = errors();
        EXPECT_TRUE(text.starts_with(ensemble ? "zepha ensemble: " : "zepha: ")) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        EXPECT_EQ(read_file(dir / "x"), "keep\n");
        EXPECT_EQ(read_file(dir / "s.txt"), c.script);
        EXPECT_FALSE(fs::exists(dir / "t.txt")) << "the program ran";
    }
}

// A script read from standard input is written over as surely as one named, when standard input
// is a file an output reaches: refused, and the script left as it was. A pipe on standard input
// is no file an output could reach.
TEST_F(Outputs, ScriptOnStandardInputIsAnOutputsFileToo) {
    const std::string script = "key 28\ntext t.txt\n";
    struct Case {
        std::string arguments;
        std::string script;
        std::string reason;
    };
    const Case cases[] = {
        {"--record s.txt", script, "--record s.txt and the script on standard input are the same"},
        {"--trace sub/../s.txt", script, "--trace sub/../s.txt and the script on standard input"},
        {"--record link", script, "--record link and the script on standard input"},
        {"--trace /dev/stdin", script, "--trace /dev/stdin and the script on standard input"},
        {"", "key 28\ntext s.txt\n", "-:2: text s.txt would write over the script on standard"},
        {"--record r.csv", "page 0 ./link\n", "-:1: page ./link would write over the script on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " / " + c.script);
        fs::remove_all(dir / "link");
        fs::remove_all(dir / "t.txt");
        write("s.txt", c.script);
        fs::create_symlink("s.txt", dir / "link");
        EXPECT_EQ(run("--headless --script - --seed 1 " + c.arguments, ">out.txt", "s.txt"),
                  kUsage);
        const std::string text = errors();
        EXPECT_TRUE(text.starts_with("zepha: ")) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        EXPECT_EQ(read_file(dir / "s.txt"), c.script);
        EXPECT_FALSE(fs::exists(dir / "t.txt")) << "the program ran";
    }
    // Through a pipe the same script runs, its output written.
    write("s.txt", script);
    const std::string piped = "cd '" + dir.string() + "' && cat s.txt | timeout 60 '" +
                              std::string(ZEPHA_BINARY) +
                              "' --headless --script - --seed 1 --record r.csv 2>err.txt";
    const int raw = std::system(piped.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kUsedUp) << raw << errors();
    EXPECT_TRUE(fs::exists(dir / "t.txt")) << errors();
}

// An output that cannot be written is found before any output is emptied: the files of an
// earlier run stay as they were, and none is left made by the failed one.
TEST_F(Outputs, OutputThatCannotBeOpenedCostsNoOtherOutput) {
    struct Case {
        std::string arguments;
        std::string script;
        std::string reason;
    };
    const std::string idle = "key 28\ntext t.txt\n";
    const Case cases[] = {
        {"--trace old.bin --record none/r.csv", idle, "zepha: cannot write record none/r.csv: "},
        {"--record old.csv --trace none/t.bin", idle, "zepha: cannot write trace none/t.bin: "},
        {"--trace new.bin --record none/r.csv", idle, "zepha: cannot write record none/r.csv"},
        {"--record new.csv --trace sub", idle, "zepha: cannot write trace sub: Is a directory"},
        {"--trace old.bin --record old.csv", "key 28\ntext t.txt\nshot none/s.png\n",
         "zepha: s.txt:3: cannot write shot none/s.png: No such file or directory"},
        {"--trace old.bin --record old.csv", "page 1 sub\n",
         "zepha: s.txt:1: cannot write page sub: Is a directory"},
        {"--record old.csv", "text old.bin/t.txt\n",
         "zepha: s.txt:1: cannot write text old.bin/t.txt: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " / " + c.script);
        for (const char* name : {"new.bin", "new.csv", "t.txt"}) {
            fs::remove(dir / name);
        }
        write("old.bin", "earlier trace\n");
        write("old.csv", "earlier record\n");
        write("s.txt", c.script);
        EXPECT_EQ(run("--headless --script s.txt --seed 1 " + c.arguments), kUsage);
        const std::string text = errors();
        EXPECT_TRUE(text.starts_with(c.reason)) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        EXPECT_EQ(read_file(dir / "old.bin"), "earlier trace\n");
        EXPECT_EQ(read_file(dir / "old.csv"), "earlier record\n");
        for (const char* name : {"new.bin", "new.csv", "t.txt"}) {
            EXPECT_FALSE(fs::exists(dir / name)) << name;
        }
    }
}

// What is not a clash: one script writing a file twice (the later shot is the one asked for),
// and devices that take every writer's bytes.
TEST_F(Outputs, OneScriptWritingAFileTwiceIsItsOwnBusiness) {
    write("s.txt", "shot a.png\ntext a.png\nshot sub/../a.png\ntext /dev/null\n");
    EXPECT_EQ(run("--headless --script s.txt --seed 1 --record r.csv --trace /dev/null"), kUsedUp)
        << errors();
    EXPECT_EQ(read_file(dir / "a.png").substr(1, 3), "PNG");
    EXPECT_EQ(run(kEnsemble + " --csv /dev/null --plot /dev/null"), 0) << errors();
}

// An ensemble interrupted after it made its temporaries leaves the files of the earlier run
// and takes its temporaries with it.
TEST_F(Outputs, InterruptedEnsembleLeavesTheOldFiles) {
    write("t.csv", "earlier table\n");
    write("p.png", "earlier plot\n");
    const std::string binary = ZEPHA_BINARY;
    const std::string csv = (dir / "t.csv").string();
    const std::string plot = (dir / "p.png").string();
    // Each signal sent, and a broken pipe met for real: the progress line into a pipe whose
    // reader went away.
    const struct {
        int signal_number;
        bool broken_pipe;
    } stops[] = {
        {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGPIPE, false}, {SIGPIPE, true}};
    for (const auto [signal_number, broken_pipe] : stops) {
        SCOPED_TRACE(std::to_string(signal_number) + (broken_pipe ? " through a pipe" : ""));
        int progress[2];
        ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
                std::signal(stop, SIG_DFL);
            }
            std::freopen("/dev/null", "w", stdout);
            if (broken_pipe) {
                ::dup2(progress[1], STDERR_FILENO);
            } else {
                std::freopen("/dev/null", "w", stderr);
            }
            // Minutes of work on one core: the signal comes long before its end.
            ::execl(binary.c_str(), binary.c_str(), "ensemble", "--mt", "1", "--mb", "10", "--ut",
                    "2", "--vb", "1", "--angle", "0", "--push", "0", "--collisions", "100000",
                    "--runs", "65536", "--threads", "1", "--csv", csv.c_str(), "--plot",
                    plot.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Both temporaries made means the work has begun.
        int temporaries = 0;
        for (int wait = 0; wait < 1000 && temporaries < 2; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            temporaries = 0;
            for (const auto& entry : fs::directory_iterator(dir)) {
                temporaries += entry.path().extension() == ".tmp";
            }
        }
        EXPECT_EQ(temporaries, 2);
        ::close(progress[1]);
        ::close(progress[0]);
        if (!broken_pipe) {
            ::kill(child, signal_number);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(read_file(dir / "t.csv"), "earlier table\n");
        EXPECT_EQ(read_file(dir / "p.png"), "earlier plot\n");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir)) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"p.png", "sub", "t.csv"}));
    }

    // Finished, the run replaces both.
    EXPECT_EQ(run(kEnsemble + " --csv t.csv --plot p.png"), 0) << errors();
    EXPECT_TRUE(read_file(dir / "t.csv").starts_with("# zepha ensemble\n"));
    EXPECT_EQ(read_file(dir / "p.png").substr(1, 3), "PNG");
}

}  // namespace

// The run record: every real reads back as the very double, the header carries what reproduces
// the run, there is one row per collision the program makes, and a program ended mid-run by its
// host leaves every row written so far in the file.
#include "shared/run_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "headless/headless_host.h"
#include "headless_run.h"
#include "platform/libc.h"
#include "platform/machine.h"
#include "routines.h"
#include "shared/runner.h"
#include "temp_folder.h"
#include "zepha/collision_model.h"

namespace zepha::hosts {
namespace {

namespace fs = std::filesystem;

// A record read back: the header's "key: value" lines, the column line, and the rows as
// strtod gives them.
struct ReadRecord {
    // Keyed without the leading "# "; if a key came twice, the later value would stay.
    std::map<std::string, std::string> header;
    std::string columns;
    std::vector<std::vector<double>> rows;
    // Tells a last row written whole from one cut off in the middle, which strtod alone could
    // still read as a number. Stays false for empty text.
    bool ends_with_line_end = false;
};

// Sorts lines by their start and order: those starting with "# " are header, the first other line
// names the columns, and the rest are rows. Bad fields are reported as test failures, and reading
// goes on.
ReadRecord read_record(const std::string& text) {
    ReadRecord record;
    record.ends_with_line_end = !text.empty() && text.back() == '\n';
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("# ")) {
            // Splits at the first ": ", so a value may contain another. In "# mt: 100" the colon
            // is at 4, which gives the two characters "mt" from position 2 and "100" from position
            // 6.
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) {
                record.header[line.substr(2, colon - 2)] = line.substr(colon + 2);
            }
        } else if (record.columns.empty()) {
            record.columns = line;
        } else {
            std::vector<double> row;
            const char* at = line.c_str();
            // Each turn reads one number and stops at the character after it: a comma leads to the
            // next field, the end of the string closes the row. A trailing comma is caught too,
            // since strtod then reads nothing and leaves end equal to at.
            for (;;) {
                char* end = nullptr;
                row.push_back(std::strtod(at, &end));
                EXPECT_NE(end, at) << "not a number in row: " << line;
                if (*end != ',') {
                    EXPECT_EQ(*end, '\0') << "junk after the last field: " << line;
                    break;
                }
                at = end + 1;
            }
            record.rows.push_back(std::move(row));
        }
    }
    return record;
}

using test_support::read_file;

// Reads back a stream that has just been written. C requires a flush or a repositioning between
// writing and reading on one stream. The caller still owns the file and closes it.
std::string file_text(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        text.append(chunk, got);
    }
    return text;
}

// The record takes its seed from a function; the header must then show 1234.
std::optional<unsigned> seed_1234() {
    return 1234u;
}

TEST(RunRecord, EveryRealReadsBackBitForBit) {
    // Values that a careless format loses: 0.1 and a third have no exact binary form,
    // nextafter(1.0, 2.0) differs from 1 in the last bit only, -0.0 needs its sign kept, and the
    // limits test the ends of the range.
    const double awkward[] = {
        0.1,
        1.0 / 3.0,
        -0.0,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        std::nextafter(1.0, 2.0),
        -123456789.01234567,
        6.283185307179586 * (32767 / 32767.1),
        1e-300,
    };
    // The temporary file disappears when closed, so it has to be read back before fclose.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    RunRecord record(file, seed_1234);
    CollisionState start;
    // The parameters get awkward values too, among them -0.0 for ax, because the header must be as
    // exact as the rows.
    start.mt = awkward[0], start.mb = awkward[1], start.ut = awkward[6], start.vb = awkward[7];
    start.ai = awkward[8], start.ax = awkward[2];
    record.on_run_start(start, 1, 10.0);

    // Each row shifts the table by one, so every value visits every column.
    const std::size_t count = std::size(awkward);
    std::vector<std::vector<double>> written;
    for (std::size_t row = 0; row < count; ++row) {
        // Wraps round the table: row 4, column 6 is entry 10 % 10 = 0, which is 0.1.
        auto value = [&](std::size_t column) { return awkward[(row + column) % count]; };
        CollisionState m;
        m.an = value(0), m.ac = value(1), m.x = value(2), m.y = value(3);
        m.vx = value(4), m.vy = value(5), m.r = value(6);
        const double i = static_cast<double>(row + 1);
        record.on_collision(i, m);
        // Must keep the order of the record's columns, since the comparison goes by position.
        written.push_back({i, m.an, m.ac, m.x, m.y, m.vx, m.vy, m.r});
    }
    ReadRecord back = read_record(file_text(file));
    std::fclose(file);

    EXPECT_EQ(back.columns, kRecordColumns);
    ASSERT_EQ(back.rows.size(), written.size());
    for (std::size_t row = 0; row < written.size(); ++row) {
        ASSERT_EQ(back.rows[row].size(), written[row].size()) << "row " << row + 1;
        for (std::size_t column = 0; column < written[row].size(); ++column) {
            // Compares bits because -0.0 == 0.0 is true, so a lost sign would pass an ordinary
            // comparison.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(back.rows[row][column]),
                      std::bit_cast<std::uint64_t>(written[row][column]))
                << "row " << row + 1 << ", column " << column << ": wrote " << written[row][column]
                << ", read " << back.rows[row][column];
        }
    }
    // The header's keys are not all field names: ai is stored as angle_degrees.
    const std::pair<const char*, double> parameters[] = {
        {"mt", start.mt},
        {"mb", start.mb},
        {"ut", start.ut},
        {"vb", start.vb},
        {"angle_degrees", start.ai},
        {"ax", start.ax},
    };
    for (const auto& [key, value] : parameters) {
        // Asserted first because operator[] would insert an empty string for a missing key, and
        // that reads as 0.
        ASSERT_TRUE(back.header.contains(key)) << key;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(back.header[key].c_str(), nullptr)),
                  std::bit_cast<std::uint64_t>(value))
            << key;
    }
    EXPECT_EQ(back.header["seed"], "1234");
    EXPECT_EQ(back.header["collisions"], "10");
}

TEST(RunRecord, CollisionsAreTheWholeStepsUpToNo) {
    // Fractions are dropped and anything below 1 gives no collision: 100.7 makes 100, while 0.5
    // and -3 make 0.
    const std::pair<double, double> cases[] = {
        {550.0, 550.0}, {100.7, 100.0}, {1.0, 1.0}, {0.5, 0.0}, {-3.0, 0.0}, {0.0, 0.0},
    };
    for (const auto& [no, collisions] : cases) {
        SCOPED_TRACE(no);
        EXPECT_EQ(RunRecord::collisions_of(no), collisions);
        double counted = 0;
        // Counts by stepping a real from 1, as replay() does, so the formula is checked against a
        // loop. For 100.7 the last step taken is 100, as 101 is too large.
        for (double i = 1.0; i <= no; i = i + 1.0) {
            ++counted;
        }
        EXPECT_EQ(counted, collisions);
    }
}

TEST(RunRecord, CommandLineTakesAFileName) {
    // The value may be the next argument or follow an equals sign, and both spellings must give
    // the same option.
    for (std::vector<std::string_view> arguments :
         {std::vector<std::string_view>{"--record", "run.csv"}, {"--record=run.csv"}}) {
        CommandLine line = parse_command_line(arguments);
        ASSERT_EQ(line.action, CommandLineAction::Run) << line.error;
        EXPECT_EQ(line.options.record, "run.csv");
    }
    EXPECT_FALSE(parse_command_line(std::vector<std::string_view>{}).options.record);
    // A missing value and an empty one are both errors, and the message must name the option on a
    // single line.
    for (std::vector<std::string_view> arguments :
         {std::vector<std::string_view>{"--record"}, {"--record="}}) {
        CommandLine line = parse_command_line(arguments);
        EXPECT_EQ(line.action, CommandLineAction::Fail);
        EXPECT_NE(line.error.find("--record"), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
    EXPECT_NE(usage_text().find("--record"), std::string::npos);
}

// Whole program runs in this process, recorded through the runner.
class RecordedProgram : public ::testing::Test {
protected:
    // Must stay above dir, which is initialised from it; members are built in the order they are
    // declared.
    test_support::TempFolder folder_{"record"};
    const fs::path dir = folder_.path();

    RecordedProgram() {
        // A fixed seed makes the run repeatable, so replay() can work out the same rows apart from
        // the program.
        options.seed = 4242;
        options.headless = true;
        options.record = (dir / "run.csv").string();
    }

    // Returns the program's exit status. Each call builds a new host but uses the shared options,
    // so a test can change them between two runs.
    int run_script(const std::string& text) {
        ScriptParse parse = parse_script(text, "test.script");
        EXPECT_TRUE(parse.script) << parse.error;
        HeadlessHost host(std::move(*parse.script));
        return run_program(host, options, program_main);
    }

    // The rows the model gives for these parameters from `seed`, with the machine's generator.
    static std::vector<std::vector<double>> replay(const ModelParameters& parameters, unsigned seed,
                                                   double collisions) {
        // pc98::srand takes no machine, so this one must be made current before seeding, and
        // seeding must come before the first collision for the sequence to match the program's.
        pc98::NullHost null_host;
        pc98::Machine machine(null_host);
        machine.make_current();
        pc98::srand(seed);
        CollisionState m = start_state(parameters);
        std::vector<std::vector<double>> rows;
        for (double i = 1.0; i <= collisions; i = i + 1.0) {
            // Changes the state in place, so each row builds on the one before, and one difference
            // would carry on into the rows after it.
            collide(m);
            rows.push_back({i, m.an, m.ac, m.x, m.y, m.vx, m.vy, m.r});
        }
        return rows;
    }

    // Returns void because the ASSERT macros need it. A failure leaves only this helper, and the
    // calling test goes on.
    static void expect_same_rows(const std::vector<std::vector<double>>& actual,
                                 const std::vector<std::vector<double>>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t row = 0; row < actual.size(); ++row) {
            ASSERT_EQ(actual[row].size(), expected[row].size()) << "row " << row + 1;
            for (std::size_t column = 0; column < actual[row].size(); ++column) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(actual[row][column]),
                          std::bit_cast<std::uint64_t>(expected[row][column]))
                    << "row " << row + 1 << ", column " << column;
            }
        }
    }
    Options options;
};

// The typed answers are the six parameters in header order, then the mode and the number of
// collisions. 300.5 is typed to show that both the header and the rows stop at 300.
TEST_F(RecordedProgram, MovementRunHasItsHeaderAndOneRowPerCollision) {
    // The script is used up at the end message, which ends the program with status 3.
    EXPECT_EQ(run_script("type 0.1\\n100\\n10\\n2\\n30\\n0.05\\n1\\n300.5\\n\ntype y\n"),
              kStatusScriptUsedUp);
    ReadRecord record = read_record(read_file(dir / "run.csv"));
    EXPECT_TRUE(record.ends_with_line_end);
    EXPECT_EQ(record.header["seed"], "4242");
    EXPECT_EQ(record.header["version"], ZEPHA_VERSION);
    // Reals are written with up to 17 significant digits, enough to restore any double: 0.1 shows
    // its nearest binary value, while 100 stays short.
    EXPECT_EQ(record.header["mt"], "0.10000000000000001");
    EXPECT_EQ(record.header["mb"], "100");
    EXPECT_EQ(record.header["ut"], "10");
    EXPECT_EQ(record.header["vb"], "2");
    EXPECT_EQ(record.header["angle_degrees"], "30");
    EXPECT_EQ(record.header["ax"], "0.050000000000000003");
    EXPECT_EQ(record.header["mode"], "1 (real-time movement)");
    EXPECT_EQ(record.header["collisions"], "300");
    EXPECT_EQ(record.columns, kRecordColumns);

    // Given by position: mt, mb, ut, vb, the angle and ax, the same values as typed above.
    expect_same_rows(record.rows, replay({0.1, 100, 10, 2, 30, 0.05}, 4242, 300));
}

// Mode 2 is not asked for a number of collisions: the script types six parameters and the mode,
// and the run is always 550 long.
TEST_F(RecordedProgram, SplitModeRecordsItsFixedRunLength) {
    EXPECT_EQ(run_script("type 1\\n20\\n3\\n0\\n0\\n0\\n2\\n\ntype y\n"), kStatusScriptUsedUp);
    ReadRecord record = read_record(read_file(dir / "run.csv"));
    EXPECT_EQ(record.header["mode"], "2 (X/Y split)");
    EXPECT_EQ(record.header["collisions"], "550");
    // The parameters left out are the ones typed as 0.
    expect_same_rows(record.rows, replay({.mt = 1, .mb = 20, .ut = 3}, 4242, 550));
}

// Whenever the program waits for the user, the record on the disk holds every row so far: a
// teacher opening it at the end of a run, or at the menu after it, reads the whole run.
TEST_F(RecordedProgram, RecordOnTheDiskHoldsEveryRowWhileTheProgramWaits) {
    // At each text output of the script, the rows the file on the disk holds at that moment.
    class RowsOnDisk final : public ScriptOutputs {
    public:
        // Pictures of the screen and pages are ignored, since only the moments of text output
        // matter here.
        explicit RowsOnDisk(fs::path record) : record_(std::move(record)) {}
        void shot(const pc98::Machine&, const std::string&) override {}
        void page(const pc98::Machine&, int, const std::string&) override {}
        void text(const pc98::Machine&, const std::string& path) override {
            // Opens the file anew while the program is still running, so rows still held in the
            // program's own buffer would not be counted.
            seen[path] = read_record(read_file(record_)).rows.size();
        }
        std::map<std::string, std::size_t> seen;

    private:
        fs::path record_;
    } rows_on_disk(dir / "run.csv");
    ScriptParse parse = parse_script(
        "type 0.1\\n100\\n10\\n0\\n0\\n0\\n1\\n100\\n\ntype y\ntext run-end\ntype q\ntext menu\n",
        "t");
    ASSERT_TRUE(parse.script) << parse.error;
    HeadlessHost host(std::move(*parse.script), &rows_on_disk);
    EXPECT_EQ(run_program(host, options, program_main), kStatusScriptUsedUp);
    // The map sorts its keys, so "menu" stands first although "run-end" was taken earlier.
    EXPECT_EQ(rows_on_disk.seen,
              (std::map<std::string, std::size_t>{{"menu", 100}, {"run-end", 100}}));
    // Ending the program must neither add a row nor lose one.
    EXPECT_EQ(read_record(read_file(dir / "run.csv")).rows.size(), 100u);
}

// A host that types the form, confirms, and then ends the program after a number of collisions,
// as a window closed mid-run does.
class ClosingHost final : public ProgramHost {
public:
    // Counts only the keyboard polls made after the script is used up. It must be at least 1,
    // because the count is lowered before it is compared with 0.
    explicit ClosingHost(Script script, int polls_before_close)
        : player_(std::move(script), files_), polls_left_(polls_before_close) {}
    void attach(pc98::Machine& machine) override { player_.attach(machine); }
    void on_wait(pc98::WaitKind kind, bool idle) override {
        // The player is advanced on each wait, but the tests run left to right, so the count drops
        // only on a key poll with the script used up. With 40, the fortieth such poll ends the
        // program.
        if (player_.advance(kind, idle) == PlayerState::UsedUp && kind == pc98::WaitKind::KeyPoll &&
            --polls_left_ == 0) {
            // The exception unwinds the program from inside its own wait, and run_program turns it
            // into the returned status.
            throw pc98::ProgramExit{kStatusProgramEnd};
        }
    }
    void on_bell() override {}

private:
    // Declared before player_, which is built with it.
    FileOutputs files_;
    ScriptPlayer player_;
    int polls_left_;
};

TEST_F(RecordedProgram, EndedMidRunLeavesEveryRowSoFar) {
    ScriptParse parse =
        parse_script("type 0.1\\n100\\n10\\n0\\n0\\n0\\n1\\n1000\\n\ntype y\n", "t");
    ASSERT_TRUE(parse.script);
    // The run polls the keyboard once per collision, after drawing it.
    ClosingHost host(std::move(*parse.script), 40);
    EXPECT_EQ(run_program(host, options, program_main), kStatusProgramEnd);
    const std::string text = read_file(dir / "run.csv");
    ReadRecord record = read_record(text);
    EXPECT_TRUE(record.ends_with_line_end);
    // The header states the length asked for, not the one reached, so it says 1000 although only
    // 40 rows follow.
    EXPECT_EQ(record.header["collisions"], "1000");
    // Exactly 40: the last collision before the close is there whole, and nothing comes after it.
    expect_same_rows(record.rows, replay({.mt = 0.1, .mb = 100, .ut = 10}, 4242, 40));
}

TEST_F(RecordedProgram, NoRunNoRowsAndAnUnwritableFileIsRefused) {
    // Ended at the confirmation bar: the header is never written, the file is there and empty.
    EXPECT_EQ(run_script("type 1\\n1\\n1\\n0\\n0\\n0\\n1\\n5\\n\ntype x\ntype y\\n\n"),
              kStatusProgramEnd);
    // The file is created before any run starts, while the header waits for a confirmed run.
    EXPECT_EQ(read_file(dir / "run.csv"), "");

    // The folder is missing, so the record cannot be opened.
    options.record = (dir / "missing" / "run.csv").string();
    ::testing::internal::CaptureStderr();
    // The capture covers the run alone and ends before the checks, so their own messages still
    // reach the terminal.
    const int status = run_script("type 1\n");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kStatusUsage);
    EXPECT_NE(errors.find("cannot write record " + *options.record), std::string::npos) << errors;
    // The first line end is also the last character, so the message is a single line.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

}  // namespace
}  // namespace zepha::hosts

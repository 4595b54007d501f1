// The expectation of R over the R page: whole headless runs with and without --theory. The curve
// is checked pixel by pixel against E[R^2] worked out here from docs/theory.md (the closed form
// for a run started at the stationary speed, the recursions for uniform angles otherwise), at the
// R page's own scale; the pages and every other shot stay exactly as without the option.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The curve's colour as the host draws it (no level of the machine's palette makes it).
constexpr std::uint32_t kCurve = 0xF0A010;
constexpr int kWidth = 640;
constexpr int kHeight = 400;
// Rows above this hold the legend and the window's own parts; the cases keep the curve below.
constexpr int kPlotTop = 90;

struct Rgb {
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
    }
};

Rgb read_rgb(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb rgb;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return rgb;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0 ||
        image.width != kWidth || image.height != kHeight) {
        ADD_FAILURE() << path << ": " << image.message;
        return rgb;
    }
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        rgb.pixels.push_back(static_cast<std::uint32_t>(bytes[i]) << 16 |
                             static_cast<std::uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2]);
    }
    return rgb;
}

struct Case {
    const char* name;
    double mt, mb, ut, vb, ai, ax;
    long collisions;
    const char* language;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// E[R_n^2] for n = 0 to `last`, by docs/theory.md for uniform angles.
std::vector<double> expected_r2(const Case& c, long last) {
    const double z = c.mt / (c.mb + c.mt);
    std::vector<double> r2(static_cast<std::size_t>(last) + 1, 0.0);
    const double stationary = c.mt / c.mb * c.ut * c.ut;
    if (c.ax == 0 && std::abs(c.vb * c.vb - stationary) < 1e-12 * stationary) {
        // Started at the stationary speed with no push: the closed form.
        for (long n = 1; n <= last; ++n) {
            const double dn = static_cast<double>(n);
            r2[static_cast<std::size_t>(n)] =
                stationary * (dn * (2 - z) / z - 2 * (1 - z) * (1 - std::pow(1 - z, dn)) / (z * z));
        }
        return r2;
    }
    // The recursions: E[V_n] relaxes to the drift, P_n = E|V_n|^2, G_n and H_n carry the
    // position's meeting with the new velocity.
    const double pi = std::acos(-1.0);
    const std::complex<double> v0 = std::polar(c.vb, c.ai * pi / 180);
    const std::complex<double> drift(c.ax / z, 0);
    std::complex<double> mean = v0;     // E[V_(n-1)]
    std::complex<double> position = 0;  // E[X_(n-1)]
    std::complex<double> h = 0;
    double p = c.vb * c.vb;
    for (long n = 1; n <= last; ++n) {
        const double dn = static_cast<double>(n);
        const std::complex<double> g = (1 - z) * h + c.ax * std::conj(position);
        p = (1 - 2 * z + 2 * z * z) * p + 2 * z * z * c.ut * c.ut + c.ax * c.ax +
            2 * c.ax * (1 - z) * mean.real();
        const std::complex<double> mean_now = drift + std::pow(1 - z, dn) * (v0 - drift);
        r2[static_cast<std::size_t>(n)] = r2[static_cast<std::size_t>(n) - 1] + 2 * g.real() + p;
        h = g + p;
        position += mean_now;
        mean = mean_now;
    }
    return r2;
}

// The R page's scale: collision n in column n / 2 + 50, R in row 350 - R / 2.
int column_of(long n) {
    return static_cast<int>(n / 2) + 50;
}
double row_of(double r2) {
    return 350 - std::sqrt(r2) / 2;
}

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class TheoryOverlay : public ::testing::TestWithParam<Case> {
protected:
    // The run from the form to the closing menu's R page, a shot of the plot page on the way.
    test_support::HeadlessOutcome run(const std::string& prefix, const std::string& options) {
        const Case& c = GetParam();
        const std::string form = "type " + number(c.mt) + "\\n" + number(c.mb) + "\\n" +
                                 number(c.ut) + "\\n" + number(c.vb) + "\\n" + number(c.ai) +
                                 "\\n" + number(c.ax) + "\\n1\\n" + std::to_string(c.collisions) +
                                 "\\n\n";
        const std::string script =
            form + "type y\n" + "text " + prefix + "end.txt\n" + "shot " + prefix + "plot.png\n" +
            "page 0 " + prefix + "page0.png\n" + "key enter\n" + "type r\n" + "shot " + prefix +
            "r.png\n" + "page 1 " + prefix + "page1.png\n" + "type q\n" + "type x\n" + "type q\n";
        return test_support::run_headless(
            dir, ZEPHA_BINARY, script, "--seed 7 --lang " + std::string(c.language) + " " + options,
            120);
    }

    test_support::TempFolder folder_{"theory"};
    const fs::path dir = folder_.path();
};

TEST_P(TheoryOverlay, FollowsTheExpectationOnTheRPageAndNothingElse) {
    const Case& c = GetParam();
    const auto with = run("on_", "--theory --record on_record.csv");
    ASSERT_EQ(with.status, 1) << with.errors;
    const auto without = run("off_", "--record off_record.csv");
    ASSERT_EQ(without.status, 1) << without.errors;

    // The pages, the plot page's shot, the text and the record are the same with the option as
    // without.
    EXPECT_EQ(with.trace, without.trace);
    for (const char* name : {"page0.png", "page1.png", "plot.png", "end.txt", "record.csv"}) {
        SCOPED_TRACE(name);
        const std::string on = test_support::read_file(dir / (std::string("on_") + name));
        EXPECT_FALSE(on.empty());
        EXPECT_EQ(on, test_support::read_file(dir / (std::string("off_") + name)));
    }
    const Rgb on = read_rgb(dir / "on_r.png");
    const Rgb off = read_rgb(dir / "off_r.png");
    ASSERT_EQ(on.pixels.size(), off.pixels.size());
    ASSERT_FALSE(on.pixels.empty());

    // Every pixel the option changes is the curve's, and the picture has none of its own.
    std::vector<std::vector<int>> curve_rows(kWidth);
    bool legend = false;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_NE(off.at(x, y), kCurve) << x << "," << y;
            if (on.at(x, y) != off.at(x, y)) {
                ASSERT_EQ(on.at(x, y), kCurve) << x << "," << y;
            }
            if (on.at(x, y) == kCurve) {
                if (y < kPlotTop) {
                    legend = true;
                } else {
                    curve_rows[static_cast<std::size_t>(x)].push_back(y);
                }
            }
        }
    }
    EXPECT_TRUE(legend);

    const long last = std::min(c.collisions, 1151L);
    const std::vector<double> r2 = expected_r2(c, last);
    // The rows each column's collisions call for, with the last of the column before (the
    // start, R = 0, before the first).
    std::vector<std::vector<double>> wanted(kWidth);
    wanted[50].push_back(350);
    for (long n = 1; n <= last; ++n) {
        const double row = row_of(r2[static_cast<std::size_t>(n)]);
        ASSERT_GE(row, kPlotTop + 1) << "the case leaves the plot at n = " << n;
        wanted[static_cast<std::size_t>(column_of(n))].push_back(row);
        if (n < last && column_of(n + 1) != column_of(n)) {
            wanted[static_cast<std::size_t>(column_of(n + 1))].push_back(row);
        }
    }
    for (int x = 0; x < kWidth; ++x) {
        SCOPED_TRACE(x);
        const auto& rows = curve_rows[static_cast<std::size_t>(x)];
        const auto& want = wanted[static_cast<std::size_t>(x)];
        const bool crossed = x >= 50 && x <= column_of(last);
        if (!crossed) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_FALSE(rows.empty());
        const double low = *std::min_element(want.begin(), want.end());
        const double high = *std::max_element(want.begin(), want.end());
        for (int y : rows) {
            EXPECT_GE(y, low - 1);
            EXPECT_LE(y, high + 1);
        }
        // Each collision of the column has a pixel of the curve within a pixel of its own row.
        for (long n = std::max(1L, 2L * (x - 50)); n <= last && column_of(n) == x; ++n) {
            const double row = row_of(r2[static_cast<std::size_t>(n)]);
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                    [&](int y) { return std::abs(y - row) <= 1; }))
                << "n = " << n << ", row " << row;
        }
    }
}

const Case kCases[] = {
    // At the stationary speed, no push: the closed form.
    {"Stationary", 1, 10, 5, 1.5811388300841898, 30, 0, 1000, "en"},
    // From rest: R^2 grows like n^3 first.
    {"FromRest", 1, 5, 10, 0, 0, 0, 1000, "ja"},
    // A fast start straight on, then the diffusion.
    {"FastStart", 1, 20, 5, 3, 45, 0, 1000, "en"},
    // A push along x: the drift's square takes over.
    {"Pushed", 1, 10, 5, 1, 90, 0.02, 1000, "ja"},
    // A short run: the curve stops where the run does.
    {"Short", 1, 10, 5, 1, 90, 0, 300, "en"},
    // Longer than the page: the curve stops at its right edge.
    {"Long", 1, 40, 2, 0.5, 0, 0, 1500, "en"},
};

INSTANTIATE_TEST_SUITE_P(Runs, TheoryOverlay, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

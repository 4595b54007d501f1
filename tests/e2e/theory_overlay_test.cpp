// The expectation of R over the R page and the movement page: whole headless runs with and
// without --theory. The curve and the circle are checked pixel by pixel against E[R^2] worked out
// here from docs/theory.md (the closed form for a run started at the stationary speed, the
// recursions for uniform angles otherwise), at each page's own scale; the band of the middle 90 %
// against a sort of the R of the same 4096 runs made here; nothing of the overlay inside the
// closing menu's result window; the pages and every other output stay exactly as without the
// option.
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

#include "ensemble/ensemble.h"
#include "headless_run.h"
#include "temp_folder.h"
#include "zepha/collision_model.h"

namespace {

namespace fs = std::filesystem;

// The curve's colour as the host draws it (no level of the machine's palette makes it).
constexpr std::uint32_t kCurve = 0xF0A010;
// The band's colour, none of the palette's either.
constexpr std::uint32_t kBand = 0x40B0F0;
constexpr std::uint32_t kWhite = 0xFFFFFF;  // the plots' background
constexpr int kWidth = 640;
constexpr int kHeight = 400;
// Rows above this hold the legend's two lines and the window's own parts; the cases keep the
// curve below.
constexpr int kPlotTop = 96;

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

// The rows of the band's edges at each collision n = 1 to `last`: the R of the runs of rank
// ceil(0.05 * 4096) and ceil(0.95 * 4096) among the program's runs with seeds 0 to 4095 and the
// case's parameters, each made here and sorted, at the R page's scale; -1 above the plot.
std::vector<std::pair<int, int>> band_rows_of(const Case& c, long last) {
    constexpr long kRuns = 4096;
    std::vector<std::vector<double>> r(static_cast<std::size_t>(last));
    for (long k = 0; k < kRuns; ++k) {
        zepha::CollisionState m = zepha::start_state({c.mt, c.mb, c.ut, c.vb, c.ai, c.ax});
        zepha::ensemble::ProgramGenerator draw(static_cast<std::uint16_t>(k));
        for (long n = 1; n <= last; ++n) {
            zepha::collide(m, draw);
            r[static_cast<std::size_t>(n - 1)].push_back(m.r);
        }
    }
    const auto row = [](double value) {
        return 350 - value / 2 > 13 ? 350 - static_cast<int>(value / 2) : -1;
    };
    std::vector<std::pair<int, int>> rows;
    for (auto& values : r) {
        std::sort(values.begin(), values.end());
        rows.emplace_back(row(values[204]), row(values[3891]));
    }
    return rows;
}

// The circle over the movement page: every pixel the option changes is the curve's colour, over
// the background, within a pixel of `radius` from the start (column 319, row 220); and wherever
// the circle crosses the plot's background, a pixel of it is near.
void check_circle(const fs::path& on_path, const fs::path& off_path, double radius) {
    const Rgb on = read_rgb(on_path);
    const Rgb off = read_rgb(off_path);
    ASSERT_FALSE(on.pixels.empty());
    ASSERT_FALSE(off.pixels.empty());
    long changed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (on.at(x, y) == off.at(x, y)) {
                continue;
            }
            ++changed;
            ASSERT_EQ(on.at(x, y), kCurve) << x << "," << y;
            ASSERT_EQ(off.at(x, y), kWhite) << x << "," << y;
            ASSERT_NEAR(std::hypot(x - 319, y - 220), radius, 1.0) << x << "," << y;
            // Inside the track's box.
            ASSERT_TRUE(x >= 13 && x <= 626 && y >= 54 && y <= 386) << x << "," << y;
        }
    }
    ASSERT_GT(changed, 0) << "no circle of radius " << radius;
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 360; ++k) {
        const double angle = 2 * pi * k / 360;
        const int x = static_cast<int>(std::lround(319 + radius * std::cos(angle)));
        const int y = static_cast<int>(std::lround(220 + radius * std::sin(angle)));
        if (x < 15 || x > 624 || y < 56 || y > 384) {
            continue;
        }
        bool clear = true;  // the background all about the point
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                clear = clear && off.at(x + dx, y + dy) == kWhite;
                near = near || on.at(x + dx, y + dy) == kCurve;
            }
        }
        EXPECT_TRUE(!clear || near) << "nothing of the circle near " << x << "," << y;
    }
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
            "page 0 " + prefix + "page0.png\n" + "key enter\n" + "shot " + prefix + "menu0.png\n" +
            "type r\n" + "shot " + prefix + "r.png\n" + "page 1 " + prefix + "page1.png\n" +
            "type q\n" + "shot " + prefix + "menu1.png\n" + "type x\n" + "type q\n";
        return test_support::run_headless(
            dir, ZEPHA_BINARY, script, "--seed 7 --lang " + std::string(c.language) + " " + options,
            120);
    }

    // The band's pixels on the R page: within each column between the rows its collisions call
    // for (and the last of the column before), and a pixel near each collision's rows unless
    // the picture has its own there.
    void check_band(const Rgb& off, const std::vector<std::vector<int>>& band_rows,
                    const std::vector<std::vector<int>>& curve_rows, long last) {
        const std::vector<std::pair<int, int>> rows = band_rows_of(GetParam(), last);
        for (int x = 0; x < kWidth; ++x) {
            SCOPED_TRACE(x);
            const auto& drawn = band_rows[static_cast<std::size_t>(x)];
            const auto& curve = curve_rows[static_cast<std::size_t>(x)];
            std::vector<int> wanted;
            for (long n = 1; n <= last; ++n) {
                const bool here = column_of(n) == x;
                const bool before = n < last && column_of(n + 1) == x && column_of(n) != x;
                if (here || before) {
                    for (int row : {rows[static_cast<std::size_t>(n - 1)].first,
                                    rows[static_cast<std::size_t>(n - 1)].second}) {
                        if (row >= kPlotTop) {
                            wanted.push_back(row);
                        }
                    }
                }
                if (!here) {
                    continue;
                }
                for (int row : {rows[static_cast<std::size_t>(n - 1)].first,
                                rows[static_cast<std::size_t>(n - 1)].second}) {
                    if (row < kPlotTop || off.at(x, row) != kWhite) {
                        continue;
                    }
                    // The curve, drawn first, keeps a pixel both want.
                    EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), row) != drawn.end() ||
                                std::find(curve.begin(), curve.end(), row) != curve.end())
                        << "n = " << n << ", row " << row;
                }
            }
            if (x == 50) {
                wanted.push_back(350);
            }
            for (int y : drawn) {
                ASSERT_FALSE(wanted.empty()) << y;
                // A column joins its lower edge and its upper edge separately: each pixel lies
                // between two rows wanted in it.
                EXPECT_GE(y, *std::min_element(wanted.begin(), wanted.end()));
                EXPECT_LE(y, *std::max_element(wanted.begin(), wanted.end()));
            }
        }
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
    for (const char* name : {"page0.png", "page1.png", "end.txt", "record.csv"}) {
        SCOPED_TRACE(name);
        const std::string on = test_support::read_file(dir / (std::string("on_") + name));
        EXPECT_FALSE(on.empty());
        EXPECT_EQ(on, test_support::read_file(dir / (std::string("off_") + name)));
    }
    const Rgb on = read_rgb(dir / "on_r.png");
    const Rgb off = read_rgb(dir / "off_r.png");
    ASSERT_EQ(on.pixels.size(), off.pixels.size());
    ASSERT_FALSE(on.pixels.empty());

    // Every pixel the option changes is the curve's or the band's, over the background only,
    // and the picture has none of either colour.
    std::vector<std::vector<int>> curve_rows(kWidth);
    std::vector<std::vector<int>> band_rows(kWidth);
    bool legend = false;
    bool band_legend = false;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_NE(off.at(x, y), kCurve) << x << "," << y;
            ASSERT_NE(off.at(x, y), kBand) << x << "," << y;
            if (on.at(x, y) != off.at(x, y)) {
                ASSERT_TRUE(on.at(x, y) == kCurve || on.at(x, y) == kBand) << x << "," << y;
                ASSERT_EQ(off.at(x, y), kWhite) << x << "," << y;
            }
            const bool curve = on.at(x, y) == kCurve;
            if (on.at(x, y) == kCurve || on.at(x, y) == kBand) {
                if (y < kPlotTop) {
                    (curve ? legend : band_legend) = true;
                } else {
                    (curve ? curve_rows : band_rows)[static_cast<std::size_t>(x)].push_back(y);
                }
            }
        }
    }
    EXPECT_TRUE(legend);
    EXPECT_TRUE(band_legend);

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
        // The picture's own pixels (the R axis, the run's dots) may hide the curve: near a
        // row, within a pixel, the picture is not background.
        const auto covered = [&](double row) {
            const int y = static_cast<int>(row);
            return off.at(x, y - 1) != kWhite || off.at(x, y) != kWhite ||
                   off.at(x, y + 1) != kWhite;
        };
        ASSERT_TRUE(!rows.empty() || std::all_of(want.begin(), want.end(), covered));
        const double low = *std::min_element(want.begin(), want.end());
        const double high = *std::max_element(want.begin(), want.end());
        for (int y : rows) {
            EXPECT_GE(y, low - 1);
            EXPECT_LE(y, high + 1);
        }
        // Each collision of the column has a pixel of the curve within a pixel of its own row,
        // unless the picture has a pixel of its own there.
        for (long n = std::max(1L, 2L * (x - 50)); n <= last && column_of(n) == x; ++n) {
            const double row = row_of(r2[static_cast<std::size_t>(n)]);
            EXPECT_TRUE(covered(row) || std::any_of(rows.begin(), rows.end(),
                                                    [&](int y) { return std::abs(y - row) <= 1; }))
                << "n = " << n << ", row " << row;
        }
    }

    check_band(off, band_rows, curve_rows, last);
    // The circle at the run's last collision, past the R page's last column as well.
    check_circle(dir / "on_plot.png", dir / "off_plot.png",
                 std::sqrt(expected_r2(c, c.collisions).back()) / 2);
    // The result window of the closing menu, on either page, has nothing of the overlay inside.
    for (const char* name : {"menu0.png", "menu1.png"}) {
        SCOPED_TRACE(name);
        const Rgb menu_on = read_rgb(dir / (std::string("on_") + name));
        const Rgb menu_off = read_rgb(dir / (std::string("off_") + name));
        ASSERT_FALSE(menu_on.pixels.empty());
        // The window is open in the shot: its outline stands.
        ASSERT_EQ(menu_off.at(50, 60), 0u);
        ASSERT_EQ(menu_off.at(400, 300), 0u);
        for (int y = 60; y <= 300; ++y) {
            for (int x = 50; x <= 400; ++x) {
                ASSERT_EQ(menu_on.at(x, y), menu_off.at(x, y)) << x << "," << y;
            }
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

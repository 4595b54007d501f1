// The window's help in each language and its drawing in the machine's font.
#include "window/window_help.h"

#include <cstring>

#include "platform/font.h"
#include "platform/frame.h"
#include "platform/sjis.h"
#include "platform/sjis_text.h"

namespace zepha::hosts {

namespace {

// The text is plain ASCII, whose bytes mean the same in Shift-JIS, so these lines go without
// SJIS(). They number 22, exactly kHelpRows: one more would be dropped from the end when drawn,
// unless another goes.
constexpr const char* kEnglishLines[] = {
    "Zepha help                                              F1 or Esc: close",
    "",
    "The form: type each value and press Enter; Backspace corrects.",
    "Confirmation bar: Enter or Y runs, N asks again, X ends (then Y ends,",
    "  N goes back to the form).",
    "During a run: Space shows the other page, D the values until a key;",
    "  hold the left mouse button (or a finger) on the picture to pause.",
    "After the run: any key opens the closing menu: G or Enter the plot page,",
    "  R the R page, X ends.",
    "Mouse and touch: click or tap the buttons drawn on the picture.",
    "",
    "The window's keys (the program never sees them):",
    "  F9 pause/resume    F10 one collision while paused    F7/F8 slower/faster",
    "  F12 screenshot     F11 or Alt+Enter full screen      F6 whole pixels only",
    "  F3 the expectation of R, its circle and the 90% band on/off (--theory too)",
    "Options: --seed N  --speed N  --scale N  --fullscreen  --whole-pixels",
    "  --record FILE.csv  --lang ja or --lang en: the language of the program",
    "  zepha --help lists them all; zepha ensemble runs many runs.",
    "",
    "The record's columns: collision (its number), an and ac (the two random",
    "  angles, radians), x, y (the position), vx, vy (the velocity), r (the",
    "  distance R from the start).",
};

// Alignment here is by bytes, since a double-byte character fills two cells. One row of kHelpRows
// is still free.
constexpr const char* kJapaneseLines[] = {
    SJIS("Zepha ヘルプ                                      F1 か Esc で閉じます"),
    "",
    SJIS("入力欄: 値を入力して Enter を押します。Backspace で直せます。"),
    SJIS("確認のボタン: Enter か Y で実行、N で入力し直し、X で終了"),
    SJIS("  （そのあと Y で終了、N で入力に戻ります）。"),
    SJIS("実行中: Space でもう一方のページ、D で次のキーまで値を表示します。"),
    SJIS("  画面の上でマウスの左ボタン（または指）を押したままにすると止まります。"),
    SJIS("実行のあと: どれかのキーで終わりのメニュー。G か Enter でグラフ、"),
    SJIS("  R で R のページ、X で終了です。"),
    SJIS("マウスとタッチ: 画面に描かれたボタンをクリックかタップで押せます。"),
    "",
    SJIS("ウィンドウのキー（プログラムには届きません）:"),
    SJIS("  F9 一時停止・再開    F10 一時停止中に衝突を一回    F7/F8 遅く・速く"),
    SJIS("  F12 画面保存    F11 か Alt+Enter 全画面    F6 整数倍だけで拡大"),
    SJIS("  F3 R の期待値・その円・90% の帯を表示・消去（--theory で最初から表示）"),
    SJIS("オプション: --seed N  --speed N  --scale N  --fullscreen  --whole-pixels"),
    SJIS("  --record FILE.csv  --lang ja か --lang en: プログラムの言語"),
    SJIS("  zepha --help ですべて、zepha ensemble で多数回の実行。"),
    "",
    SJIS("記録の列: collision 衝突の番号、an と ac 二つの乱数の角度（ラジアン）、"),
    SJIS("  x, y 位置、vx, vy 速度、r 出発点からの距離 R。"),
};

// Each table only views its line array, which has static storage, so the span stays valid for the
// whole run. The title hint is UTF-8 for the window's title and must not be wrapped in SJIS() as
// the lines are.
constexpr WindowHelp kEnglish{"en", "F1: help", kEnglishLines};
constexpr WindowHelp kJapanese{"ja", "F1: ヘルプ", kJapaneseLines};
// The order does not decide the fallback language: window_help names kEnglish for that.
constexpr const WindowHelp* kTables[] = {&kJapanese, &kEnglish};

constexpr int kCellWidth = 8;
constexpr int kCellHeight = pc98::kGlyphHeight;
// The panel: a cell from each edge of the picture; the text a cell inside it.
constexpr int kPanelLeft = (pc98::kFrameWidth - (kHelpColumns + 2) * kCellWidth) / 2;
// With 76 columns and 22 rows the panel takes 624 x 384 pixels, which leaves 8 on every side: x
// runs from 8 to 631 and y from 8 to 391.
constexpr int kPanelTop = (pc98::kFrameHeight - (kHelpRows + 2) * kCellHeight) / 2;
constexpr int kPanelRight = pc98::kFrameWidth - kPanelLeft;
constexpr int kPanelBottom = pc98::kFrameHeight - kPanelTop;
// Raising kHelpColumns or kHelpRows too far stops the build here, before a negative origin could
// index outside the frame.
static_assert(kPanelLeft >= 0 && kPanelTop >= 0, "the help's room fits the picture");

constexpr std::uint32_t kPanel = pc98::frame_pixel({0x10, 0x10, 0x30});
constexpr std::uint32_t kBorder = pc98::frame_pixel({0xAA, 0xAA, 0xAA});
constexpr std::uint32_t kText = pc98::frame_pixel({0xEE, 0xEE, 0xEE});
constexpr std::uint32_t kHeading = pc98::frame_pixel({0xFF, 0xFF, 0x55});

// A quarter of each channel: the picture stays in sight under the panel's edges.
std::uint32_t dimmed(std::uint32_t pixel) {
    // The shift carries the low two bits of a channel into the top of the one below, and the mask
    // clears them: 0xEEEEEE becomes 0x3BBBBB, then 0x3B3B3B.
    return (pixel >> 2) & 0x3F3F3F;
}

// Plots only the pixels the font reports, so the panel must be painted first. Only the right side
// is clipped; the caller keeps x and the rows within the frame.
void draw_line(const char* sjis, int x, int y, std::uint32_t colour,
               std::span<std::uint32_t> frame) {
    pc98::for_each_text_pixel(sjis, [&](int column, int row) {
        const int px = x + column;
        if (px < kPanelRight) {
            frame[static_cast<std::size_t>(y + row) * pc98::kFrameWidth + px] = colour;
        }
    });
}

}  // namespace

std::span<const WindowHelp* const> window_help_tables() {
    return kTables;
}

// The whole code must match: "ja" finds the Japanese table, while "ja_JP" falls back to English.
const WindowHelp& window_help(std::string_view code) {
    for (const WindowHelp* table : kTables) {
        if (code == table->code) {
            return *table;
        }
    }
    return kEnglish;
}

int help_line_columns(const char* sjis) {
    // A double-byte character is two bytes wide on the screen as in memory.
    return static_cast<int>(std::strlen(sjis));
}

void draw_window_help(const WindowHelp& help, std::span<std::uint32_t> frame) {
    // Everything below indexes without further checks, with kFrameWidth as the row length, so a
    // short frame is left untouched.
    if (frame.size() < static_cast<std::size_t>(pc98::kFrameWidth) * pc98::kFrameHeight) {
        return;
    }
    for (int y = 0; y < pc98::kFrameHeight; ++y) {
        for (int x = 0; x < pc98::kFrameWidth; ++x) {
            std::uint32_t& pixel = frame[static_cast<std::size_t>(y) * pc98::kFrameWidth + x];
            const bool inside =
                x >= kPanelLeft && x < kPanelRight && y >= kPanelTop && y < kPanelBottom;
            const bool edge = inside && (x == kPanelLeft || x == kPanelRight - 1 ||
                                         y == kPanelTop || y == kPanelBottom - 1);
            // The edge is tested first because its pixels also count as inside. Outside the panel
            // the old pixel is dimmed in place, so drawing twice on one frame darkens it to a
            // sixteenth; each call needs a freshly composed picture.
            pixel = edge ? kBorder : inside ? kPanel : dimmed(pixel);
        }
    }
    int row = 0;
    for (const char* line : help.lines) {
        // Rows past the room are dropped, which keeps draw_line inside the panel: the last, row
        // 21, starts at y = 8 + 16 * 22 = 360 and ends at 375.
        if (row >= kHelpRows) {
            break;
        }
        // The added cell is the panel's margin, so the heading starts at x = 16, y = 24.
        draw_line(line, kPanelLeft + kCellWidth, kPanelTop + kCellHeight * (1 + row),
                  row == 0 ? kHeading : kText, frame);
        ++row;
    }
}

}  // namespace zepha::hosts

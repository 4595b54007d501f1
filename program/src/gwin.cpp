// The window renderer: one complete window of the desktop look, drawn in a fixed order so that
// later pieces overpaint earlier ones exactly as the look requires. It saves nothing and leaves
// colour 12, a solid white fill and left/top text justification behind.
#include "gwin.h"

#include <cstdlib>

#include "runtime.h"
#include "texts/texts.h"

namespace zepha {

int gwindow(int x1, int y1, int x2, int y2, int col, const char* title) {
    int haba = 3;
    int temp;
    int i;

    // Entries 1 and 12 are the palette's, not a page's: every pixel of these colours on either
    // page takes the new levels at once.
    setrgbpalette(1, 0, 0, 10);
    setrgbpalette(12, 6, 6, 6);

    setfillstyle(1, 15);
    bar(x1, y1, x2, y2);

    setfillstyle(1, col);
    bar(x1, y1 + haba, x2, y1 + haba + 20);

    settextjustify(1, 1);
    setcolor(15);
    outtextxy((x1 + x2) / 2, y1 + haba + 11, title);

    // The menu words are chosen by width so that the longest text that fits ends left of the
    // restore button.
    settextjustify(0, 2);
    setcolor(0);
    const Texts& text = texts();
    temp = std::abs(x2 - x1);
    if (temp >= 470) {
        outtextxy(x1 + haba + 25, y1 + haba + 23, text.menu_widest);
    } else if (temp >= 350) {
        outtextxy(x1 + haba + 25, y1 + haba + 23, text.menu_wide);
    } else if (temp >= 200) {
        outtextxy(x1 + haba + 25, y1 + haba + 23, text.menu_medium);
    } else if (temp >= 180) {
        outtextxy(x1 + haba + 25, y1 + haba + 23, text.menu_narrow);
    } else if (temp >= 160) {
        outtextxy(x1 + haba + 25, y1 + haba + 23, text.menu_narrowest);
    }

    // The boxes and the frame come after the title so that a title too long for its bar is cut
    // off at both ends by them.
    setfillstyle(1, 7);
    bar(x1 + haba, y1 + haba, x1 + haba + 19, y1 + haba + 19);
    bar(x2 - haba - 40, y1 + haba, x2 - haba, y1 + haba + 19);
    bar(x1 + haba, y1 + haba + 20, x1 + haba + 18, y1 + haba + 40);
    bar(x2 - haba - 20, y1 + haba + 20, x2 - haba, y1 + haba + 40);
    bar(x1, y1, x1 + haba, y2);
    bar(x1, y1, x2, y1 + haba);
    bar(x2 - haba, y1, x2, y2);
    bar(x1, y2 - haba, x2, y2);

    setcolor(0);
    rectangle(x1, y1, x1 + haba, y2);
    rectangle(x1, y1, x2, y1 + haba);
    rectangle(x2 - haba, y1, x2, y2);
    rectangle(x1, y2 - haba, x2, y2);
    rectangle(x1, y1 + haba, x2, y1 + haba + 20);
    rectangle(x1 + haba, y1 + haba, x1 + haba + 20, y1 + haba + 20);
    rectangle(x2 - haba - 40, y1 + haba, x2 - haba - 40, y1 + haba + 20);
    rectangle(x1 + haba, y1 + haba + 20, x2 - haba, y1 + haba + 40);
    rectangle(x2 - haba - 20, y1 + haba, x2 - haba, y1 + haba + 20);
    rectangle(x2 - haba - 20, y1 + haba + 20, x2 - haba, y1 + haba + 40);

    // Minimise: down.
    line(x2 - haba - 33, y1 + haba + 9, x2 - haba - 27, y1 + haba + 9);
    line(x2 - haba - 27, y1 + haba + 9, x2 - haba - 30, y1 + haba + 12);
    line(x2 - haba - 30, y1 + haba + 12, x2 - haba - 33, y1 + haba + 9);
    line(x2 - haba - 32, y1 + haba + 10, x2 - haba - 28, y1 + haba + 10);
    line(x2 - haba - 28, y1 + haba + 10, x2 - haba - 29, y1 + haba + 11);
    line(x2 - haba - 29, y1 + haba + 11, x2 - haba - 32, y1 + haba + 10);
    // Restore, lower: down.
    line(x2 - haba - 13, y1 + haba + 31, x2 - haba - 7, y1 + haba + 31);
    line(x2 - haba - 7, y1 + haba + 31, x2 - haba - 10, y1 + haba + 34);
    line(x2 - haba - 10, y1 + haba + 34, x2 - haba - 13, y1 + haba + 31);
    line(x2 - haba - 12, y1 + haba + 32, x2 - haba - 8, y1 + haba + 32);
    line(x2 - haba - 8, y1 + haba + 32, x2 - haba - 9, y1 + haba + 33);
    line(x2 - haba - 9, y1 + haba + 33, x2 - haba - 12, y1 + haba + 32);
    // Maximise: up.
    line(x2 - haba - 13, y1 + haba + 11, x2 - haba - 7, y1 + haba + 11);
    line(x2 - haba - 7, y1 + haba + 11, x2 - haba - 10, y1 + haba + 8);
    line(x2 - haba - 10, y1 + haba + 8, x2 - haba - 13, y1 + haba + 11);
    line(x2 - haba - 12, y1 + haba + 10, x2 - haba - 8, y1 + haba + 10);
    line(x2 - haba - 8, y1 + haba + 10, x2 - haba - 9, y1 + haba + 9);
    line(x2 - haba - 9, y1 + haba + 9, x2 - haba - 12, y1 + haba + 10);
    // Restore, upper: up.
    line(x2 - haba - 13, y1 + haba + 28, x2 - haba - 7, y1 + haba + 28);
    line(x2 - haba - 7, y1 + haba + 28, x2 - haba - 10, y1 + haba + 25);
    line(x2 - haba - 10, y1 + haba + 25, x2 - haba - 13, y1 + haba + 28);
    line(x2 - haba - 12, y1 + haba + 27, x2 - haba - 8, y1 + haba + 27);
    line(x2 - haba - 8, y1 + haba + 27, x2 - haba - 9, y1 + haba + 26);
    line(x2 - haba - 9, y1 + haba + 26, x2 - haba - 12, y1 + haba + 27);

    // Every highlight goes down before any shadow, so the four pixels where they meet end dark.
    setcolor(15);
    for (i = 0; i <= 20; i += 20) {
        line(x2 - haba - i - 19, y1 + haba + 1, x2 - haba - i - 19, y1 + haba + 19);
        line(x2 - haba - i - 19, y1 + haba + 1, x2 - haba - i - 1, y1 + haba + 1);
        line(x2 - haba - i - 18, y1 + haba + 2, x2 - haba - i - 18, y1 + haba + 18);
        line(x2 - haba - i - 18, y1 + haba + 2, x2 - haba - i - 2, y1 + haba + 2);
    }
    line(x2 - haba - 19, y1 + haba + 21, x2 - haba - 19, y1 + haba + 39);
    line(x2 - haba - 19, y1 + haba + 21, x2 - haba - 1, y1 + haba + 21);
    line(x2 - haba - 18, y1 + haba + 22, x2 - haba - 18, y1 + haba + 38);
    line(x2 - haba - 18, y1 + haba + 22, x2 - haba - 2, y1 + haba + 22);

    setcolor(12);
    for (i = 0; i <= 20; i += 20) {
        line(x2 - haba - i - 1, y1 + haba + 1, x2 - haba - i - 1, y1 + haba + 19);
        line(x2 - haba - i - 19, y1 + haba + 19, x2 - haba - i - 1, y1 + haba + 19);
        line(x2 - haba - i - 2, y1 + haba + 2, x2 - haba - i - 2, y1 + haba + 18);
        line(x2 - haba - i - 18, y1 + haba + 18, x2 - haba - i - 2, y1 + haba + 18);
    }
    line(x2 - haba - 1, y1 + haba + 21, x2 - haba - 1, y1 + haba + 39);
    line(x2 - haba - 19, y1 + haba + 39, x2 - haba - 1, y1 + haba + 39);
    line(x2 - haba - 2, y1 + haba + 22, x2 - haba - 2, y1 + haba + 38);
    line(x2 - haba - 18, y1 + haba + 38, x2 - haba - 2, y1 + haba + 38);

    setfillstyle(1, 15);
    setcolor(0);
    bar(x1 + haba + 4, y1 + haba + 8, x1 + haba + 16, y1 + haba + 10);
    rectangle(x1 + haba + 4, y1 + haba + 8, x1 + haba + 16, y1 + haba + 10);
    bar(x1 + haba + 6, y1 + haba + 28, x1 + haba + 14, y1 + haba + 30);
    rectangle(x1 + haba + 6, y1 + haba + 28, x1 + haba + 14, y1 + haba + 30);
    setcolor(12);
    line(x1 + haba + 5, y1 + haba + 11, x1 + haba + 17, y1 + haba + 11);
    line(x1 + haba + 7, y1 + haba + 31, x1 + haba + 15, y1 + haba + 31);
    line(x1 + haba + 17, y1 + haba + 9, x1 + haba + 17, y1 + haba + 11);
    line(x1 + haba + 15, y1 + haba + 29, x1 + haba + 15, y1 + haba + 31);

    return 0;
}

}  // namespace zepha

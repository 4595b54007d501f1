// The two button bars: the confirmation bar (OK / re-enter / end) and the result-menu bar
// (graph / R function / end). The pressed and the raised look cover the same pixels, so either
// replaces the other completely; the hit tests are strict, so outlines and gaps hit nothing.
#include "routines.h"

namespace zepha {

namespace {

// The eight bevel lines of one button between columns l and r: the first colour goes on the
// left and top, the second on the right and bottom, which is drawn last.
void bevel(int l, int r, int upper, int lower) {
    setcolor(upper);
    line(l + 1, 251, r - 1, 251);
    line(l + 1, 252, r - 2, 252);
    line(l + 1, 251, l + 1, 279);
    line(l + 2, 252, l + 2, 278);
    setcolor(lower);
    line(l + 1, 279, r - 1, 279);
    line(l + 2, 278, r - 2, 278);
    line(r - 1, 251, r - 1, 279);
    line(r - 2, 252, r - 2, 278);
}

}  // namespace

// One caption across all three buttons: its runs of blanks put each label inside its own
// button at 8 pixels a byte.
void put_yn() {
    int k;

    setfillstyle(1, 7);
    for (k = 0; k < 3; k++) {
        bar(90 + 140 * k, 250, 190 + 140 * k, 280);
        setcolor(0);
        rectangle(90 + 140 * k, 250, 190 + 140 * k, 280);
    }
    put_yn_pull();
    setcolor(15);
    outtextxy(101, 259, texts().confirmation_caption);
    setcolor(0);
    outtextxy(100, 258, texts().confirmation_caption);
}

int put_yn_pull() {
    int k;

    for (k = 0; k < 3; k++) {
        bevel(90 + 140 * k, 190 + 140 * k, 15, 12);
    }
    return 0;
}

void put_yn_n1() {
    bevel(90, 190, 12, 15);
}

void put_yn_n2() {
    bevel(230, 330, 12, 15);
}

void put_yn_n3() {
    bevel(370, 470, 12, 15);
}

int select_box(int p, int q) {
    int n = 0;

    if (90 < p && p < 190 && 250 < q && q < 280) {
        put_yn_n1();
        n = 1;
    }
    if (230 < p && p < 330 && 250 < q && q < 280) {
        put_yn_n2();
        n = 2;
    }
    if (370 < p && p < 470 && 250 < q && q < 280) {
        put_yn_n3();
        n = 3;
    }
    return n;
}

int put_yn2() {
    int k;

    setfillstyle(1, 7);
    for (k = 0; k < 3; k++) {
        bar(80 + 105 * k, 250, 170 + 105 * k, 280);
        setcolor(0);
        rectangle(80 + 105 * k, 250, 170 + 105 * k, 280);
    }
    put_yn_pull2();
    setcolor(15);
    outtextxy(91, 259, texts().result_menu_caption);
    setcolor(0);
    outtextxy(90, 258, texts().result_menu_caption);
    return 0;
}

int put_yn_pull2() {
    int k;

    for (k = 0; k < 3; k++) {
        bevel(80 + 105 * k, 170 + 105 * k, 15, 12);
    }
    return 0;
}

void put_yn_n12() {
    bevel(80, 170, 12, 15);
}

void put_yn_n22() {
    bevel(185, 275, 12, 15);
}

void put_yn_n32() {
    bevel(290, 380, 12, 15);
}

int select_box2(int p, int q) {
    int n = 0;

    if (80 < p && p < 170 && 250 < q && q < 280) {
        put_yn_n12();
        n = 1;
    }
    if (185 < p && p < 275 && 250 < q && q < 280) {
        put_yn_n22();
        n = 2;
    }
    if (290 < p && p < 380 && 250 < q && q < 280) {
        put_yn_n32();
        n = 3;
    }
    return n;
}

}  // namespace zepha

// The fixed axes a run is plotted on, drawn over the main window's client area. The texts rely on
// the left/top justification the window renderer leaves behind.
#include "routines.h"

namespace zepha {

// The axes cross at (319, 220), where the track starts. Their ends reach the frame's inner edge.
int flame1() {
    setcolor(1);
    line(13, 220, 626, 220);
    line(319, 54, 319, 386);
    return 0;
}

int flame2() {
    setcolor(1);
    line(30, 150, 30, 370);
    line(30, 220, 600, 220);
    line(30, 320, 600, 320);
    setcolor(0);
    outtextxy(18, 212, "X");
    outtextxy(18, 312, "Y");
    return 0;
}

// The labels fix the scale of the R function: 200 collisions per 100 pixels across, 100 units of
// distance per 50 pixels up.
int flame3() {
    int i;

    setcolor(1);
    line(50, 100, 50, 350);
    line(50, 350, 600, 350);
    for (i = 150; i <= 550; i += 100) {
        line(i, 345, i, 355);
    }
    for (i = 150; i < 350; i += 50) {
        line(45, i, 55, i);
    }
    setcolor(0);
    outtextxy(30, 360, "0");
    outtextxy(138, 360, "200");
    outtextxy(238, 360, "400");
    outtextxy(338, 360, "600");
    outtextxy(438, 360, "800");
    outtextxy(533, 360, "1000");
    outtextxy(570, 360, texts().time_axis);
    outtextxy(18, 141, "400");
    outtextxy(18, 191, "300");
    outtextxy(18, 241, "200");
    outtextxy(18, 291, "100");
    outtextxy(20, 90, "(R)");
    return 0;
}

}  // namespace zepha

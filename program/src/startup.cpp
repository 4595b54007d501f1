// Start-up and the common ground of every screen: the graphics device opened, the mouse driver
// checked and its pointer parked at the top right corner, and the backdrop with the main window.
#include <cstdio>

#include "routines.h"

namespace zepha {

int ginit() {
    int gd = 0;
    int gm = 0;
    int code;
    char why[80];

    if (registerbgidriver(PC98_driver) < 0) {
        exit(1);
    }
    initgraph(&gd, &gm, "..");
    // A device that did not open would leave the user before an empty screen; say why instead.
    code = pc98::graphresult();
    if (code < 0) {
        std::snprintf(why, sizeof why, "zepha: the graphics device did not open (result %d)\n",
                      code);
        std::fputs(why, stderr);
        exit(1);
    }
    return 0;
}

void ms_point_init() {
    if (ms_check() == 0) {
        printf("%s", texts().missing_mouse);
        getch();
        exit(1);
    }
    ms_csr_off();
    ms_set_cpos(639, 0);
    ms_csr_on();
}

void ms_clr() {
    ms_csr_off();
    ms_set_cpos(639, 0);
    ms_csr_on();
}

void clear() {
    clrscr();
    cleardevice();
}

// Pattern 9 in light grey over black: the fine interleave that shows as the desktop.
void bkfill() {
    setfillstyle(9, 7);
    bar(0, 0, 639, 399);
}

void init_window(const char* title) {
    clear();
    bkfill();
    gwindow(10, 10, 629, 389, 1, title);
}

void open_main_window(const char* title) {
    ginit();
    setactivepage(0);
    setvisualpage(0);
    init_window(title);
}

}  // namespace zepha

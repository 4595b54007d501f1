// The result window over the page on view, and the page flip. The window saves what it covers
// and puts it back pixel for pixel; without a saved image it still opens, and then restores and
// frees nothing. `buffer` is null whenever no image is held.
#include "routines.h"

namespace zepha {

void* buffer = nullptr;

// Any page other than 0 brings page 0 on view, so the result always names the page shown.
int page_change(unsigned r) {
    if (r == 0) {
        setvisualpage(1);
        return 1;
    }
    setvisualpage(0);
    return 0;
}

namespace {
// What both windows do first: on the page the user sees, save the rectangle (when a block can
// be had), draw the window and echo the parameters.
void open_result_window(double mt, double mb, double ut, double vb, double ai, double ax, int ch,
                        int v_page, const char* title) {
    double size;

    if (v_page == 1) {
        setactivepage(1);
    }
    if (v_page == 0) {
        setactivepage(0);
    }
    size = imagesize(50, 60, 400, 300);
    buffer = malloc(static_cast<unsigned>(size));
    if (buffer != nullptr) {
        getimage(50, 60, 400, 300, buffer);
    }
    gwindow(50, 60, 400, 300, 1, title);
    result(mt, mb, ut, vb, ai, ax, ch);
}
}  // namespace

void r_window(double mt, double mb, double ut, double vb, double ai, double ax, int ch, int v_page,
              const char* title) {
    open_result_window(mt, mb, ut, vb, ai, ax, ch, v_page, title);
    getch();
    if (buffer != nullptr) {
        putimage(50, 60, buffer, 0);
    }
    clr_txt();
    if (buffer != nullptr) {
        free(buffer);
        buffer = nullptr;
    }
}

// The caller owns the image on return: it puts it back or drops it according to the choice, and
// must check `buffer` first.
void rr_window(double mt, double mb, double ut, double vb, double ai, double ax, int ch, int v_page,
               const char* title) {
    open_result_window(mt, mb, ut, vb, ai, ax, ch, v_page, title);
    put_yn2();
}

}  // namespace zepha

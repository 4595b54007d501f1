// The graphics calls the program makes, forwarded to the current machine's graphics device.
// The one driver is built in, so opening never reads a file and cannot fail once it is known.
#include "platform/bgi.h"

#include "platform/graphics.h"
#include "platform/machine.h"

namespace pc98 {

namespace {

GraphicsDevice& device() {
    return Machine::current().graphics();
}

// What graphresult reports next; like the interface the program was written for, reading it
// resets it, so each failure is reported once.
int& last_result() {
    return Machine::current().graph_result();
}

PutMode put_mode(int mode) {
    switch (mode) {
        case XOR_PUT:
            return PutMode::Xor;
        case OR_PUT:
            return PutMode::Or;
        case AND_PUT:
            return PutMode::And;
        case NOT_PUT:
            return PutMode::Not;
        default:
            return PutMode::Copy;
    }
}

}  // namespace

// Only its address matters: it names the built-in driver to registerbgidriver.
void PC98_driver() {}

int registerbgidriver(void (*driver)()) {
    if (driver != &PC98_driver) {
        last_result() = grInvalidDriver;
        return grInvalidDriver;
    }
    last_result() = grOk;
    return PC98;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
    if (graphdriver != nullptr && *graphdriver != DETECT && *graphdriver != PC98) {
        last_result() = grInvalidDriver;
        *graphdriver = grInvalidDriver;
        return;
    }
    if (Machine::current().options().graphics_fail) {
        last_result() = grNotDetected;
        if (graphdriver != nullptr) {
            *graphdriver = grNotDetected;
        }
        return;
    }
    device().open();
    if (graphdriver != nullptr) {
        *graphdriver = PC98;
    }
    if (graphmode != nullptr) {
        *graphmode = 0;  // the machine's only mode: 640 x 400, 16 colours, two pages
    }
    last_result() = grOk;
}

int graphresult() {
    const int result = last_result();
    last_result() = grOk;
    return result;
}

// The screen keeps what was drawn: on the machine the graphics stay on view after the program.
void closegraph() {}

void setactivepage(int page) {
    device().set_active_page(page);
}
void setvisualpage(int page) {
    device().set_visual_page(page);
}
void cleardevice() {
    device().clear_device();
}
void setcolor(int colour) {
    device().set_colour(colour);
}
int getcolor() {
    return device().colour();
}
void setfillstyle(int pattern, int colour) {
    device().set_fill_style(pattern, colour);
}

void setrgbpalette(int colour, int red, int green, int blue) {
    device().set_rgb_palette(colour, red, green, blue);
}

void line(int x1, int y1, int x2, int y2) {
    device().line(x1, y1, x2, y2);
}

void rectangle(int left, int top, int right, int bottom) {
    device().rectangle(left, top, right, bottom);
}

void bar(int left, int top, int right, int bottom) {
    device().bar(left, top, right, bottom);
}
void putpixel(int x, int y, int colour) {
    device().put_pixel(x, y, colour);
}
unsigned getpixel(int x, int y) {
    return static_cast<unsigned>(device().get_pixel(x, y));
}

void settextjustify(int horizontal, int vertical) {
    device().set_text_justify(horizontal, vertical);
}

void outtextxy(int x, int y, const char* text) {
    device().out_text(x, y, text);
}

unsigned imagesize(int left, int top, int right, int bottom) {
    return device().image_size(left, top, right, bottom);
}

void getimage(int left, int top, int right, int bottom, void* image) {
    device().get_image(left, top, right, bottom, image);
}

void putimage(int left, int top, const void* image, int mode) {
    device().put_image(left, top, image, put_mode(mode));
}

}  // namespace pc98

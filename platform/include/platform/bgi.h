// The graphics interface as the program calls it, acting on the current machine's device.
#pragma once

namespace pc98 {

enum GraphicsDriverCode { DETECT = 0, PC98 = 1 };
enum GraphicsResult { grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grInvalidDriver = -4 };
enum FillPatterns { EMPTY_FILL = 0, SOLID_FILL = 1, CLOSE_DOT_FILL = 11 };
enum PutImageModes { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

// The driver built into the program; registerbgidriver takes its address.
void PC98_driver();

int registerbgidriver(void (*driver)());
void initgraph(int* graphdriver, int* graphmode, const char* path);
int graphresult();
void closegraph();
void setactivepage(int page);
void setvisualpage(int page);
void cleardevice();
void setcolor(int colour);
int getcolor();
void setfillstyle(int pattern, int colour);
void setrgbpalette(int colour, int red, int green, int blue);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);
void settextjustify(int horizontal, int vertical);
void outtextxy(int x, int y, const char* text);
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* image);
void putimage(int left, int top, const void* image, int mode);

}  // namespace pc98

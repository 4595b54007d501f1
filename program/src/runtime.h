// The machine as the program sees it: the graphics interface, the console, the keyboard, the
// C-library pieces and the software interrupt, under the names the program calls them by.
// The using-declarations put the machine's functions ahead of the host's C library inside
// namespace zepha.
#pragma once

#include <cmath>

#include "platform/bgi.h"
#include "platform/dos.h"
#include "platform/libc.h"
#include "platform/libm.h"
#include "platform/sjis_text.h"

namespace zepha {

using pc98::bar;
using pc98::cleardevice;
using pc98::getimage;
using pc98::imagesize;
using pc98::initgraph;
using pc98::line;
using pc98::outtextxy;
using pc98::PC98_driver;
using pc98::putimage;
using pc98::putpixel;
using pc98::rectangle;
using pc98::registerbgidriver;
using pc98::setactivepage;
using pc98::setcolor;
using pc98::setfillstyle;
using pc98::setrgbpalette;
using pc98::settextjustify;
using pc98::setvisualpage;

using pc98::FP_OFF;
using pc98::FP_SEG;
using pc98::int86;
using pc98::int86x;
using pc98::outportb;
using pc98::REGS;
using pc98::SREGS;

using pc98::clrscr;
using pc98::cos;
using pc98::exit;
using pc98::free;
using pc98::getch;
using pc98::kbhit;
using pc98::malloc;
using pc98::printf;
using pc98::putchar;
using pc98::puts;
using pc98::rand;
using pc98::scanf;
using pc98::sin;
using pc98::srand;
using pc98::time;
using pc98::write_stdout;

}  // namespace zepha

// The routines of the program's main module, as its parts call one another.
#pragma once

#include "crtut.h"
#include "gwin.h"
#include "mouse.h"
#include "runtime.h"
#include "texts/texts.h"
#include "zepha/program.h"
#include "zepha/run_displays.h"

namespace zepha {

// Start-up and backdrop.
int ginit();
void ms_point_init();
void ms_clr();
void clear();
void bkfill();
void init_window(const char* title);

// Graph frames.
int flame1();
int flame2();
int flame3();

// Button bars: the confirmation bar and the result-menu bar.
void put_yn();
int put_yn_pull();
void put_yn_n1();
void put_yn_n2();
void put_yn_n3();
int select_box(int p, int q);
int put_yn2();
int put_yn_pull2();
void put_yn_n12();
void put_yn_n22();
void put_yn_n32();
int select_box2(int p, int q);

// Result windows and page switching.
extern void* buffer;
int page_change(unsigned r);
void r_window(double mt, double mb, double ut, double vb, double ai, double ax, int ch, int v_page,
              const char* title);
void rr_window(double mt, double mb, double ut, double vb, double ai, double ax, int ch, int v_page,
               const char* title);

// Text plane: the form, the echo lines and the per-collision figures.
void dat_in(double* mt, double* mb, double* ut, double* vb, double* ai, double* ax, int* ch,
            double* no);
void clr_txt();
void result(double mt, double mb, double ut, double vb, double ai, double ax, int ch);

}  // namespace zepha

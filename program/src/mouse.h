// Requests to the mouse driver through interrupt 33h, and the two port writes of the mouse
// hardware. The three register blocks are the whole state and are shared by every operation.
#pragma once

#include "platform/dos.h"

namespace zepha {

extern pc98::REGS inregs;
extern pc98::REGS outregs;
extern pc98::SREGS segregs;

int ms_check();
void ms_csr_on();
void ms_csr_off();
int ms_get_cpos(int* x, int* y);
void ms_set_cpos(int x, int y);
int ms_get_lbton(int* n, int* x, int* y);
int ms_get_lbtoff(int* n, int* x, int* y);
int ms_get_rbton(int* n, int* x, int* y);
int ms_get_rbtoff(int* n, int* x, int* y);
void ms_set_csrpt(int x, int y, const unsigned char* ptn);
void ms_get_len(int* x, int* y);
void ms_set_sub(int con, void (*func)());
void ms_set_mpd(int x_mpd, int y_mpd);
void ms_set_mcx(int x_min, int x_max);
void ms_set_mcy(int y_min, int y_max);
void ms_set_cds(int cds);
int ms_set_vram(int v4_sw);
void ms_set_tm(int time);
void ms_set_int(int int_f);

// The three blocks back to all zero, as at program start (through reset_program_state).
void ms_reset_registers();

}  // namespace zepha

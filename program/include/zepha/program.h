// The program as a host runs it: its entry, the one reset of what it keeps between machines,
// and its own look for tools that draw with it.
#pragma once

namespace zepha {

// Start-up to farewell on the current machine. Ends only by exit(), that is by throwing
// pc98::ProgramExit with the status.
[[noreturn]] void program_main();

// Puts back, as a process start finds them, the values the program keeps outside any machine:
// the saved screen image, the three mouse register blocks and the run observer. The runner
// calls it before every program start.
void reset_program_state();

// Opens the graphics device and draws the desktop backdrop with the main window titled `title`
// (Shift-JIS) on page 0, page 0 active and on view. Ends the program as its start-up does when
// the device does not open.
void open_main_window(const char* title);

}  // namespace zepha

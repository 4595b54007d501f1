// The program's texts in English: plain words a physics student reads, in the terms of
// docs/glossary.md, each within the room its Japanese original has (texts.h says where), the key
// letters of every button kept.
#include "texts/texts.h"

namespace zepha {

extern const Texts texts_en;
const Texts texts_en{
    .code = "en",

    .main_title = "Program Manager - [ Zepha  Ver.1.0 ]",
    .entry_title = "Data Entry Window",
    .confirmation_title = "Start the run?",
    .parameters_title = "Parameters",
    .run_title = "Data Processing Window",
    .r_title = "Distance R from the Start",

    .menu_widest = "File(F)  Options(O)  Window(W)  Help(H)",
    .menu_wide = "File(F)  Window(W)  Help(H)",
    .menu_medium = "View(V)  Help(H)",
    .menu_narrow = "Help(H)",
    .menu_narrowest = "View(V)",

    .prompt_trace_mass = "Mass of a small molecule? ",
    .prompt_brownian_mass = "Mass of the Brownian particle? ",
    .prompt_trace_speed = "Speed of the small molecules? ",
    .prompt_brownian_speed = "Initial speed of the Brownian particle? ",
    .prompt_angle = "Initial direction (degrees from X axis)? ",
    .prompt_push = "X velocity added per collision? ",
    .prompt_mode = "Mode (1: real-time movement, 2: X/Y split)? ",
    .prompt_collisions = "Number of collisions? ",

    .echo_trace_mass = "Small molecule mass: %5.3lf",
    .echo_brownian_mass = "Brownian particle mass: %5.3lf",
    .echo_trace_speed = "Small molecule speed: %5.3lf",
    .echo_brownian_speed = "Brownian particle initial speed: %5.3lf",
    .echo_angle = "Initial direction: %5.3lf (rad)",
    .echo_push = "X velocity added per collision: %5.3lf",
    .echo_mode_movement = "Mode: real-time movement",
    .echo_mode_split = "Mode: X/Y split",
    .echo_blank = "                                            ",

    .collision_number = "No. %5.0lf",
    .distance = "R  = %7.3lf",

    .time_axis = "(Time)",
    .run_ended = "The run is complete.",

    // Each label as near the middle of its button as the 8-pixel steps allow.
    .confirmation_caption = "  OK (Y)          Retype (N)         End (X)",
    .result_menu_caption = "Graph (G)    R plot (R)    Exit (X)",

    .end_question = "End the program? (Y or N, then Enter): ",
    .missing_mouse = "Please install the mouse driver (mouse.sys)!\n",
    .farewell = "Well done, and thank you.",
    .farewell_notice = "Zepha Ver." ZEPHA_VERSION "  Brownian motion simulator",
};

}  // namespace zepha

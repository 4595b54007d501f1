// The parameter form, the echo of the parameters inside the windows, and the figures of each
// collision, all on the text plane in the colour last set.
#include <cstring>

#include "platform/text_format.h"
#include "routines.h"
#include "zepha/display_mode.h"

namespace zepha {

namespace {
constexpr int kFormColumn = 8;

enum class Field { Real, Integer };

// Asks one field at its row. Text that does not convert at all is thrown away with the rest
// of its line and the field is asked again, with the bell; the variable keeps its value.
void ask(int row, const char* prompt, Field field, void* into) {
    for (;;) {
        locate(kFormColumn, row);
        printf("%s", prompt);
        int converted = field == Field::Real ? scanf("%lf", static_cast<double*>(into))
                                             : scanf("%d", static_cast<int*>(into));
        if (converted == 1) {
            return;
        }
        pc98::discard_input_line();
        beep();
        // Blank what was typed after the prompt before asking again.
        locate(kFormColumn, row);
        printf("%*s", 80 - kFormColumn - 1, "");
    }
}

}  // namespace

void dat_in(double* mt, double* mb, double* ut, double* vb, double* ai, double* ax, int* ch,
            double* no) {
    const Texts& text = texts();
    color(0);
    ask(7, text.prompt_trace_mass, Field::Real, mt);
    ask(8, text.prompt_brownian_mass, Field::Real, mb);
    ask(9, text.prompt_trace_speed, Field::Real, ut);
    ask(10, text.prompt_brownian_speed, Field::Real, vb);
    ask(11, text.prompt_angle, Field::Real, ai);
    ask(12, text.prompt_push, Field::Real, ax);
    ask(13, text.prompt_mode, Field::Integer, ch);
    if (display_mode(*ch) == DisplayMode::Movement) {
        ask(14, text.prompt_collisions, Field::Real, no);
    }
}

void clr_txt() {
    for (int row = 7; row <= 13; ++row) {
        locate(kFormColumn, row);
        printf("%s", texts().echo_blank);
    }
}

void result(double mt, double mb, double ut, double vb, double ai, double ax, int ch) {
    const Texts& text = texts();
    clr_txt();
    // The formats come from the language's table; each has the one %5.3lf of its line, which
    // the table's test holds every language to.
    locate(kFormColumn, 7);
    printf(text.echo_trace_mass, mt);
    locate(kFormColumn, 8);
    printf(text.echo_brownian_mass, mb);
    locate(kFormColumn, 9);
    printf(text.echo_trace_speed, ut);
    locate(kFormColumn, 10);
    printf(text.echo_brownian_speed, vb);
    locate(kFormColumn, 11);
    printf(text.echo_angle, ai);
    locate(kFormColumn, 12);
    printf(text.echo_push, ax);
    locate(kFormColumn, 13);
    if (display_mode(ch) == DisplayMode::Movement) {
        printf("%s", text.echo_mode_movement);
    } else {
        printf("%s", text.echo_mode_split);
    }
}

void data_out(double i, double r) {
    const Texts& text = texts();
    // Both pages get the same bytes: they are formatted once, from formats parsed once for
    // the language's table, and written twice, as the four calls to printf would write them.
    // The two cursor positions are the same bytes every time, made once.
    struct FigureFormats {
        pc98::TextFormat number{""};
        pc98::TextFormat distance{""};
        char number_place[16] = {};
        char distance_place[16] = {};
        int number_place_length = locate_text(number_place, sizeof number_place, 65, 4);
        int distance_place_length = locate_text(distance_place, sizeof distance_place, 65, 5);
    };
    // The program runs on one thread, as the language it shows is one for the process.
    static FigureFormats formats;
    if (formats.number.text() != text.collision_number ||
        formats.distance.text() != text.distance) {
        formats.number = pc98::TextFormat(text.collision_number);
        formats.distance = pc98::TextFormat(text.distance);
    }
    char bytes[256];
    std::size_t length = 0;
    const auto add_place = [&](const char* place, int place_length) {
        if (place_length < 0 || static_cast<std::size_t>(place_length) >= sizeof bytes - length) {
            return false;
        }
        std::memcpy(bytes + length, place, static_cast<std::size_t>(place_length));
        length += static_cast<std::size_t>(place_length);
        return true;
    };
    const auto add = [&](int added) {
        if (added < 0 || static_cast<std::size_t>(added) >= sizeof bytes - length) {
            return false;
        }
        length += static_cast<std::size_t>(added);
        return true;
    };
    const bool formatted = add_place(formats.number_place, formats.number_place_length) &&
                           add(formats.number.format(bytes + length, sizeof bytes - length, i)) &&
                           add_place(formats.distance_place, formats.distance_place_length) &&
                           add(formats.distance.format(bytes + length, sizeof bytes - length, r));
    if (!formatted) {
        // Text too long for the buffer, or a format the parsed one does not take: printf's
        // own way.
        for (int page = 0; page < 2; ++page) {
            setactivepage(page);
            locate(65, 4);
            printf(text.collision_number, i);
            locate(65, 5);
            printf(text.distance, r);
        }
        return;
    }
    setactivepage(0);
    write_stdout(bytes, length);
    setactivepage(1);
    write_stdout(bytes, length);
}

}  // namespace zepha

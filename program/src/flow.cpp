// The program's course from start-up to farewell: entry and confirmation, one run, the closing
// menu. Every end of the program exits with status 1.
#include <span>

#include "routines.h"
#include "zepha/collision_model.h"
#include "zepha/run_displays.h"
#include "zepha/run_observer.h"

namespace zepha {

namespace {

RunObserver* run_observer = nullptr;

struct KeyChoice {
    int key;
    int box;
};

constexpr KeyChoice kConfirmationKeys[] = {
    {28, 1}, {'Y', 1}, {'y', 1}, {'N', 2}, {'n', 2}, {'X', 3}, {'x', 3},
};
constexpr KeyChoice kResultMenuKeys[] = {
    {28, 1}, {'G', 1}, {'g', 1}, {'R', 2}, {'r', 2}, {'X', 3}, {'x', 3},
};

struct ButtonBar {
    std::span<const KeyChoice> keys;
    int (*select)(int p, int q);
    int (*raise)();
};

constexpr ButtonBar kConfirmationBar{kConfirmationKeys, select_box, put_yn_pull};
constexpr ButtonBar kResultMenuBar{kResultMenuKeys, select_box2, put_yn_pull2};

constexpr int kSpaceKey = 32;

void ring_twice() {
    locate(1, 1);
    puts("\a\a");
}

bool left_button(int state_word) {
    return (state_word >> 8) == 1;
}

// Polls the keyboard and the mouse until a button of the bar is chosen; returns 1, 2 or 3.
int poll_bar(const ButtonBar& bar) {
    int box = 0;
    int p = 0, q = 0;
    for (;;) {
        if (kbhit()) {
            int key = getch();
            bool listed = false;
            for (const KeyChoice& choice : bar.keys) {
                if (choice.key == key) {
                    box = choice.box;
                    listed = true;
                }
            }
            if (!listed) {
                ring_twice();
            }
            if (box >= 1 && box <= 3) {
                return box;
            }
        }
        box = 0;
        int temp_ms1 = ms_get_cpos(&p, &q);
        if (left_button(temp_ms1)) {
            box = bar.select(p, q);
            int temp_ms2;
            do {
                temp_ms2 = ms_get_cpos(&p, &q);
            } while (left_button(temp_ms2));
            bar.raise();
        }
        if (box >= 1 && box <= 3) {
            return box;
        }
    }
}

// Holds the run, pointer shown, while the left button is down.
void pause_while_held() {
    int p = 0, q = 0;
    int temp_ms1 = ms_get_cpos(&p, &q);
    if (left_button(temp_ms1)) {
        ms_csr_on();
        int temp_ms2;
        do {
            temp_ms2 = ms_get_cpos(&p, &q);
        } while (left_button(temp_ms2));
        ms_csr_off();
    }
}

// Asks until Y, which ends the program, or N, which returns for the form to be filled in again.
void end_question() {
    for (;;) {
        char handan = 0;
        locate(8, 14);
        beep();
        printf("%s", texts().end_question);
        scanf("%c", &handan);
        if (handan == 'y' || handan == 'Y') {
            exit(1);
        }
        if (handan == 'n' || handan == 'N') {
            return;
        }
    }
}

}  // namespace

void set_run_observer(RunObserver* observer) {
    run_observer = observer;
}

void reset_program_state() {
    buffer = nullptr;
    ms_reset_registers();
    run_observer = nullptr;
    set_language(language_codes().front());
}

void program_main() {
    const Texts& text = texts();
    const char* const title[10] = {
        text.main_title,
        text.entry_title,
        text.confirmation_title,
        text.parameters_title,
        text.run_title,
        text.r_title,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };

    // Values the user never enters start at 0.
    CollisionState m;
    int ch = 0;
    double no = kSplitCollisions;
    int v_page = 0;

    long t = time(nullptr);
    srand(static_cast<unsigned>(t) & 0xFFFFu);
    ginit();
    ms_point_init();
    ms_csr_on();
    init_window(title[0]);

    // Entry and confirmation, until the parameters are confirmed.
    for (;;) {
        gwindow(50, 60, 500, 300, 1, title[1]);
        dat_in(&m.mt, &m.mb, &m.ut, &m.vb, &m.ai, &m.ax, &ch, &no);
        clrscr();
        ms_clr();
        gwindow(50, 60, 500, 300, 1, title[2]);
        result(m.mt, m.mb, m.ut, m.vb, m.ai * kPi / kHalfCircleDegrees, m.ax, ch);
        put_yn();
        const int box = poll_bar(kConfirmationBar);
        if (box == 1) {
            break;
        }
        if (box == 3) {
            end_question();
        }
        clrscr();
        ms_clr();
    }

    // Run set-up: the R page on page 1, the plot page on page 0, which stays on view.
    setactivepage(1);
    ms_clr();
    init_window(title[5]);
    flame3();
    setactivepage(0);
    ms_csr_off();
    init_window(title[4]);
    const DisplayMode mode = display_mode(ch);
    if (mode == DisplayMode::Movement) {
        flame1();
    } else {
        flame2();
        no = kSplitCollisions;
    }
    if (run_observer != nullptr) {
        run_observer->on_run_start(m, ch, no);
    }
    model_setup(m);
    setcolor(4);

    for (double i = 1.0; i <= no; i = i + 1.0) {
        collide(m);
        if (run_observer != nullptr) {
            run_observer->on_collision(i, m);
        }
        run_displays(m, i, mode);
        if (kbhit()) {
            int key = getch();
            if (key == kSpaceKey) {
                v_page = page_change(static_cast<unsigned>(v_page));
            } else if (key == 'D' || key == 'd') {
                r_window(m.mt, m.mb, m.ut, m.vb, m.ai, m.ax, ch, v_page, title[3]);
                setcolor(4);
            } else {
                ring_twice();
            }
        }
        pause_while_held();
    }

    setcolor(1);
    outtextxy(450, 360, text.run_ended);
    color(0);
    getch();
    ms_csr_on();

    // The closing menu, on the page now on view, until End.
    for (;;) {
        rr_window(m.mt, m.mb, m.ut, m.vb, m.ai, m.ax, ch, v_page, title[3]);
        const int box = poll_bar(kResultMenuBar);
        if (box == 3) {
            break;
        }
        if (buffer != nullptr) {
            putimage(50, 60, buffer, 0);
        }
        clr_txt();
        free(buffer);
        buffer = nullptr;
        v_page = box == 1 ? 0 : 1;
        setvisualpage(v_page);
        getch();
    }

    free(buffer);
    buffer = nullptr;
    clear();
    locate(22, 10);
    color(7);
    printf("%s", text.farewell);
    locate(22, 12);
    printf("%s", text.farewell_notice);
    getch();
    clrscr();
    exit(1);
}

}  // namespace zepha

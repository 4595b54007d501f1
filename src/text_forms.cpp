// The parameter form, the echo of the parameters inside the windows, and the figures of each
// collision, all on the text plane in the colour last set.
#include <cstring>

#include "program.h"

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

const char* const kEchoBlank = SJIS("　　　　　　　　　　　　　　　　　　　　　　");
}  // namespace

void dat_in(double* mt, double* mb, double* ut, double* vb, double* ai, double* ax, int* ch,
            double* no) {
    color(0);
    ask(7, SJIS("微量分子の質量は？： "), Field::Real, mt);
    ask(8, SJIS("ブラウン分子の質量は？： "), Field::Real, mb);
    ask(9, SJIS("微量分子の初期速度ベクトルは？： "), Field::Real, ut);
    ask(10, SJIS("ブラウン分子の初期速度ベクトルは？： "), Field::Real, vb);
    ask(11, SJIS("Ｘ軸からの角度は？： "), Field::Real, ai);
    ask(12, SJIS("Ｘ軸方向　外力？： "), Field::Real, ax);
    ask(13, SJIS("リアルタイム移動…１　Ｘ／Ｙ分割表示…２　: "), Field::Integer, ch);
    if (*ch == 1) {
        ask(14, SJIS("何回繰り返しますか？： "), Field::Real, no);
    }
}

void clr_txt() {
    for (int row = 7; row <= 13; ++row) {
        locate(kFormColumn, row);
        printf("%s", kEchoBlank);
    }
}

void result(double mt, double mb, double ut, double vb, double ai, double ax, int ch) {
    clr_txt();
    locate(kFormColumn, 7);
    printf(SJIS("微量分子の質量は、%5.3lf"), mt);
    locate(kFormColumn, 8);
    printf(SJIS("ブラウン分子の質量は、%5.3lf"), mb);
    locate(kFormColumn, 9);
    printf(SJIS("微量分子の初期速度ベクトルは、%5.3lf"), ut);
    locate(kFormColumn, 10);
    printf(SJIS("ブラウン分子の初期速度ベクトルは、%5.3lf"), vb);
    locate(kFormColumn, 11);
    printf(SJIS("Ｘ軸からの角度は、%5.3lf (rad)"), ai);
    locate(kFormColumn, 12);
    printf(SJIS("Ｘ軸方向　外力は、%5.3lf"), ax);
    locate(kFormColumn, 13);
    if (ch == 1) {
        printf("%s", SJIS("モード：リアルタイム移動表示"));
    } else {
        printf("%s", SJIS("モード：Ｘ／Ｙ分割表示"));
    }
}

void data_out(double i, double r) {
    setactivepage(0);
    locate(65, 4);
    printf("No. %5.0lf", i);
    locate(65, 5);
    printf("R  = %7.3lf", r);
    setactivepage(1);
    locate(65, 4);
    printf("No. %5.0lf", i);
    locate(65, 5);
    printf("R  = %7.3lf", r);
}

}  // namespace zepha

// The program's texts in Japanese, its own language and the default: these bytes are what the
// program has always shown.
#include "platform/sjis_text.h"
#include "texts/texts.h"

namespace zepha {

// A const object at namespace scope has internal linkage by default, so this extern declaration
// has to come first for the registry in languages.cpp to link to the table.
extern const Texts texts_ja;
// Designated initializers must follow the order of the fields in Texts, and a field left out would
// still compile, as a null pointer. Text with double-byte characters goes through SJIS, while
// plain ASCII can stand bare. The prompts have little slack: kPromptCells is 61 - 8 + 1 - 10 = 44,
// and prompt_mode fills it exactly with 21 double-byte characters and 2 single ones.
const Texts texts_ja{
    .code = "ja",

    .main_title = SJIS("プログラム マネージャ - ［ Zepha  Ver.1.0 ］"),
    .entry_title = SJIS("データ入力 Ｗｉｎｄｏｗ"),
    .confirmation_title = SJIS("スタート"),
    .parameters_title = SJIS("表示データ"),
    .run_title = SJIS("データ処理 Ｗｉｎｄｏｗ"),
    .r_title = SJIS("Ｒ 関数"),

    .menu_widest = SJIS("アイコン(F)  オプション(O)  ウィンドウ(W)  ヘルプ(H)"),
    .menu_wide = SJIS("アイコン(F)  ウィンドウ(W)  ヘルプ(H)"),
    .menu_medium = SJIS("表示(V)  ヘルプ(H)"),
    .menu_narrow = SJIS("ヘルプ(H)"),
    .menu_narrowest = SJIS("表示(V)"),

    .prompt_trace_mass = SJIS("微量分子の質量は？： "),
    .prompt_brownian_mass = SJIS("ブラウン分子の質量は？： "),
    .prompt_trace_speed = SJIS("微量分子の初期速度ベクトルは？： "),
    .prompt_brownian_speed = SJIS("ブラウン分子の初期速度ベクトルは？： "),
    .prompt_angle = SJIS("Ｘ軸からの角度は？： "),
    .prompt_push = SJIS("Ｘ軸方向　外力？： "),
    .prompt_mode = SJIS("リアルタイム移動…１　Ｘ／Ｙ分割表示…２　: "),
    .prompt_collisions = SJIS("何回繰り返しますか？： "),

    .echo_trace_mass = SJIS("微量分子の質量は、%5.3lf"),
    .echo_brownian_mass = SJIS("ブラウン分子の質量は、%5.3lf"),
    .echo_trace_speed = SJIS("微量分子の初期速度ベクトルは、%5.3lf"),
    .echo_brownian_speed = SJIS("ブラウン分子の初期速度ベクトルは、%5.3lf"),
    .echo_angle = SJIS("Ｘ軸からの角度は、%5.3lf (rad)"),
    .echo_push = SJIS("Ｘ軸方向　外力は、%5.3lf"),
    .echo_mode_movement = SJIS("モード：リアルタイム移動表示"),
    .echo_mode_split = SJIS("モード：Ｘ／Ｙ分割表示"),
    .echo_blank = SJIS("　　　　　　　　　　　　　　　　　　　　　　"),

    .collision_number = "No. %5.0lf",
    .distance = "R  = %7.3lf",

    .time_axis = "(Time)",
    .run_ended = SJIS("処理が終了しました。"),

    .confirmation_caption = SJIS(" ＯＫ (Y)         再入力 (N)    　  終了 (X)"),
    .result_menu_caption = "Graph (G)    R Func (R)    End (X)",

    .end_question = "Warning! Really End ?(Y or N) : ",
    .missing_mouse = SJIS("mouse.sys をデバイスしてください！\n"),
    .farewell = SJIS("お 疲 れ さ ま で し た 。"),
    .farewell_notice = SJIS("Zepha Ver." ZEPHA_VERSION "  ブラウン運動シミュレータ"),
};

}  // namespace zepha

// UTF-8 literals converted to Shift-JIS while compiling: exact bytes, ASCII kept, static storage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sjis_text.h"

namespace {

std::vector<int> bytes_of(const char* text) {
    std::vector<int> bytes;
    for (const char* at = text; *at != '\0'; ++at) {
        bytes.push_back(static_cast<std::uint8_t>(*at));
    }
    return bytes;
}

struct Case {
    const char* name;
    const char* converted;
    std::vector<int> expected;
};

TEST(SjisText, LiteralsBecomeTheirShiftJisBytes) {
    const Case cases[] = {
        {"katakana and kanji",
         SJIS("ブラウン分子"),
         {0x83, 0x75, 0x83, 0x89, 0x83, 0x45, 0x83, 0x93, 0x95, 0xAA, 0x8E, 0x71}},
        {"kanji", SJIS("微量分子"), {0x94, 0xF7, 0x97, 0xCA, 0x95, 0xAA, 0x8E, 0x71}},
        {"ellipsis", SJIS("…"), {0x81, 0x63}},
        {"ideographic space", SJIS("　"), {0x81, 0x40}},
        {"ascii",
         SJIS("%5.3lf (rad)\n"),
         {'%', '5', '.', '3', 'l', 'f', ' ', '(', 'r', 'a', 'd', ')', '\n'}},
        {"escape and bell", SJIS("\x1b[2J\a"), {0x1B, '[', '2', 'J', 0x07}},
        {"mixed",
         SJIS("Ｘ軸からの角度は、%5.3lf (rad)"),
         {0x82, 0x77, 0x8E, 0xB2, 0x82, 0xA9, 0x82, 0xE7, 0x82, 0xCC, 0x8A, 0x70, 0x93, 0x78, 0x82,
          0xCD, 0x81, 0x41, '%',  '5',  '.',  '3',  'l',  'f',  ' ',  '(',  'r',  'a',  'd',  ')'}},
        {"first and last of JIS X 0208", SJIS("亜熙"), {0x88, 0x9F, 0xEA, 0xA4}},
        {"utf-8 literal", SJIS(u8"分"), {0x95, 0xAA}},
        {"empty", SJIS(""), {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(bytes_of(each.converted), each.expected);
    }
}

// Characters that Windows' code page 932 decodes differently from JIS X 0208 convert to the
// same pair either way, so a text typed on either kind of system gives the machine's bytes.
TEST(SjisText, BothSpellingsOfTheVendorVariantsGiveOnePair) {
    const Case cases[] = {
        {"wave dash", SJIS("〜"), {0x81, 0x60}},
        {"full-width tilde", SJIS("～"), {0x81, 0x60}},
        {"minus sign", SJIS("−"), {0x81, 0x7C}},
        {"full-width hyphen-minus", SJIS("－"), {0x81, 0x7C}},
        {"cent sign", SJIS("¢"), {0x81, 0x91}},
        {"full-width cent sign", SJIS("￠"), {0x81, 0x91}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(bytes_of(each.converted), each.expected);
    }
}

// The conversion is a constant: usable where only constants are, and one storage per text.
constexpr const char* kTitle = SJIS("データ入力");
static_assert(SJIS("…")[0] == '\x81' && SJIS("…")[1] == '\x63' && SJIS("…")[2] == '\0');
static_assert(std::string_view(SJIS("分子 (rad)")).size() == 10);

TEST(SjisText, StorageIsStaticAndShared) {
    EXPECT_EQ(bytes_of(kTitle),
              (std::vector<int>{0x83, 0x66, 0x81, 0x5B, 0x83, 0x5E, 0x93, 0xFC, 0x97, 0xCD}));
    EXPECT_EQ(SJIS("データ入力"), kTitle);
}

}  // namespace

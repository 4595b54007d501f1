# Writes INPUT as a C++ byte array `pc98::font_asset` (with its size) into OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from the font asset; do not edit.\n#include <cstddef>\n#include <cstdint>\nnamespace pc98 {\nextern const std::uint8_t font_asset[];\nextern const std::size_t font_asset_size;\nconst std::uint8_t font_asset[] = {\n${bytes}\n};\nconst std::size_t font_asset_size = ${size};\n}\n")

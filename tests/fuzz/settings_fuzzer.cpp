// The window's kept settings file: any bytes are either refused with a reason of one line
// naming the line, or read into settings within their ranges that, written out, read back the
// same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "native/settings.h"
#include "zepha/languages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zepha::hosts;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const std::optional<Settings> settings = parse_settings(text, reason);
    if (!settings) {
        ZEPHA_FUZZ_CHECK(reason.starts_with("line ") && !zepha::fuzz::has_control_byte(reason),
                         "refusal '%s' names no line or holds a control byte", reason.c_str());
        return 0;
    }
    ZEPHA_FUZZ_CHECK(!settings->speed || *settings->speed >= 0, "speed %d", *settings->speed);
    ZEPHA_FUZZ_CHECK(!settings->language || zepha::has_language(*settings->language),
                     "language '%s'", settings->language->c_str());
    ZEPHA_FUZZ_CHECK(
        !settings->window || (settings->window->width >= 640 && settings->window->height >= 400 &&
                              settings->window->width <= kMostWindowSide &&
                              settings->window->height <= kMostWindowSide),
        "window %dx%d", settings->window->width, settings->window->height);
    const std::string written = settings_text(*settings);
    std::string again_reason;
    const std::optional<Settings> again = parse_settings(written, again_reason);
    ZEPHA_FUZZ_CHECK(again.has_value(), "written out, refused: %s", again_reason.c_str());
    ZEPHA_FUZZ_CHECK(*again == *settings, "written out, the settings changed");
    return 0;
}

// The words of every refusal of both command lines, written once.
#include "cli/options.h"

#include "cli/file_names.h"

namespace zepha::hosts {

namespace {

// Built by appending: GCC 12 at -O3 takes "'" + std::string(text) for an overlapping copy.
// Control bytes are shown as \xHH, so that a refusal stays one line whatever was typed.
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out += shown_plainly(text);
    out += '\'';
    return out;
}

}  // namespace

std::string unexpected_argument(std::string_view argument) {
    return "unexpected argument " + quoted(argument);
}

std::string unknown_option(std::string_view name) {
    return "unknown option " + quoted(name);
}

std::string takes_no_value(std::string_view name) {
    return "option " + quoted(name) + " takes no value";
}

std::string needs_a_value(std::string_view name) {
    return "option " + quoted(name) + " needs a value";
}

std::string bad_value(std::string_view value, std::string_view name, std::string_view expected) {
    return "bad value " + quoted(value) + " for " + std::string(name) + " (" +
           std::string(expected) + ")";
}

std::string missing_option(std::string_view name) {
    return "missing " + std::string(name);
}

std::string refusal_line(std::string_view command, std::string_view reason) {
    return std::string(command) + ": " + std::string(reason) + " (try '" + std::string(command) +
           " --help')";
}

std::string whole_number_between(long long minimum, long long maximum) {
    return "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
}

}  // namespace zepha::hosts

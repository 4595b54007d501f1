// The one reading of options for both command lines, the program's and `zepha ensemble`'s: a
// table of option names, each taking a value or not, and the refusals worded once. A refusal is
// one line that names the command and how to ask it for help.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zepha::hosts {

// The seeds both command lines take: the program's clock read gives 16 bits.
inline constexpr long long kMostSeed = 65535;

// One row of a command line's table: `option` is the command's own name for it.
template <class Option>
struct OptionRule {
    std::string_view name;  // with its dashes: "--seed"
    Option option;
    bool takes_value = false;
    bool required = false;
    std::string_view short_name = {};  // a one-letter spelling of a flag: "-h"; none if empty
};

struct OptionsRead {
    // The reason the line was refused, without the command's name; nothing when it was read.
    std::optional<std::string> refusal;
    // Whether each option of the table was given.
    std::vector<bool> given;
};

// What an option naming a file to write takes.
inline constexpr const char* kOutputFileName = "a file name without control bytes";

// The refusals, each the reason alone.
std::string unexpected_argument(std::string_view argument);
std::string unknown_option(std::string_view name);
std::string takes_no_value(std::string_view name);
std::string needs_a_value(std::string_view name);
std::string bad_value(std::string_view value, std::string_view name, std::string_view expected);
std::string missing_option(std::string_view name);

// Reads every argument, "--name value", "--name=value", a flag "--name" or its short spelling
// ("-h", alone, never with a value or joined to another), and tells `take` of
// each option in the order given: its name in the table and, for an option that takes one, its
// value. `take` returns what the option takes when the value is not that, in words ("a file
// name"), or nothing when the value is taken. Stops at the first argument refused.
template <class Option, class Take>
OptionsRead read_options(std::span<const std::string_view> arguments,
                         std::span<const OptionRule<Option>> rules, Take&& take) {
    OptionsRead read;
    read.given.assign(rules.size(), false);
    auto refuse = [&](std::string reason) {
        read.refusal = std::move(reason);
        return read;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (!argument.starts_with("--")) {
            std::size_t row = 0;
            while (row < rules.size() &&
                   (rules[row].short_name.empty() || rules[row].short_name != argument)) {
                ++row;
            }
            if (row == rules.size()) {
                return refuse(unexpected_argument(argument));
            }
            argument = rules[row].name;
        }
        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        std::size_t row = 0;
        while (row < rules.size() && rules[row].name != name) {
            ++row;
        }
        if (row == rules.size()) {
            return refuse(unknown_option(name));
        }
        const OptionRule<Option>& rule = rules[row];
        read.given[row] = true;
        if (!rule.takes_value && value) {
            return refuse(takes_no_value(name));
        }
        if (rule.takes_value && !value) {
            if (i + 1 >= arguments.size()) {
                return refuse(needs_a_value(name));
            }
            value = arguments[++i];
        }
        if (const std::optional<std::string> expected = take(rule.option, value)) {
            return refuse(bad_value(*value, name, *expected));
        }
    }
    return read;
}

// The reason naming the first required option of the table not given, or nothing.
template <class Option>
std::optional<std::string> first_missing(std::span<const OptionRule<Option>> rules,
                                         const std::vector<bool>& given) {
    for (std::size_t row = 0; row < rules.size(); ++row) {
        if (rules[row].required && !given[row]) {
            return missing_option(rules[row].name);
        }
    }
    return std::nullopt;
}

// "zepha: REASON (try 'zepha --help')", for the command `command`.
std::string refusal_line(std::string_view command, std::string_view reason);

// "a whole number from MINIMUM to MAXIMUM": what a bounded whole-number option takes.
std::string whole_number_between(long long minimum, long long maximum);

}  // namespace zepha::hosts

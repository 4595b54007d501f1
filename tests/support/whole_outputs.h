// What a program ended mid-run must leave behind: a record made of whole rows and a trace that
// does not stop inside an escape sequence. Each check returns what is wrong, or "".
#pragma once

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

namespace test_support {

// The record's own format: "# " header lines, the line of column names, then rows of eight
// reals, the first the collision's number counting from 1; every line ends in a line feed.
inline std::string record_fault(const std::string& text) {
    if (text.empty() || text.back() != '\n') {
        return "the record does not end with a line end";
    }
    std::istringstream lines(text);
    std::string line;
    bool columns_seen = false;
    long rows = 0;
    while (std::getline(lines, line)) {
        if (!columns_seen) {
            if (line == "collision,an,ac,x,y,vx,vy,r") {
                columns_seen = true;
            } else if (!line.starts_with("# ")) {
                return "header line '" + line + "' is neither a comment nor the columns";
            }
            continue;
        }
        ++rows;
        const char* at = line.c_str();
        for (int field = 0; field < 8; ++field) {
            char* end = nullptr;
            errno = 0;
            const double value = std::strtod(at, &end);
            const char expected_end = field < 7 ? ',' : '\0';
            if (end == at || *end != expected_end || errno == ERANGE) {
                return "row " + std::to_string(rows) + " '" + line + "' is cut at field " +
                       std::to_string(field + 1);
            }
            if (field == 0 && value != static_cast<double>(rows)) {
                return "row " + std::to_string(rows) + " is collision '" + line + "'";
            }
            at = end + 1;
        }
    }
    if (!columns_seen) {
        return "the record has no line of column names";
    }
    if (rows == 0) {
        return "the record has no row";
    }
    return "";
}

// After its last ESC the trace holds a whole sequence: ESC and one byte, ESC [ parameters and
// a final byte (40h-7Eh), or ESC, intermediates (20h-2Fh) and a final byte (30h-7Eh).
inline std::string trace_fault(const std::string& trace) {
    const std::size_t escape = trace.rfind('\x1b');
    if (escape == std::string::npos) {
        return "";
    }
    const std::string sequence = trace.substr(escape);
    const auto cut = [&] { return "the trace ends inside the sequence ESC" + sequence.substr(1); };
    if (sequence.size() < 2) {
        return cut();
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    if (byte(1) == '[') {
        for (std::size_t i = 2; i < sequence.size(); ++i) {
            if (byte(i) >= 0x40 && byte(i) <= 0x7E) {
                return "";
            }
            if (byte(i) < 0x20 || byte(i) > 0x3F) {
                return "";  // a byte that abandons the sequence: nothing is left open
            }
        }
        return cut();
    }
    if (byte(1) >= 0x20 && byte(1) <= 0x2F) {
        for (std::size_t i = 2; i < sequence.size(); ++i) {
            if (byte(i) < 0x20 || byte(i) > 0x2F) {
                return "";
            }
        }
        return cut();
    }
    return "";
}

}  // namespace test_support

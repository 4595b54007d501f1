// Outputs of one run that would write one file, found before anything is written.
#pragma once

#include <string>

#include "cli/command_line.h"
#include "native/script.h"

namespace zepha::hosts {

// Outputs that would write one file, or write over the script, before anything is written:
// "zepha: ..." in one line, or the empty string. --record, --trace, the script's own file (for
// `--script -`, the regular file on standard input, if it is one) and the script's output
// commands are each one output; the script's commands among themselves are one, since a later
// shot replacing an earlier one is what the script asks for.
std::string output_clash(const Options& options, const Script* script);

// The first of the script's output commands whose file could not be written (a folder that is
// not there, one that takes no new files, a folder in the file's place): "zepha: ..." in one
// line, or the empty string. Checked before --record and --trace are emptied, so that a script
// that would fail on its outputs costs no earlier file.
std::string unwritable_script_output(const Script& script);

}  // namespace zepha::hosts

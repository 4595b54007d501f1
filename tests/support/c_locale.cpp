// Linked into every test: the program speaks its locale's language when --lang is not given, so
// each test runs, and starts the program, in the C locale, whose language is the program's own,
// whatever the locale of the one who runs the suite. A test of the locale rule sets the
// variables for the program it starts.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kInTheCLocale = [] { return ::setenv("LC_ALL", "C", 1) == 0; }();

}  // namespace

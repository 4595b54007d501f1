// Counts the calls to the C heap made by this process, so a benchmark can show that a stretch of
// work allocates nothing. Every C++ allocation reaches the C heap, so operator new is counted too.
#pragma once

#include <cstdint>

namespace zepha::bench {

// Calls to malloc, calloc, realloc and the aligned allocators since the process started.
std::uint64_t allocation_count();

}  // namespace zepha::bench

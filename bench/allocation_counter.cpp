// The C heap's entry points, replaced for this binary only: each one counts and hands over to
// the C library's own allocator, which glibc exports under its internal names.
#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* block, std::size_t bytes);
void* __libc_memalign(std::size_t alignment, std::size_t bytes);
void __libc_free(void* block);
}

namespace {
std::atomic<std::uint64_t> allocations{0};

void count() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace zepha::bench {
std::uint64_t allocation_count() {
    return allocations.load(std::memory_order_relaxed);
}
}  // namespace zepha::bench

extern "C" {

void* malloc(std::size_t bytes) noexcept {
    count();
    return __libc_malloc(bytes);
}

void* calloc(std::size_t count_of, std::size_t bytes) noexcept {
    count();
    return __libc_calloc(count_of, bytes);
}

void* realloc(void* block, std::size_t bytes) noexcept {
    count();
    return __libc_realloc(block, bytes);
}

void* memalign(std::size_t alignment, std::size_t bytes) noexcept {
    count();
    return __libc_memalign(alignment, bytes);
}

void* aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept {
    count();
    return __libc_memalign(alignment, bytes);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t bytes) noexcept {
    count();
    void* block = __libc_memalign(alignment, bytes);
    if (block == nullptr) {
        return ENOMEM;
    }
    *out = block;
    return 0;
}

void free(void* block) noexcept {
    __libc_free(block);
}

}  // extern "C"

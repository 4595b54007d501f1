// The current machine, idleness of polls, blocking key reads and the program's allocations.
#include "platform/machine.h"

#include <cstdlib>

namespace pc98 {

namespace {
Machine* current_machine = nullptr;
}

struct Machine::Block {
    Block* next;
    std::max_align_t align[1];  // the program's bytes start here
};

Machine::Machine(Host& host, MachineOptions options)
    : host_(host),
      options_(options),
      console_(host),
      mouse_(options.mouse == MouseDriver::Installed) {
    console_.set_trace(options_.trace);
}

Machine::~Machine() {
    while (blocks_ != nullptr) {
        Block* next = blocks_->next;
        std::free(blocks_);
        blocks_ = next;
    }
    if (current_machine == this) {
        current_machine = previous_;
    }
}

Machine& Machine::current() {
    if (current_machine == nullptr) {
        std::abort();  // a program call with no machine is a fault of the caller, never of input
    }
    return *current_machine;
}

void Machine::make_current() {
    if (current_machine != this) {
        previous_ = current_machine;
        current_machine = this;
    }
}

void Machine::poll(WaitKind kind) {
    auto& last = last_seen_[static_cast<int>(kind)];
    std::uint64_t now = revision();
    bool idle = kind == WaitKind::KeyRead || now == last;
    last = now;
    host_.on_wait(kind, idle);
}

int Machine::read_key() {
    while (keyboard_.empty()) {
        host_.on_wait(WaitKind::KeyRead, true);
    }
    return keyboard_.take();
}

void* Machine::allocate(std::size_t bytes) {
    if (options_.fail_allocations) {
        return nullptr;
    }
    auto* block = static_cast<Block*>(std::malloc(offsetof(Block, align) + bytes));
    if (block == nullptr) {
        return nullptr;
    }
    block->next = blocks_;
    blocks_ = block;
    return block->align;
}

void Machine::release(void* memory) {
    if (memory == nullptr) {
        return;
    }
    for (Block** link = &blocks_; *link != nullptr; link = &(*link)->next) {
        if ((*link)->align == memory) {
            Block* block = *link;
            *link = block->next;
            std::free(block);
            return;
        }
    }
    // Not ours, or freed twice: ignoring it keeps the machine's memory sound.
}

}  // namespace pc98

// The files a script's output commands write: the frame and the pages as PNG, the text plane as
// UTF-8 text.
#include "native/dumps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "native/png_writer.h"
#include "platform/frame.h"
#include "shared/runner.h"
#include "shared/text_plane_text.h"

namespace zepha::hosts {

namespace {

// `what` is "PATH: reason".
[[noreturn]] void fail_output(const std::string& what) {
    // `what` already carries the path and the reason, so each caller below hands over its text
    // whole and this adds only the program's name in front.
    std::fprintf(stderr, "zepha: cannot write %s\n", what.c_str());
    // Thrown rather than exiting on the spot, so that the callers' strings and pixel buffers are
    // released while the stack unwinds.
    throw pc98::ProgramExit{kStatusUsage};
}

// Writes straight to `path`: an existing file loses its old contents as soon as the open succeeds.
// Empty `contents` count as written, since 0 bytes asked for equal 0 bytes taken, and leave an
// empty file.
void write_file(const std::string& path, const std::string& contents) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        fail_output(path + ": " + std::strerror(errno));
    }
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // Kept before fclose, which may set errno itself and hide why the write failed.
    int write_errno = errno;
    // fclose flushes what stdio still buffers, so a full disk may show only here. When fwrite had
    // failed already, its own reason is reported below instead.
    if (std::fclose(file) != 0 && written) {
        fail_output(path + ": " + std::strerror(errno));
    }
    if (!written) {
        fail_output(path + ": " + std::strerror(write_errno));
    }
}

}  // namespace

void write_shot(const pc98::Machine& machine, const std::string& path,
                const TheoryOverlay* theory) {
    std::vector<std::uint32_t> frame(pc98::kFrameWidth * pc98::kFrameHeight);
    pc98::compose_frame(machine, pc98::CursorPhase::Shown, frame);
    if (theory != nullptr) {
        // Drawn after compose_frame has filled the buffer, and only into this copy of the frame.
        theory->draw(machine, frame);
    }
    std::string error = write_rgb_png(path, frame, pc98::kFrameWidth, pc98::kFrameHeight);
    if (!error.empty()) {
        fail_output(error);
    }
}

void write_page(const pc98::Machine& machine, int page, const std::string& path) {
    std::string error = write_page_png(path, machine.graphics(), page);
    if (!error.empty()) {
        fail_output(error);
    }
}

void write_text(const pc98::Machine& machine, const std::string& path) {
    write_file(path, text_plane_utf8(machine.console()));
}

void FileOutputs::shot(const pc98::Machine& machine, const std::string& path) {
    // A script's shots show the band whole, so that they are the same from run to run.
    if (theory_ != nullptr) {
        // Must come before write_shot, which takes the overlay as const and only draws it.
        theory_->complete_band();
    }
    write_shot(machine, path, theory_);
}

void FileOutputs::page(const pc98::Machine& machine, int page, const std::string& path) {
    write_page(machine, page, path);
}

void FileOutputs::text(const pc98::Machine& machine, const std::string& path) {
    write_text(machine, path);
}

}  // namespace zepha::hosts

// The output commands of a script as files, for the headless and the window host: the frame as
// shown (RGB PNG), a graphics page (indexed PNG), the text plane (UTF-8). Each says why on
// standard error and throws pc98::ProgramExit{2} when the file cannot be written.
#pragma once

#include <string>

#include "native/script_player.h"
#include "platform/machine.h"
#include "shared/theory_overlay.h"

namespace zepha::hosts {

// The frame as shown: with `theory` drawn over it where it draws (never into a page).
void write_shot(const pc98::Machine& machine, const std::string& path,
                const TheoryOverlay* theory = nullptr);
void write_page(const pc98::Machine& machine, int page, const std::string& path);
void write_text(const pc98::Machine& machine, const std::string& path);

// A script's outputs written to their files.
class FileOutputs : public ScriptOutputs {
public:
    // The shots show `theory` over the frame as the host shows it, its band complete; `theory`
    // must outlive them.
    void show_theory(TheoryOverlay* theory) { theory_ = theory; }
    void shot(const pc98::Machine& machine, const std::string& path) override;
    void page(const pc98::Machine& machine, int page, const std::string& path) override;
    void text(const pc98::Machine& machine, const std::string& path) override;

private:
    TheoryOverlay* theory_ = nullptr;
};

}  // namespace zepha::hosts

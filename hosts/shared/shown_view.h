// What a host that presents frames last put on the screen: a frame is owed exactly when the
// machine's view differs from the one shown. Shared by the window and web hosts through their
// wait policy, so both present alike.
#pragma once

#include <cstdint>

#include "platform/frame.h"
#include "platform/machine.h"

namespace zepha::hosts {

struct ShownView {
    std::uint64_t revision = ~0ull;
    int pointer_x = -1;
    int pointer_y = -1;
    pc98::CursorPhase cursor = pc98::CursorPhase::Shown;
    bool operator==(const ShownView&) const = default;

    // The machine's view now. A hidden text cursor does not blink, so its phase changes
    // nothing on the screen.
    static ShownView of(const pc98::Machine& machine, pc98::CursorPhase blink) {
        ShownView view;
        view.revision = machine.revision();
        const pc98::MouseService& mouse = machine.mouse();
        if (mouse.pointer_visible()) {
            view.pointer_x = mouse.x();
            view.pointer_y = mouse.y();
        }
        view.cursor = machine.console().cursor_visible() ? blink : pc98::CursorPhase::Hidden;
        return view;
    }
};

}  // namespace zepha::hosts

// A window onto a run for the hosts (records, classroom tools): told of the parameters when the
// run starts and of the state after every collision. It only reads; the run is the same with
// or without one.
#pragma once

#include "zepha/collision_model.h"

namespace zepha {

class RunObserver {
public:
    virtual ~RunObserver() = default;
    // Before set-up: the parameters as entered (`m.ai` still in degrees), the display mode and
    // the number of collisions the run will make.
    virtual void on_run_start(const CollisionState& m, int ch, double no) = 0;
    // After collision `i` was computed, before it is drawn.
    virtual void on_collision(double i, const CollisionState& m) = 0;
};

// The observer of the next run, or none. Not owned.
void set_run_observer(RunObserver* observer);

}  // namespace zepha

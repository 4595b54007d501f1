// The random source and the set-up of the collision model.
#include "zepha/collision_model.h"

#include "runtime.h"

namespace zepha {

double randf() {
    double ransuu = rand() / kRandDivisor;
    return ransuu;
}

void model_setup(CollisionState& m) {
    m.z = m.mt / (m.mb + m.mt);
    m.ai = (kPi * m.ai) / kHalfCircleDegrees;
    m.vx = pc98::cos(m.ai) * m.vb;
    m.vy = pc98::sin(m.ai) * m.vb;
}

CollisionState start_state(const ModelParameters& parameters) {
    CollisionState m;
    static_cast<ModelParameters&>(m) = parameters;
    model_setup(m);
    return m;
}

}  // namespace zepha

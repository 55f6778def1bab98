// The commissioning run's "line" step: the line test itself, once at the
// rate in use, its verdict and figures in the words the line test has.
#pragma once

#include "care/commission.h"

namespace k9t::care {

// Reads the line test asks at the target's rate; its default count.
LineStepFactory LineTestStep();

}  // namespace k9t::care

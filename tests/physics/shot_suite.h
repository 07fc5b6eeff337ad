// A fixed suite of shots over every alley parameter set, throw type and oil pattern, hashed
// over the whole recording and the final pin states. Used to compare builds bit for bit.
#pragma once

#include <cstdint>

uint64_t RunShotSuiteHash();

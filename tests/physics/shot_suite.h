// A fixed suite of shots over every alley parameter set, throw type and oil pattern, hashed
// over the whole recording and the final pin states. Used to compare builds bit for bit.
#pragma once

#include <cstdint>

uint64_t RunShotSuiteHash();

// A seeded sweep of `shots` random shots (alleys, racks, pin tables, decals, balls, throw
// types, releases, oil patterns), hashed over what each shot writes.
uint64_t RunRandomSweepHash(int shots);

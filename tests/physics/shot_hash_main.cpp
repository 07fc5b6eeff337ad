// Prints the hash of the fixed shot suite (built once per optimisation level).
#include <cinttypes>
#include <cstdio>

#include "shot_suite.h"

int main()
{
    std::printf("%016" PRIx64 "\n", RunShotSuiteHash());
    return 0;
}

// Stand-in for the background bowlers: only the shared block.
#include "standin/standin.h"
#include "standin/trace.h"

#include <cstdlib>

unsigned char* pBigEmptyBuffer = nullptr;
void FakeBowlersAllocate()
{
    StandinTrace("FakeBowlersAllocate");
    if (!pBigEmptyBuffer)
        pBigEmptyBuffer = static_cast<unsigned char*>(std::calloc(1, 3648760));
}

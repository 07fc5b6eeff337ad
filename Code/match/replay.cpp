#include "match/replay.h"

// Lateral column bit of pins 1..10.
static const u8 columntable[10] = {8, 16, 4, 32, 8, 2, 64, 16, 4, 1};

int IsSplit(int standingPins)
{
    if (standingPins & 0x4000)
        return 0;
    unsigned int columns = 0;
    for (int k = 0; k < 10; k++)
        if (standingPins & (1 << (14 - k)))
            columns |= columntable[k];
    if (columns == 0)
        return 0;
    while ((columns & 1u) == 0)
        columns >>= 1;
    // One unbroken run of columns is a block of low bits.
    return (columns & (columns + 1u)) != 0 ? 1 : 0;
}

// Fallback for programs built without the compiled-in font archive (the tools): an empty image
// that FUCOpen refuses. The game and the tests link the generated archive, which replaces it.
#include "archive/fucuse.h"

__attribute__((weak)) unsigned char arialbd4_fuc[4] = {0, 0, 0, 0};
__attribute__((weak)) extern const unsigned int arialbd4_fuc_length = 0;

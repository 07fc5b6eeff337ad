// Stand-in for the throw's pin table: the standard rack.
#include "standin/standin.h"

float* ThrowGetPinTable() { return nullptr; }

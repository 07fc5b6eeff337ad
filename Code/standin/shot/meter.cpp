// Stand-in for the shot meters.
#include "standin/standin.h"

void HandleMeter(_MYBOWLER*) {}

// Stand-in for the indoor alley's shared stage globals the background bowlers read.
#include "standin/standin.h"

RpClump* DummyBox = nullptr;

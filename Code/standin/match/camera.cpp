// Stand-in for the match cameras: no override camera.
#include "standin/standin.h"

RwCamera* CameraControlGetCamera() { return nullptr; }

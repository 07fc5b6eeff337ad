// PNG image format (through libpng; any PNG read as 32-bit RGBA; 32-bit write).
#pragma once
#include "rwcore.h"

RwImage* RtPNGImageRead(const RwChar* imageName);
RwImage* RtPNGImageWrite(RwImage* image, const RwChar* imageName);

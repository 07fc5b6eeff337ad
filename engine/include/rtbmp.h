// BMP image format (8-bit paletted, 24-bit and 32-bit read; 32-bit write).
#pragma once
#include "rwcore.h"

RwImage* RtBMPImageRead(const RwChar* imageName);
RwImage* RtBMPImageWrite(RwImage* image, const RwChar* imageName);

// DDS textures: reading (uncompressed 32-bit, 24-bit, 16-bit and DXT1/3/5) and writing
// (uncompressed 32-bit) standard DDS files; the console texture format reads these.
#pragma once
#include "rwcore.h"

RwImage* RtDDSImageRead(const RwChar* fileName);
// From memory (size bytes); NULL on malformed data.
RwImage* RtDDSImageReadMemory(const RwUInt8* data, RwUInt32 size);
RwImage* RtDDSImageWrite(RwImage* image, const RwChar* fileName);

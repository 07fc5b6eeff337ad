// Writes ".FUC" archives in the layout the reader expects: header, table of contents (data
// offset, unpacked size, NUL-terminated DOS path padded to 4 bytes), then one zlib stream per
// member in table order. The same input gives the same bytes.
#pragma once
#include <string>
#include <vector>

#include "types.h"

struct FUCWriteMember {
    std::string path;  // stored as given, e.g. "C:\PINVALE\ART\COMMON\ARIALBD4.DDS"
    std::vector<u8> data;
};

// Builds the archive image into *out. False (with *error set) when a member cannot be stored:
// no members, an empty or over-long path, a path holding a NUL, or a compression failure.
bool FUCWriteArchive(const std::vector<FUCWriteMember>& members, int level, std::vector<u8>* out, std::string* error);

// The stored path of a member given as a folder-relative path ("ART/COMMON/X.DDS"): drive and
// project folder in front, backslashes, upper case.
std::string FUCStoredPath(const std::string& relativePath);

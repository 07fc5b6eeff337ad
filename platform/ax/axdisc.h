// Opening a file of the disc directory for the audio loaders: the disc path as given
// (a leading '/' is the disc root), matched exactly, then case-insensitively.
#pragma once
#include <cstdio>

std::FILE* AXHostOpenDiscFile(const char* path);

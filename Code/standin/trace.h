// Stand-in modules (Code/standin/) keep the loop running until the real modules land; each
// records its calls here so tests can check the order of start-up and the screen chain.
#pragma once
#include <string>
#include <vector>

void StandinTrace(const char* name);
std::vector<std::string>& StandinTraceLog();
void StandinTraceClear();

// One displayed frame on the current world (stand-in screens draw nothing else).
void StandinShowFrame();

// Procedural sound banks: every bank the game loads, synthesized deterministically (the same
// samples on every build) and written with the bank writer of platform/ax/spbank.h.
#pragma once
#include "ax/spbank.h"

#include <string>
#include <vector>

struct SynthBankInfo {
    const char* table;    // disc path of the ".spt"
    const char* samples;  // disc path of the ".spd"
    int entries;          // sounds in the bank
    int loops[4];         // the indices its loop channels play (-1 none)
};

// The twelve banks (front end first).
const std::vector<SynthBankInfo>& SynthBanks();
// The sounds of bank `index` of SynthBanks().
std::vector<SPBankSound> SynthBuildBank(int index);
// Both files of bank `index`; false only if the writer refuses the sounds.
bool SynthWriteBank(int index, std::vector<u8>* spt, std::vector<u8>* spd, std::string* error);

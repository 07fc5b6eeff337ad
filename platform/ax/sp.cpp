/*
 * Loads a sound table from the disc into one heap block, binds its entries to sample addresses in
 * auxiliary memory, and copies an entry's addresses and rate into a voice. The order is
 * SPReadSoundTable, SPInitSoundTable, SPGetSoundEntry, SPPrepareSound: until the table is bound,
 * the address fields are zero.
 */
#include "ax/sp.h"

#include "ax/axdisc.h"
#include "ax/spbank.h"
#include "os/os.h"

#include <cstdio>
#include <string>
#include <vector>

SPSoundTable* SPReadSoundTable(const char* path)
{
    std::FILE* f = AXHostOpenDiscFile(path);
    if (!f) {
        OSReport("SPReadSoundTable: cannot open %s\n", path);
        return nullptr;
    }
    // The limit is 16 + 256 * 32 = 8208 bytes. The buffer has one byte more, so a larger file
    // shows up as n > kMax.
    const size_t kMax = SPT_HEADER_BYTES + SPT_MAX_ENTRIES * SPT_ENTRY_BYTES;
    std::vector<u8> data(kMax + 1);
    size_t n = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    std::vector<SPFileSound> sounds;
    u32 sampleBytes = 0;
    std::string error;
    if (n > kMax || !SPParseTableFile(data.data(), n, &sounds, &sampleBytes, &error)) {
        OSReport("SPReadSoundTable: %s: %s\n", path, n > kMax ? "file too large" : error.c_str());
        return nullptr;
    }
    // The struct already contains one entry, and the parser never accepts an empty table, so the
    // subtraction cannot go below zero.
    u32 bytes = static_cast<u32>(sizeof(SPSoundTable) + (sounds.size() - 1) * sizeof(SPSoundEntry));
    auto* table = static_cast<SPSoundTable*>(OSAlloc(bytes));
    if (!table)
        return nullptr;
    table->entries = static_cast<u32>(sounds.size());
    table->sampleBytes = sampleBytes;
    for (size_t i = 0; i < sounds.size(); i++) {
        const SPFileSound& s = sounds[i];
        SPSoundEntry& e = table->sound[i];
        e = SPSoundEntry{};
        e.type = (s.flags & SPT_FLAG_LOOP) ? SP_TYPE_LOOP : SP_TYPE_ONESHOT;
        e.sampleRate = s.sampleRate;
        e.offset = s.offset;
        e.length = s.length;
        e.loopStart = s.loopStart;
        e.loopEnd = s.loopEnd;
    }
    return table;
}

BOOL SPInitSoundTable(SPSoundTable* table, u32 aramBase, u32 aramBytes, u32 zeroBase)
{
    (void)zeroBase;
    if (!table)
        return FALSE;
    if (aramBytes < table->sampleBytes || aramBase % 2 != 0) {
        OSReport("SPInitSoundTable: sample file holds %u bytes, the table needs %u\n", aramBytes, table->sampleBytes);
        // With no entries, SPGetSoundEntry answers null for every index.
        table->entries = 0;
        return FALSE;
    }
    // From here on addresses count 16-bit samples. Base 4096 bytes is sample 2048; an entry at
    // offset 64 with 100 samples runs from 2080 to 2179.
    u32 base = aramBase / 2;
    for (u32 i = 0; i < table->entries; i++) {
        SPSoundEntry& e = table->sound[i];
        e.currentAddr = base + e.offset / 2;
        e.endAddr = e.currentAddr + e.length - 1;
        e.loopAddr = e.type == SP_TYPE_LOOP ? e.currentAddr + e.loopStart : e.currentAddr;
        // loopEnd is exclusive but endAddr is the last sample played, hence the minus one.
        if (e.type == SP_TYPE_LOOP)
            e.endAddr = e.currentAddr + e.loopEnd - 1;
    }
    return TRUE;
}

SPSoundEntry* SPGetSoundEntry(SPSoundTable* table, u32 index)
{
    if (!table || index >= table->entries)
        return nullptr;
    return &table->sound[index];
}

void SPPrepareSound(SPSoundEntry* sound, AXVPB* voice, u32 sampleRate)
{
    if (!sound || !voice)
        return;
    AXPBADDR addr;
    addr.loopFlag = sound->type == SP_TYPE_LOOP ? AX_PB_LOOP_ON : AX_PB_LOOP_OFF;
    addr.loopAddress = sound->loopAddr;
    addr.endAddress = sound->endAddr;
    addr.currentAddress = sound->currentAddr;
    AXSetVoiceAddr(voice, &addr);
    // The ratio is input rate over output rate: 24000 gives 0.5.
    u32 rate = sampleRate ? sampleRate : sound->sampleRate;
    AXSetVoiceSrcRatio(voice, static_cast<float>(rate) / static_cast<float>(AX_OUTPUT_RATE));
}

// The bank format (reader against writer, bounds) and the synthesized banks.
#include "ax/spbank.h"
#include "sndsynth.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

TEST(SoundBanks, EveryBankHasItsLoopChannelsMarkedAndParsesBack)
{
    ASSERT_EQ(SynthBanks().size(), 12u);
    // Each bank is written, parsed back and compared with its description, so a wrong loop flag
    // can come from the synthesizer, the writer or the reader. The ASSERTs stop the test before
    // the later lines index a short or empty sound list.
    for (size_t b = 0; b < SynthBanks().size(); b++) {
        const SynthBankInfo& info = SynthBanks()[b];
        std::vector<u8> spt, spd;
        std::string err;
        ASSERT_TRUE(SynthWriteBank(static_cast<int>(b), &spt, &spd, &err)) << info.table << ": " << err;
        std::vector<SPFileSound> sounds;
        u32 bytes = 0;
        ASSERT_TRUE(SPParseTableFile(spt.data(), spt.size(), &sounds, &bytes, &err)) << err;
        EXPECT_EQ(bytes, spd.size());
        ASSERT_EQ(sounds.size(), static_cast<size_t>(info.entries)) << info.table;
        for (int i = 0; i < info.entries; i++) {
            bool isLoop = false;
            // The bank description lists its looping entries by index, so an entry missing from
            // that list must come back with the loop flag clear.
            for (int l : info.loops)
                isLoop |= l == i;
            EXPECT_EQ((sounds[i].flags & SPT_FLAG_LOOP) != 0, isLoop) << info.table << " entry " << i;
            EXPECT_GT(sounds[i].length, 100u);
        }
        // Deterministic: the same bytes on every build.
        std::vector<u8> spt2, spd2;
        ASSERT_TRUE(SynthWriteBank(static_cast<int>(b), &spt2, &spd2, &err));
        EXPECT_TRUE(spt == spt2 && spd == spd2) << info.table;
    }
}

TEST(SoundBanks, ReaderRefusesTablesOutsideTheirSamples)
{
    std::vector<SPBankSound> in(2);
    in[0].samples.assign(64, 1);
    in[1].samples.assign(64, 2);
    in[1].loop = true;
    in[1].loopStart = 10;
    std::vector<u8> spt, spd;
    std::string err;
    ASSERT_TRUE(SPWriteBank(in, &spt, &spd, &err));
    std::vector<SPFileSound> out;
    u32 bytes;
    ASSERT_TRUE(SPParseTableFile(spt.data(), spt.size(), &out, &bytes, &err));
    // loopEnd was not set on the input, and it reads back as the sample count, 64.
    EXPECT_EQ(out[1].loopStart, 10u);
    EXPECT_EQ(out[1].loopEnd, 64u);

    // Stores the value low byte first, so 0x40000000 becomes 00 00 00 40 in the table.
    auto put32 = [](std::vector<u8>& v, size_t at, u32 x) {
        for (int i = 0; i < 4; i++)
            v[at + i] = static_cast<u8>(x >> (8 * i));
    };
    const size_t e1 = SPT_HEADER_BYTES + SPT_ENTRY_BYTES;  // second entry
    struct Case {
        size_t at;
        u32 value;
    } cases[] = {
        {8, 0},                  // no entries
        {8, 1000},               // more entries than the file holds
        {e1 + 12, bytes},        // offset past the samples
        {e1 + 16, 0x40000000u},  // length overflowing
        {e1 + 12, 3},            // odd offset
        {e1 + 20, 64},           // loop start at the end
        {e1 + 24, 65},           // loop end past the sound
        {e1 + 8, 10},            // sample rate
    };
    // Each case patches a fresh copy, so exactly one field is wrong at a time. The list was filled
    // by the good parse above, so finding it empty shows that a refusal also clears old results.
    for (const Case& c : cases) {
        std::vector<u8> bad = spt;
        put32(bad, c.at, c.value);
        EXPECT_FALSE(SPParseTableFile(bad.data(), bad.size(), &out, &bytes, &err)) << c.at << "=" << c.value;
        EXPECT_TRUE(out.empty());
    }
    // The size given ends 10 bytes into the first entry, though the buffer itself is whole.
    EXPECT_FALSE(SPParseTableFile(spt.data(), SPT_HEADER_BYTES + 10, &out, &bytes, &err));
    std::vector<u8> magic = spt;
    magic[0] = 'X';
    EXPECT_FALSE(SPParseTableFile(magic.data(), magic.size(), &out, &bytes, &err));
}

}  // namespace

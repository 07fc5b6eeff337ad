/*
 * Parses and writes the little-endian sound table and builds the sample file that goes with it.
 * The table is a 16-byte header (magic, version, entry size, entry count, sample bytes) followed
 * by 32-byte entries. Reader and writer both pass each entry through CheckSound, so the writer
 * refuses an entry that the parser would refuse.
 */
#include "ax/spbank.h"

#include <cstring>

// The top byte is widened to unsigned before the shift, so a value of 128 or more does not run
// into the sign bit of an int.
static u32 Get32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
static u16 Get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

static void Put32(std::vector<u8>& v, u32 x)
{
    for (int i = 0; i < 4; i++)
        v.push_back(static_cast<u8>(x >> (8 * i)));
}
static void Put16(std::vector<u8>& v, u16 x)
{
    v.push_back(static_cast<u8>(x));
    v.push_back(static_cast<u8>(x >> 8));
}

static bool CheckSound(const SPFileSound& s, u32 sampleBytes, std::string* error, size_t index)
{
    auto fail = [&](const char* what) {
        *error = "entry " + std::to_string(index) + ": " + what;
        return false;
    };
    if (s.format != SPT_FORMAT_PCM16)
        return fail("unknown sample format");
    if (s.sampleRate < 1000 || s.sampleRate > 192000)
        return fail("sample rate out of range");
    if (s.offset % 2 != 0)
        return fail("odd sample offset");
    // The order matters: once length is at most half of sampleBytes, doubling it cannot overflow
    // and the subtraction cannot wrap. With 64 sample bytes and 16 samples, the highest offset
    // accepted is 32.
    if (s.length == 0 || s.length > sampleBytes / 2 || s.offset > sampleBytes - s.length * 2)
        return fail("samples outside the sample file");
    // Loop points are checked only for looping sounds; loopEnd may equal length because it is
    // exclusive.
    if (s.flags & SPT_FLAG_LOOP) {
        if (s.loopEnd > s.length || s.loopStart >= s.loopEnd)
            return fail("bad loop points");
    }
    return true;
}

bool SPParseTableFile(const u8* data, size_t size, std::vector<SPFileSound>* out, u32* sampleBytes, std::string* error)
{
    out->clear();
    if (!data || size < SPT_HEADER_BYTES || std::memcmp(data, SPT_MAGIC, 4) != 0) {
        *error = "not a sound table";
        return false;
    }
    if (Get16(data + 4) != SPT_VERSION || Get16(data + 6) != SPT_ENTRY_BYTES) {
        *error = "unsupported sound table version";
        return false;
    }
    u32 count = Get32(data + 8);
    u32 bytes = Get32(data + 12);
    // The product is formed in size_t. Bytes after the last entry are accepted and ignored.
    if (count == 0 || count > SPT_MAX_ENTRIES || size < SPT_HEADER_BYTES + size_t(count) * SPT_ENTRY_BYTES) {
        *error = "bad entry count";
        return false;
    }
    for (u32 i = 0; i < count; i++) {
        const u8* e = data + SPT_HEADER_BYTES + size_t(i) * SPT_ENTRY_BYTES;
        SPFileSound s{Get32(e), Get32(e + 4), Get32(e + 8), Get32(e + 12), Get32(e + 16), Get32(e + 20), Get32(e + 24)};
        if (!CheckSound(s, bytes, error, i)) {
            // A bad entry discards the earlier ones too, so the caller never gets part of a table.
            // sampleBytes is written only on success.
            out->clear();
            return false;
        }
        out->push_back(s);
    }
    *sampleBytes = bytes;
    return true;
}

// Use the outputs only when this returns true: a failure after the first loop leaves spd filled.
bool SPWriteBank(const std::vector<SPBankSound>& sounds, std::vector<u8>* spt, std::vector<u8>* spd, std::string* error)
{
    spt->clear();
    spd->clear();
    if (sounds.empty() || sounds.size() > SPT_MAX_ENTRIES) {
        *error = "a bank holds 1 to 256 sounds";
        return false;
    }
    std::vector<SPFileSound> table;
    for (const SPBankSound& s : sounds) {
        SPFileSound f{};
        f.flags = s.loop ? SPT_FLAG_LOOP : 0;
        f.format = SPT_FORMAT_PCM16;
        f.sampleRate = s.sampleRate;
        // Taken before the samples are appended, so it is the sound's start. After a first sound
        // of 10 samples (20 bytes, padded to 32), the second starts at 32.
        f.offset = static_cast<u32>(spd->size());
        f.length = static_cast<u32>(s.samples.size());
        f.loopStart = s.loop ? s.loopStart : 0;
        f.loopEnd = s.loop ? (s.loopEnd ? s.loopEnd : f.length) : 0;
        for (s16 v : s.samples)
            Put16(*spd, static_cast<u16>(v));
        // Keep every sound 32-byte aligned in auxiliary memory.
        while (spd->size() % 32)
            spd->push_back(0);
        table.push_back(f);
    }
    if (spd->size() > 0x7fffffffu) {
        *error = "samples too large";
        return false;
    }
    u32 bytes = static_cast<u32>(spd->size());
    // The checks run against the padded size, the same number that goes into the header.
    for (size_t i = 0; i < table.size(); i++)
        if (!CheckSound(table[i], bytes, error, i))
            return false;
    const char* magic = SPT_MAGIC;
    spt->insert(spt->end(), magic, magic + 4);
    Put16(*spt, SPT_VERSION);
    Put16(*spt, SPT_ENTRY_BYTES);
    Put32(*spt, static_cast<u32>(table.size()));
    Put32(*spt, bytes);
    for (const SPFileSound& f : table) {
        Put32(*spt, f.flags);
        Put32(*spt, f.format);
        Put32(*spt, f.sampleRate);
        Put32(*spt, f.offset);
        Put32(*spt, f.length);
        Put32(*spt, f.loopStart);
        Put32(*spt, f.loopEnd);
        // The seven fields take 28 bytes; this word fills the entry up to SPT_ENTRY_BYTES. The
        // parser does not read it.
        Put32(*spt, 0);
    }
    return true;
}

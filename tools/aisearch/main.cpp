// aisearch --cache DIR [--workers N]: makes sure DIR/ai_tables.bin holds the six computer shot
// tables for the physics and search parameters of this build, searching only when its key (a
// hash of reference recordings and of the parameters) differs. DIR/ai_tables.txt lists each
// table's unconverted leaves, error amplitudes and strike rates.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "aisearch.h"

namespace fs = std::filesystem;

// Keeps or rebuilds a cached set of shot tables, judged by a 16-byte header and the exact file
// length. main gets the key from CacheKey and lets CacheMatches compare it with the stored one; on
// a mismatch, or with --force, AISearchTables fills a result that Report turns into text and
// AIEncodeTable into binary images. The binary is written under a temporary name and renamed after
// both files are complete, so a failed run leaves the previous tables in place.
static const char kMagic[8] = {'P', 'V', 'A', 'I', 'T', 'B', 'L', '1'};

static uint64_t CacheKey()
{
    // Continues from the physics fingerprint with FNV-1a steps (xor a byte, multiply by the 64-bit
    // prime) instead of starting at the usual offset basis, so one number depends on both the
    // physics and the parameters.
    uint64_t h = AIPhysicsFingerprint();
    std::string p = AISearchParameters();
    for (unsigned char c : p) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

static bool CacheMatches(const std::string& file, uint64_t key)
{
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    char magic[8];
    uint64_t stored = 0;
    // The && chain stops at the first short read, so neither magic nor stored is compared unless
    // it was read in full. The key is compared in the machine's own byte order, the same way main
    // writes it.
    bool ok = std::fread(magic, 8, 1, f) == 1 && std::memcmp(magic, kMagic, 8) == 0 &&
              std::fread(&stored, 8, 1, f) == 1 && stored == key;
    std::fseek(f, 0, SEEK_END);
    // 16 is the 8 magic bytes plus the 8 key bytes. A file cut short or with extra bytes fails
    // here even when its header matches, and so does an ftell error, which gives -1.
    ok = ok && std::ftell(f) == static_cast<long>(16 + AI_NUM_TABLES * AI_FILE_SIZE);
    std::fclose(f);
    return ok;
}

static void Append(std::string* s, long v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, " %ld", v);
    *s += buf;
}

static std::string Report(const AISearchResult& r)
{
    std::string s;
    char buf[128];
    for (int t = 0; t < AI_NUM_TABLES; t++) {
        std::snprintf(buf, sizeof buf, "%s table %d\n", aAIFiles[t].fileName, t);
        s += buf;
        s += "  noise";
        for (int k = 0; k < AI_NUM_SKILLS; k++)
            Append(&s, r.tables[t].noise[k]);
        s += "\n  strike rate per mille";
        for (int k = 0; k < AI_NUM_SKILLS; k++)
            Append(&s, r.strikeRate[t][k]);
        std::snprintf(buf, sizeof buf, "\n  unconverted leaves (%zu):", r.unconverted[t].size());
        s += buf;
        for (short leave : r.unconverted[t]) {
            // Going through u16 first stops sign extension: a leave stored as -1 prints as ffff,
            // not ffffffff.
            std::snprintf(buf, sizeof buf, " %04x", static_cast<unsigned>(static_cast<u16>(leave)));
            s += buf;
        }
        s += "\n";
    }
    return s;
}

int main(int argc, char** argv)
{
    std::string cache;
    // sysconf can give -1, and atoi gives 0 for text that is not a number; the clamp below turns
    // both into one worker.
    int workers = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    bool force = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--cache" && i + 1 < argc)
            cache = argv[++i];
        else if (a == "--workers" && i + 1 < argc)
            workers = std::atoi(argv[++i]);
        else if (a == "--force")
            force = true;
        else {
            std::fprintf(stderr, "usage: aisearch --cache DIR [--workers N] [--force]\n");
            return 2;
        }
    }
    if (cache.empty()) {
        std::fprintf(stderr, "aisearch: --cache DIR is required\n");
        return 2;
    }
    if (workers < 1)
        workers = 1;
    std::error_code ec;
    fs::create_directories(cache, ec);
    const std::string file = cache + "/ai_tables.bin";
    const uint64_t key = CacheKey();
    if (!force && CacheMatches(file, key)) {
        std::printf("aisearch: tables up to date (key %016llx)\n", static_cast<unsigned long long>(key));
        return 0;
    }
    auto start = std::chrono::steady_clock::now();
    static AISearchResult result;
    std::string error;
    if (!AISearchTables(workers, cache, &result, &error)) {
        std::fprintf(stderr, "aisearch: %s\n", error.c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string report = Report(result);
    std::string tmp = file + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(kMagic, 8, 1, f) == 1 && std::fwrite(&key, 8, 1, f) == 1;
    // ok in the loop condition ends the writing at the first failure, and also skips it altogether
    // when the file did not open.
    for (int t = 0; ok && t < AI_NUM_TABLES; t++) {
        std::vector<u8> image = AIEncodeTable(result.tables[t]);
        ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    }
    if (f)
        ok = std::fclose(f) == 0 && ok;
    // The text file is opened only once the binary has been written and closed without error;
    // otherwise r is null, which makes ok false on the next line.
    FILE* r = ok ? std::fopen((cache + "/ai_tables.txt").c_str(), "wb") : nullptr;
    ok = r && std::fwrite(report.data(), 1, report.size(), r) == report.size();
    if (r)
        ok = std::fclose(r) == 0 && ok;
    // The rename comes last because the new key becomes visible to CacheMatches with it; any
    // earlier failure leaves the old key, so the next run searches again.
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::fprintf(stderr, "aisearch: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("%saisearch: searched in %.1f s with %d workers (key %016llx)\n", report.c_str(), seconds, workers,
                static_cast<unsigned long long>(key));
    return 0;
}

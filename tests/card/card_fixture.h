// A card folder per test, and an independent reader and writer of ".gci" files written from the
// file layout (it shares no code with the card library).
#pragma once
#include "card/card.h"
#include "card/cardtest.h"
#include "pc/pcconfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace cardtest {

namespace fs = std::filesystem;

// A card file in memory: a 64-byte header, then the data. The defaults describe a one-block file,
// so a test sets only the fields it is about. ParseGci fills every field and BuildGci writes them
// all back, including the two padding values.
struct Gci {
    std::string game = "PVBE";
    std::string maker = "00";
    unsigned bannerFormat = 0;
    std::string name;
    unsigned time = 0;
    unsigned iconAddr = 0xFFFFFFFF;
    unsigned iconFormat = 0;
    unsigned iconSpeed = 0;
    unsigned permissions = 4;
    unsigned copies = 0;
    unsigned firstBlock = 5;
    unsigned blocks = 1;
    unsigned commentAddr = 0xFFFFFFFF;
    unsigned pad1 = 0xFF;
    unsigned pad2 = 0xFFFF;
    std::vector<unsigned char> data;  // blocks * 8192 bytes
};

// Header numbers are big-endian, so they are put together byte by byte whatever the host's order:
// 00 00 20 00 reads as 0x2000 = 8192.
inline unsigned Be32(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
inline unsigned Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

// A file that cannot be opened gives an empty vector, which ParseGci then refuses as too short.
inline std::vector<unsigned char> Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline bool ParseGci(const std::vector<unsigned char>& f, Gci* g)
{
    // Only the header's length is checked, and g stays untouched on failure. A data part that
    // disagrees with the block count still parses, so a test can compare the two itself.
    if (f.size() < 64)
        return false;
    g->game.assign(reinterpret_cast<const char*>(&f[0]), 4);
    g->maker.assign(reinterpret_cast<const char*>(&f[4]), 2);
    g->pad1 = f[6];
    g->bannerFormat = f[7];
    // A name that fills all 32 bytes has no terminator, so the search for its end stops at 32.
    g->name.assign(reinterpret_cast<const char*>(&f[8]), strnlen(reinterpret_cast<const char*>(&f[8]), 32));
    g->time = Be32(&f[0x28]);
    g->iconAddr = Be32(&f[0x2C]);
    g->iconFormat = Be16(&f[0x30]);
    g->iconSpeed = Be16(&f[0x32]);
    g->permissions = f[0x34];
    g->copies = f[0x35];
    g->firstBlock = Be16(&f[0x36]);
    g->blocks = Be16(&f[0x38]);
    g->pad2 = Be16(&f[0x3A]);
    g->commentAddr = Be32(&f[0x3C]);
    g->data.assign(f.begin() + 64, f.end());
    return true;
}

inline std::vector<unsigned char> BuildGci(const Gci& g)
{
    // The block count sets the size, not the data: 1 block gives 64 + 8192 = 8256 bytes, all zero
    // until written.
    std::vector<unsigned char> f(64 + static_cast<size_t>(g.blocks) * 8192, 0);
    // Storing into a byte keeps the low 8 bits of each shift, so 0x12345678 is written as 12 34 56
    // 78.
    auto put32 = [&](size_t at, unsigned v) {
        f[at] = v >> 24;
        f[at + 1] = v >> 16;
        f[at + 2] = v >> 8;
        f[at + 3] = v;
    };
    auto put16 = [&](size_t at, unsigned v) {
        f[at] = v >> 8;
        f[at + 1] = v;
    };
    // These copies read exactly 4 and 2 bytes, so game and maker must be at least that long.
    std::memcpy(&f[0], g.game.data(), 4);
    std::memcpy(&f[4], g.maker.data(), 2);
    f[6] = g.pad1;
    f[7] = g.bannerFormat;
    // A longer name is cut at 32 bytes; a shorter one is followed by the zeros already there.
    std::memcpy(&f[8], g.name.data(), std::min<size_t>(g.name.size(), 32));
    put32(0x28, g.time);
    put32(0x2C, g.iconAddr);
    put16(0x30, g.iconFormat);
    put16(0x32, g.iconSpeed);
    f[0x34] = g.permissions;
    f[0x35] = g.copies;
    put16(0x36, g.firstBlock);
    put16(0x38, g.blocks);
    put16(0x3A, g.pad2);
    put32(0x3C, g.commentAddr);
    // Short data leaves zeros up to the end of the last block, and data beyond the block count is
    // cut off.
    std::copy(g.data.begin(), g.data.begin() + std::min(g.data.size(), f.size() - 64), f.begin() + 64);
    return f;
}

class CardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("cardtest_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A stopped run may have left a folder of the same name, and its files would show up in
        // this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The configuration is shared by the whole process, so the old folder is kept for TearDown
        // to restore.
        saved_ = PCGetConfig().cardDir;
        PCGetConfig().cardDir = dir_.string();
        CARDTestReset();
        CARDTestSetClock(700000000);
    }
    void TearDown() override
    {
        CARDTestReset();
        PCGetConfig().cardDir = saved_;
        // With an error code the clean-up calls report failure without throwing out of TearDown.
        std::error_code ec;
        // A test may have taken rights away from the folder. Without them back, its files could
        // not be removed.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    // Every file of the folder with its bytes.
    std::map<std::string, std::vector<unsigned char>> Snapshot() const
    {
        // The map is ordered by file name, so two snapshots compare equal whatever order the
        // directory lists its files in.
        std::map<std::string, std::vector<unsigned char>> files;
        if (fs::exists(dir_)) {
            for (const auto& e : fs::directory_iterator(dir_))
                files[e.path().filename().string()] = Slurp(e.path());
        }
        return files;
    }
    // The host file holding the card file `name` (empty when none).
    fs::path HostFileOf(const std::string& name) const
    {
        // The name is matched against the header inside each file, as the host's file name may
        // differ from it. Files that do not parse are passed over.
        for (const auto& e : fs::directory_iterator(dir_)) {
            Gci g;
            if (e.path().extension() == ".gci" && ParseGci(Slurp(e.path()), &g) && g.name == name)
                return e.path();
        }
        return {};
    }
    void WriteHost(const std::string& file, const std::vector<unsigned char>& bytes) const
    {
        // Opening for output empties an existing file, so the result holds exactly these bytes,
        // well-formed or not.
        std::ofstream out(dir_ / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir_;
    std::string saved_;
};

}  // namespace cardtest

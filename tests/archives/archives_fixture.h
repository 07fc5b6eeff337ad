// Shared fixture for the archive tests: small archives built in memory with the writer,
// opened memory-resident or from a temporary disc folder through the disc file system (the
// outside file system of the reader), every error callback recorded.
#pragma once
#include "GCN/dlfs.h"
#include "dvd/dvd.h"
#include "pc/pcconfig.h"
#include "rwcore.h"
#include "archive/fucuse.h"
#include "archive/fucwrite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct FucError {
    void* where;
    int code;
};

inline std::vector<FucError>& FucErrors()
{
    static std::vector<FucError> errors;
    return errors;
}

inline void RecordFucError(void* where, FUCERROR code, ...) { FucErrors().push_back({where, static_cast<int>(code)}); }

inline std::vector<u8> Bytes(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

// Deterministic bytes that do not compress.
inline std::vector<u8> Noise(size_t n, u32 seed = 1)
{
    std::vector<u8> v(n);
    for (auto& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<u8>(seed >> 24);
    }
    return v;
}

inline std::vector<u8> MakeArchive(const std::vector<FUCWriteMember>& members)
{
    std::vector<u8> image;
    std::string error;
    EXPECT_TRUE(FUCWriteArchive(members, 9, &image, &error)) << error;
    return image;
}

inline void PutLE32(std::vector<u8>* v, size_t at, u32 x)
{
    for (int i = 0; i < 4; i++)
        (*v)[at + i] = static_cast<u8>(x >> (8 * i));
}

inline u32 GetLE32(const std::vector<u8>& v, size_t at)
{
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<u32>(v[at + 3]) << 24);
}

class FucTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = *RwOsGetFileInterface();
        savedMemory_ = *RwOsGetMemoryInterface();
        FucErrors().clear();
        FUCSetErrorCallback(RecordFucError);
        FUCSetLoadDisplay(nullptr);
        FUCSetFileBuffer(nullptr, 0);
        dir_ =
            std::filesystem::temp_directory_path() / ("fuctest_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        savedDisc_ = PCGetConfig().discDir;
        PCGetConfig().discDir = dir_.string();
        DVDTestSetSynchronous(TRUE);
        static int instance;
        _rwDolphinFSOpen(&instance, 0, 48);
    }
    void TearDown() override
    {
        if (pFUCTOC)
            FUCClose();
        for (u8* image : registered_)
            FUCRegisterMemoryImage(image, 0);
        registered_.clear();
        FUCSetFileBuffer(nullptr, 0);
        FUCSetErrorCallback(nullptr);
        FUCSetLoadDisplay(nullptr);
        *RwOsGetMemoryInterface() = savedMemory_;
        EXPECT_EQ(RwOsGetFileInterface()->rwfopen, dlFopen) << "file functions not restored";
        _rwDolphinFSClose(nullptr, 0, 48);
        *RwOsGetFileInterface() = saved_;
        PCGetConfig().discDir = savedDisc_;
        DVDTestUseDefaultMode();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Opens an image held in memory.
    bool OpenImage(std::vector<u8>* image, int matchFullPath = 0)
    {
        // The reader records a handful of images: the previous one is forgotten (an archive
        // that is open keeps its length in its record).
        for (u8* previous : registered_)
            FUCRegisterMemoryImage(previous, 0);
        registered_.clear();
        FUCRegisterMemoryImage(image->data(), static_cast<unsigned int>(image->size()));
        registered_.push_back(image->data());
        return FUCOpen(reinterpret_cast<char*>(image->data()), matchFullPath, 1) != 0;
    }

    // Frees the reader's slot of an image registered by OpenImage.
    void ForgetImage(std::vector<u8>* image) { FUCRegisterMemoryImage(image->data(), 0); }

    std::string WriteFile(const std::string& name, const std::vector<u8>& data)
    {
        std::string path = (dir_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }

    // Opens an image written to the disc folder, through the disc file system.
    bool OpenFile(const std::vector<u8>& image, const char* name = "GCNFUCS/TEST.FUC")
    {
        std::filesystem::create_directories(dir_ / "GCNFUCS");
        WriteFile(name, image);
        return FUCOpen(const_cast<char*>(name), 0, 0) != 0;
    }

    RwFileFunctions* io() { return RwOsGetFileInterface(); }

    std::vector<int> Codes() const
    {
        std::vector<int> c;
        for (const FucError& e : FucErrors())
            c.push_back(e.code);
        return c;
    }

    std::vector<u8*> registered_;
    RwFileFunctions saved_;
    RwMemoryFunctions savedMemory_;
    std::filesystem::path dir_;
    std::string savedDisc_;
};

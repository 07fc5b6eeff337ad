// The stand-in disc generator's builder interface. A builder turns one manifest line (a member
// of an archive, or a plain disc file) into bytes. Builders register themselves:
//
//     static bool BuildThing(const MkRequest& req, std::vector<u8>* out, std::string* error);
//     MKDISC_BUILDER("thing", BuildThing);
//
// and manifests name them: `ART/COMMON/THING.DDS  thing  size=64 colour=#ff8000`.
// A builder must be deterministic: the same request gives the same bytes on every run.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "types.h"

struct MkParams {
    std::map<std::string, std::string> values;

    bool Has(const std::string& key) const { return values.count(key) != 0; }
    std::string Get(const std::string& key, const std::string& fallback = "") const;
    long GetInt(const std::string& key, long fallback = 0) const;
    double GetFloat(const std::string& key, double fallback = 0.0) const;
};

struct MkRequest {
    std::string target;  // "GCNFUCS/MAINMENU.FUC", "resident/ARIALBD4" or the disc path of a plain file
    std::string member;  // the member's path as the manifest gives it ("ART/INTRO/BGTILE.DDS"), or the disc path
    MkParams params;
    std::string manifest;   // manifest file and line, for messages
    std::string sourceDir;  // tools/mkdisc (data files a builder may read live under it)
};

typedef bool (*MkBuilderFunc)(const MkRequest& req, std::vector<u8>* out, std::string* error);

// Registers a builder under a name; returns true (for static registration).
bool MkRegisterBuilder(const char* name, MkBuilderFunc fn);
MkBuilderFunc MkFindBuilder(const std::string& name);
std::vector<std::string> MkBuilderNames();

#define MKDISC_CONCAT2(a, b) a##b
#define MKDISC_CONCAT(a, b) MKDISC_CONCAT2(a, b)
#define MKDISC_BUILDER(name, fn)                                                                                       \
    static const bool MKDISC_CONCAT(sMkBuilderRegistered_, __LINE__) = MkRegisterBuilder((name), (fn))

// Helpers for builders.
void MkPutBE16(std::vector<u8>* out, u16 v);
void MkPutBE32(std::vector<u8>* out, u32 v);
void MkPutLE16(std::vector<u8>* out, u16 v);
void MkPutLE32(std::vector<u8>* out, u32 v);

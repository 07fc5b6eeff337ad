// The stand-in disc generator's builder interface. A builder turns one manifest line (a member
// of an archive, or a plain disc file) into bytes. Builders register themselves with the keys
// their manifest lines may carry:
//
//     static bool BuildThing(const MkRequest& req, std::vector<u8>* out, std::string* error);
//     MKDISC_BUILDER("thing", BuildThing, "size=int colour=colour kind=flat|round");
//
// and manifests name them: `ART/COMMON/THING.DDS  thing  size=64 colour=#ff8000`. A key the
// builder does not declare, or a value not of its kind, fails the disc build at that manifest
// line; a builder that reads a key it did not declare stops the build too. A builder without
// keys leaves the list out: `MKDISC_BUILDER("plain", BuildPlain);`.
//
// Kinds: int (decimal or 0x hex), number, colour (#rrggbb), flag (0 or 1), text (anything),
// rows (numbers: "1,2;3,4"), or the allowed words themselves (a|b|c).
// A builder must be deterministic: the same request gives the same bytes on every run.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "imagekit.h"
#include "types.h"

struct MkKey {
    std::string name;
    std::string kind;                // int, number, colour, flag, text, rows; empty for a word list
    std::vector<std::string> words;  // the allowed values of a word list
};

struct MkParams {
    std::map<std::string, std::string> values;
    const std::vector<MkKey>* declared = nullptr;  // the builder's keys; reading another one stops the build
    std::string builder;                           // its name, for that message

    bool Has(const std::string& key) const;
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

struct MkBuilder {
    MkBuilderFunc fn = nullptr;
    std::vector<MkKey> keys;
    std::string keyError;  // a declaration that does not parse; reported when the builder is used
};

// Registers a builder under a name with its keys ("name=kind ..."); returns true (for static
// registration).
bool MkRegisterBuilder(const char* name, MkBuilderFunc fn, const char* keys = "");
const MkBuilder* MkFindBuilder(const std::string& name);
std::vector<std::string> MkBuilderNames();
// Checks one `key=value` of a manifest line against the builder's keys; false with a message
// ("unknown key ...", "... is not a colour") otherwise.
bool MkCheckParam(const MkBuilder& builder, const std::string& key, const std::string& value, std::string* error);
// The keys as the declaration gives them, for messages and --list-builders.
std::string MkDescribeKeys(const MkBuilder& builder);

#define MKDISC_CONCAT2(a, b) a##b
#define MKDISC_CONCAT(a, b) MKDISC_CONCAT2(a, b)
#define MKDISC_BUILDER(name, ...)                                                                                      \
    static const bool MKDISC_CONCAT(sMkBuilderRegistered_, __LINE__) = MkRegisterBuilder((name), __VA_ARGS__)

// Picture designs: painters in C++ that the `texture` (DDS) and `picture` (BMP) builders run
// for `design=NAME`. The image arrives sized by `size=WxH` (empty without it: the design then
// sizes it); a `draw=` script runs after the design. A design reads no keys of its own (the
// builders' keys are size, design and draw): a variant is another design.
//
//     static bool DrawThing(const MkRequest& req, MkImage* image, std::string* error);
//     MKDISC_DESIGN("thing", DrawThing);
typedef bool (*MkDesignFunc)(const MkRequest& req, MkImage* image, std::string* error);
bool MkRegisterDesign(const char* name, MkDesignFunc fn);
MkDesignFunc MkFindDesign(const std::string& name);
std::vector<std::string> MkDesignNames();
#define MKDISC_DESIGN(name, fn)                                                                                        \
    static const bool MKDISC_CONCAT(sMkDesignRegistered_, __LINE__) = MkRegisterDesign((name), (fn))

// Helpers for builders.
// A colour parameter (#rrggbb or #rrggbbaa); fallback when absent, false with a message when malformed.
bool MkGetColour(const MkParams& params, const std::string& key, const MkColour& fallback, MkColour* out,
                 std::string* error);
void MkPutBE16(std::vector<u8>* out, u16 v);
void MkPutBE32(std::vector<u8>* out, u32 v);
void MkPutLE16(std::vector<u8>* out, u16 v);
void MkPutLE32(std::vector<u8>* out, u32 v);

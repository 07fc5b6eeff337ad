/*
 * Holds two tables keyed by name, one of builders and one of designs, which registration calls
 * fill and find calls read. A builder registers with a text declaration of its keys, parsed on the
 * spot into MkKey entries. MkCheckParam tests a value against those entries, and the MkParams
 * getters end the program when a builder reads a key outside them, so one declaration binds both
 * sides. The getters convert text without reporting errors, so values need MkCheckParam first. The
 * MkPut functions stand apart and append integers to a byte vector in a fixed byte order.
 */
#include "mkdisc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

// A function-local static is built on the first call, so registrations that run during the static
// initialization of other sources find the map ready whatever their order.
static std::map<std::string, MkBuilder>& Builders()
{
    static std::map<std::string, MkBuilder> builders;
    return builders;
}

// A kind outside this list is taken as a choice of words, so "shape=flat" allows only flat. A new
// kind needs a branch in MkCheckParam too; without one its values are compared with an empty word
// list and refused.
static const char* const kKinds[] = {"int", "number", "colour", "flag", "text", "rows"};

// "size=int kind=flat|round": one MkKey a word; false with a message on a malformed declaration.
static bool ParseKeys(const std::string& text, std::vector<MkKey>* keys, std::string* error)
{
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        size_t eq = word.find('=');
        // Catches "=int", "size" and "size=" in turn.
        if (eq == 0 || eq == std::string::npos || eq + 1 == word.size()) {
            *error = "key declaration \"" + word + "\" is not name=kind";
            return false;
        }
        MkKey key;
        key.name = word.substr(0, eq);
        std::string kind = word.substr(eq + 1);
        for (const MkKey& k : *keys)
            if (k.name == key.name) {
                *error = "key " + key.name + " is declared twice";
                return false;
            }
        for (const char* known : kKinds)
            if (kind == known)
                key.kind = kind;
        if (key.kind.empty()) {
            std::istringstream words(kind);
            std::string w;
            while (std::getline(words, w, '|')) {
                if (w.empty()) {
                    *error = "key " + key.name + " has an empty word in " + kind;
                    return false;
                }
                key.words.push_back(w);
            }
        }
        keys->push_back(key);
    }
    return true;
}

// A bad declaration does not fail here: keys ends up empty, the message waits in keyError, and the
// result is still true. Registering a name again replaces its function and keys.
bool MkRegisterBuilder(const char* name, MkBuilderFunc fn, const char* keys)
{
    MkBuilder& b = Builders()[name];
    b.fn = fn;
    b.keys.clear();
    if (!ParseKeys(keys ? keys : "", &b.keys, &b.keyError))
        b.keys.clear();
    return true;
}

// The pointer aims into the map, whose nodes stay put when more builders are added, so it remains
// valid after later registrations.
const MkBuilder* MkFindBuilder(const std::string& name)
{
    auto it = Builders().find(name);
    return it == Builders().end() ? nullptr : &it->second;
}

std::vector<std::string> MkBuilderNames()
{
    std::vector<std::string> names;
    for (const auto& b : Builders())
        names.push_back(b.first);
    return names;
}

std::string MkDescribeKeys(const MkBuilder& builder)
{
    std::string text;
    for (const MkKey& k : builder.keys) {
        if (!text.empty())
            text += " ";
        text += k.name + "=";
        if (!k.kind.empty())
            text += k.kind;
        for (size_t i = 0; i < k.words.size(); i++)
            text += (i ? "|" : "") + k.words[i];
    }
    return text.empty() ? "none" : text;
}

// strtol leaves end on the first unread character, so only text read to its end passes: "12px"
// stops at p. Empty text would pass that test, hence the check before it. Base 0 also takes "0x10"
// as 16 and "010" as 8, matching GetInt.
static bool WholeInt(const std::string& v)
{
    if (v.empty())
        return false;
    char* end = nullptr;
    std::strtol(v.c_str(), &end, 0);
    return *end == 0;
}

static bool WholeNumber(const std::string& v)
{
    if (v.empty())
        return false;
    char* end = nullptr;
    std::strtod(v.c_str(), &end);
    return *end == 0;
}

static bool IsColour(const std::string& v)
{
    if (v.size() != 7 || v[0] != '#')
        return false;
    // The cast is needed because isxdigit is undefined for negative char values.
    for (size_t i = 1; i < v.size(); i++)
        if (!std::isxdigit(static_cast<unsigned char>(v[i])))
            return false;
    return true;
}

// "x,y;x,y;...": every field a number; an empty row is allowed only at the end ("1,2;").
static bool IsRows(const std::string& v)
{
    std::istringstream rows(v);
    std::string row;
    bool any = false;
    while (std::getline(rows, row, ';')) {
        std::istringstream fields(row);
        std::string f;
        while (std::getline(fields, f, ','))
            if (!WholeNumber(f))
                return false;
        // getline yields no field after a trailing comma, so without the back() test "1," would
        // look like the single field 1. An empty row has no field that could fail above, so ";" is
        // caught here.
        if (row.empty() || row.back() == ',')
            return false;
        any = true;
    }
    return any;
}

bool MkCheckParam(const MkBuilder& builder, const std::string& key, const std::string& value, std::string* error)
{
    for (const MkKey& k : builder.keys) {
        if (k.name != key)
            continue;
        bool ok = false;
        std::string expected;
        if (k.kind == "int")
            ok = WholeInt(value), expected = "an int";
        else if (k.kind == "number")
            ok = WholeNumber(value), expected = "a number";
        else if (k.kind == "colour")
            ok = IsColour(value), expected = "a colour (#rrggbb)";
        else if (k.kind == "flag")
            ok = value == "0" || value == "1", expected = "a flag (0 or 1)";
        else if (k.kind == "rows")
            ok = IsRows(value), expected = "rows of numbers (1,2;3,4)";
        else if (k.kind == "text")
            ok = true;
        else {
            expected = "one of";
            for (const std::string& w : k.words) {
                ok = ok || value == w;
                expected += " " + w;
            }
        }
        if (!ok)
            *error = key + "=\"" + value + "\" is not " + expected;
        return ok;
    }
    *error = "unknown key \"" + key + "\" (keys: " + MkDescribeKeys(builder) + ")";
    return false;
}

// A builder reading a key it did not declare is a fault of the builder, whatever the manifest says.
static void CheckDeclared(const MkParams& params, const std::string& key)
{
    // A null declared switches the check off.
    if (!params.declared)
        return;
    for (const MkKey& k : *params.declared)
        if (k.name == key)
            return;
    std::fprintf(stderr, "mkdisc: builder %s reads key \"%s\", which its MKDISC_BUILDER line does not declare\n",
                 params.builder.c_str(), key.c_str());
    std::exit(1);
}

bool MkParams::Has(const std::string& key) const
{
    CheckDeclared(*this, key);
    return values.count(key) != 0;
}

static std::map<std::string, MkDesignFunc>& Designs()
{
    static std::map<std::string, MkDesignFunc> designs;
    return designs;
}

bool MkRegisterDesign(const char* name, MkDesignFunc fn)
{
    Designs()[name] = fn;
    return true;
}

MkDesignFunc MkFindDesign(const std::string& name)
{
    auto it = Designs().find(name);
    return it == Designs().end() ? nullptr : it->second;
}

std::vector<std::string> MkDesignNames()
{
    std::vector<std::string> names;
    for (const auto& d : Designs())
        names.push_back(d.first);
    return names;
}

// A missing key is no error: out keeps the fallback and the result is true. Only a value that is
// present and does not parse gives false.
bool MkGetColour(const MkParams& params, const std::string& key, const MkColour& fallback, MkColour* out,
                 std::string* error)
{
    *out = fallback;
    if (!params.Has(key))
        return true;
    if (MkParseColour(params.Get(key), out))
        return true;
    *error = key + " must be #rrggbb or #rrggbbaa";
    return false;
}

std::string MkParams::Get(const std::string& key, const std::string& fallback) const
{
    CheckDeclared(*this, key);
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

// The fallback serves only a missing key; a present value without digits gives 0.
long MkParams::GetInt(const std::string& key, long fallback) const
{
    CheckDeclared(*this, key);
    auto it = values.find(key);
    return it == values.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 0);
}

double MkParams::GetFloat(const std::string& key, double fallback) const
{
    CheckDeclared(*this, key);
    auto it = values.find(key);
    return it == values.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

void MkPutBE16(std::vector<u8>* out, u16 v)
{
    out->push_back(static_cast<u8>(v >> 8));
    out->push_back(static_cast<u8>(v));
}

// 0x12345678 is appended as 12 34 56 78, while MkPutLE32 gives 78 56 34 12.
void MkPutBE32(std::vector<u8>* out, u32 v)
{
    MkPutBE16(out, static_cast<u16>(v >> 16));
    MkPutBE16(out, static_cast<u16>(v));
}

void MkPutLE16(std::vector<u8>* out, u16 v)
{
    out->push_back(static_cast<u8>(v));
    out->push_back(static_cast<u8>(v >> 8));
}

void MkPutLE32(std::vector<u8>* out, u32 v)
{
    MkPutLE16(out, static_cast<u16>(v));
    MkPutLE16(out, static_cast<u16>(v >> 16));
}

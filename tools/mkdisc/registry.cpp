#include "mkdisc.h"

#include <cstdlib>

static std::map<std::string, MkBuilderFunc>& Builders()
{
    static std::map<std::string, MkBuilderFunc> builders;
    return builders;
}

bool MkRegisterBuilder(const char* name, MkBuilderFunc fn)
{
    Builders()[name] = fn;
    return true;
}

MkBuilderFunc MkFindBuilder(const std::string& name)
{
    auto it = Builders().find(name);
    return it == Builders().end() ? nullptr : it->second;
}

std::vector<std::string> MkBuilderNames()
{
    std::vector<std::string> names;
    for (const auto& b : Builders())
        names.push_back(b.first);
    return names;
}

std::string MkParams::Get(const std::string& key, const std::string& fallback) const
{
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

long MkParams::GetInt(const std::string& key, long fallback) const
{
    auto it = values.find(key);
    return it == values.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 0);
}

double MkParams::GetFloat(const std::string& key, double fallback) const
{
    auto it = values.find(key);
    return it == values.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

void MkPutBE16(std::vector<u8>* out, u16 v)
{
    out->push_back(static_cast<u8>(v >> 8));
    out->push_back(static_cast<u8>(v));
}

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

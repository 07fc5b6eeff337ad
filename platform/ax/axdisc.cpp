/*
 * Opens a disc path for reading under the configured disc directory. The exact spelling is tried
 * first; if that fails, the path is walked one component at a time and each is matched against the
 * directory listing without regard to case. The caller owns the returned stream and closes it.
 */
#include "ax/axdisc.h"

#include "pc/pcconfig.h"

#include <dirent.h>
#include <strings.h>
#include <string>

// Resolves one path component inside `dir` case-insensitively; empty when absent.
static std::string FindEntry(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::string();
    std::string found;
    while (dirent* e = readdir(d)) {
        // The first match in listing order wins when several names differ only by case.
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

std::FILE* AXHostOpenDiscFile(const char* path)
{
    if (!path)
        return nullptr;
    std::string rel = path;
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    // With an empty root, a leading slash would otherwise make the path absolute on the host.
    while (!rel.empty() && rel[0] == '/')
        rel.erase(0, 1);
    std::string root = PCGetConfig().discDir;
    std::string full = root.empty() ? rel : root + "/" + rel;
    if (std::FILE* f = std::fopen(full.c_str(), "rb"))
        return f;
    std::string at = root;
    size_t pos = 0;
    while (pos <= rel.size()) {
        size_t slash = rel.find('/', pos);
        std::string part = rel.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // Empty parts come from doubled or trailing slashes: "snd//a.spt" resolves "snd", then
        // "a.spt".
        if (!part.empty()) {
            std::string match = FindEntry(at, part);
            if (match.empty())
                return nullptr;
            at = at.empty() ? match : at + "/" + match;
        }
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
    }
    return std::fopen(at.c_str(), "rb");
}

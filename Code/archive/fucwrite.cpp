/*
 * Builds a whole archive image in memory: header, table of entries, then one zlib stream per
 * member in the same order. A first pass checks members and sizes the table; a second appends
 * packed data and fills in the entries. Paths are stored as given, so callers wanting the prefixed
 * upper-case form apply FUCStoredPath first.
 */
#include "archive/fucwrite.h"

#include "archive/fucuse.h"

#include <zlib.h>

#include <cstring>

static void PutLE32(std::vector<u8>* out, size_t at, u32 v)
{
    (*out)[at] = static_cast<u8>(v);
    (*out)[at + 1] = static_cast<u8>(v >> 8);
    (*out)[at + 2] = static_cast<u8>(v >> 16);
    (*out)[at + 3] = static_cast<u8>(v >> 24);
}

std::string FUCStoredPath(const std::string& relativePath)
{
    std::string s = "C:\\PINVALE\\";
    for (char c : relativePath) {
        if (c == '/')
            c = '\\';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        s += c;
    }
    return s;
}

// On failure out is left empty and error holds the reason; on success error is untouched.
bool FUCWriteArchive(const std::vector<FUCWriteMember>& members, int level, std::vector<u8>* out, std::string* error)
{
    out->clear();
    if (members.empty()) {
        *error = "an archive needs at least one member";
        return false;
    }
    size_t tocSize = 0;
    for (const FUCWriteMember& m : members) {
        if (m.path.empty() || m.path.size() > 255 || std::memchr(m.path.data(), 0, m.path.size())) {
            *error = "bad member path \"" + m.path + "\"";
            return false;
        }
        if (m.data.size() > 0x7fffffffu) {
            *error = "member too large: " + m.path;
            return false;
        }
        // An entry is two 32-bit fields plus the path and its terminator, rounded up to 4: a
        // 12-character path takes 8 + 16 = 24 bytes. The step at the end of the second loop must
        // match.
        tocSize += 8 + ((m.path.size() + 1 + FUC_TOC_ALIGNMENT - 1) & ~size_t(FUC_TOC_ALIGNMENT - 1));
    }
    // The zero fill supplies each path's terminator and padding.
    out->assign(FUC_HEADER_SIZE + tocSize, 0);
    std::memcpy(out->data(), FUC_HEADER_MAGIC, 4);
    std::memcpy(out->data() + 4, FUC_HEADER_VERSION, 2);
    (*out)[6] = FUC_TOC_ALIGNMENT;
    (*out)[7] = static_cast<u8>(level);
    PutLE32(out, 8, static_cast<u32>(members.size()));

    size_t entry = FUC_HEADER_SIZE;
    for (const FUCWriteMember& m : members) {
        size_t dataOffset = out->size();
        // Reserve the worst case, then trim to the size compress2 reports.
        uLongf packed = compressBound(static_cast<uLong>(m.data.size()));
        out->resize(dataOffset + packed);
        int err = compress2(out->data() + dataOffset, &packed, m.data.data(), static_cast<uLong>(m.data.size()), level);
        if (err != Z_OK) {
            *error = "compression failed for " + m.path;
            out->clear();
            return false;
        }
        out->resize(dataOffset + packed);
        if (out->size() > 0x7fffffffu) {
            *error = "archive too large";
            out->clear();
            return false;
        }
        // Written by offset, because resize may have moved the buffer.
        PutLE32(out, entry, static_cast<u32>(dataOffset));
        PutLE32(out, entry + 4, static_cast<u32>(m.data.size()));
        std::memcpy(out->data() + entry + 8, m.path.data(), m.path.size());
        entry += 8 + ((m.path.size() + 1 + FUC_TOC_ALIGNMENT - 1) & ~size_t(FUC_TOC_ALIGNMENT - 1));
    }
    // The total length is known only now.
    PutLE32(out, 12, static_cast<u32>(out->size()));
    return true;
}

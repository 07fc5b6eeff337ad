// fuc list FILE          one member path a line (as stored, drive dropped, '/' separators)
// fuc extract FILE DIR   every member under DIR at its stored path
// fuc pack DIR FILE      every file under DIR, stored upper-case as C:\PATH\UNDER\DIR
// A bad archive gives a message and exit status 1; bad usage 2.
#include "archive/fucuse.h"
#include "archive/fucwrite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Lists, unpacks and builds archives, one command per run. List and Extract share OpenArchive and
// then walk the global table of contents pFUCTOC, which the archive reader fills, and they close
// the archive when done. Extract also seeks to a member and takes its bytes from the global buffer
// pFUCFB. Pack does not use the reader: it gathers files in memory and hands them to the archive
// writer. This string carries the last reader error from the callback to the message in
// OpenArchive.
static const char* sCode = "";

static void ReportError(void*, FUCERROR code, ...)
{
    // Static because sCode keeps pointing at it after the callback returns; a later error
    // overwrites it.
    static char text[32];
    std::snprintf(text, sizeof(text), "error code %d", static_cast<int>(code));
    sCode = text;
}

static bool OpenArchive(const char* file)
{
    // Installed before the open so that an error raised while opening is already captured for the
    // message below.
    FUCSetErrorCallback(ReportError);
    if (!FUCOpen(const_cast<char*>(file), 0, 0)) {
        std::fprintf(stderr, "fuc: %s is not a readable .FUC archive (%s)\n", file, sCode);
        return false;
    }
    return true;
}

// The stored path without its leading separator.
static std::string MemberPath(u32 i)
{
    const char* p = pFUCTOC->path[i];
    while (*p == '/')
        p++;
    return p;
}

static int List(const char* file)
{
    if (!OpenArchive(file))
        return 1;
    for (u32 i = 0; i < pFUCTOC->entryCount; i++)
        std::printf("%s\n", MemberPath(i).c_str());
    FUCClose();
    return 0;
}

// Accepts a path only if it is non-empty and has no ".", ".." or empty component: "A/../B" and
// "A/" are both refused, the latter because a trailing separator yields an empty last part. It
// relies on MemberPath having stripped leading separators, as joining an absolute path to the
// output folder would discard that folder.
static bool SafePath(const std::string& path)
{
    if (path.empty())
        return false;
    for (const auto& part : fs::path(path))
        if (part == ".." || part == "." || part.empty())
            return false;
    return true;
}

// Stops at the first member that fails, leaving earlier files on disk, and still reaches FUCClose.
static int Extract(const char* file, const char* dir)
{
    if (!OpenArchive(file))
        return 1;
    int status = 0;
    for (u32 i = 0; i < pFUCTOC->entryCount && status == 0; i++) {
        std::string path = MemberPath(i);
        if (!SafePath(path)) {
            std::fprintf(stderr, "fuc: refusing member path \"%s\"\n", path.c_str());
            status = 1;
            break;
        }
        int err = FUCSeek(static_cast<int>(i));
        if (err != 0) {
            std::fprintf(stderr, "fuc: %s: cannot unpack %s (error code %d)\n", file, path.c_str(), err);
            status = 1;
            break;
        }
        fs::path out = fs::path(dir) / path;
        std::error_code ec;
        // The error code is not examined here: if the folder is missing, the stream fails to open
        // and the check after the write reports it.
        fs::create_directories(out.parent_path(), ec);
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        // pFUCFB is shared by successive seeks, so the member is written out before the next
        // FUCSeek.
        o.write(reinterpret_cast<const char*>(pFUCFB), static_cast<std::streamsize>(*pFUCTOC->unpackedSize[i]));
        if (!o) {
            std::fprintf(stderr, "fuc: cannot write %s\n", out.string().c_str());
            status = 1;
        }
    }
    FUCClose();
    return status;
}

static int Pack(const char* dir, const char* file)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // The error-code overload makes a missing folder return false instead of throwing.
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "fuc: %s is not a folder\n", dir);
        return 1;
    }
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(fs::relative(e.path(), dir));
    // Directory iteration has no defined order; sorting makes the member order repeatable and
    // settles which of two equal base names comes first.
    std::sort(files.begin(), files.end());
    std::vector<FUCWriteMember> members;
    std::set<std::string> bases;
    for (const fs::path& rel : files) {
        std::ifstream in(fs::path(dir) / rel, std::ios::binary);
        FUCWriteMember m;
        m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m.path = "C:\\";
        // Upper-cases ASCII letters only and turns separators round: "lanes/pin1.bmp" is stored as
        // "C:\LANES\PIN1.BMP", whose base name is "PIN1.BMP".
        for (char c : rel.generic_string())
            m.path += c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        std::string base = m.path.substr(m.path.find_last_of('\\') + 1);
        // A repeated base name only warns; the member is still packed.
        if (!bases.insert(base).second)
            std::fprintf(stderr, "fuc: warning: base name %s appears twice; the game finds only the first\n",
                         base.c_str());
        members.push_back(std::move(m));
    }
    std::vector<u8> image;
    std::string error;
    // The image is built in memory before the output is opened, so a failure here leaves an
    // existing FILE untouched.
    if (!FUCWriteArchive(members, FUC_COMPRESSION_LEVEL, &image, &error)) {
        std::fprintf(stderr, "fuc: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::fprintf(stderr, "fuc: cannot write %s\n", file);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return List(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0)
        return Extract(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0)
        return Pack(argv[2], argv[3]);
    std::fprintf(stderr, "usage: fuc list FILE | fuc extract FILE DIR | fuc pack DIR FILE\n");
    return 2;
}

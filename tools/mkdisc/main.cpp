// mkdisc: generates the stand-in disc from the manifests.
//
//   mkdisc --manifests DIR --disc OUTDIR [--resident-cpp FILE] [--source DIR] [--list-builders]
//
// manifests/GCNFUCS/<NAME>.txt  one archive, written to OUTDIR/GCNFUCS/<NAME>.FUC
// manifests/files/<any>.txt     plain disc files, one a line, by disc path
// manifests/resident/<NAME>.txt an archive compiled into the program as <name>_fuc
//
// A manifest line is `PATH BUILDER [key=value]...` (values may be "quoted"); `#` starts a
// comment; `include FILE` reads the lines of FILE (relative to the manifests folder) in place.
// Every archive is read back through the game's reader before it is written. Files in OUTDIR
// that no manifest produced are removed, and unchanged files are not rewritten.
#include "mkdisc.h"

#include "archive/fucuse.h"
#include "archive/fucwrite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

struct Line {
    std::string path;
    std::string builder;
    MkParams params;
    std::string where;
};

static std::string sManifestDir;

static bool Tokenise(const std::string& text, std::vector<std::string>* tokens, std::string* error)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            i++;
        if (i >= text.size() || text[i] == '#')
            break;
        std::string tok;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            if (text[i] == '"') {
                size_t close = text.find('"', i + 1);
                if (close == std::string::npos) {
                    *error = "unterminated quote";
                    return false;
                }
                tok += text.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                tok += text[i++];
            }
        }
        tokens->push_back(tok);
    }
    return true;
}

static bool ReadManifest(const fs::path& file, std::vector<Line>* lines, std::string* error, int depth = 0)
{
    if (depth > 8) {
        *error = file.string() + ": includes nested too deeply";
        return false;
    }
    std::ifstream in(file);
    if (!in) {
        *error = "cannot read " + file.string();
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        number++;
        std::string where = file.string() + ":" + std::to_string(number);
        std::vector<std::string> tokens;
        if (!Tokenise(text, &tokens, error)) {
            *error = where + ": " + *error;
            return false;
        }
        if (tokens.empty())
            continue;
        if (tokens[0] == "include") {
            if (tokens.size() != 2) {
                *error = where + ": include takes one file";
                return false;
            }
            if (!ReadManifest(fs::path(sManifestDir) / tokens[1], lines, error, depth + 1))
                return false;
            continue;
        }
        if (tokens.size() < 2) {
            *error = where + ": expected PATH BUILDER [key=value]...";
            return false;
        }
        Line line;
        line.path = tokens[0];
        line.builder = tokens[1];
        line.where = where;
        for (size_t t = 2; t < tokens.size(); t++) {
            size_t eq = tokens[t].find('=');
            if (eq == std::string::npos || eq == 0) {
                *error = where + ": parameter \"" + tokens[t] + "\" is not key=value";
                return false;
            }
            line.params.values[tokens[t].substr(0, eq)] = tokens[t].substr(eq + 1);
        }
        lines->push_back(line);
    }
    return true;
}

static bool Build(const std::string& target, const Line& line, const std::string& sourceDir, std::vector<u8>* out,
                  std::string* error)
{
    MkBuilderFunc fn = MkFindBuilder(line.builder);
    if (!fn) {
        *error = line.where + ": no builder \"" + line.builder + "\"";
        return false;
    }
    MkRequest req;
    req.target = target;
    req.member = line.path;
    req.params = line.params;
    req.manifest = line.where;
    req.sourceDir = sourceDir;
    out->clear();
    std::string why;
    if (!fn(req, out, &why)) {
        *error = line.where + ": " + line.builder + ": " + why;
        return false;
    }
    return true;
}

static std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

static std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Builds one archive image from its manifest lines.
static bool BuildArchive(const std::string& target, const std::vector<Line>& lines, const std::string& sourceDir,
                         std::vector<u8>* image, std::vector<FUCWriteMember>* members, std::string* error)
{
    std::set<std::string> bases;
    for (const Line& line : lines) {
        std::string base = Upper(BaseName(line.path));
        if (!bases.insert(base).second) {
            *error = line.where + ": base name " + base + " is already in " + target;
            return false;
        }
        FUCWriteMember m;
        m.path = FUCStoredPath(line.path);
        if (!Build(target, line, sourceDir, &m.data, error))
            return false;
        members->push_back(std::move(m));
    }
    return FUCWriteArchive(*members, FUC_COMPRESSION_LEVEL, image, error);
}

// Reads every member back through the game's reader.
static bool VerifyArchive(const std::string& target, const std::vector<u8>& image,
                          const std::vector<FUCWriteMember>& members, std::string* error)
{
    FUCRegisterMemoryImage(image.data(), static_cast<unsigned int>(image.size()));
    if (!FUCOpen(reinterpret_cast<char*>(const_cast<u8*>(image.data())), 0, 1)) {
        *error = target + ": the reader refuses the archive";
        return false;
    }
    bool ok = true;
    for (const FUCWriteMember& m : members) {
        void* f = _FUCfopen(m.path.c_str(), "rb");
        std::vector<u8> back(m.data.size() + 1);
        size_t got = f ? _FUCfread(back.data(), 1, back.size(), f) : 0;
        if (!f || got != m.data.size() || std::memcmp(back.data(), m.data.data(), got) != 0) {
            *error = target + ": " + m.path + " does not read back";
            ok = false;
        }
        if (f)
            _FUCfclose(f);
        if (!ok)
            break;
    }
    FUCClose();
    FUCRegisterMemoryImage(image.data(), 0);
    return ok;
}

static bool WriteIfChanged(const fs::path& path, const std::vector<u8>& data, std::string* error)
{
    std::error_code ec;
    if (fs::exists(path, ec) && fs::file_size(path, ec) == data.size()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<u8> old(data.size());
        if (in.read(reinterpret_cast<char*>(old.data()), static_cast<std::streamsize>(old.size())) && old == data)
            return true;
    }
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

static std::vector<u8> ResidentSource(const std::string& symbol, const std::vector<u8>& image)
{
    std::ostringstream s;
    s << "// Generated by mkdisc from its resident manifest. Do not edit.\n"
      << "#include \"archive/fucuse.h\"\n\n"
      << "alignas(32) unsigned char " << symbol << "[" << image.size() << "] = {";
    for (size_t i = 0; i < image.size(); i++) {
        if (i % 16 == 0)
            s << "\n   ";
        s << " " << static_cast<unsigned>(image[i]) << ",";
    }
    s << "\n};\n"
      << "extern const unsigned int " << symbol << "_length = " << image.size() << "u;\n\n"
      << "static const bool sRegistered = (FUCRegisterMemoryImage(" << symbol << ", " << image.size() << "u), true);\n";
    std::string text = s.str();
    return std::vector<u8>(text.begin(), text.end());
}

static std::vector<fs::path> SortedManifests(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(dir, ec))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".txt")
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

static std::string DiscRelative(std::string path)
{
    while (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        path.erase(0, 1);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

int main(int argc, char** argv)
{
    std::string discDir, residentCpp, sourceDir;
    bool list = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--manifests" && i + 1 < argc)
            sManifestDir = argv[++i];
        else if (a == "--disc" && i + 1 < argc)
            discDir = argv[++i];
        else if (a == "--resident-cpp" && i + 1 < argc)
            residentCpp = argv[++i];
        else if (a == "--source" && i + 1 < argc)
            sourceDir = argv[++i];
        else if (a == "--list-builders")
            list = true;
        else {
            std::fprintf(stderr, "usage: mkdisc --manifests DIR --disc OUTDIR [--resident-cpp FILE] [--source DIR]\n");
            return 2;
        }
    }
    if (list) {
        for (const std::string& n : MkBuilderNames())
            std::printf("%s\n", n.c_str());
        return 0;
    }
    if (sManifestDir.empty() || discDir.empty()) {
        std::fprintf(stderr, "mkdisc: --manifests and --disc are required\n");
        return 2;
    }
    if (sourceDir.empty())
        sourceDir = fs::path(sManifestDir).parent_path().string();

    std::string error;
    std::set<std::string> produced;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "mkdisc: %s\n", why.c_str());
        return 1;
    };

    // Archives on the disc.
    for (const fs::path& file : SortedManifests(fs::path(sManifestDir) / "GCNFUCS")) {
        std::string target = "GCNFUCS/" + Upper(file.stem().string()) + ".FUC";
        std::vector<Line> lines;
        std::vector<u8> image;
        std::vector<FUCWriteMember> members;
        if (!ReadManifest(file, &lines, &error) || !BuildArchive(target, lines, sourceDir, &image, &members, &error) ||
            !VerifyArchive(target, image, members, &error) ||
            !WriteIfChanged(fs::path(discDir) / target, image, &error))
            return fail(error);
        produced.insert(target);
    }

    // Plain disc files.
    for (const fs::path& file : SortedManifests(fs::path(sManifestDir) / "files")) {
        std::vector<Line> lines;
        if (!ReadManifest(file, &lines, &error))
            return fail(error);
        for (const Line& line : lines) {
            std::string target = DiscRelative(line.path);
            if (target.empty() || target.find("..") != std::string::npos)
                return fail(line.where + ": bad disc path");
            if (!produced.insert(target).second)
                return fail(line.where + ": " + target + " is produced twice");
            std::vector<u8> data;
            if (!Build(target, line, sourceDir, &data, &error) ||
                !WriteIfChanged(fs::path(discDir) / target, data, &error))
                return fail(error);
        }
    }

    // Archives compiled into the program (one generated source holds them all).
    std::vector<u8> residentText;
    for (const fs::path& file : SortedManifests(fs::path(sManifestDir) / "resident")) {
        std::string stem = file.stem().string();
        std::string target = "resident/" + Upper(stem);
        std::vector<Line> lines;
        std::vector<u8> image;
        std::vector<FUCWriteMember> members;
        if (!ReadManifest(file, &lines, &error) || !BuildArchive(target, lines, sourceDir, &image, &members, &error) ||
            !VerifyArchive(target, image, members, &error))
            return fail(error);
        std::string symbol = stem;
        for (char& c : symbol)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        std::vector<u8> text = ResidentSource(symbol + "_fuc", image);
        if (!residentText.empty())
            return fail("only one resident archive is supported: " + file.string());
        residentText = text;
    }
    if (!residentCpp.empty() && !WriteIfChanged(residentCpp, residentText, &error))
        return fail(error);

    // Whatever no manifest produced goes.
    std::error_code ec;
    std::vector<fs::path> stale;
    if (fs::is_directory(discDir, ec)) {
        for (const auto& e : fs::recursive_directory_iterator(discDir)) {
            if (!e.is_regular_file())
                continue;
            std::string rel = fs::relative(e.path(), discDir).generic_string();
            if (!produced.count(rel) && rel != ".stamp")
                stale.push_back(e.path());
        }
    }
    for (const fs::path& p : stale)
        fs::remove(p, ec);
    std::vector<u8> stamp;
    for (const std::string& p : produced) {
        stamp.insert(stamp.end(), p.begin(), p.end());
        stamp.push_back('\n');
    }
    if (!WriteIfChanged(fs::path(discDir) / ".stamp", stamp, &error))
        return fail(error);
    std::printf("mkdisc: %zu disc files in %s\n", produced.size(), discDir.c_str());
    return 0;
}

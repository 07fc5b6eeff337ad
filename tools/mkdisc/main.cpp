// mkdisc: generates the stand-in disc from the manifests.
//
//   mkdisc --manifests DIR --disc OUTDIR [--resident-cpp FILE] [--source DIR] [--list-builders]
//
// manifests/GCNFUCS/<NAME>.txt  one archive, written to OUTDIR/GCNFUCS/<NAME>.FUC
// manifests/files/<any>.txt     plain disc files, one a line, by disc path
// manifests/resident/<NAME>.txt an archive compiled into the program as <name>_fuc
//
// A manifest line is `PATH BUILDER [key=value]...` (values may be "quoted"), checked against the
// keys the builder declares; `#` starts a comment; `include shared/FILE.txt [VAR=value]...` reads
// the lines of a shared list in place, with each ${VAR} in them replaced.
// Every archive is read back through the game's reader before it is written. Files in OUTDIR
// that no manifest produced are removed, and unchanged files are not rewritten.
#include "mkdisc.h"

#include "archive/fucuse.h"
#include "archive/fucwrite.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

// Replaces each ${NAME} of a token with its value from `vars`, marking the names used.
static bool Substitute(std::string* text, const std::map<std::string, std::string>& vars, std::set<std::string>* used,
                       std::string* error)
{
    for (size_t at = 0; (at = text->find("${", at)) != std::string::npos;) {
        size_t close = text->find('}', at + 2);
        if (close == std::string::npos) {
            *error = "unterminated ${";
            return false;
        }
        std::string name = text->substr(at + 2, close - at - 2);
        auto it = vars.find(name);
        if (it == vars.end()) {
            *error = "${" + name + "} is not set by the include line";
            return false;
        }
        used->insert(name);
        text->replace(at, close - at + 1, it->second);
        at += it->second.size();
    }
    return true;
}

static bool IsVariableName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// `include shared/NAME.txt [VAR=value]...`: the file (under the manifests folder's shared/) and
// its variables; false with a message otherwise.
static bool ParseInclude(const std::vector<std::string>& tokens, std::string* file,
                         std::map<std::string, std::string>* vars, std::string* error)
{
    if (tokens.size() < 2) {
        *error = "include takes a file: include shared/NAME.txt [VAR=value]...";
        return false;
    }
    *file = tokens[1];
    const fs::path rel(*file);
    bool inShared = rel.is_relative() && file->rfind("shared/", 0) == 0 && rel.extension() == ".txt";
    for (const fs::path& part : rel)
        inShared = inShared && part != ".." && part != ".";
    if (!inShared) {
        *error = "include \"" + *file + "\": included lists live in shared/ and end in .txt";
        return false;
    }
    for (size_t t = 2; t < tokens.size(); t++) {
        size_t eq = tokens[t].find('=');
        std::string name = eq == std::string::npos ? tokens[t] : tokens[t].substr(0, eq);
        if (eq == std::string::npos || !IsVariableName(name)) {
            *error = "include variable \"" + tokens[t] + "\" is not NAME=value";
            return false;
        }
        if (!vars->emplace(name, tokens[t].substr(eq + 1)).second) {
            *error = "include variable " + name + " is given twice";
            return false;
        }
    }
    return true;
}

// Checks a member line's builder and parameters against the builder's declared keys.
static bool ParseMember(const std::vector<std::string>& tokens, Line* line, std::string* error)
{
    if (tokens.size() < 2) {
        *error = "expected PATH BUILDER [key=value]...";
        return false;
    }
    line->path = tokens[0];
    line->builder = tokens[1];
    const MkBuilder* builder = MkFindBuilder(line->builder);
    if (!builder) {
        *error = "no builder \"" + line->builder + "\"";
        return false;
    }
    if (!builder->keyError.empty()) {
        *error = "builder " + line->builder + " declares its keys wrongly: " + builder->keyError;
        return false;
    }
    for (size_t t = 2; t < tokens.size(); t++) {
        size_t eq = tokens[t].find('=');
        if (eq == std::string::npos || eq == 0) {
            *error = "parameter \"" + tokens[t] + "\" is not key=value";
            return false;
        }
        std::string key = tokens[t].substr(0, eq), value = tokens[t].substr(eq + 1);
        if (line->params.values.count(key)) {
            *error = "key " + key + " is given twice";
            return false;
        }
        if (!MkCheckParam(*builder, key, value, error)) {
            *error = line->builder + ": " + *error;
            return false;
        }
        line->params.values[key] = value;
    }
    return true;
}

// Reads one manifest (or an included list, with its variables) into `lines`. Messages name the
// file and line, and for an included list the line that included it.
static bool ReadManifest(const fs::path& file, std::vector<Line>* lines, std::string* error,
                         const std::map<std::string, std::string>& vars = {}, const std::string& from = "",
                         int depth = 0)
{
    const std::string suffix = from.empty() ? "" : " (included from " + from + ")";
    if (depth > 8) {
        *error = file.string() + suffix + ": includes nested too deeply";
        return false;
    }
    std::ifstream in(file);
    if (!in) {
        *error = "cannot read " + file.string() + suffix;
        return false;
    }
    std::set<std::string> used;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        number++;
        const std::string here = file.string() + ":" + std::to_string(number);
        const std::string where = here + suffix;
        std::vector<std::string> tokens;
        std::string why;
        bool ok = Tokenise(text, &tokens, &why);
        for (size_t t = 0; ok && t < tokens.size(); t++)
            ok = Substitute(&tokens[t], vars, &used, &why);
        if (ok && !tokens.empty() && tokens[0] == "include") {
            std::string name;
            std::map<std::string, std::string> inner;
            if (!ParseInclude(tokens, &name, &inner, &why)) {
                ok = false;
            } else {
                if (!ReadManifest(fs::path(sManifestDir) / name, lines, error, inner, here, depth + 1))
                    return false;
                continue;
            }
        }
        if (ok && tokens.empty())
            continue;
        Line line;
        line.where = where;
        if (!ok || !ParseMember(tokens, &line, &why)) {
            *error = where + ": " + why;
            return false;
        }
        lines->push_back(line);
    }
    for (const auto& v : vars)
        if (!used.count(v.first)) {
            *error = from + ": variable " + v.first + " is not used by " + file.string();
            return false;
        }
    return true;
}

static bool Build(const std::string& target, const Line& line, const std::string& sourceDir, std::vector<u8>* out,
                  std::string* error)
{
    const MkBuilder* builder = MkFindBuilder(line.builder);
    MkRequest req;
    req.target = target;
    req.member = line.path;
    req.params = line.params;
    req.params.declared = &builder->keys;
    req.params.builder = line.builder;
    req.manifest = line.where;
    req.sourceDir = sourceDir;
    out->clear();
    std::string why;
    if (!builder->fn(req, out, &why)) {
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
            std::printf("%-12s %s\n", n.c_str(), MkDescribeKeys(*MkFindBuilder(n)).c_str());
        for (const std::string& n : MkDesignNames())
            std::printf("design=%s\n", n.c_str());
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

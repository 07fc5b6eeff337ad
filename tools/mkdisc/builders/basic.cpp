// Builders that need no engine: placeholders, literal text, and copies of data files.
#include "mkdisc.h"

#include <fstream>
#include <iterator>

// A small text member that marks where a real builder will go.
static bool BuildPlaceholder(const MkRequest& req, std::vector<u8>* out, std::string*)
{
    std::string text = "placeholder for " + req.member + " in " + req.target + "\n";
    out->assign(text.begin(), text.end());
    return true;
}
MKDISC_BUILDER("placeholder", BuildPlaceholder);

// text=... : the member holds that text (\n in the value is a line break).
static bool BuildText(const MkRequest& req, std::vector<u8>* out, std::string*)
{
    std::string text = req.params.Get("text");
    for (size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;)
        text.replace(at, 2, "\n");
    out->assign(text.begin(), text.end());
    return true;
}
MKDISC_BUILDER("text", BuildText, "text=text");

// src=PATH : a copy of a file under tools/mkdisc.
static bool BuildCopy(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    std::string path = req.sourceDir + "/" + req.params.Get("src");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
MKDISC_BUILDER("copy", BuildCopy, "src=text");

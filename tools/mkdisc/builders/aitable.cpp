// The computer shot tables: `aitable table=K` packs table K (0..5) of the search result that
// aisearch keeps in the build tree (PINVALE_AI_TABLES: an 8-byte magic, the 8-byte cache key,
// then the six 18,292-byte table images in table order).
#include "mkdisc.h"

#include <fstream>
#include <iterator>

#include "shot/ai.h"

static bool BuildAITable(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    long table = req.params.GetInt("table", -1);
    if (table < 0 || table >= AI_NUM_TABLES) {
        *error = "table=0..5 required";
        return false;
    }
    std::ifstream in(PINVALE_AI_TABLES, std::ios::binary);
    std::vector<u8> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t head = 16;
    if (!in.eof() && !in.good())
        all.clear();
    if (all.size() != head + AI_NUM_TABLES * static_cast<size_t>(AI_FILE_SIZE) ||
        std::string(all.begin(), all.begin() + 8) != "PVAITBL1") {
        *error = std::string("no search result in ") + PINVALE_AI_TABLES + " (aisearch runs before mkdisc)";
        return false;
    }
    auto begin = all.begin() + head + table * AI_FILE_SIZE;
    out->assign(begin, begin + AI_FILE_SIZE);
    return true;
}
MKDISC_BUILDER("aitable", BuildAITable, "table=int");

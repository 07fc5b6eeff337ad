// Sound banks: the table (".spt") or the samples (".spd") of a synthesized bank, chosen by the
// disc path the manifest gives.
#include "mkdisc.h"

#include "sndsynth.h"

static bool BuildSoundBank(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    const std::vector<SynthBankInfo>& banks = SynthBanks();
    for (size_t i = 0; i < banks.size(); i++) {
        bool table = req.member == banks[i].table;
        if (!table && req.member != banks[i].samples)
            continue;
        std::vector<u8> spt, spd;
        if (!SynthWriteBank(static_cast<int>(i), &spt, &spd, error))
            return false;
        *out = table ? spt : spd;
        return true;
    }
    *error = "no synthesized bank has the path " + req.member;
    return false;
}
MKDISC_BUILDER("soundbank", BuildSoundBank);

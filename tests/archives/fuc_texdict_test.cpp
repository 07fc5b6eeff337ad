// FUCLoadTextureDictionary: the archive's first member as the current texture dictionary.
#include "rwcore.h"
#include "rwhost.h"
#include "archive/fucuse.h"
#include "archive/fucwrite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that the first member of an open archive can be loaded as the current texture dictionary,
// and that a failed load leaves the current one alone. The test starts the engine, streams an
// empty dictionary to memory and packs it into one archive, with a second archive holding filler
// bytes. It loads from the bad one first and then from the good one, and Record gathers the error
// codes in between.
std::vector<int> sCodes;
void Record(void*, FUCERROR code, ...) { sCodes.push_back(code); }

TEST(FucTextureDictionary, FirstMemberBecomesTheCurrentDictionary)
{
    ASSERT_TRUE(RwEngineSetBackend(rwBACKENDTRACE));
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    RwEngineOpenParams params = {nullptr};
    ASSERT_TRUE(RwEngineOpen(&params));
    ASSERT_TRUE(RwEngineStart());

    RwTexDictionary* written = RwTexDictionaryCreate();
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_TRUE(RwTexDictionaryStreamWrite(written, w));
    RwMemory mem;
    // Closing hands the written block over in mem; the bytes are copied out before RwFree releases
    // it.
    RwStreamClose(w, &mem);
    RwTexDictionaryDestroy(written);
    std::vector<u8> dict(mem.start, mem.start + mem.length);
    RwFree(mem.start);

    sCodes.clear();
    FUCSetErrorCallback(Record);
    RwTexDictionary* before = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(before);
    std::vector<u8> image, bad;
    std::string error;
    ASSERT_TRUE(FUCWriteArchive({{"C:\\TXD.TXD", dict}}, 9, &image, &error));
    // The archive itself is valid, so FUCOpen succeeds and the error comes from reading the member
    // as a dictionary.
    ASSERT_TRUE(FUCWriteArchive({{"C:\\NOT.TXD", std::vector<u8>(40, 1)}}, 9, &bad, &error));
    FUCRegisterMemoryImage(image.data(), static_cast<unsigned>(image.size()));
    FUCRegisterMemoryImage(bad.data(), static_cast<unsigned>(bad.size()));

    ASSERT_EQ(FUCOpen(reinterpret_cast<char*>(bad.data()), 0, 1), 1);
    EXPECT_EQ(FUCLoadTextureDictionary(), 0);
    EXPECT_EQ(sCodes, std::vector<int>{FUCERROR_CORRUPT});
    EXPECT_EQ(RwTexDictionaryGetCurrent(), before);  // nothing replaced on failure

    ASSERT_EQ(FUCOpen(reinterpret_cast<char*>(image.data()), 0, 1), 1);
    EXPECT_EQ(FUCLoadTextureDictionary(), 1);
    EXPECT_NE(RwTexDictionaryGetCurrent(), nullptr);
    // Compared with before as well, since a non-null result alone could be the old dictionary.
    EXPECT_NE(RwTexDictionaryGetCurrent(), before);
    FUCClose();
    RwTexDictionaryDestroy(RwTexDictionaryGetCurrent());
    RwTexDictionarySetCurrent(nullptr);

    // Both lengths are forgotten while the vectors still own their storage.
    FUCRegisterMemoryImage(image.data(), 0);
    FUCRegisterMemoryImage(bad.data(), 0);
    FUCSetErrorCallback(nullptr);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    RwEngineSetBackend(rwBACKENDNONE);
}

}  // namespace

// The boot card check as the start-up runs it (MainStartUp on the recording backend with the
// generated disc), one card fixture per case: which box is up when the check would wait on the
// player, or none when it ended by itself. A run whose box stays ends by the frame limit.
#include "GCN/memcard.h"
#include "card/card_fixture.h"
#include "card/cardtest.h"
#include "menu/menu.h"
#include "rwhost.h"
#include "shell/main.h"
#include "text/textstring.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace cardtest;

namespace {

enum Box { kNone, kSpace, kWideSpace, kDamaged, kWrongDevice, kNoCard, kNeedsFormat };

struct BootCase {
    const char* name;
    std::function<void()> card;
    Box box;
};

void WriteSettings()
{
    MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
    MemCardFlushDelayedWrite();
}

const BootCase kCases[] = {
    {"EmptyCardFourBlocksTwoEntries", [] { CARDTestSetCapacity(4, 2); }, kNone},
    {"SettingsOnlyTwoBlocksFree",
     [] {
         WriteSettings();
         ASSERT_TRUE(CARDTestFill(2, 5));
     },
     kNone},
    {"SettingsOnlyOneBlockFree",
     [] {
         WriteSettings();
         ASSERT_TRUE(CARDTestFill(1, 5));
     },
     kSpace},
    {"NeitherFileThreeBlocksFree", [] { ASSERT_TRUE(CARDTestFill(3, 5)); }, kWideSpace},
    {"Damaged", [] { CARDTestSetCondition(CARD_TEST_DAMAGED); }, kDamaged},
    {"OtherDevice", [] { CARDTestSetSlot(CARD_TEST_SLOT_OTHER); }, kWrongDevice},
    {"NoCard", [] { CARDTestSetSlot(CARD_TEST_SLOT_EMPTY); }, kNoCard},
    {"NeedsFormatting", [] { CARDTestSetCondition(CARD_TEST_UNFORMATTED); }, kNeedsFormat},
    {"OtherEncoding", [] { CARDTestSetCondition(CARD_TEST_ENCODING); }, kNeedsFormat},
    {"UnknownAnswer", [] { CARDTestInject(CARD_FN_MOUNT, 1, CARD_RESULT_NOFILE, 1000000); }, kDamaged},
    {"BusyAnswers", [] { CARDTestBusy(400); }, kNone},
};

void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

class BootCheck : public CardTest, public ::testing::WithParamInterface<BootCase> {};

}  // namespace

TEST_P(BootCheck, EndsOrShowsItsBox)
{
    RwEngineSetBackend(rwBACKENDTRACE);
    if (const char* disc = std::getenv("PINVALE_DISC"))
        PCGetConfig().discDir = disc;
    GetParam().card();
    const auto before = Snapshot();
    MenuInitialize(&GameErrorMenu);
    // A box the player must answer holds the check until the frame limit ends the run.
    PCGetConfig().frames = static_cast<long>(VIGetPresentCount()) + 40;
    ASSERT_EQ(MainStartUp(), 1);
    const std::u16string message = GameErrorMenu.message ? GameErrorMenu.message : u"";
    const Box box = GetParam().box;
    switch (box) {
    case kNone:
        EXPECT_EQ(GameErrorMenu.message, nullptr) << "a box was raised";
        break;
    case kSpace:
    case kWideSpace:
        EXPECT_EQ(message, std::u16string(MemoryCardGetFreeSpaceFail(0)));
        EXPECT_EQ(GameErrorMenu.itemCount, 3);
        if (box == kWideSpace) {
            EXPECT_GE(GameErrorMenu.width, 0.75f);
        } else {
            EXPECT_LT(GameErrorMenu.width, 0.75f);
        }
        break;
    case kDamaged:
        EXPECT_EQ(message, std::u16string(TextGetString(6)));
        break;
    case kWrongDevice:
        EXPECT_EQ(message, std::u16string(TextGetString(7)));
        break;
    case kNoCard:
        EXPECT_EQ(message, u"No Memory Card found in Slot A. Please insert a Memory Card into Slot A.");
        break;
    case kNeedsFormat:
        EXPECT_EQ(message, std::u16string(TextGetString(5)));
        EXPECT_EQ(GameErrorMenu.itemCount, 3);
        break;
    }
    if (box != kNone) {
        EXPECT_EQ(ApplicationQuitting, 1);  // it waited on the player until the frame limit
        // "Continue without saving" is on every box.
        bool canLeave = false;
        for (int i = 0; i < GameErrorMenu.itemCount; i++)
            canLeave = canLeave || std::u16string(GameErrorMenu.items[i].label) == u"Continue without saving";
        EXPECT_TRUE(canLeave);
    }
    EXPECT_EQ(Snapshot(), before);  // nothing on the card changed
    ApplicationQuitting = 1;
    MainShutDown();
}

INSTANTIATE_TEST_SUITE_P(Cards, BootCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BootCase>& info) { return std::string(info.param.name); });

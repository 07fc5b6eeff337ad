// Help bar: message storage and the layout of the hints along the bottom.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/helpbar.h"
#include "menu/pausemenu.h"
#include "text_fixture.h"

namespace {

// Fills the help bar with messages, lets HelpDrawText lay them out and reads the result back from
// the deferred text buffer without replaying it. BufferedLines picks the draw commands out of the
// buffer and steps over the size and colour commands between them. The expected positions come
// from measured widths, so font 0 must have the bar's size of 19 while button hints are measured.
// The fixture empties both the buffer and the message list, which outlive a single test.
struct Drawn {
    int font;
    float x, y;
    std::u16string text;
};

// The draw commands of the deferred buffer (slots: font, code, x, y, then the text).
std::vector<Drawn> BufferedLines()
{
    std::vector<Drawn> lines;
    auto word = [](const u8* q) { return (u32(q[0]) << 24) | (u32(q[1]) << 16) | (u32(q[2]) << 8) | q[3]; };
    // Operand slots by command code, used to step over commands other than draws. A new or changed
    // command needs its entry here, or the walk loses its place.
    static const int kOperands[8] = {2, 1, 3, 4, 1, 3, 4, 0};
    for (const u8* p = pFontBuffer; p < pFBEnd;) {
        const int font = static_cast<int>(word(p));
        const u32 code = word(p + 8);
        if (code != 0) {
            p += 16 + 8 * kOperands[code];
            continue;
        }
        Drawn d{font, 0, 0, {}};
        u32 bits = word(p + 16);
        std::memcpy(&d.x, &bits, 4);
        bits = word(p + 24);
        std::memcpy(&d.y, &bits, 4);
        const u8* t = p + 32;
        for (; (t[0] << 8 | t[1]) != 0; t += 2)
            d.text.push_back(static_cast<char16_t>(t[0] << 8 | t[1]));
        // The + 4 counts the terminator and rounds up to four units: the 9 units of the "Select"
        // hint occupy 12, or 24 bytes after the 32 before the text.
        p += 32 + (d.text.size() + 4) / 4 * 4 * 2;
        lines.push_back(d);
    }
    return lines;
}

class HelpBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera_ = TextTestCamera();
        ASSERT_NE(RwCameraBeginUpdate(camera_), nullptr);
        Font_SetLanguage(LANGUAGE_ENGLISH);
        Font_SetBuffering(1);
        Font_ResetBuffer();
        HelpClearMessages();
    }
    void TearDown() override
    {
        Font_ResetBuffer();
        RwCameraEndUpdate(camera_);
    }
    RwCamera* camera_ = nullptr;
};

TEST_F(HelpBar, ThreeFrontEndMessagesSpanTheBar)
{
    HelpAddMessage(nullptr, u"\x08%c %s", 0x56, u"Select");
    HelpAddMessage(nullptr, u"\x08%c %s", 0x5D, u"Back");
    HelpAddMessage(nullptr, u"\x08%c %s", 0x52, u"Move");
    HelpDrawText(0);
    EXPECT_EQ(HelpInGame, 0);
    const auto lines = BufferedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, u"\x08V Select");
    EXPECT_EQ(lines[0].font, FONT_HELP);
    EXPECT_FLOAT_EQ(lines[0].x, 0.095f);
    EXPECT_FLOAT_EQ(lines[0].y, 0.886f);
    // Measured with the bar's sizes (font 0 back at 24 after drawing, so measure at 19 again).
    Font_SetSize(FONT_GCFONT, 19);
    const float last = Font_GetWidthFloat(lines[2].text.c_str(), FONT_HELP);
    const float w0 = Font_GetWidthFloat(lines[0].text.c_str(), FONT_HELP);
    const float w1 = Font_GetWidthFloat(lines[1].text.c_str(), FONT_HELP);
    // The bar runs from 0.095 to 0.905, so the two gaps share what the three widths leave of 0.81.
    EXPECT_NEAR(lines[2].x + last, 0.905f, 1e-5);
    // Equal gaps between the messages.
    EXPECT_NEAR(lines[1].x - (lines[0].x + w0), lines[2].x - (lines[1].x + w1), 1e-5);
    EXPECT_EQ(font_face[FONT_GCFONT].size, 19);
    Font_SetSize(FONT_GCFONT, 24);
}

TEST_F(HelpBar, InGameStyleAndSingleMessage)
{
    HelpAddMessage(nullptr, u"%s", u"Pause");
    HelpDrawText(1);
    const auto lines = BufferedLines();
    ASSERT_EQ(lines.size(), 1u);
    const MenuTextStyle& items = PauseMenuStyle.items;
    EXPECT_EQ(lines[0].font, items.font);
    // The scaled size is cut, not rounded: 24 would give 21.6 and so 21.
    EXPECT_EQ(font_face[items.font].size, static_cast<int>(0.9f * static_cast<float>(items.size)));
    Font_SetSize(FONT_GCFONT, 19);
    const float w = Font_GetWidthFloat(u"Pause", items.font);
    EXPECT_NEAR(lines[0].x + w, 0.81f - 0.015f, 1e-5);  // right-aligned
    // The two Arial fonts sit 3 of 480 lines higher, and the recorded y already includes this.
    const float shift = items.font == FONT_ARIALBD || items.font == FONT_ARIALNARROW ? 0.00625f : 0.0f;
    EXPECT_FLOAT_EQ(lines[0].y, 0.87f - shift);
    Font_SetSize(FONT_GCFONT, 24);
}

TEST_F(HelpBar, AtMostFourMessagesOfSixtyThreeUnits)
{
    for (int i = 0; i < 6; ++i)
        HelpAddMessage(nullptr, u"hint %d", i);
    EXPECT_EQ(HelpMessageCount, 4);
    // The fourth slot still holds the fourth hint, so messages beyond the limit are dropped and do
    // not replace earlier ones.
    EXPECT_EQ(std::u16string(HelpMessages[3].text), u"hint 3");
    HelpClearMessages();
    const std::u16string longText(100, u'x');
    HelpAddMessage(nullptr, u"%s", longText.c_str());
    EXPECT_EQ(std::u16string(HelpMessages[0].text), longText.substr(0, 63));
    HelpClearMessages();
    HelpDrawText(0);  // nothing held: nothing drawn
    EXPECT_TRUE(BufferedLines().empty());
}

}  // namespace

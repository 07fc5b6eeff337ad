// Font state, the deferred buffer, glyph selection through measuring, word wrap and languages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/font.h"
#include "menu/menu.h"
#include "text/widestr.h"

namespace {

// Checks the font module through its shared state: the face table, the clip rectangles and the
// deferred buffer. The fixture sets the faces with buffering off and then turns it on, so a test
// starts with an empty buffer and its calls are recorded until Font_RenderBuffer replays them.
// Glyph choice is checked through measured widths, which Advance recomputes from the metrics. The
// wrap tests read draw commands back from the buffer bytes and so depend on its layout.
RwCamera* const kCamera = reinterpret_cast<RwCamera*>(0x10);  // any camera: only its presence counts

// Expected advance as a fraction of a 640-pixel screen width. The low six bits are dropped before
// scaling: a stored advance of 1000 gives 15, and at twice the design size the result is 30 / 640.
// The code must not be below FONT_FIRST_CODE, where the glyph table starts.
float Advance(const FontMetrics& m, unsigned code, int font)
{
    const FontFace& f = font_face[font];
    return static_cast<float>(m.glyphs[code - FONT_FIRST_CODE].advance >> 6) * f.size / m.designSize / 640.0f;
}

class Font : public ::testing::Test {
protected:
    void SetUp() override
    {
        Font_SetLanguage(LANGUAGE_ENGLISH);
        Font_ResetBuffer();
        Font_SetBuffering(1);
        for (int f = 0; f < FONT_COUNT; ++f) {
            // With buffering off the setters write to the face at once. Recorded, they would wait
            // for a replay, and the test would start from whatever state the previous one left.
            Font_SetBuffering(0);
            Font_SetSize(f, font_face[f].metrics->designSize);
            Font_SetRGBA(f, 200, 200, 200, 255);
            Font_EndClip(f);
            Font_SetDropShadow(f, 0, 0, 1.0f);
            Font_SetBuffering(1);
        }
    }
    void TearDown() override
    {
        Font_ResetBuffer();
        Font_SetBuffering(1);
    }
    static size_t Used() { return static_cast<size_t>(pFBEnd - pFontBuffer); }
};

TEST_F(Font, BufferedStateAppliesAtReplayButSizeAtOnce)
{
    Font_SetRGBA(FONT_ARIALBD, 10, 20, 30, 40);
    Font_SetDropShadow(FONT_ARIALBD, 0.01f, 0.02f, 1.5f);
    Font_SetClip(FONT_ARIALBD, 0.1f, 0.1f, 0.5f, 0.5f);
    EXPECT_EQ(font_face[FONT_ARIALBD].red, 200);
    EXPECT_EQ(font_face[FONT_ARIALBD].shadowScale, 1.0f);
    EXPECT_EQ(FontClip[FONT_ARIALBD].right, 0.0f);

    const float before = Font_GetWidthFloat(u"Strike", FONT_ARIALBD);
    // Size is stored at once as well as recorded, so measuring before the replay already uses it:
    // going from 24 to 48 doubles the width.
    Font_SetSize(FONT_ARIALBD, 48);
    EXPECT_EQ(font_face[FONT_ARIALBD].size, 48);
    EXPECT_FLOAT_EQ(Font_GetWidthFloat(u"Strike", FONT_ARIALBD), 2.0f * before);

    Font_SetSize(FONT_ARIALBD, 24);  // the last recorded size wins at the replay too
    Font_RenderBuffer(1);
    const FontFace& f = font_face[FONT_ARIALBD];
    EXPECT_EQ((std::vector<int>{f.red, f.green, f.blue, f.alpha}), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(f.shadowX, 0.01f);
    EXPECT_FLOAT_EQ(f.shadowScale, 1.5f);
    EXPECT_FLOAT_EQ(FontClip[FONT_ARIALBD].right, 0.5f);
    EXPECT_EQ(f.size, 24);
    EXPECT_EQ(Used(), 0u);
}

TEST_F(Font, CommandSizesResetAndOverflow)
{
    Font_SetRGBA(FONT_ARIALBD, 1, 2, 3, 4);
    // A command has two 8-byte slots for font and code plus one slot per operand: four colour
    // operands give 16 + 32 = 48 bytes.
    EXPECT_EQ(Used(), 48u);
    Font_DrawStrFloat(u"01234567890123456789", FONT_ARIALBD, kCamera, 0.1f, 0.5f);
    // A draw takes 32 bytes before its text, and the text with its terminator is padded to a
    // multiple of four units: 21 become 24, so 32 + 48 = 80 bytes.
    EXPECT_EQ(Used(), 48u + 80u);
    Font_DrawStrFloat(u"no camera", FONT_ARIALBD, nullptr, 0.1f, 0.5f);
    EXPECT_EQ(Used(), 128u);

    // A replay without reset keeps the buffer.
    Font_RenderBuffer(0);
    EXPECT_EQ(Used(), 128u);

    // Fill up with 48-byte commands: the one that does not fit is dropped, nothing is written past the end.
    Font_ResetBuffer();
    for (int i = 0; i < 1000; ++i)
        Font_SetRGBA(FONT_AMGRAF, i, i, i, 255);
    EXPECT_EQ(Used(), (FONT_BUFFER_SIZE / 48) * 48u);
    const size_t full = Used();
    // Twelve units and the terminator pad to 16, so this needs 64 bytes while fewer than 48 are
    // left.
    Font_DrawStrFloat(u"does not fit", FONT_AMGRAF, kCamera, 0, 0);
    EXPECT_EQ(Used(), full);
    Font_SetAlpha(FONT_AMGRAF, 7);  // 24 bytes still fit
    EXPECT_EQ(Used(), full + 24u);
    Font_RenderBuffer(1);
    EXPECT_EQ(font_face[FONT_AMGRAF].alpha, 7);
    // Replay follows recording order, so the last colour command that fitted decides red: its i is
    // the number of fitted commands minus one, cut to 8 bits. The alpha recorded after it replaces
    // the 255.
    EXPECT_EQ(font_face[FONT_AMGRAF].red, static_cast<u8>(FONT_BUFFER_SIZE / 48 - 1));
}

TEST_F(Font, ImmediateModeChangesStateAtOnce)
{
    Font_SetBuffering(0);
    Font_SetRGB(FONT_LUCIDA, 300, 1, 2);  // low 8 bits
    Font_SetAlpha(FONT_LUCIDA, 9);
    EXPECT_EQ(font_face[FONT_LUCIDA].red, 44);
    EXPECT_EQ(font_face[FONT_LUCIDA].alpha, 9);
    EXPECT_EQ(Used(), 0u);
    Font_DrawStrFloat(u"nothing loaded", FONT_LUCIDA, kCamera, 0, 0);  // no texture: draws nothing
    EXPECT_EQ(Used(), 0u);
}

// Glyph selection, seen through the measured widths.
TEST_F(Font, GlyphSelectionAndSubstitutes)
{
    const FontMetrics& m = arialbd;
    struct Case {
        std::u16string text;
        float width;
        const char* what;
    };
    // The expected widths show which glyph record was used. A unit without a glyph falls back to
    // byte 0x81, which code page 1252 maps to 0x92. The unit 0x08 has no width itself but turns
    // the next unit into a font 0 picture, measured at font 0's size instead of the size of the
    // font passed in.
    const Case cases[] = {
        {u"AB", Advance(m, 'A', 1) + Advance(m, 'B', 1), "plain"},
        {u"\u00A1", Advance(m, '!', 1), "inverted ! uses the ! glyph"},
        {u"\u20AC", Advance(m, 0x492, 1), "euro picture"},
        {u"\u0080", Advance(m, 0x92, 1), "the euro byte has no record of its own: substitute"},
        {u"\u0092", Advance(m, 0x92, 1), "right quote through the substitute"},
        {u"\u03A9", Advance(m, 0x92, 1), "beyond the table: substitute"},
        {u"\u0001", Advance(m, 0x92, 1), "control unit: substitute"},
        {u"\u00E9", Advance(m, 0xE9, 1), "Latin-1 letter"},
        {u"\x08\x41", Advance(gcnfont, 0x41, 0), "button picture at font 0's scale"},
        {u"A\x08", Advance(m, 'A', 1), "a final 0x08 ends the text"},
        {u"\x08\x20", 0.0f, "button code without a picture"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Font_GetWidthFloat(c.text.c_str(), FONT_ARIALBD), c.width) << c.what;

    // Fonts without the substitute skip what they lack; font 0 looks units up directly.
    EXPECT_EQ(Font_GetWidthFloat(u"\u00E9", FONT_AMGRAF), 0.0f);
    EXPECT_FLOAT_EQ(Font_GetWidthFloat(u"\u00E9A", FONT_AMGRAF), Advance(amgraf, 'A', 3));
    EXPECT_FLOAT_EQ(Font_GetWidthFloat(u"VX", FONT_GCFONT), Advance(gcnfont, 'V', 0) + Advance(gcnfont, 'X', 0));
    EXPECT_EQ(Font_GetWidthFloat(u"a", FONT_GCFONT), 0.0f);

    // Code page 1251 turns the same byte into a Cyrillic letter.
    Font_SetLanguage(LANGUAGE_RUSSIAN);
    // Code page 1251 maps 0xC0 to 0x410, and 0xC6 lies six further on, hence 0x416.
    EXPECT_FLOAT_EQ(Font_GetWidthFloat(u"\u00C6", FONT_ARIALBD), Advance(m, 0x416, 1));
    // No flipped "!" in 1251; the substitute byte 0x81 is a Cyrillic letter there.
    EXPECT_FLOAT_EQ(Font_GetWidthFloat(u"\u00A1", FONT_ARIALBD), Advance(m, 0x403, 1));
}

TEST_F(Font, HeightsAndCollision)
{
    Font_SetSize(FONT_AMGRAF, 18);
    EXPECT_FLOAT_EQ(Font_GetHeightFloat(FONT_AMGRAF), 41.0f * 0.5f / 480.0f);
    EXPECT_FLOAT_EQ(Font_GetOffsetFloat(FONT_AMGRAF), 30.0f * 0.5f / 480.0f);
    const float w = Font_GetWidthFloat(u"Bowl", FONT_AMGRAF);
    const float off = Font_GetOffsetFloat(FONT_AMGRAF), h = Font_GetHeightFloat(FONT_AMGRAF);
    // The hit box starts at the baseline minus the offset and is one height tall, here from 0.5 -
    // 15/480 = 0.46875 to about 0.5115. This point is its centre.
    EXPECT_EQ(Font_TestStrCollision(FONT_AMGRAF, u"Bowl", 0.2f, 0.5f, 0.2f + w / 2, 0.5f - off + h / 2), 1);
    EXPECT_EQ(Font_TestStrCollision(FONT_AMGRAF, u"Bowl", 0.2f, 0.5f, 0.2f, 0.5f), 0);  // on the edge
    EXPECT_EQ(Font_TestStrCollision(FONT_AMGRAF, u"Bowl", 0.2f, 0.5f, 0.2f + w / 2, 0.5f - off - 0.001f), 0);
}

TEST_F(Font, WrapHeights)
{
    const float line = 1.25f * Font_GetHeightFloat(FONT_ARIALBD);
    const float blank = Font_GetWidthFloat(u" ", FONT_ARIALBD);
    const float word = Font_GetWidthFloat(u"aaa", FONT_ARIALBD);
    // Half a blank of slack keeps rounding from deciding whether two words fit. It is too little
    // for a second blank, so "aaa aaa " staying on one line shows that a trailing blank does not
    // count against the width.
    const float roomForTwo = 2 * word + blank + blank / 2;
    std::u16string tooLong(512, u'a');
    struct Case {
        std::u16string text;
        float width;
        int lines;
    };
    const Case cases[] = {
        {u"abc\n", 1.0f, 1},
        {u"", 1.0f, 0},
        {tooLong, 1.0f, 0},
        {u"aaa aaa aaa", roomForTwo, 2},
        {u"aaa aaa aaa aaa aaa", roomForTwo, 3},
        {u"aaa\naaa", 1.0f, 2},
        {u"\n\n", 1.0f, 2},
        {u"aaa aaa ", roomForTwo, 1},
        // A word wider than the line takes a line of its own and the layout moves on.
        {u"aaaaaaaaaaaa aaa", word, 2},
        {u"aaa aaaaaaaaaaaa aaa", word, 3},
        // Lines break only at blanks: a too narrow width still ends.
        {u"aaa aaa", -1.0f, 2},
    };
    // The null camera makes this a pure measurement, returning the line count times 1.25 font
    // heights. The width of -1 puts the right edge left of the left one.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Font_WrapStrFloat(c.text.c_str(), FONT_ARIALBD, 0, nullptr, 0.1f, 0.1f + c.width, 0.2f),
                        line * static_cast<float>(c.lines))
            << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(Font_WrapStrFloat(nullptr, FONT_ARIALBD, 0, nullptr, 0, 1, 0), 0.0f);
    EXPECT_EQ(Used(), 0u);  // measuring only: nothing recorded
}

// The draw commands recorded in the buffer (font, code 0, x, y, text), as lines.
struct RecordedLine {
    float x, y;
    std::u16string text;
};

// Walks the buffer by working out the length of the command at p. This holds for draw commands
// alone: a colour or size command has another length and would throw the walk out of step, so
// callers reset the buffer and then record one wrapped text.
std::vector<RecordedLine> RecordedLines()
{
    std::vector<RecordedLine> lines;
    for (const u8* p = pFontBuffer; p < pFBEnd;) {
        // A slot keeps its value in the first four of its 8 bytes, high byte first. Assembling it
        // by shifts makes the result independent of the host's byte order.
        auto word = [&](int slot) {
            const u8* q = p + 8 * slot;
            return (u32(q[0]) << 24) | (u32(q[1]) << 16) | (u32(q[2]) << 8) | q[3];
        };
        EXPECT_EQ(word(1), 0u);
        RecordedLine l;
        u32 bits = word(2);
        std::memcpy(&l.x, &bits, 4);
        bits = word(3);
        std::memcpy(&l.y, &bits, 4);
        const u8* t = p + 32;
        for (; (t[0] << 8 | t[1]) != 0; t += 2)
            l.text.push_back(static_cast<char16_t>(t[0] << 8 | t[1]));
        // Must match the padding used when recording, or the next command is read from the wrong
        // place: "ccc " has 4 + 1 = 5 units and occupies 8.
        const size_t units = (l.text.size() + 1 + 3) / 4 * 4;
        p += 32 + units * 2;
        lines.push_back(l);
    }
    return lines;
}

TEST_F(Font, WrapPlacesLinesByAlignment)
{
    const float left = 0.2f, top = 0.1f;
    // The room is exactly the first line's width, so an exact fit must not break early. That line
    // then starts at about left under all three alignments, and it is the shorter second line that
    // tells them apart.
    const float room = Font_GetWidthFloat(u"aaa bbb", FONT_AMGRAF);
    for (int align = 0; align < 3; ++align) {
        Font_ResetBuffer();
        Font_WrapStrFloat(u"aaa bbb ccc", FONT_AMGRAF, align, kCamera, left, left + room, top);
        const std::vector<RecordedLine> lines = RecordedLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, u"aaa bbb");
        EXPECT_EQ(lines[1].text, u"ccc ");  // the last line keeps a blank at its end
        const float w0 = Font_GetWidthFloat(lines[0].text.c_str(), FONT_AMGRAF);
        const float w1 = Font_GetWidthFloat(lines[1].text.c_str(), FONT_AMGRAF);
        const float r = left + room;
        const float expected0[3] = {left, (left + r) / 2 - w0 / 2, r - w0};
        const float expected1[3] = {left, (left + r) / 2 - w1 / 2, r - w1};
        EXPECT_FLOAT_EQ(lines[0].x, expected0[align]) << align;
        EXPECT_FLOAT_EQ(lines[1].x, expected1[align]) << align;
        EXPECT_FLOAT_EQ(lines[0].y, top + Font_GetOffsetFloat(FONT_AMGRAF));
        EXPECT_FLOAT_EQ(lines[1].y, top + 1.25f * Font_GetHeightFloat(FONT_AMGRAF) + Font_GetOffsetFloat(FONT_AMGRAF));
    }
}

// The last line ends in exactly one blank, however it was reached.
TEST_F(Font, WrapLastLineEndsInOneBlank)
{
    const float room = Font_GetWidthFloat(u"aaa", FONT_AMGRAF);
    struct Case {
        const char16_t* text;
        const char16_t* last;
    };
    // The room is one "aaa" wide, so even the short "bb" must move to a second line.
    const Case cases[] = {
        {u"aaa bbbbbbbbbbbb ", u"bbbbbbbbbbbb "},  // an overwide last word with its own blank
        {u"aaa bbbbbbbbbbbb", u"bbbbbbbbbbbb "},
        {u"aaa bb ", u"bb "},
        {u"aaa\nbb", u"bb "},
    };
    for (const Case& c : cases) {
        Font_ResetBuffer();
        Font_WrapStrFloat(c.text, FONT_AMGRAF, 2, kCamera, 0.2f, 0.2f + room, 0.1f);
        const std::vector<RecordedLine> lines = RecordedLines();
        ASSERT_EQ(lines.size(), 2u) << std::string(c.last, c.last + wcslen(c.last));
        EXPECT_EQ(lines[1].text, c.last);
    }
}

TEST_F(Font, LanguageRolesAndPresets)
{
    Font_SetLanguage(LANGUAGE_ENGLISH);
    EXPECT_EQ(ActiveCodePage, CodePage1252);
    EXPECT_EQ(FONT_LOAD, FONT_AMGRAF);
    EXPECT_EQ(FONT_LOADSIZE, 70);
    EXPECT_EQ(FONT_START, FONT_ARIALNARROW);
    for (int p = 0; p < MENU_STYLE_COUNT; ++p) {
        EXPECT_EQ(MenuStyle[p].headline.font, p == 1 || p == 3 ? FONT_AMGRAF : FONT_ARIALBD) << p;
        EXPECT_EQ(MenuStyle[p].items.font, FONT_ARIALBD) << p;
    }
    EXPECT_EQ(MenuStyle[3].headline.size, 52);
    EXPECT_EQ(MenuStyle[2].items.size, 30);

    Font_SetLanguage(LANGUAGE_FRENCH);
    EXPECT_EQ(FONT_CSTEXT, FONT_ARIALBD);
    EXPECT_EQ(FONT_HELPSIZE, 18);
    EXPECT_EQ(ScoreHeadlineFS, 28);
    EXPECT_EQ(MenuStyle[1].headline.font, FONT_ARIALNARROW);
    EXPECT_FLOAT_EQ(MenuStyle[1].verticalGap, 0.017f);
    EXPECT_FLOAT_EQ(MenuStyle[1].topBottomInset, 0.045f);
    Font_SetLanguage(LANGUAGE_FRENCH);  // not cumulative
    // If the French change were added to the previous one, going from 0.014 to 0.017 twice would
    // end at 0.020.
    EXPECT_FLOAT_EQ(MenuStyle[1].verticalGap, 0.017f);

    Font_SetLanguage(LANGUAGE_RUSSIAN);
    EXPECT_EQ(ActiveCodePage, CodePage1251);
    EXPECT_EQ(FONT_SCOREBAR, FONT_ARIALNARROW);
    EXPECT_EQ(ScoreNameFont, FONT_ARIALNARROW);

    // Out of range: only the code page and the language change.
    Font_SetLanguage(9);
    EXPECT_EQ(ActiveCodePage, CodePage1252);
    EXPECT_EQ(Font_GetLanguage(), 9);
    EXPECT_EQ(FONT_SCOREBAR, FONT_ARIALNARROW);
    Font_SetLanguage(LANGUAGE_ENGLISH);
    EXPECT_FLOAT_EQ(MenuStyle[1].verticalGap, 0.014f);
}

TEST(CodePages, Exceptions)
{
    // These two entries differ from the standard table: 0x80 leads to the font's own euro picture,
    // and 0x81, undefined in the standard, leads to the substitute glyph.
    EXPECT_EQ(CodePage1252[0x80], 0x0492);
    EXPECT_EQ(CodePage1252[0x81], 0x0092);
    for (int b : {0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(CodePage1252[b], 0xFFFF) << b;
    EXPECT_EQ(CodePage1252[0x92], 0x2019);
    EXPECT_EQ(CodePage1252[0xE9], 0x00E9);
    EXPECT_EQ(CodePage1251[0x98], 0xFFFF);
    EXPECT_EQ(CodePage1251[0xC0], 0x0410);
    EXPECT_EQ(CodePage1251[0xA8], 0x0401);
}

}  // namespace

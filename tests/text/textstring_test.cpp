// Language tables and the 16-bit string operations.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "text/font.h"
#include "text/textstring.h"

namespace {

std::u16string S(const char16_t* t) { return t ? std::u16string(t) : std::u16string(u"<null>"); }

int Format(char16_t* out, unsigned limit, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintfW(out, limit, format, args);
    va_end(args);
    return n;
}

TEST(TextTable, LookupBoundsAndLanguages)
{
    Font_SetLanguage(LANGUAGE_ENGLISH);
    EXPECT_EQ(TextGetString(-1), nullptr);
    EXPECT_EQ(TextGetString(509), nullptr);
    EXPECT_EQ(TextGetString(-2), nullptr);
    EXPECT_EQ(S(TextGetString(168)), std::u16string(u"Press \x08%c to continue"));
    EXPECT_EQ(S(TextGetString(0)), u"PLEASE REINSERT CONTROLLER INTO CONTROLLER PORT %d AND PRESS \x08%c TO CONTINUE.");
    EXPECT_EQ(S(TextGetString(8)), u"The Pinvale Bowling save file on the Memory Card in Slot A contains corrupted "
                                   u"data.  The File must be erased.");
    EXPECT_NE(S(TextGetString(28)).find(u"(for PlayStation\u00AE2)"), std::u16string::npos);
    EXPECT_EQ(S(TextGetString(377)), u"You've unlocked the \"Alien Bowl\" stage!");
    EXPECT_EQ(S(TextGetString(419)), u"");
    EXPECT_EQ(S(TextGetString(420)), u"Pinvale Bowling");
    // Every entry is present; every other language shows the English texts.
    for (int i = 0; i < TEXT_STRING_COUNT; ++i)
        ASSERT_NE(TextGetString(i), nullptr) << i;
    for (int lang = 1; lang < LANGUAGE_COUNT; ++lang) {
        Font_SetLanguage(lang);
        EXPECT_EQ(TextGetString(168), EnglishTextStrings[168]) << lang;
    }
    Font_SetLanguage(6);
    EXPECT_EQ(TextGetString(168), nullptr);
    Font_SetLanguage(LANGUAGE_ENGLISH);
}

// The credit lines are drawn with the 3-D letter set: letters, digits, ! ' . , and blanks only.
TEST(TextTable, CreditLinesUseLetterSetCharacters)
{
    const std::u16string allowed = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!'., ";
    for (int i = TEXT_CREDITS_FIRST; i < TEXT_STRING_COUNT; ++i) {
        const std::u16string line = EnglishTextStrings[i];
        EXPECT_LE(line.size(), 40u) << i;
        EXPECT_EQ(line.find_first_not_of(allowed), std::u16string::npos) << i;
    }
}

TEST(WideFormat, Conversions)
{
    char16_t out[128];
    EXPECT_EQ(swprintf(out, TextGetString(255), 2, 5), 11);
    EXPECT_EQ(S(out), u"Page 2 of 5");
    swprintf(out, TextGetString(25), static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(S(out), u"(null) Auto Saving");
    // The button pair: 0x08 is copied, %c supplies the glyph code.
    swprintf(out, TextGetString(168), 0x56);
    EXPECT_EQ(S(out), u"Press \x08V to continue");

    struct Case {
        const char16_t* expected;
        int result;
    };
    const Case cases[] = {
        {u"100%", 4}, {u"[  -7|7   |007]", 15}, {u"0x1f 1F", 7}, {u"3.14", 4}, {u"\u00E9t\u00E9", 3},
    };
    EXPECT_EQ(swprintf(out, u"%d%%", 100), cases[0].result);
    EXPECT_EQ(S(out), cases[0].expected);
    EXPECT_EQ(swprintf(out, u"[%4d|%-*d|%.3d]", -7, 4, 7, 7), cases[1].result);
    EXPECT_EQ(S(out), cases[1].expected);
    EXPECT_EQ(swprintf(out, u"%#x %X", 31, 31), cases[2].result);
    EXPECT_EQ(S(out), cases[2].expected);
    EXPECT_EQ(swprintf(out, u"%.2f", 3.14159), cases[3].result);
    EXPECT_EQ(S(out), cases[3].expected);
    EXPECT_EQ(swprintf(out, u"%s", u"\u00E9t\u00E9"), cases[4].result);
    EXPECT_EQ(S(out), cases[4].expected);
    // 'l' and 'h' lengths, a precision from an argument.
    swprintf(out, u"%ld %hd %.*d", 5, 65537, 3, 4);
    EXPECT_EQ(S(out), u"5 1 004");
    // An unknown letter is copied as written and takes an int, so the next conversion gets its own.
    swprintf(out, u"%y %5q %d", 1, 2, 3);
    EXPECT_EQ(S(out), u"%y %5q 3");
    // A '%' at the end of the format ends it.
    EXPECT_EQ(swprintf(out, u"ab%"), 2);
    EXPECT_EQ(S(out), u"ab");
}

TEST(WideFormat, RefusedAndBounded)
{
    char16_t out[16];
    int count = 0;
    // %n is refused: no write through the argument, the result is -1, the output terminated.
    EXPECT_EQ(swprintf(out, u"ab%ncd", &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(S(out), u"ab");

    // The limit counts the terminator.
    char16_t small[8];
    for (auto& u : small)
        u = u'#';
    EXPECT_EQ(Format(small, 5, u"Retry"), -1);
    EXPECT_EQ(S(small), u"Retr");
    EXPECT_EQ(Format(small, 6, u"Retry"), 5);
    EXPECT_EQ(S(small), u"Retry");
    EXPECT_EQ(Format(small, 0, u"Retry"), -1);
    EXPECT_EQ(small[0], u'R');  // limit 0 writes nothing

    // Conversions are cut at the limit as well.
    char16_t eight[8];
    EXPECT_EQ(swprintf(eight, u"%s", u"0123456789"), -1);
    EXPECT_EQ(S(eight), u"0123456");
    EXPECT_EQ(swprintf(eight, u"%d", 123456789), -1);
    EXPECT_EQ(S(eight), u"1234567");
    // An oversized width stays within the 255-unit conversion result and the destination.
    char16_t big[300];
    EXPECT_EQ(swprintf(big, u"%400d", 1), 255);
    // A specification beyond 63 characters is refused.
    EXPECT_EQ(swprintf(big, u"%0000000000000000000000000000000000000000000000000000000000000000001d", 1), -1);
}

TEST(WideString, CopyConcatCompareLength)
{
    char16_t buf[6];
    wcscpy(buf, u"Bowling");
    EXPECT_EQ(S(buf), u"Bowli");
    wcscpy(buf, u"ab");
    wcscat(buf, u"cdefg");
    EXPECT_EQ(S(buf), u"abcde");
    wcscat(buf, u"x");
    EXPECT_EQ(S(buf), u"abcde");
    wcscpy(buf, static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(S(buf), u"");
    // An unterminated destination is cut, never read past its size.
    for (auto& u : buf)
        u = u'z';
    wcscat(buf, u"q");
    EXPECT_EQ(S(buf), u"zzzzz");

    EXPECT_EQ(wcslen(u"Strike!"), 7);
    EXPECT_EQ(wcslen(static_cast<const char16_t*>(nullptr)), 0);
    struct Cmp {
        const char16_t *a, *b;
        int r;
    };
    const Cmp cmps[] = {{u"\u00E9", u"z", 1}, {u"z", u"\u00E9", -1}, {u"abc", u"abc", 0},
                        {u"ab", u"abc", -1},  {u"abd", u"abc", 1},   {u"\uFFFF", u"\u0001", 1}};
    for (const Cmp& c : cmps)
        EXPECT_EQ(wcscmp(c.a, c.b), c.r) << static_cast<unsigned>(c.a[0]) << " vs " << static_cast<unsigned>(c.b[0]);
}

}  // namespace

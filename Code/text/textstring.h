// The language tables: every text the player reads is one of 509 entries, addressed by a
// TextStringIndex, or is formatted from one (text/widestr.h). Entries are 16-bit units holding
// code-page values; the unit 0x08 followed by a glyph code of font 0 draws a controller button
// (in the texts written as 0x08 then "%c", the caller supplying the button's glyph code).
#pragma once
#include "text/widestr.h"

// 0..508; -1 means no text.
typedef int TextStringIndex;

enum { TEXT_NONE = -1, TEXT_STRING_COUNT = 509, TEXT_BLANK_LINE = 419, TEXT_CREDITS_FIRST = 420 };

// One pointer per entry. Only the English table is written; the others stand for it.
extern const char16_t* const EnglishTextStrings[TEXT_STRING_COUNT];
extern const char16_t* const* const FrenchTextStrings;
extern const char16_t* const* const GermanTextStrings;
extern const char16_t* const* const ItalianTextStrings;
extern const char16_t* const* const RussianTextStrings;
extern const char16_t* const* const SpanishTextStrings;

// The entry of the table of the language in force (Font_GetLanguage). NULL for -1, for an index
// outside 0..508 and for a language outside 0..5. The texts are shared constants: copy them
// (wcscpy) before changing them.
const char16_t* TextGetString(TextStringIndex index);

// Text lookup in the table of the language in force.
#include "text/textstring.h"

#include "text/font.h"

// Chooses the table anew on each call and returns the entry's own pointer, so after a language
// change the next lookup follows the new language while a pointer handed out earlier still shows
// the text of the old one.
const char16_t* TextGetString(TextStringIndex index)
{
    if (index < 0 || index >= TEXT_STRING_COUNT)
        return nullptr;
    const char16_t* const* table = nullptr;
    switch (Font_GetLanguage()) {
    case LANGUAGE_ENGLISH:
        table = EnglishTextStrings;
        break;
    case LANGUAGE_RUSSIAN:
        table = RussianTextStrings;
        break;
    case LANGUAGE_SPANISH:
        table = SpanishTextStrings;
        break;
    case LANGUAGE_ITALIAN:
        table = ItalianTextStrings;
        break;
    case LANGUAGE_FRENCH:
        table = FrenchTextStrings;
        break;
    case LANGUAGE_GERMAN:
        table = GermanTextStrings;
        break;
    default:
        return nullptr;
    }
    return table[index];
}

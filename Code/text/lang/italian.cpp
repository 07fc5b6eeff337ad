// The Italian table: no translation is given, so it is the English table.
#include "text/textstring.h"

const char16_t* const* const ItalianTextStrings = EnglishTextStrings;

// Stand-in for the score screens' fonts (the score module owns them).
#include "shell/font.h"

FONT ScoreNameFont = FONT_ARIALBD;
FONT ScoreNumberFont = FONT_ARIALBD;
FONT ScoreHeadlineFont = FONT_ARIALBD;
int ScoreNameFS = 22;
int ScoreNumberFS = 16;
int ScoreHeadlineFS = 28;

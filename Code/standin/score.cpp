// Stand-in for scoring.
#include "shell/font.h"
#include "standin/standin.h"
#include "standin/trace.h"

void InitializeScoreBoard() { StandinTrace("InitializeScoreBoard"); }

// The score screens' fonts (Font_SetLanguage sets them for languages other than English).
FONT ScoreNameFont = FONT_ARIALBD;
FONT ScoreNumberFont = FONT_ARIALBD;
FONT ScoreHeadlineFont = FONT_ARIALBD;
int ScoreNameFS = 22;
int ScoreNumberFS = 16;
int ScoreHeadlineFS = 28;

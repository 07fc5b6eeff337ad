// Stand-in for the score screens' card: the card texture over the middle of the screen.
#include "match/scene.h"
#include "shell/ortho.h"
#include "standin/standin.h"
#include "standin/trace.h"

void ScoreDrawCard(int blank)
{
    StandinTrace("ScoreDrawCard");
    RwTexture* card = blank ? BlankScoreCard : ScoreCard;
    if (card)
        RenderQuad(card, 0.125f, 0.0f, 0.875f, 0.0f, 0.125f, 1.0f, 0.875f, 1.0f, nullptr, nullptr, 0);
}

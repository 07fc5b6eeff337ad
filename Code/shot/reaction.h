// Reactions: the animation a bowler plays after a shot, picked by grade.
#pragma once

enum ReactionLevel : int {
    REACTION_LARGEBAD = 0,
    REACTION_MEDBAD = 1,
    REACTION_SMALLBAD = 2,
    REACTION_SMALLGOOD = 3,
    REACTION_MEDGOOD = 4,
    REACTION_LARGEGOOD = 5,
};

void ReactionInitialize();
void ReactionDestroy();
// A reaction animation (BowlerAnimationType) of the grade, never the grade's previous pick;
// -1 for a value outside the grades.
int GetReaction(ReactionLevel level);

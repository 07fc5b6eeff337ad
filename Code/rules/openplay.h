// Open play and the game-mode framework.
#pragma once

struct _MYBOWLER;

// Open play grades its shots like the tournament.
int OpenPlayReactionDetermine(_MYBOWLER* bowler);

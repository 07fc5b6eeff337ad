// The tournament.
#pragma once

struct _MYBOWLER;

// The round being played, 0..4.
extern int RoundNumber;

// The reaction after a shot in open play and the tournament: a BowlerAnimationType, or -1 for
// none. Called at release, before the board and the statistics hold the ball.
int TourneyReactionDetermine(_MYBOWLER* bowler);

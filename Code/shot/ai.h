// Computer shots.
#pragma once

// A bowler's shot style: 0 = human; 1..6 = computer, using shot table AIType - 1 (tables 0..3
// right-handed, 4 and 5 left-handed).
typedef int AIType;
enum { AI_HUMAN = 0 };

// The statistics pause page: one bowler's lifetime counters on five pages.
#pragma once

struct _MYBOWLER;

enum { STATISTICS_PAGES = 5 };

// The page shown, 0..4; kept between visits (also when another bowler opens the page).
extern int StatisticsPageNumber;

// One frame of the page (the pause menu's page function): draws it and reads its input. Left
// and right turn the pages on the bowler's own controller, cancel goes back to the pause menu,
// activate on PausePad resumes play. Without a bowler only the backdrop and OK show, and activate
// on any controller leaves.
void ScoreShowStatistics(_MYBOWLER* bowler);

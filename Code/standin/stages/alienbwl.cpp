// Stand-in for the alien alley's special scene, which nothing starts.
#include "standin/stages/stage.h"

void AlienCancelSpecial() {}
int AlienShowingSpecial() { return 0; }
void RenderAlienBowlSpecial(_MYBOWLER*) {}

// Stand-in splash particles of the tropical stages: the pool's draws as the stages make them
// (five per particle), nothing drawn.
#include "shell/random.h"
#include "standin/standin.h"

std::vector<StandinSplash>& StandinSplashes()
{
    static std::vector<StandinSplash> calls;
    return calls;
}

static int Generate(int slot, RwV3d* point, int night)
{
    StandinSplashes().push_back({slot, point ? *point : RwV3d{0, 0, 0}, night});
    for (int k = 0; k < 50; k++)
        for (int d : {10, 10, 30, 100, 30})
            RandNum(d);
    return slot + 50;
}

int ParticleSmokeGenerateTropical(int slot, RwV3d* point) { return Generate(slot, point, 0); }
int ParticleSmokeGenerateTropicalNight(int slot, RwV3d* point) { return Generate(slot, point, 1); }

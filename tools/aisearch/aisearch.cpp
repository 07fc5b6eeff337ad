// The shot-table search. Every job (one leave of one table, a table's strike shot, a table's
// error tuning) is a pure function of the physics and the parameters here, so the jobs can run
// in any process in any order: workers are forked processes (the physics keeps its state in
// globals) and the results are merged by job number.
#include "aisearch.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "physics/oil.h"
#include "physics/p_main.h"
#include "shell/random.h"

// Tables 0..3 right-handed (negative spin), 4 and 5 left-handed.
const AIStyle kAIStyles[AI_NUM_TABLES] = {
    {68.0f, -0.40f, 2.5f, 5.5f, 6, 7},  // AI_03: medium speed, medium hook
    {78.0f, -0.45f, 3.0f, 6.0f, 7, 7},  // AI_04: fast, light hook
    {62.0f, -0.60f, 2.0f, 5.0f, 6, 6},  // AI_07: slow, big hook
    {72.0f, -0.75f, 1.5f, 4.5f, 7, 6},  // AI_08: strong hook
    {68.0f, 0.45f, 5.0f, 8.0f, 6, 7},   // AI_00: left-handed, medium hook
    {74.0f, 0.65f, 5.5f, 8.5f, 7, 6},   // AI_01: left-handed, strong hook
};

// Entries fall strictly, because ChooseAmplitude gives each skill a lower rate than the one before
// it. Entry 0 is not tuned: skill 0 gets zero noise. The last entry also decides where LadderJob
// stops.
const int kAIStrikeTarget[AI_NUM_SKILLS] = {1000, 585, 480, 357, 305, 235, 175, 80, 25};

namespace {

// --- search parameters (all part of the cache key) -----------------------------------------
// Raise the version with any change to how the search works or writes that the values below do
// not show, so that caches made by the old code are searched again.
const int kSearchVersion = 2;
const float kStanceStep = 0.5f;
const float kVxMin = -6.0f, kVxStep = 0.025f;
// 481 steps of 0.025 from -6.0 end at exactly 480 * 0.025 - 6.0 = 6.0, so the range is symmetric
// about a straight release.
const int kVxCount = 481;
const int kLeaveCandidates = 1600;               // shots tried per leave at most
const float kReach = 1.75f;                      // ball radius + pin radius, with a little room
const float kPocketLo = 3.0f, kPocketHi = 7.6f;  // arrivals tried for the strike shot
// The neighbourhood is 3 stances by 9 velocities, the candidate itself included, so a score runs
// from 1 to 27.
const int kRobustStance = 1, kRobustVx = 4;      // strike shot: neighbourhood that must strike too
const int kRobustFinalists = 32, kRobustShots = 48, kRobustAmplitude = 2048;
const int kLadderFirst = 0, kLadderLast = 25;  // amplitudes 2^k tried first
// Each bisection halves the gap, so 8 of them narrow a rung pair such as 1024 and 2048 to 4 units.
const int kBisections = 8;

float PinX(int slot)
{
    // Columns are counted from the head pin in half pin spacings. Slot 0 lies at 5.3, slot 6 at
    // 5.2 - 4.5 + 0.1 = 0.8 and slot 9 at 9.8.
    static const int kColumn[10] = {0, -1, 1, -2, 0, 2, -3, -1, 1, 3};
    return (5.2f + 1.5f * static_cast<float>(kColumn[slot])) + 0.1f;
}

bool StillStanding()
{
    // A wobbling pin still counts as up, since it may settle again. Stopping on it would end the
    // shot before its result is known.
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        if (Pins[i].state == PIN_STANDING || Pins[i].state == PIN_WOBBLING)
            return true;
    return false;
}

// The shot, stopped early only when no pin stands any more (pins that are down stay down).
short RollUntilDecided(short leave, float x, float vx, float speed, float spin, int ball)
{
    SetupPins(leave, 0, 0, 0);
    // A zero return means there is no pin phase to run, so RunPhysics is skipped and the mask
    // describes the rack as it was set.
    if (StartPhysics(x, 0.0f, vx, speed, spin, 0.0f, &aAIBallData[ball], GetActiveOilPattern(), THROW_CPU)) {
        InterpolateBallRollFrames();
        while (RunPhysics())
            if (!StillStanding())
                break;
    } else {
        InterpolateBallRollFrames();
    }
    return GetPhysicsResultMask();
}

int Standing(short mask)
{
    int n = 0;
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        n += (static_cast<u16>(mask) & PinSlotBit(i)) ? 1 : 0;
    return n;
}

// Passing a value through the stored format makes the search roll the number the file will hold,
// not a slightly different one. The step is 2^-22, which floats of magnitude 2 and up cannot
// resolve more finely anyway, so only smaller values can change.
float Quantize(float v) { return AIFromFixed(AIToFixed(v)); }

// One release candidate of a table: stance and lateral velocity, and where the ball arrives
// at the end of the roll phase (just short of the head pin).
struct Candidate {
    // The index pair identifies a grid cell: SearchLeave uses it to spot repeats and SearchStrike
    // to look up neighbours. The struct is passed between processes as raw bytes, so it must stay
    // trivially copyable, without pointers or containers.
    int stance;
    int vxIndex;
    float x, vx, arrival;
};

struct TableGrid {
    // Parallel to byStance: entry i here is the stance of the candidates in byStance[i].
    std::vector<float> stances;
    std::vector<std::vector<Candidate>> byStance;  // valid candidates, ascending arrival
};

TableGrid MakeGrid(int t)
{
    const AIStyle& s = kAIStyles[t];
    TableGrid g;
    // The small slack keeps the last stance if the running sum lands a hair above stanceHi. A
    // range of 2.5 to 5.5 gives 7 stances.
    for (float x = s.stanceLo; x <= s.stanceHi + 1e-4f; x += kStanceStep)
        g.stances.push_back(Quantize(x));
    g.byStance.resize(g.stances.size());
    for (size_t si = 0; si < g.stances.size(); si++) {
        for (int k = 0; k < kVxCount; k++) {
            Candidate c;
            c.stance = static_cast<int>(si);
            c.vxIndex = k;
            c.x = g.stances[si];
            c.vx = Quantize(kVxMin + kVxStep * static_cast<float>(k));
            // The rack is empty because only the ball's path down the lane is wanted here. One
            // grid can then serve every leave of the table.
            SetupPins(0, 0, 0, 0);
            int pinPhase = StartPhysics(c.x, 0.0f, c.vx, Quantize(s.speed), Quantize(s.spin), 0.0f,
                                        &aAIBallData[s.tableBall - AI_BALL_BASE], GetActiveOilPattern(), THROW_CPU);
            // Releases that get no pin phase or end in the gutter have no useful arrival. Dropping
            // them leaves gaps in vxIndex, so a position in the list is not a velocity index.
            if (!pinPhase || FrameBallHitGutter != 0)
                continue;
            c.arrival = Ball.position.x;
            if (c.arrival < -0.5f || c.arrival > PHYS_LANE_WIDTH + 0.5f)
                continue;
            g.byStance[si].push_back(c);
        }
        // SearchLeave's binary search needs this order. The stable sort keeps equal arrivals in
        // velocity order, so the choice among them does not vary between runs.
        std::stable_sort(g.byStance[si].begin(), g.byStance[si].end(),
                         [](const Candidate& a, const Candidate& b) { return a.arrival < b.arrival; });
    }
    return g;
}

// Bit-reversed fractions: 0, 1/2, 1/4, 3/4, 1/8, ... (a coarse-to-fine cover of [0, 1)).
float CoverFraction(unsigned j)
{
    // The lowest bit of j weighs 1/2, the next 1/4 and so on. For j = 6 (binary 110) the sum is 0
    // + 1/4 + 1/8 = 0.375.
    float f = 0.0f, w = 0.5f;
    for (; j; j >>= 1, w *= 0.5f)
        if (j & 1)
            f += w;
    return f;
}

struct LeaveOutcome {
    AIShotRecord record;
    s32 standing;  // pins the record's shot leaves
};

LeaveOutcome SearchLeave(int t, const TableGrid& g, short leave)
{
    const AIStyle& s = kAIStyles[t];
    const float speed = Quantize(s.speed), spin = Quantize(s.spin);
    const int ball = s.tableBall - AI_BALL_BASE;
    // The aiming range runs from the leftmost to the rightmost pin of the leave, widened by the
    // reach. With slots 6 and 9 as the outer pins it is 0.8 - 1.75 = -0.95 to 9.8 + 1.75 = 11.55.
    float lo = 1e9f, hi = -1e9f;
    for (int slot = 0; slot < 10; slot++)
        if (static_cast<u16>(leave) & PinSlotBit(slot)) {
            lo = std::min(lo, PinX(slot));
            hi = std::max(hi, PinX(slot));
        }
    lo -= kReach;
    hi += kReach;
    // 99 exceeds any pin count, so the first shot rolled replaces this placeholder. If no
    // candidate can be rolled it survives, and its nonzero count reports the leave as unconverted.
    LeaveOutcome best = {{leave, 0.0f, 0.0f, speed, spin}, 99};
    std::set<std::pair<int, int>> tried;
    const int nStances = static_cast<int>(g.stances.size());
    // Repeats and empty stances use up a turn without rolling, hence twice as many turns as shots.
    // The fraction advances after a full pass over the stances: with 7 of them, turns 0 to 6 aim
    // at lo and 7 to 13 at the midpoint.
    for (int j = 0; j < kLeaveCandidates * 2 && static_cast<int>(tried.size()) < kLeaveCandidates; j++) {
        const std::vector<Candidate>& list = g.byStance[j % nStances];
        if (list.empty())
            continue;
        float target = lo + CoverFraction(static_cast<unsigned>(j / nStances)) * (hi - lo);
        // Picks the first candidate arriving at or beyond the target. A target past the last
        // arrival falls back to the last candidate.
        auto it = std::lower_bound(list.begin(), list.end(), target,
                                   [](const Candidate& c, float v) { return c.arrival < v; });
        if (it == list.end())
            --it;
        // Close targets can resolve to the same candidate. Rolling it again would give the same
        // result, so it does not count towards the shot limit.
        if (!tried.insert({it->stance, it->vxIndex}).second)
            continue;
        int left = Standing(RollUntilDecided(leave, it->x, it->vx, speed, spin, ball));
        // The strict comparison keeps the earliest of equally good shots, and a full clear ends
        // the search. The order of the cover is therefore part of the result.
        if (left < best.standing) {
            best.standing = left;
            best.record = {leave, it->x, it->vx, speed, spin};
        }
        if (left == 0)
            break;
    }
    return best;
}

// The strike shot. Pin action is sensitive to tiny changes, so a shot is judged by how often it
// strikes under small release errors: of the candidates whose grid neighbours strike most,
// the one with the most strikes over a fixed set of perturbed releases.
LeaveOutcome SearchStrike(int t, const TableGrid& g)
{
    const AIStyle& s = kAIStyles[t];
    const float speed = Quantize(s.speed), spin = Quantize(s.spin);
    const int ball = s.tableBall - AI_BALL_BASE;
    const int nStances = static_cast<int>(g.stances.size());
    // Cells hold -1 for not rolled, 0 for no strike and 1 for a strike. They are indexed by grid
    // position, so neighbours can be looked up across the gaps in the candidate lists.
    std::vector<std::vector<int>> strike(nStances, std::vector<int>(kVxCount, -1));
    for (int si = 0; si < nStances; si++)
        for (const Candidate& c : g.byStance[si])
            if (c.arrival >= kPocketLo && c.arrival <= kPocketHi)
                strike[si][c.vxIndex] = RollUntilDecided(PINMASK_TENPINS, c.x, c.vx, speed, spin, ball) == 0 ? 1 : 0;
    struct Scored {
        int score;
        // Points into the grid's own lists, which stay unchanged for the whole search.
        const Candidate* c;
    };
    std::vector<Scored> scored;
    for (int si = 0; si < nStances; si++)
        for (const Candidate& c : g.byStance[si]) {
            if (strike[si][c.vxIndex] != 1)
                continue;
            int score = 0;
            for (int ds = -kRobustStance; ds <= kRobustStance; ds++)
                for (int dv = -kRobustVx; dv <= kRobustVx; dv++) {
                    int s2 = si + ds, v2 = c.vxIndex + dv;
                    // Cells off the grid, outside the pocket range or without a valid release
                    // count as failures, so a strike at the edge of the range scores lower.
                    if (s2 >= 0 && s2 < nStances && v2 >= 0 && v2 < kVxCount && strike[s2][v2] == 1)
                        score++;
                }
            scored.push_back({score, &c});
        }
    // Ties keep stance order and then arrival order, which makes the cut to the finalists
    // repeatable.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    if (scored.size() > static_cast<size_t>(kRobustFinalists))
        scored.resize(kRobustFinalists);
    // Returned when nothing in the pocket range strikes. The 99 then makes AISearchTables stop
    // with an error instead of tuning a table without a strike shot.
    LeaveOutcome best = {{PINMASK_TENPINS, g.stances[0], 0.0f, speed, spin}, 99};
    int bestStrikes = -1;
    for (const Scored& sc : scored) {
        const Candidate& c = *sc.c;
        // Reseeding for each finalist gives all of them the same sequence of errors, so their
        // strike counts compare like with like. The seed differs from the one AIStrikeRate uses.
        InitRandom(kAIRateSeed + 1);
        int strikes = 0;
        const int a = kRobustAmplitude;
        for (int i = 0; i < kRobustShots; i++) {
            // The four draws must keep their order, or each finalist meets different errors. At
            // amplitude 2048 the draws are over 512 for the stance, 2048 for the lateral velocity
            // and the spin, and 2048 times ten for the speed.
            float x = c.x + AI_ONE_STEP * static_cast<float>(RandNum(a / 4) - a / 8);
            float vx = c.vx + AI_ONE_STEP * static_cast<float>(RandNum(a) - a / 2);
            float sp = speed + AI_ONE_STEP * static_cast<float>(10 * RandNum(a) - 5 * a);
            float sn = spin + AI_ONE_STEP * static_cast<float>(RandNum(a) - a / 2);
            strikes += RollUntilDecided(PINMASK_TENPINS, x, vx, sp, sn, ball) == 0 ? 1 : 0;
        }
        // On equal strikes the earlier finalist stays, which is the one with the better
        // neighbourhood score. The count of 0 standing pins holds because the unperturbed shot
        // struck in the grid pass.
        if (strikes > bestStrikes) {
            bestStrikes = strikes;
            best = {{PINMASK_TENPINS, c.x, c.vx, speed, spin}, 0};
        }
    }
    return best;
}

// --- worker processes -------------------------------------------------------------------------

typedef void (*JobFunc)(int job, std::vector<u8>* out);

// Runs jobs 0..count-1 and returns their outputs by job number. Workers take the next job from a
// shared counter; each writes its outputs to its own scratch file.
bool RunJobs(int count, int workers, const std::string& tempDir, JobFunc fn, std::vector<std::vector<u8>>* outputs,
             std::string* error)
{
    outputs->assign(count, {});
    // With one worker the jobs run here in number order. Because a job does not depend on the
    // others' output, this fills the same slots with the same bytes as the forked path.
    if (workers <= 1 || count <= 1) {
        for (int j = 0; j < count; j++)
            fn(j, &(*outputs)[j]);
        return true;
    }
    // The counter must be in shared memory. An ordinary variable would be copied at the fork, and
    // each worker would then count for itself and run every job.
    int* next =
        static_cast<int*>(mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (next == MAP_FAILED) {
        *error = "no shared memory for the job counter";
        return false;
    }
    *next = 0;
    // Pending output is flushed first so that the children do not inherit copies of it in their
    // buffers.
    std::fflush(nullptr);
    std::vector<pid_t> pids;
    std::vector<std::string> files;
    bool ok = true;
    for (int w = 0; w < workers; w++) {
        // getpid runs before the fork, so the name carries the parent's id, and two runs sharing a
        // directory do not overwrite each other's files.
        std::string file = tempDir + "/aisearch." + std::to_string(getpid()) + "." + std::to_string(w) + ".tmp";
        files.push_back(file);
        pid_t pid = fork();
        // No more workers are started, but those already running are still waited for and their
        // files removed below.
        if (pid < 0) {
            *error = "fork failed";
            ok = false;
            break;
        }
        if (pid == 0) {
            FILE* f = std::fopen(file.c_str(), "wb");
            if (!f)
                _exit(2);
            for (;;) {
                // The atomic add hands each job number to exactly one worker. A worker stops when
                // it draws a number at or past count.
                int j = __atomic_fetch_add(next, 1, __ATOMIC_SEQ_CST);
                if (j >= count)
                    break;
                std::vector<u8> out;
                fn(j, &out);
                // Each record is the job number, the byte count and then the bytes. The number is
                // needed because a file holds whichever jobs its worker happened to draw.
                u32 head[2] = {static_cast<u32>(j), static_cast<u32>(out.size())};
                std::fwrite(head, sizeof head, 1, f);
                if (!out.empty())
                    std::fwrite(out.data(), 1, out.size(), f);
            }
            // _exit leaves without running the parent's exit handlers. fclose does the final
            // flush, and its failure reaches the parent as exit code 3.
            _exit(std::fclose(f) == 0 ? 0 : 3);
        }
        pids.push_back(pid);
    }
    // Every worker must have ended before its file is read. One that was killed or returned a
    // nonzero code fails the whole run.
    for (pid_t pid : pids) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            *error = "a search worker failed";
            ok = false;
        }
    }
    munmap(next, sizeof(int));
    std::vector<bool> seen(count, false);
    // After a failure the contents are ignored, but each file is still removed.
    for (const std::string& file : files) {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (f) {
            u32 head[2];
            while (ok && std::fread(head, sizeof head, 1, f) == 1) {
                // The header is checked before it is used as an index and an allocation size. One
                // output may hold at most 2^24 bytes.
                if (head[0] >= static_cast<u32>(count) || head[1] > (1u << 24)) {
                    ok = false;
                    break;
                }
                std::vector<u8>& out = (*outputs)[head[0]];
                out.resize(head[1]);
                if (head[1] && std::fread(out.data(), 1, head[1], f) != head[1])
                    ok = false;
                seen[head[0]] = true;
            }
            std::fclose(f);
        }
        std::remove(file.c_str());
    }
    // Catches jobs whose record never arrived, for instance when a scratch file could not be
    // opened for reading.
    for (int j = 0; ok && j < count; j++)
        if (!seen[j]) {
            *error = "a search job gave no result";
            ok = false;
        }
    return ok;
}

// Appends the object's memory as it is, padding and host byte order included. That suits exchange
// between forks of one process, and T must be trivially copyable.
template <typename T> void PutValue(std::vector<u8>* out, const T& v)
{
    const u8* p = reinterpret_cast<const u8*>(&v);
    out->insert(out->end(), p, p + sizeof v);
}

// Input that is too short yields a zeroed value instead of a read past the end. memcpy is used
// because an offset in the buffer need not be aligned for T.
template <typename T> T GetValue(const std::vector<u8>& in, size_t at = 0)
{
    T v{};
    if (in.size() >= at + sizeof v)
        std::memcpy(&v, in.data() + at, sizeof v);
    return v;
}

// Shared by the job functions (set before the workers are forked).
std::vector<TableGrid> sGrids;
// The length of this list is also the stride of LeaveJob's numbering, so it must match the job
// count given to RunJobs.
std::vector<short> sLeaves;
std::vector<int> sLeaveTables;                            // leave jobs: every leave of each of these tables
std::vector<std::pair<int, s32>> sLadder[AI_NUM_TABLES];  // amplitude, rate

// Writes the stance count, then for each stance its value, its candidate count and the candidates.
// ReadGrid walks the same layout, so the two must change together.
void GridJob(int t, std::vector<u8>* out)
{
    TableGrid g = MakeGrid(t);
    PutValue(out, static_cast<u32>(g.stances.size()));
    for (size_t si = 0; si < g.stances.size(); si++) {
        PutValue(out, g.stances[si]);
        PutValue(out, static_cast<u32>(g.byStance[si].size()));
        for (const Candidate& c : g.byStance[si])
            PutValue(out, c);
    }
}

TableGrid ReadGrid(const std::vector<u8>& in)
{
    TableGrid g;
    size_t at = 0;
    u32 n = GetValue<u32>(in, at);
    at += 4;
    for (u32 si = 0; si < n; si++) {
        g.stances.push_back(GetValue<float>(in, at));
        at += 4;
        u32 m = GetValue<u32>(in, at);
        at += 4;
        g.byStance.emplace_back();
        for (u32 k = 0; k < m; k++, at += sizeof(Candidate))
            g.byStance.back().push_back(GetValue<Candidate>(in, at));
    }
    return g;
}

void LeaveJob(int job, std::vector<u8>* out)
{
    // Jobs run through all leaves of one table before the next. With 100 leaves, job 205 is leave
    // 5 of the third table listed.
    int t = sLeaveTables[job / sLeaves.size()];
    short leave = sLeaves[job % sLeaves.size()];
    // Only the full rack gets the robustness search. Other leaves take the first release that
    // clears them, or else the one leaving the fewest pins.
    LeaveOutcome o =
        leave == static_cast<short>(PINMASK_TENPINS) ? SearchStrike(t, sGrids[t]) : SearchLeave(t, sGrids[t], leave);
    PutValue(out, o);
}

void LadderJob(int t, std::vector<u8>* out)
{
    // Measures the rate at doubling amplitudes using the records in aAIData, which must be filled
    // in before this job runs.
    for (int k = kLadderFirst; k <= kLadderLast; k++) {
        s32 a = static_cast<s32>(1) << k;
        int rate = AIStrikeRate(t, a);
        PutValue(out, a);
        PutValue(out, rate);
        // The rung that falls below the lowest target is written before the loop ends, so it can
        // serve as an upper bound for every skill.
        if (rate < kAIStrikeTarget[AI_NUM_SKILLS - 1])
            break;
    }
}

// Tunes one skill: bisection between the ladder's amplitudes around the target. Gives every
// amplitude tried with its rate; the merge chooses.
void SkillJob(int job, std::vector<u8>* out)
{
    // Eight skills per table are tuned, skill 0 being left out. Job 10 is table 1, skill 1 + 2 =
    // 3, with target 357.
    int t = job / (AI_NUM_SKILLS - 1);
    int skill = 1 + job % (AI_NUM_SKILLS - 1);
    int target = kAIStrikeTarget[skill];
    std::vector<std::pair<s32, int>> tried;
    s32 lo = 0, hi = 0;
    int loRate = 1000;
    for (const auto& p : sLadder[t]) {
        tried.push_back({p.first, p.second});
        // lo ends as the largest rung at or above the target and hi as the smallest rung below it.
        // Sampling noise can cross them: for target 480, rates of 470 at 512 and 490 at 1024 give
        // hi = 512 and lo = 1024.
        if (p.second >= target) {
            lo = p.first;
            loRate = p.second;
        } else if (!hi) {
            hi = p.first;
        }
    }
    (void)loRate;
    // When no rung fell below the target, the top of the ladder stands in as the upper end.
    if (!hi)
        hi = static_cast<s32>(1) << kLadderLast;
    // Crossed bounds cannot be bisected, so the search restarts from zero, where there is no
    // error.
    if (lo >= hi)
        lo = 0;
    for (int b = 0; b < kBisections && hi - lo > 1; b++) {
        s32 mid = lo + (hi - lo) / 2;
        int rate = AIStrikeRate(t, mid);
        tried.push_back({mid, rate});
        if (rate >= target)
            lo = mid;
        else
            hi = mid;
    }
    // The ladder's own pairs are written too, so they come back once per skill. AISearchTables
    // removes the duplicates.
    for (const auto& p : tried) {
        PutValue(out, p.first);
        PutValue(out, p.second);
    }
}

// Where the rates tried fall below `target`, in log2 of the amplitude, once made non-increasing
// (pool-adjacent-violators): the seeded set's sampling noise smoothed out. `tried` is sorted.
double SmoothedCrossing(const std::vector<std::pair<s32, int>>& tried, int target)
{
    // A run of neighbouring amplitudes that share one averaged rate.
    struct Block {
        double sum;
        int count;
    };
    std::vector<Block> blocks;
    for (const auto& p : tried) {
        blocks.push_back({static_cast<double>(p.second), 1});
        // A rate higher than the block before it is merged into that block, and the merge repeats
        // backwards until the averages no longer rise. Rates 600, 500, 520, 400 become 600, 510,
        // 510, 400.
        while (blocks.size() > 1) {
            Block& b = blocks[blocks.size() - 1];
            Block& a = blocks[blocks.size() - 2];
            if (a.sum / a.count >= b.sum / b.count)
                break;
            a.sum += b.sum;
            a.count += b.count;
            blocks.pop_back();
        }
    }
    std::vector<double> smooth;
    for (const Block& b : blocks)
        for (int i = 0; i < b.count; i++)
            smooth.push_back(b.sum / b.count);
    for (size_t k = 0; k < tried.size(); k++) {
        if (smooth[k] >= target)
            continue;
        double l1 = std::log2(static_cast<double>(std::max(tried[k].first, 1)));
        if (k == 0)
            return l1;
        double l0 = std::log2(static_cast<double>(std::max(tried[k - 1].first, 1)));
        // Interpolates between the last smoothed rate at or above the target and the first below
        // it, so the divisor is positive. With 510 and 400 around a target of 480, the crossing
        // lies 30/110, about 0.27, of the way.
        return l0 + (smooth[k - 1] - target) / (smooth[k - 1] - smooth[k]) * (l1 - l0);
    }
    // No rate fell below the target, so the largest amplitude is the best estimate. The list must
    // not be empty.
    return std::log2(static_cast<double>(std::max(tried.back().first, 1)));
}

// A skill's amplitude: above the previous skill's and with a lower rate; of those whose rate
// lies within the seeded set's sampling error of the target, the one nearest the smoothed
// crossing; if none does, the one whose rate is nearest the target. {0, -1} when none fits.
std::pair<s32, int> ChooseAmplitude(const std::vector<std::pair<s32, int>>& tried, int target, s32 prevA, int prevRate)
{
    const double crossing = SmoothedCrossing(tried, target);
    // This is the standard error of a rate over the seeded shots, in per mille. Target 480 gives
    // sqrt(480 * 520 / 400), about 25. Target 25 gives about 7.8, which the floor raises to 8.
    const double band = std::max(8.0, std::sqrt(target * (1000.0 - target) / static_cast<double>(AI_RATE_SHOTS)));
    std::pair<s32, int> best = {0, -1}, nearest = {0, -1};
    double bestDistance = 0.0;
    for (const auto& p : tried) {
        // Keeps amplitudes strictly rising and rates strictly falling from skill to skill, even
        // where another amplitude would lie nearer the target.
        if (p.first <= prevA || p.second >= prevRate)
            continue;
        // A rate of -1 marks an empty choice. On equal distance the smaller amplitude stays, since
        // the list is sorted.
        if (nearest.second < 0 || std::abs(p.second - target) < std::abs(nearest.second - target))
            nearest = p;
        if (std::abs(p.second - target) > band)
            continue;
        double d = std::fabs(std::log2(static_cast<double>(std::max(p.first, 1))) - crossing);
        if (best.second < 0 || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best.second >= 0 ? best : nearest;
}

uint64_t HashBytes(uint64_t h, const void* data, size_t n)
{
    const u8* p = static_cast<const u8*>(data);
    for (size_t i = 0; i < n; i++) {
        // FNV-1a style mixing: the byte is folded in before the multiplication. The result of one
        // call seeds the next, so the order of calls changes the hash.
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void AISetupLane()
{
    // Lane friction and oil are global physics state, so this must run before any shot is rolled.
    // Forked workers inherit the settings.
    SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
    SetNewOilPattern(OIL_BLEND);
}

short AIRollShot(short leave, float x, float vx, float speed, float spin, int ball)
{
    SetupPins(leave, 0, 0, 0);
    if (StartPhysics(x, 0.0f, vx, speed, spin, 0.0f, &aAIBallData[ball], GetActiveOilPattern(), THROW_CPU)) {
        InterpolateBallRollFrames();
        // Runs to the natural end, unlike RollUntilDecided, so the recorded frames are complete.
        // AIPhysicsFingerprint hashes those frames.
        while (RunPhysics()) {}
    } else {
        InterpolateBallRollFrames();
    }
    return GetPhysicsResultMask();
}

int AIStrikeRate(int table, s32 amplitude)
{
    AIShotTable* t = &aAIData[table];
    s32 saved = t->noise[1];
    // BallRollAI is called with skill 1 below, so the amplitude goes into that entry. The table is
    // global and changed during the run, so two calls must not overlap in one process.
    t->noise[1] = amplitude;
    InitRandom(kAIRateSeed);
    int strikes = 0;
    for (int i = 0; i < AI_RATE_SHOTS; i++) {
        float x, vx, speed, spin;
        int ball;
        // The table number passed here starts at 1, while aAIData is indexed from 0.
        BallRollAI(static_cast<short>(PINMASK_TENPINS), x, vx, speed, spin, ball, table + 1, 1);
        strikes += RollUntilDecided(static_cast<short>(PINMASK_TENPINS), x, vx, speed, spin, ball) == 0 ? 1 : 0;
    }
    t->noise[1] = saved;
    // Adding half the divisor rounds to the nearest per mille: 235 strikes of 400 give 235200 /
    // 400 = 588.
    return (strikes * 1000 + AI_RATE_SHOTS / 2) / AI_RATE_SHOTS;
}

std::vector<short> AILeaves()
{
    // The full rack must come first, because AISearchTables looks for a missing strike shot only
    // in the first unconverted entry.
    std::vector<short> leaves = {static_cast<short>(PINMASK_TENPINS)};
    for (int m = 1; m < 1024; m++) {
        // Pin bits start at bit 5, so m = 1 gives 0x0020 and m = 1023 gives 0x7fe0.
        short leave = static_cast<short>(m << 5);
        if (leave == static_cast<short>(PINMASK_TENPINS))
            continue;
        int mn, mx;
        BallRollAIHelper(leave, &mn, &mx);
        // Leaves that UseSpareBallAI accepts from their outer pins get no record.
        if (!UseSpareBallAI(mn, mx))
            leaves.push_back(leave);
    }
    return leaves;
}

// The product is formed in double, so scaling by 2^22 adds no rounding before lround. For example
// 1.5 becomes 6291456.
s32 AIToFixed(float v) { return static_cast<s32>(std::lround(static_cast<double>(v) * 4194304.0)); }
float AIFromFixed(s32 v) { return static_cast<float>(v) * (1.0f / AI_FIXED_ONE); }

std::vector<u8> AIEncodeTable(const AIShotTable& table)
{
    // The image has a fixed size and starts zeroed, so record slots beyond the table's count stay
    // zero.
    std::vector<u8> v(AI_FILE_SIZE, 0);
    auto put32 = [&v](size_t at, s32 x) {
        // Bytes are written lowest first, whatever the host's byte order. The cast to unsigned
        // makes the shifts of negative values well defined.
        for (int i = 0; i < 4; i++)
            v[at + i] = static_cast<u8>(static_cast<u32>(x) >> (8 * i));
    };
    for (int k = 0; k < AI_NUM_SKILLS; k++)
        put32(AI_FILE_NOISE + 4 * k, table.noise[k]);
    v[AI_FILE_TABLE_BALL] = table.tableBall;
    v[AI_FILE_SPARE_BALL] = table.spareBall;
    // Clamped so that the stored count does not promise more records than the image has room for.
    int count = std::min<int>(table.count, AI_FILE_RECORDS);
    v[AI_FILE_COUNT] = static_cast<u8>(count & 0xFF);
    v[AI_FILE_COUNT + 1] = static_cast<u8>((count >> 8) & 0xFF);
    for (int i = 0; i < count; i++) {
        size_t at = AI_FILE_RECORDS_AT + static_cast<size_t>(i) * AI_RECORD_SIZE;
        const AIShotRecord& r = table.records[i];
        put32(at, r.leave);
        put32(at + 4, AIToFixed(r.x));
        put32(at + 8, AIToFixed(r.vx));
        put32(at + 12, AIToFixed(r.speed));
        put32(at + 16, AIToFixed(r.spin));
    }
    return v;
}

uint64_t AIPhysicsFingerprint()
{
    // Strikes, splits, light hits and gutter balls of both computer balls and both hands.
    static const struct {
        u16 rack;
        float x, vx, speed, spin;
        int ball;
    } kShots[] = {
        {0x7fe0, 3.5f, 1.2f, 68.0f, -0.4f, 0},  {0x7fe0, 7.0f, -1.1f, 74.0f, 0.65f, 1},
        {0x7fe0, 5.3f, 0.0f, 80.0f, 0.0f, 0},   {0x7fe0, 2.0f, 2.0f, 62.0f, -0.6f, 1},
        {0x0120, 5.2f, 0.0f, 70.0f, -0.06f, 0}, {0x0820, 3.0f, 1.9f, 72.0f, -0.75f, 1},
        {0x4c60, 4.0f, 0.8f, 66.0f, -0.3f, 0},  {0x7fe0, 1.0f, -3.0f, 70.0f, 0.0f, 0},
        {0x0020, 2.95f, 2.7f, 72.0f, 0.5f, 1},  {0x3f80, 6.0f, -0.4f, 58.0f, 0.2f, 0},
    };
    // Sets the global lane state itself, so the hash does not depend on what the caller had set up
    // before.
    AISetupLane();
    uint64_t h = 1469598103934665603ull;
    for (const auto& s : kShots) {
        short left = AIRollShot(static_cast<short>(s.rack), s.x, s.vx, s.speed, s.spin, s.ball);
        h = HashBytes(h, &left, sizeof left);
        h = HashBytes(h, &NumPhysFrames, sizeof NumPhysFrames);
        // The per-frame arrays are hashed as raw bytes up to the recorded length, so even a
        // last-bit difference in the motion changes the fingerprint although the same pins fall.
        h = HashBytes(h, PhysPinsMask, sizeof(u16) * static_cast<size_t>(NumPhysFrames));
        h = HashBytes(h, PhysDataIndex, sizeof(u16) * static_cast<size_t>(NumPhysFrames));
        h = HashBytes(h, PhysOrientFrame, sizeof(RefFrame_t) * OutputFramesUsed);
    }
    return h;
}

std::string AISearchParameters()
{
    char buf[256];
    std::string p;
    // %a prints floats exactly in hexadecimal, so the smallest change in a parameter changes the
    // key. A new search parameter must be added here, or old cached results would still match.
    std::snprintf(buf, sizeof buf,
                  "v%d stance %a vx %a %a %d cand %d reach %a pocket %a %a robust %d %d %d %d %d ladder %d %d bis %d",
                  kSearchVersion, kStanceStep, kVxMin, kVxStep, kVxCount, kLeaveCandidates, kReach, kPocketLo,
                  kPocketHi, kRobustStance, kRobustVx, kRobustFinalists, kRobustShots, kRobustAmplitude, kLadderFirst,
                  kLadderLast, kBisections);
    p += buf;
    std::snprintf(buf, sizeof buf, " rate %d seed %d", AI_RATE_SHOTS, kAIRateSeed);
    p += buf;
    for (const AIStyle& s : kAIStyles) {
        std::snprintf(buf, sizeof buf, " style %a %a %a %a %d %d", s.speed, s.spin, s.stanceLo, s.stanceHi, s.tableBall,
                      s.spareBall);
        p += buf;
    }
    for (int k = 0; k < AI_NUM_SKILLS; k++) {
        std::snprintf(buf, sizeof buf, " %d", kAIStrikeTarget[k]);
        p += buf;
    }
    for (const BallPhysicsInfo& b : aAIBallData) {
        std::snprintf(buf, sizeof buf, " ball %a %a %d %d %d %a", b.mu, b.RG, b.oilAbsorb, b.trackFlare, b.absorbRate,
                      b.weight);
        p += buf;
    }
    return p;
}

bool AISearchTables(int workers, const std::string& tempDir, AISearchResult* result, std::string* error)
{
    // The steps must run in this order: each one fills globals that the next step's workers
    // inherit when they are forked.
    AISetupLane();
    std::memset(result->tables, 0, sizeof result->tables);
    std::vector<std::vector<u8>> outputs;

    // 1. Each table's candidates and where they arrive.
    if (!RunJobs(AI_NUM_TABLES, workers, tempDir, GridJob, &outputs, error))
        return false;
    sGrids.clear();
    for (int t = 0; t < AI_NUM_TABLES; t++)
        sGrids.push_back(ReadGrid(outputs[t]));

    // 2. One record per leave per table.
    sLeaves = AILeaves();
    sLeaveTables = {0, 1, 2, 3, 4, 5};
    const int nLeaves = static_cast<int>(sLeaves.size());
    if (!RunJobs(AI_NUM_TABLES * nLeaves, workers, tempDir, LeaveJob, &outputs, error))
        return false;
    for (int t = 0; t < AI_NUM_TABLES; t++) {
        AIShotTable& table = result->tables[t];
        table.tableBall = kAIStyles[t].tableBall;
        table.spareBall = kAIStyles[t].spareBall;
        table.count = static_cast<s16>(nLeaves);
        result->unconverted[t].clear();
        for (int i = 0; i < nLeaves; i++) {
            // Outputs are laid out as LeaveJob numbers them, with nLeaves consecutive entries per
            // table.
            LeaveOutcome o = GetValue<LeaveOutcome>(outputs[t * nLeaves + i]);
            table.records[i] = o.record;
            if (o.standing != 0)
                result->unconverted[t].push_back(sLeaves[i]);
        }
        if (!result->unconverted[t].empty() && result->unconverted[t][0] == static_cast<short>(PINMASK_TENPINS)) {
            *error = "table " + std::to_string(t) + " has no strike shot";
            return false;
        }
        // The ladder and skill jobs play from aAIData, so the new records must be in place before
        // step 3. The noise entries are still zero at this point.
        aAIData[t] = table;
    }

    // 3. The errors: a ladder of amplitudes per table, then each skill tuned between its rungs.
    if (!RunJobs(AI_NUM_TABLES, workers, tempDir, LadderJob, &outputs, error))
        return false;
    for (int t = 0; t < AI_NUM_TABLES; t++) {
        sLadder[t].clear();
        for (size_t at = 0; at + 8 <= outputs[t].size(); at += 8)
            sLadder[t].push_back({GetValue<s32>(outputs[t], at), GetValue<s32>(outputs[t], at + 4)});
    }
    if (!RunJobs(AI_NUM_TABLES * (AI_NUM_SKILLS - 1), workers, tempDir, SkillJob, &outputs, error))
        return false;
    for (int t = 0; t < AI_NUM_TABLES; t++) {
        // Every amplitude tried for the table, with its rate over the seeded set.
        std::vector<std::pair<s32, int>> tried(sLadder[t].begin(), sLadder[t].end());
        for (int skill = 1; skill < AI_NUM_SKILLS; skill++) {
            // Inverse of SkillJob's numbering: table 2, skill 3 is job 2 * 8 + 3 - 1 = 18.
            const std::vector<u8>& o = outputs[t * (AI_NUM_SKILLS - 1) + skill - 1];
            for (size_t at = 0; at + 8 <= o.size(); at += 8)
                tried.push_back({GetValue<s32>(o, at), GetValue<s32>(o, at + 4)});
        }
        // Sorting by amplitude is what SmoothedCrossing needs. Repeats of an amplitude carry the
        // same rate, because the shot set is seeded, so unique leaves one entry for each.
        std::sort(tried.begin(), tried.end());
        tried.erase(std::unique(tried.begin(), tried.end()), tried.end());
        result->tables[t].noise[0] = 0;
        // Skill 0 is entered as 1000 without being measured.
        result->strikeRate[t][0] = 1000;
        s32 prevA = 0;
        int prevRate = 1000;
        // Skills must be chosen in order, since each choice narrows what the next may take.
        for (int skill = 1; skill < AI_NUM_SKILLS; skill++) {
            const int target = kAIStrikeTarget[skill];
            std::pair<s32, int> best = ChooseAmplitude(tried, target, prevA, prevRate);
            if (best.second < 0) {
                *error = "table " + std::to_string(t) + ": no amplitude for skill " + std::to_string(skill);
                return false;
            }
            result->tables[t].noise[skill] = best.first;
            result->strikeRate[t][skill] = best.second;
            prevA = best.first;
            prevRate = best.second;
        }
        aAIData[t] = result->tables[t];
    }
    return true;
}

bool AISearchLeaves(int table, const std::vector<short>& leaves, int workers, const std::string& tempDir,
                    std::vector<AIShotRecord>* records, std::string* error)
{
    AISetupLane();
    // The list is sized for all tables because LeaveJob indexes it by table number, but only the
    // requested grid is built. This overwrites the shared state of any earlier search.
    sGrids.assign(AI_NUM_TABLES, TableGrid());
    sGrids[table] = MakeGrid(table);
    sLeaves = leaves;
    sLeaveTables = {table};
    std::vector<std::vector<u8>> outputs;
    if (!RunJobs(static_cast<int>(leaves.size()), workers, tempDir, LeaveJob, &outputs, error))
        return false;
    records->clear();
    // Outputs are in job order, so record i belongs to leaves[i], whichever worker produced it.
    for (const std::vector<u8>& o : outputs)
        records->push_back(GetValue<LeaveOutcome>(o).record);
    return true;
}

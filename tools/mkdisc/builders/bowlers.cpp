// The bowler figures and their animations (tools/mkdisc/modelkit/bowlerfig.h):
//
//   ART/BOWLERS/MARYANNE/GIRL.DFF    bowler      character=MARYANNE
//   ART/BOWLERS/MARYANNE/GIRLSH.DFF  bowler      character=MARYANNE caster=1
//   ART/BOWLERS/MARYANNE/APPR.ANM    bowleranim  character=MARYANNE kind=appr
//
// character= is the folder of the character table. An animation is made for the pose the game
// gives its animation type (BowlerGetPose, on the ordinary levels): the figure stands upright
// on the floor under that frame. The approach is fitted so that the ball leaves the hand over
// the stance line the aim gives the ball (the hand the approach type uses) at z = -8; the idles
// and steps keep the approach's place across the lane.
#include "mkdisc.h"

#include "bowler/bowler.h"
#include "bowlerfig.h"
#include "modelkit.h"

#include <cstring>

namespace {

int CharacterOf(const MkRequest& req, std::string* error)
{
    const std::string name = req.params.Get("character");
    for (int m = 0; m < NUM_BOWLER_MODELS; m++)
        if (name == aBowlerFiles[m].folder)
            return m;
    *error = "unknown character \"" + name + "\"";
    return -1;
}

bool Emit(const std::vector<RwUInt8>& bytes, std::vector<u8>* out, std::string* error, const char* what)
{
    if (bytes.empty()) {
        *error = std::string("could not write the ") + what;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

bool BuildBowler(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    const int m = CharacterOf(req, error);
    if (m < 0)
        return false;
    RpClump* clump = MkBowlerFigure(m, req.params.GetInt("caster", 0) != 0);
    if (!clump) {
        *error = "could not build the figure";
        return false;
    }
    const bool ok = Emit(MkWriteClump(clump), out, error, "figure");
    RpClumpDestroy(clump);
    return ok;
}

struct Kind {
    const char* name;
    BowlerAnimationType type;
};
const Kind kKinds[] = {
    {"appr", ANIM_APPROACH}, {"apprl", ANIM_APPROACH}, {"stroker", ANIM_APPROACH},  {"strokerl", ANIM_APPROACH},
    {"idle2", ANIM_IDLE2},   {"idle", ANIM_IDLE},      {"balltoss", ANIM_BALLTOSS}, {"headroll", ANIM_HEADROLL},
    {"stepr", ANIM_STEPR},   {"stepl", ANIM_STEPL},
};
const char* const kApproachKinds[4] = {"appr", "apprl", "stroker", "strokerl"};

// The root frame an animation of type t plays under: the table's pose (the idle pose where the
// table has none, as the steps keep it), with the left-hander's idle turn.
RwMatrix FrameFor(int m, BowlerAnimationType type)
{
    const int approach = aBowlerFiles[m].approachType;
    BowlerPose pose;
    if (!BowlerGetPose(type, static_cast<BowlerModelType>(m), approach, 0, &pose))
        BowlerGetPose(ANIM_IDLE2, static_cast<BowlerModelType>(m), approach, 0, &pose);
    RwMatrix frame;
    RwMatrixSetIdentity(&frame);
    frame.right = pose.right;
    frame.up = pose.up;
    frame.at = pose.at;
    frame.pos = RwV3d{0, pose.position[1], 0};
    RwMatrix normal;
    RwMatrixOrthoNormalize(&normal, &frame);
    const bool left = approach % 2 == 1;
    if (left && type >= ANIM_IDLE2 && type <= ANIM_STEPL) {
        const RwV3d axis = {0.0f, 1.0f, -0.15f};
        RwMatrixRotate(&normal, &axis, 35.0f, rwCOMBINEPRECONCAT);
    }
    return normal;
}

// Where the hips stand across the lane and how far the approach travels, so that the ball
// leaves the hand over the stance line at z = -8. The aim puts the root frame at
// 622 / 10 - 21 + 14 - 274.438 / 10 (left-handers 494.438 / 10) + (stance - 140.563) / 10
// and the ball at stance / 10 - 21.
void Fit(int m, RwReal* hipsX, RwReal* travel)
{
    const int approach = aBowlerFiles[m].approachType;
    const bool left = approach % 2 == 1;
    const std::string kind = kApproachKinds[approach & 3];
    const RwReal targetX = -21.0f - (622.0f / 10.0f - 21.0f + 14.0f - (left ? 494.438f : 274.438f) / 10.0f - 14.0563f);
    const RwReal frameZ = -60.0f + BowlerStartOffsetZ(static_cast<BowlerModelType>(m), approach);
    const RwReal targetZ = -8.0f - frameZ;
    RwReal duration = 0;
    const std::vector<MkBowlerKey> keys = MkBowlerMotion(kind, 0, 0, &duration);
    const RwReal release = MkBowlerReleaseTime(kind);
    MkBowlerPose pose = keys.front().pose;
    for (const MkBowlerKey& k : keys)
        if (k.time == release)
            pose = k.pose;
    const RwMatrix frame = FrameFor(m, ANIM_APPROACH);
    pose.hips.y -= MkBowlerSoleHeight(m, MkBowlerPoseMatrices(m, pose, frame));
    const RwV3d hand = MkBowlerPoseMatrices(m, pose, frame)[left ? MKB_HAND_L : MKB_HAND_R].pos;
    *hipsX = targetX - (hand.x - frame.pos.x);
    *travel = targetZ - (hand.z - frame.pos.z);
}

bool BuildBowlerAnimation(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    const int m = CharacterOf(req, error);
    if (m < 0)
        return false;
    const std::string kind = req.params.Get("kind");
    const Kind* found = nullptr;
    for (const Kind& k : kKinds)
        if (kind == k.name)
            found = &k;
    if (!found) {
        *error = "unknown kind \"" + kind + "\"";
        return false;
    }
    RwReal hipsX = 0, travel = 0, duration = 0;
    Fit(m, &hipsX, &travel);
    const std::vector<MkBowlerKey> keys = MkBowlerMotion(kind, hipsX, travel, &duration);
    RtAnimAnimation* anim = MkBowlerAnimation(m, keys, duration, FrameFor(m, found->type), true);
    if (!anim) {
        *error = "could not build the animation";
        return false;
    }
    const bool ok = Emit(MkWriteAnimation(anim), out, error, "animation");
    RtAnimAnimationDestroy(anim);
    return ok;
}

}  // namespace

MKDISC_BUILDER("bowler", BuildBowler, "character=text caster=flag");
MKDISC_BUILDER("bowleranim", BuildBowlerAnimation,
               "character=text kind=appr|apprl|stroker|strokerl|idle2|idle|balltoss|headroll|stepr|stepl");

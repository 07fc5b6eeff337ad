// The fifteen reaction animations of a character, on its figure's skeleton
// (tools/mkdisc/modelkit/bowlerfig.h):
//
//   ART/BOWLERS/MARYANNE/FISTPUMP.ANM  reactionanim  character=MARYANNE kind=fistpump
//
// Each is made for the frame the game gives its animation type (BowlerGetPose on the ordinary
// levels), standing on the lane's centre line. Every key is put on the floor: the soles, or for
// the keys that lie, kneel or fly, the lowest part of the body, lifted by the key's height in
// the air. The back flip runs past 4.5 seconds, where the game cuts it.
#include "mkdisc.h"

#include "bowler/bowler.h"
#include "bowlerfig.h"
#include "modelkit.h"

#include <algorithm>
#include <cstring>

namespace {

// Leaving out the last two members, as in {0.5f, up}, means a key that stands with its soles on
// the floor. Times are in seconds from the start of the animation.
struct Key {
    RwReal time;
    MkBowlerPose pose;
    RwReal air = 0;     // height of the lowest point above the floor
    bool body = false;  // the lowest point is the whole body's, not only the soles'
};

// kind is matched against the request, type selects where the figure is placed, and keys builds
// the poses when asked. duration is handed on separately from the key times, so a change to a
// list's length has to be made in both places.
struct Motion {
    const char* kind;
    BowlerAnimationType type;
    RwReal duration;
    std::vector<Key> (*keys)();
};

// The neutral pose from which the key lists build their others. Changing it shifts each field that
// a motion doesn't set itself.
MkBowlerPose Stand()
{
    MkBowlerPose p;
    p.arm[0] = {2, 8, 12, 0};
    p.arm[1] = {2, 8, 12, 0};
    p.leg[0].out = 3;
    p.leg[1].out = 3;
    return p;
}

// Knees bent by `knee`, the thighs forward by half and the feet back under the hips.
void Crouch(MkBowlerPose* p, RwReal knee)
{
    // For a knee of 70 the thigh swings 35, the ankle turns back 35 and the body leans 10.5. The
    // function overwrites swing, knee, ankle and lean but leaves out, bend and the arms alone, so
    // a caller wanting its own lean must set it after this call.
    for (MkBowlerPose::Leg& l : p->leg) {
        l.swing = knee * 0.5f;
        l.knee = knee;
        l.ankle = -knee * 0.5f;
    }
    p->lean = knee * 0.15f;
}

// The up and down poses alternate so that the fist is thrown up three times, and the slower last
// step of 0.8 seconds brings the figure back to rest.
std::vector<Key> FistPump()
{
    MkBowlerPose a = Stand(), up = a, down = a;
    up.arm[1] = {155, 15, 25, 0};  // the fist punched up over the head
    up.arm[0] = {10, 15, 30, 0};
    up.nod = -10;
    up.curl = 90;
    down.arm[1] = {30, 10, 130, 0};
    down.arm[0] = {5, 12, 25, 0};
    down.bend = 10;
    down.leg[1].swing = 35;
    down.leg[1].knee = 60;
    down.curl = 90;
    return {{0, a}, {0.5f, up}, {0.9f, down}, {1.3f, up}, {1.7f, down}, {2.2f, up}, {3.0f, a}};
}

std::vector<Key> BackFlip()
{
    MkBowlerPose a = Stand(), crouch = a, reach = a, tuck = a, land = a, cheer = a, cheer2 = a;
    Crouch(&crouch, 70);
    crouch.arm[0] = crouch.arm[1] = {-40, 10, 10, 0};
    reach.arm[0] = reach.arm[1] = {170, 15, 5, 0};
    reach.nod = -20;
    tuck.arm[0] = tuck.arm[1] = {80, 10, 90, 0};
    for (MkBowlerPose::Leg& l : tuck.leg) {
        l.swing = 110;
        l.knee = 120;
    }
    tuck.bend = 20;
    tuck.nod = 20;
    Crouch(&land, 50);
    land.arm[0] = land.arm[1] = {70, 20, 20, 0};
    cheer.arm[0] = cheer.arm[1] = {165, 25, 10, 0};
    cheer.nod = -15;
    // cheer2 takes the finished cheer here, head included, and then changes only the arms and the
    // sideways tilt. The copy made at its declaration was still the plain stand.
    cheer2 = cheer;
    cheer2.arm[0] = cheer2.arm[1] = {150, 40, 25, 0};
    cheer2.side = 6;
    std::vector<Key> keys = {{0, a}, {0.6f, crouch}, {1.0f, reach, 12, true}};
    // Over backwards in the air, 60 degrees a key, tucked in the middle.
    const RwReal start = 1.0f, step = 0.22f;
    for (int k = 1; k <= 6; k++) {
        // Stretched at keys 1 and 5, tucked at 2 to 4, and landing at 6.
        MkBowlerPose p = k == 6 ? land : (k == 1 || k == 5 ? reach : tuck);
        // The turn is cut into steps because a rotation of 360 degrees equals none at all: two
        // keys a whole turn apart would show no flip. The leans go -60, -120 and so on to -300.
        p.lean = -60.0f * static_cast<RwReal>(k);
        // The landing takes the crouch's own lean of 7.5 instead of -360. Coming from -300 that
        // leaves 52.5 degrees to go backwards, so the turn keeps its direction.
        if (k == 6)
            p.lean = land.lean;
        // The height follows a peak of straight lines: 20, 25, 30, 25, 20 for keys 1 to 5, then 0
        // on landing.
        const RwReal air = k == 6 ? 0.0f : 30.0f - 5.0f * std::abs(3.0f - static_cast<RwReal>(k));
        // In flight the head or hands can be lower than the feet, so the whole body is measured.
        // The landing goes back to the soles.
        keys.push_back({start + step * static_cast<RwReal>(k), p, air, k != 6});
    }
    // Landed (a whole turn is upright again): arms up and swaying until well after the cut at 4.5.
    const RwReal t = start + step * 6;
    keys.push_back({t + 0.5f, cheer});
    // Even k gives cheer2, because the key just before the loop is already cheer and repeating it
    // would hold the figure still.
    for (int k = 0; k < 6; k++)
        keys.push_back({t + 1.0f + 0.6f * static_cast<RwReal>(k), k % 2 ? cheer : cheer2});
    keys.push_back({6.0f, cheer});
    return keys;
}

// The two equal keys at 0.8 and 1.8 hold the bow for a second. The other lists use the same means
// to make a pose last.
std::vector<Key> Bow()
{
    MkBowlerPose a = Stand(), bow = a;
    bow.bend = 60;
    bow.lean = 15;
    bow.nod = 20;
    bow.arm[1] = {40, -10, 100, 0};  // across the belly
    bow.arm[0] = {-30, 10, 80, 0};   // behind the back
    a.arm[1] = {10, 10, 20, 0};
    return {{0, a}, {0.8f, bow}, {1.8f, bow}, {2.6f, a}, {3.0f, a}};
}

std::vector<Key> Dance()
{
    std::vector<Key> keys;
    // Keys 0 and 8 stay the plain stand, so the dance starts and ends at rest. Between them odd
    // keys go to one side and even keys to the other, with the raised arm and the bent leg on
    // opposite indices: k = 1 raises arm 0 and bends leg 1.
    for (int k = 0; k <= 8; k++) {
        MkBowlerPose p = Stand();
        const RwReal s = k % 2 ? 1.0f : -1.0f;
        if (k > 0 && k < 8) {
            p.hips.x = 3.0f * s;
            p.side = 10 * s;
            p.turn = 20 * s;
            p.arm[k % 2 ? 0 : 1] = {170, 20, 20, 0};
            p.arm[k % 2 ? 1 : 0] = {60, 30, 100, 0};
            p.leg[k % 2 ? 1 : 0].swing = 30;
            p.leg[k % 2 ? 1 : 0].knee = 50;
            p.headTilt = 10 * s;
        }
        keys.push_back({0.5f * static_cast<RwReal>(k), p});
    }
    return keys;
}

// Only headTurn changes during the shake. The arms and the nod are copied from a, so they stay put
// while the head swings 70 degrees every 0.3 seconds, from 0.7 to 2.2.
std::vector<Key> HeadShake()
{
    MkBowlerPose a = Stand();
    a.arm[0] = a.arm[1] = {-10, 35, 90, 0};  // hands on the hips
    a.nod = 15;
    std::vector<Key> keys = {{0, Stand()}, {0.4f, a}};
    for (int k = 0; k < 6; k++) {
        MkBowlerPose p = a;
        p.headTurn = k % 2 ? 35.0f : -35.0f;
        keys.push_back({0.7f + 0.3f * static_cast<RwReal>(k), p});
    }
    keys.push_back({2.8f, a});
    keys.push_back({3.2f, Stand()});
    return keys;
}

std::vector<Key> Faint()
{
    MkBowlerPose a = Stand(), sway = a, knees = a, fall = a, lie = a;
    sway.arm[1] = {150, -20, 150, 0};  // the back of the hand to the forehead
    sway.nod = -25;
    sway.lean = -8;
    sway.side = 8;
    // Copied once sway is complete, so the hand stays at the forehead as the knees give way. The
    // lean is set after Crouch, which would otherwise replace it with 6.
    knees = sway;
    Crouch(&knees, 40);
    knees.lean = -15;
    fall.lean = -55;
    fall.arm[0] = fall.arm[1] = {60, 40, 20, 0};
    for (MkBowlerPose::Leg& l : fall.leg) {
        l.swing = 40;
        l.knee = 50;
    }
    lie.lean = -88;
    lie.nod = -10;
    lie.headTurn = 30;
    lie.arm[0] = {120, 60, 10, 0};
    lie.arm[1] = {100, 70, 20, 0};
    lie.leg[0] = {15, 8, 20, 0};
    lie.leg[1] = {5, 4, 5, 0};
    lie.curl = 10;
    // The lean goes from -8 through -15 and -55 to -88, almost flat on the back. From the fall
    // onwards the soles no longer carry the figure, so those keys measure the whole body. The list
    // ends lying down, with no return to the stand.
    return {{0, a},
            {0.7f, sway},
            {1.3f, sway},
            {1.8f, knees},
            {2.2f, fall, 0, true},
            {2.6f, lie, 0, true},
            {4.0f, lie, 0, true}};
}

std::vector<Key> Tantrum()
{
    std::vector<Key> keys = {{0, Stand()}};
    for (int k = 0; k < 8; k++) {
        MkBowlerPose p = Stand();
        // The lifted foot changes with each key while both arms move together. Even keys lift foot
        // 0 with the fists down, odd keys lift foot 1 with the fists up, 0.35 seconds apart.
        const int foot = k % 2;
        p.leg[foot].swing = 45;
        p.leg[foot].knee = 80;
        // Fists raised to the chest and beaten down, in time with the feet.
        p.arm[0] = p.arm[1] = k % 2 ? MkBowlerPose::Arm{55, 35, 95, 0} : MkBowlerPose::Arm{5, 25, 30, 0};
        p.curl = 90;
        p.bend = 15;
        p.headTurn = k % 2 ? 20.0f : -20.0f;
        p.nod = 10;
        keys.push_back({0.3f + 0.35f * static_cast<RwReal>(k), p});
    }
    keys.push_back({3.5f, Stand()});
    return keys;
}

// A lighter bow than Bow: it bends 30 instead of 60 with no added lean, after first sweeping the
// arms out.
std::vector<Key> BowStand()
{
    MkBowlerPose a = Stand(), sweep = a, bow = a;
    sweep.arm[1] = {80, 60, 20, 0};
    sweep.arm[0] = {10, 50, 10, 0};
    bow.bend = 30;
    bow.nod = 15;
    bow.arm[1] = {50, -5, 110, 0};
    bow.arm[0] = {20, 45, 10, 0};
    return {{0, a}, {0.5f, sweep}, {1.1f, bow}, {1.8f, bow}, {2.5f, a}};
}

std::vector<Key> FistSlam()
{
    MkBowlerPose a = Stand(), up = a, slam = a;
    up.arm[0] = up.arm[1] = {165, 10, 60, 0};
    up.curl = 90;
    up.nod = -15;
    up.lean = -5;
    slam.arm[0] = slam.arm[1] = {60, 5, 30, 0};
    slam.curl = 90;
    slam.bend = 35;
    slam.nod = 20;
    // Crouch sets the lean to 4.5 and leaves the bend of 35 as it is, so the two add to the
    // forward stoop.
    Crouch(&slam, 30);
    return {{0, a}, {0.6f, up}, {0.9f, slam}, {1.4f, up}, {1.7f, slam}, {2.3f, slam}, {3.0f, a}};
}

std::vector<Key> WhyMe()
{
    MkBowlerPose a = Stand(), kneel = a, plead = a;
    for (int s = 0; s < 2; s++) {
        // With the knees at 90 the shins lie on the floor, which is why the kneeling keys below
        // measure the whole body and not only the soles.
        kneel.leg[s] = {0, 4, 90, 0};  // on both knees, shins on the floor
        plead.leg[s] = kneel.leg[s];
    }
    kneel.lean = 5;
    kneel.arm[0] = kneel.arm[1] = {40, 30, 40, 0};
    plead.arm[0] = plead.arm[1] = {160, 35, 20, 0};
    plead.nod = -40;
    plead.lean = -10;
    MkBowlerPose plead2 = plead;
    plead2.arm[0] = plead2.arm[1] = {145, 45, 35, 0};
    // The two pleading poses take turns to the end, and the figure is still on its knees at the
    // last key.
    return {{0, a},
            {0.8f, kneel, 0, true},
            {1.3f, plead, 0, true},
            {1.9f, plead2, 0, true},
            {2.5f, plead, 0, true},
            {3.1f, plead2, 0, true},
            {3.5f, plead, 0, true}};
}

std::vector<Key> Wave()
{
    MkBowlerPose a = Stand();
    std::vector<Key> keys = {{0, a}};
    for (int k = 0; k < 7; k++) {
        MkBowlerPose p = a;
        // The arm stays raised at 160 and only its second angle swings, between 45 and 10. Seven
        // keys make the wave both begin and end on the outer side, with the body tilting along.
        p.arm[1] = {160, k % 2 ? 10.0f : 45.0f, 30, 0};
        p.curl = 5;
        p.side = k % 2 ? -3.0f : 3.0f;
        keys.push_back({0.4f + 0.35f * static_cast<RwReal>(k), p});
    }
    keys.push_back({3.2f, a});
    return keys;
}

std::vector<Key> Pump()
{
    MkBowlerPose a = Stand(), low = a, high = a;
    low.arm[0] = low.arm[1] = {50, 15, 130, 0};
    low.curl = 90;
    Crouch(&low, 25);
    high.arm[0] = high.arm[1] = {170, 12, 15, 0};
    high.curl = 90;
    high.nod = -15;
    return {{0, a}, {0.4f, low}, {0.7f, high}, {1.0f, low}, {1.3f, high}, {1.6f, low}, {1.9f, high}, {2.6f, a}};
}

std::vector<Key> Jump()
{
    MkBowlerPose a = Stand(), crouch = a, air = a, land = a;
    Crouch(&crouch, 70);
    crouch.arm[0] = crouch.arm[1] = {-30, 15, 20, 0};
    air.arm[0] = air.arm[1] = {170, 30, 10, 0};
    air.nod = -20;
    for (MkBowlerPose::Leg& l : air.leg) {
        l.knee = 70;
        l.swing = -10;
    }
    Crouch(&land, 45);
    land.arm[0] = land.arm[1] = {120, 30, 30, 0};
    // Two jumps, each with two airborne keys at 22 and 26 so that the figure hangs for a moment.
    // These heights count from the lowest part of the body with the legs folded. land has no
    // height and is put back on its soles.
    return {{0, a},         {0.5f, crouch},        {0.8f, air, 22, true}, {1.1f, air, 26, true}, {1.4f, land},
            {1.7f, crouch}, {2.0f, air, 22, true}, {2.3f, air, 26, true}, {2.6f, land},          {3.2f, a}};
}

std::vector<Key> Droop()
{
    MkBowlerPose a = Stand(), droop = a, deeper = a;
    droop.bend = 30;
    droop.nod = 40;
    droop.arm[0] = droop.arm[1] = {15, 2, 5, 0};
    droop.curl = 10;
    Crouch(&droop, 10);
    // Taken after Crouch, so the bent knees carry over and only the back, neck and head sink
    // further. The list ends on droop, not on the stand.
    deeper = droop;
    deeper.bend = 38;
    deeper.nod = 45;
    deeper.headTurn = 10;
    return {{0, a}, {1.0f, droop}, {2.0f, deeper}, {3.0f, droop}};
}

std::vector<Key> Shrug()
{
    MkBowlerPose a = Stand(), shrug = a;
    shrug.arm[0] = shrug.arm[1] = {15, 65, 95, -40};  // elbows out, forearms forward, palms up
    shrug.curl = 5;
    shrug.headTilt = 18;
    shrug.nod = -5;
    shrug.hips.y = 1.5f;  // up on the toes
    MkBowlerPose back = shrug;
    back.headTilt = -12;
    return {{0, a}, {0.6f, shrug}, {1.2f, shrug}, {1.6f, a}, {2.1f, back}, {2.6f, a}};
}

// A new motion needs a row here and its name in the parameter text of the registration at the end.
// The duration should agree with its keys: Wave's last key is at 3.2, as is its row.
const Motion kMotions[] = {
    {"fistpump", ANIM_FISTPUMP, 3.0f, FistPump},
    {"bflip", ANIM_BFLIP, 6.0f, BackFlip},
    {"bow", ANIM_BOW, 3.0f, Bow},
    {"dance1", ANIM_DANCE1, 4.0f, Dance},
    {"headshak", ANIM_HEADSHAK, 3.2f, HeadShake},
    {"faint", ANIM_FAINT, 4.0f, Faint},
    {"tantrum", ANIM_TANTRUM, 3.5f, Tantrum},
    {"bowstand", ANIM_BOWSTAND, 2.5f, BowStand},
    {"fistslam", ANIM_FISTSLAM, 3.0f, FistSlam},
    {"whyme", ANIM_WHYME, 3.5f, WhyMe},
    {"wave", ANIM_WAVE, 3.2f, Wave},
    {"pump", ANIM_PUMP, 2.6f, Pump},
    {"jump", ANIM_JUMP, 3.2f, Jump},
    {"droop", ANIM_DROOP, 3.0f, Droop},
    {"shrug", ANIM_SHRUG, 2.6f, Shrug},
};

// The lowest point of a pose: the soles, or with `body` also every bone's joint less a little
// for the flesh round it.
RwReal Lowest(int m, const MkBowlerPose& pose, const RwMatrix& frame, bool body)
{
    // The matrices are built with the figure's frame, so heights include where the figure stands.
    const std::vector<RwMatrix> bones = MkBowlerPoseMatrices(m, pose, frame);
    RwReal low = MkBowlerSoleHeight(m, bones);
    if (body)
        for (int k = 0; k < static_cast<int>(bones.size()) && k < MKB_COUNT; k++)
            if (k < MKB_FINGERS_L || (k > MKB_FINGERS_L + 14 && k < MKB_FINGERS_R) || k > MKB_FINGERS_R + 14)
                low = std::min(low, bones[k].pos.y - (k <= MKB_NOSE ? 4.0f : 2.0f));
    return low;
}

bool BuildReactionAnimation(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    const std::string name = req.params.Get("character");
    // The position in aBowlerFiles doubles as the model number, and is used below for the pose,
    // the skeleton and the approach type.
    int m = -1;
    for (int k = 0; k < NUM_BOWLER_MODELS; k++)
        if (name == aBowlerFiles[k].folder)
            m = k;
    if (m < 0) {
        *error = "unknown character \"" + name + "\"";
        return false;
    }
    const std::string kind = req.params.Get("kind");
    const Motion* motion = nullptr;
    for (const Motion& candidate : kMotions)
        if (kind == candidate.kind)
            motion = &candidate;
    if (!motion) {
        *error = "unknown kind \"" + kind + "\"";
        return false;
    }
    BowlerPose pose;
    if (!BowlerGetPose(motion->type, static_cast<BowlerModelType>(m), aBowlerFiles[m].approachType, 0, &pose)) {
        *error = "no pose for the reaction";
        return false;
    }
    RwMatrix frame;
    RwMatrixSetIdentity(&frame);
    frame.right = pose.right;
    frame.up = pose.up;
    frame.at = pose.at;
    frame.pos = RwV3d{pose.position[0], pose.position[1], pose.position[2]};
    RwMatrix normal;
    // Makes the three axes unit length and at right angles. The same matrix must serve both for
    // measuring the keys and for building the animation, or the heights found would not fit the
    // result.
    RwMatrixOrthoNormalize(&normal, &frame);

    std::vector<MkBowlerKey> keys;
    // Each key is taken by value because its hips are shifted before it is passed on.
    for (Key k : motion->keys()) {
        // Takes away the figure's own sideways position. Offsets set by a motion, such as the 3 to
        // either side in Dance, remain as a sway about that line.
        k.pose.hips.x -= normal.pos.x;  // on the lane's centre line
        // Moves the key so that its lowest point ends at air. If that point is at 2.5 and air is
        // 22, the hips go up by 19.5; with air 0 they go down by 2.5. This is worked out for each
        // key on its own, since every pose reaches down differently.
        k.pose.hips.y -= Lowest(m, k.pose, normal, k.body) - k.air;
        keys.push_back({k.time, k.pose});
    }
    RtAnimAnimation* anim = MkBowlerAnimation(m, keys, motion->duration, normal, false);
    if (!anim) {
        *error = "could not build the animation";
        return false;
    }
    const std::vector<RwUInt8> bytes = MkWriteAnimation(anim);
    // The animation is finished with once its bytes are in the vector. Destroying it before the
    // test for an empty result frees it on both paths.
    RtAnimAnimationDestroy(anim);
    if (bytes.empty()) {
        *error = "could not write the animation";
        return false;
    }
    // Reached only when every step has succeeded, so a failed request leaves out as it was.
    out->assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

MKDISC_BUILDER("reactionanim", BuildReactionAnimation,
               "character=text "
               "kind=fistpump|bflip|bow|dance1|headshak|faint|tantrum|bowstand|fistslam|whyme|wave|pump|jump|droop|"
               "shrug");

// Bowler figures: the skeleton shared by the eight characters, their skinned models (a detailed
// one and a low-detail shadow caster on the same skin), poses and the key-framed animations
// made from them. docs/modules/modelkit.md describes the skeleton and how to author motions.
//
// Model space: y up, the figure faces +z (towards the pins once posed for a match), its right
// side is -x. The root frame is at the hips; bone 0 (the pelvis) rests there and the soles are
// at y = -hip height. Every bone rests unrotated against its parent except the head (6), whose
// axes are turned so that its local x is the model's up, its local y the model's back (-z) and
// its local z the figure's right (-x); its features 7..10 share those axes.
#pragma once
#include "modelkit.h"

#include <string>
#include <vector>

enum MkBowlerBoneIndex {
    MKB_PELVIS = 0,
    MKB_SPINE1 = 1,
    MKB_SPINE2 = 2,
    MKB_CHEST = 3,
    MKB_NECK = 4,
    MKB_NECK2 = 5,
    MKB_HEAD = 6,
    MKB_CROWN = 7,  // top of the head (bun, kerchief knot, antenna)
    MKB_EYE_L = 8,
    MKB_EYE_R = 9,
    MKB_NOSE = 10,
    MKB_BACK = 11,  // 11..25: a chain down the back (the alien's water bottle rides on 11)
    MKB_CLAVICLE_L = 26,
    MKB_UPPERARM_L = 27,
    MKB_FOREARM_L = 28,
    MKB_WRIST_L = 29,
    MKB_HAND_L = 30,     // origin at the centre of a ball held in the left hand
    MKB_FINGERS_L = 31,  // 31..45: thumb, index, middle, ring, little (three joints each)
    MKB_CLAVICLE_R = 46,
    MKB_UPPERARM_R = 47,
    MKB_FOREARM_R = 48,
    MKB_WRIST_R = 49,
    MKB_HAND_R = 50,     // origin at the centre of a ball held in the right hand
    MKB_FINGERS_R = 51,  // 51..65
    MKB_THIGH_L = 66,
    MKB_SHIN_L = 67,
    MKB_FOOT_L = 68,
    MKB_TOE_L = 69,
    MKB_THIGH_R = 70,
    MKB_SHIN_R = 71,
    MKB_FOOT_R = 72,
    MKB_TOE_R = 73,
    MKB_COUNT = 74,
};

enum { MK_BOWLER_CHARACTERS = 8 };

// A bone: its parent and its rest transform in the parent's space (rotation and offset).
struct MkBowlerBone {
    RwInt32 parent;
    RwMatrix rest;
};
// The character's skeleton (character 0..7 in the game's order; others give character 0's).
std::vector<MkBowlerBone> MkBowlerSkeleton(int character);
// The character's hip height (the height of the root frame above the soles when standing).
RwReal MkBowlerHipHeight(int character);
// The skinned figure (caster: the low-detail shadow caster on the same skeleton and skin).
RpClump* MkBowlerFigure(int character, bool caster);

// A pose. Angles in degrees, lengths in inches. hips is the pelvis's offset from the root
// frame in world axes (x across, y up from standing height, z along the lane); turn, lean are
// the body's yaw (to its left positive) and forward pitch on top of the frame's heading; the
// spine bends forward (bend), twists to the left (twist) and leans to the left (side), spread
// over bones 1..3; nod, headTurn, headTilt move the head (forward, to the left, to the left).
// Arms and legs (index 0 left, 1 right) swing forward and out from their joints, elbows and
// knees bend; curl bends the fingers.
struct MkBowlerPose {
    RwV3d hips = {0, 0, 0};
    RwReal turn = 0, lean = 0;
    RwReal bend = 0, twist = 0, side = 0;
    RwReal nod = 0, headTurn = 0, headTilt = 0;
    struct Arm {
        RwReal swing = 0, out = 8, elbow = 10, wrist = 0;
    } arm[2];
    struct Leg {
        RwReal swing = 0, out = 0, knee = 0, ankle = 0;
    } leg[2];
    RwReal curl = 25;
};
struct MkBowlerKey {
    RwReal time;
    MkBowlerPose pose;
};
// The pose mirrored across the body (left and right swapped, turns and side bends negated).
MkBowlerPose MkBowlerMirror(const MkBowlerPose& pose);

// World matrices of every bone for a pose under a root frame (rotation rows as the game writes
// them, orthonormalised; position = the frame's position).
std::vector<RwMatrix> MkBowlerPoseMatrices(int character, const MkBowlerPose& pose, const RwMatrix& frame);
// The lowest point of the soles in world space for the bone matrices of a pose.
RwReal MkBowlerSoleHeight(int character, const std::vector<RwMatrix>& bones);

// An animation of the keys under the root frame: every bone keyed at every key time. With
// plant, each key's hips are raised or lowered so that the lower sole touches y = 0.
RtAnimAnimation* MkBowlerAnimation(int character, const std::vector<MkBowlerKey>& keys, RwReal duration,
                                   const RwMatrix& frame, bool plant);

// The built-in motions: "appr" (right-handed approach, release at 3.18), "stroker" (release at
// 2.62), their left-handed mirrors "apprl" and "strokerl", "idle2", "idle", "balltoss",
// "headroll", "stepr", "stepl". The approaches take the hips' start offset (x across, z the
// distance to travel by the release) from the caller; the others stand at hipsX. Empty for an
// unknown kind. *duration receives the length.
std::vector<MkBowlerKey> MkBowlerMotion(const std::string& kind, RwReal hipsX, RwReal travel, RwReal* duration);
// The release time of an approach kind (3.18, or 2.62 for the strokers).
RwReal MkBowlerReleaseTime(const std::string& kind);

/*
 * Finds and resolves contacts between the ball, the pins and their surroundings, writing the
 * results straight into the shared Ball and Pins. A typical contact runs through a distance test,
 * the closing speed along a normal, a back-up to the moment of touch, an impulse, and a move
 * forward by the same time at the new speeds. Normals point from the moving body into what it
 * meets, so a positive speed means closing. y grows downward with the deck at 0, so an upright
 * pin's axis has y -1. A struck standing pin wobbles until DoWobblePin frees it and hands it to
 * DetectPinWallCollision.
 */
#include "physics/p_collis.h"

#include <cmath>

#include "physics/p_nrmtbl.h"
#include "physics/p_vec.h"

using namespace physvec;

// Closing speeds no greater than this count as resting or parting, which also keeps them out of
// the divisions in BackUpTime.
static const float kEps = PHYS_CONTACT_EPS;
// In samples. The cap keeps a deep overlap with a slow approach from throwing a body far back
// along its path.
static const float kMaxBackUp = 2.0f;
static const float kPinMass = 3.5f;
// The next two constants multiply to 1, so a change to one needs the matching change to the other.
static const float kPinInertia = 0.868158f;     // moment of inertia per unit mass
static const float kPinInvInertia = 1.151864f;  // its inverse
// One plus the restitution, already summed: a head-on hit parts at 0.73 of its closing speed.
// PinPinCollision uses it as well.
static const float kBallRestitutionTerm = 1.73f;

static inline Vector_t Add(const Vector_t& a, const Vector_t& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static inline Vector_t Sub(const Vector_t& a, const Vector_t& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static inline Vector_t Scale(const Vector_t& a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// Moves a pin along its velocities by t samples (negative t moves it back).
static inline void MovePin(PinState* p, float t)
{
    const Lanes w = LoadSlot(p->angularVelocity), axis = LoadSlot(p->axis), forward = LoadSlot(p->forward);
    const Lanes tt = Splat(t);
    StoreSlot(&p->position, LoadSlot(p->position) + tt * LoadSlot(p->velocity));
    // The turn is a straight step along w x axis, so it holds for small angles only. The sphere
    // centres derived from position and axis stay stale until the caller runs UpdatePinPoints.
    StoreSlot(&p->axis, axis + tt * CrossLanes(w, axis));
    StoreSlot(&p->forward, forward + tt * CrossLanes(w, forward));
}

// Undoes MovePin exactly for the position but only to first order for the axes: back and forth
// with an unchanged w of 0.1 across the axis and t = 1 leaves the axis 1.01 times as long.
static inline void BackUpPin(PinState* p, float t)
{
    const Lanes w = LoadSlot(p->angularVelocity), axis = LoadSlot(p->axis), forward = LoadSlot(p->forward);
    const Lanes tt = Splat(t);
    StoreSlot(&p->position, LoadSlot(p->position) - tt * LoadSlot(p->velocity));
    StoreSlot(&p->axis, axis - tt * CrossLanes(w, axis));
    StoreSlot(&p->forward, forward - tt * CrossLanes(w, forward));
}

static void MoveBall(float t)
{
    StoreSlot(&Ball.position, LoadSlot(Ball.position) + Splat(t) * LoadSlot(Ball.velocity));
}

static void BackUpBall(float t)
{
    StoreSlot(&Ball.position, LoadSlot(Ball.position) - Splat(t) * LoadSlot(Ball.velocity));
}

// Needs a positive closing speed, which the callers check first. Overlap 0.1 at speed 0.5 gives
// 0.2 samples; at speed 0.02 the quotient would be 5, so the result is 2.
static inline float BackUpTime(float penetration, float closing)
{
    return penetration >= kMaxBackUp * closing ? kMaxBackUp : penetration / closing;
}

// A standing pin that is hit starts to wobble and is recorded from this frame on.
static void StartWobble(int pin)
{
    if (Pins[pin].state != PIN_STANDING)
        return;
    // Pin 0 owns bit 30, pin 1 bit 29 and so on down; SurfaceContactsLow clears the same bit when
    // the pin drops out.
    PinsToOutput |= 1 << (30 - pin);
    FramePinStartWobble[pin] = NumPhysFrames;
    Pins[pin].state = PIN_WOBBLING;
}

// --- ball against pin ---------------------------------------------------------------------

// Impulse between the ball and a pin along n, closing speed vn, at offset r from the pin's
// centre of mass.
static void BallPinImpulse(int pin, float vn, const Vector_t& n, Vector_t* r)
{
    const float w = PhysicsBallWeight;
    Vector_t c = Cross(*r, n);
    // j is shared out by the other body's mass: the ball loses kPinMass * j and the pin gains w *
    // j, which conserves momentum. With w = 7 and a central hit, j = 1.73 vn / 10.5, so the ball
    // slows by 0.577 vn and the pin gains 1.153 vn, together 1.73 vn. An off-centre hit makes
    // Dot(c, c) larger and j smaller.
    float j = (vn * kBallRestitutionTerm) / (((w / kPinInertia) * Dot(c, c) + w) + kPinMass);
    float kb = -kPinMass * j;
    // Only x and z change, so a pin cannot knock the ball up or down.
    Ball.velocity.x = Ball.velocity.x + kb * n.x;
    Ball.velocity.z = Ball.velocity.z + kb * n.z;
    // PinImpulse is given a velocity change, that is, an impulse per unit of pin mass.
    Vector_t impulse = Scale(n, w * j);
    PinImpulse(&Pins[pin], *r, impulse);
}

// A standing pin met by a ball within the lane's width takes a short path with one upright
// contact. In the remaining cases the pin is treated as a centre, a bottom and a top sphere, and
// more than one of them may strike in a single call.
void DetectBallPinCollision(int i)
{
    PinState* pin = &Pins[i];
    const float bx = Ball.position.x;
    if (pin->state == PIN_STANDING && bx >= 0.0f && bx <= PHYS_LANE_WIDTH) {
        const float reach = 1.65625f;
        const float c = 0.05624998f;
        Vector_t d = {pin->position.x - bx, c, pin->position.z - Ball.position.z};
        float dist;
        if (!ApproxDistance(d, reach, &dist) || dist > reach || !(dist > 0.0f))
            return;
        // The fixed height difference enters the normal as a negative y, so the push also lifts
        // the pin a little: at the full reach n.y is about -0.034.
        Vector_t n = {d.x / dist, -c / dist, d.z / dist};
        float vn = Dot(Ball.velocity, n);
        if (vn <= kEps)
            return;
        float t = BackUpTime(reach - dist, vn);
        Vector_t r = {0.5875f * n.x, 0.37656248f, 0.5875f * n.z};
        // Only the ball goes back, because vn counts the standing pin as being at rest. After the
        // impulse both advance by t, the pin with the speed it has just received.
        BackUpBall(t);
        BallPinImpulse(i, vn, n, &r);
        MovePin(pin, t);
        UpdatePinPoints(pin);
        MoveBall(t);
        StartWobble(i);
        Ball.sliding = 1;
        return;
    }

    Vector_t d = Sub(pin->position, Ball.position);
    float dist;
    // The contact distances below are 1.06875 plus the sphere's radius: 1.69375 for the centre
    // (0.625), 1.63125 for the bottom (0.5625), 1.50625 for the top (0.4375). This outer limit is
    // 1.06875 plus 2.25, the farthest reach of a pin.
    if (!ApproxDistance(d, 3.31875f, &dist) || dist > 3.31875f)
        return;
    if (dist <= 2.56875f) {
        if (dist <= 1.69375f) {
            Vector_t r = Scale(d, 0.36900368f);
            BallPinCollision(i, dist, 1.69375f, &d, &r, NormTable2);
        }
        // Read only now, since a centre contact just above may have moved the pin and refreshed
        // its points.
        Vector_t e = Sub(pin->bottomPoint, Ball.position);
        float de;
        if (ApproxDistance(e, 1.63125f, &de) && de <= 1.63125f) {
            Vector_t r = Sub(Add(pin->bottomPoint, Scale(e, 0.3448276f)), pin->position);
            BallPinCollision(i, de, 1.63125f, &e, &r, NormTable1);
        }
    }
    Vector_t e = Sub(pin->topPoint, Ball.position);
    float de;
    if (ApproxDistance(e, 1.50625f, &de) && de <= 1.50625f) {
        Vector_t r = Sub(Add(pin->topPoint, Scale(e, 0.2904564f)), pin->position);
        BallPinCollision(i, de, 1.50625f, &e, &r, NormTable2);
    }
}

// Takes s as the unscaled vector from ball to sphere and overwrites it with the unit normal. The
// table value for the height of r along the axis bends the normal to the pin's profile. If no
// normal can be formed, or the surfaces are not closing, neither body changes.
void BallPinCollision(int i, float distance, float contactDistance, Vector_t* s, Vector_t* r, const float* table)
{
    PinState* pin = &Pins[i];
    float tilt = table[ProfileIndex(Dot(*r, pin->axis))];
    s->x = s->x + tilt * pin->axis.x;
    s->y = s->y + tilt * pin->axis.y;
    s->z = s->z + tilt * pin->axis.z;
    if (!SafeNormalize(s))
        return;
    const Vector_t n = *s;
    Vector_t wr = Cross(pin->angularVelocity, *r);
    // The pin's speed is taken at the contact, turning included, while the ball counts with its
    // linear velocity alone.
    Vector_t v = Sub(Sub(Ball.velocity, pin->velocity), wr);
    float vn = Dot(v, n);
    if (vn <= kEps)
        return;
    float t = BackUpTime(contactDistance - distance, vn);
    // Here both bodies go back, because vn was built from both velocities; ball and pin then
    // advance by the same t.
    BackUpBall(t);
    BackUpPin(pin, t);
    BallPinImpulse(i, vn, n, r);
    MovePin(pin, t);
    MoveBall(t);
    UpdatePinPoints(pin);
    Ball.sliding = 1;
    StartWobble(i);
}

// --- pin against pin ----------------------------------------------------------------------

enum PinSphere { SPH_BOTTOM, SPH_CENTRE, SPH_NECK, SPH_TOP };

// Indexed by PinSphere, as is kSphereCentre below; the three orders must stay in step.
static const float kSphereRadius[4] = {0.5625f, 0.625f, 0.3125f, 0.4375f};

static constexpr Vector_t PinState::*kSphereCentre[4] = {&PinState::bottomPoint, &PinState::position,
                                                         &PinState::neckPoint, &PinState::topPoint};

static inline const Vector_t& SphereCentre(const PinState& p, int s) { return p.*kSphereCentre[s]; }

static inline const float* SphereTable(int s) { return s == SPH_BOTTOM || s == SPH_NECK ? NormTable1 : NormTable2; }

// The contact PinSphereTest found: sphere sa of pin a and sb of pin b, v from qa to qb, d apart.
static void SphereContact(int a, int b, int sa, int sb, const Vector_t& qa, const Vector_t& qb, Vector_t v, float d)
{
    const PinState& pa = Pins[a];
    const PinState& pb = Pins[b];
    const float ra = kSphereRadius[sa], rb = kSphereRadius[sb];
    const float contact = ra + rb;
    // The two shares add up to 1, so both offsets lead to one common point on v. For bottom
    // against top, 0.5625 + 0.4375 = 1, and at d = 0.8 the point lies 0.45 from qa and 0.35 from
    // qb.
    const float fa = ra / contact, fb = rb / contact;
    Vector_t oa = Sub(Add(qa, Scale(v, fa)), pa.position);
    Vector_t ob = Sub(Sub(qb, Scale(v, fb)), pb.position);
    PinPinCollision(a, b, d, contact, &v, &oa, &ob, SphereTable(sa), SphereTable(sb));
}

static inline void PinSphereTest(int a, int b, int sa, int sb)
{
    // The centres are fetched anew on each call, so a later pair in a run sees the pins where an
    // earlier contact left them.
    const Vector_t qa = SphereCentre(Pins[a], sa);
    const Vector_t qb = SphereCentre(Pins[b], sb);
    const float contact = kSphereRadius[sa] + kSphereRadius[sb];
    Vector_t v = Sub(qb, qa);
    float d;
    if (!ApproxDistance(v, contact, &d) || d > contact)
        return;
    SphereContact(a, b, sa, sb, qa, qb, v, d);
}

struct SpherePairList {
    // Rows past count are zero, which would read as bottom against bottom, so loops must stop at
    // count.
    int count;
    unsigned char pair[6][2];
};

#define B_ SPH_BOTTOM
#define C_ SPH_CENTRE
#define N_ SPH_NECK
#define T_ SPH_TOP
// [band][case code]: the sphere pairs to test, A's sphere first.
static constexpr SpherePairList kBands[4][4] = {
    {
        {6, {{C_, B_}, {B_, C_}, {B_, N_}, {B_, T_}, {N_, B_}, {T_, B_}}},
        {3, {{C_, B_}, {B_, B_}, {T_, T_}}},
        {3, {{B_, C_}, {B_, B_}, {T_, T_}}},
        {2, {{B_, B_}, {T_, T_}}},
    },
    {
        {0, {}},
        {2, {{T_, C_}, {T_, N_}}},
        {2, {{C_, T_}, {N_, T_}}},
        {4, {{C_, T_}, {T_, C_}, {B_, T_}, {T_, B_}}},
    },
    {
        {1, {{B_, B_}}},
        {1, {{N_, B_}}},
        {1, {{B_, N_}}},
        {1, {{N_, N_}}},
    },
    {
        {0, {}},
        {1, {{T_, B_}}},
        {1, {{B_, T_}}},
        {3, {{T_, T_}, {T_, N_}, {N_, T_}}},
    },
};
#undef B_
#undef C_
#undef N_
#undef T_

// [band][case code]: the pairs of that band and of every band after it, in that order.
struct SpherePairRun {
    // The longest run is band 0 with code 3: 2 + 4 + 1 + 3 = 10 pairs. The table is built at
    // compile time, so a longer kBands that overran the 16 slots would fail to compile.
    int count;
    unsigned char pair[16][2];
};

static constexpr auto kBandsFrom = [] {
    struct Table {
        SpherePairRun run[4][4];
    } t{};
    for (int band = 0; band < 4; band++)
        for (int code = 0; code < 4; code++) {
            SpherePairRun& run = t.run[band][code];
            // Closer pins also need the pairs of the farther bands, so a run starts at its own
            // band and collects onward to the last.
            for (int b = band; b < 4; b++)
                for (int k = 0; k < kBands[b][code].count; k++) {
                    run.pair[run.count][0] = kBands[b][code].pair[k][0];
                    run.pair[run.count][1] = kBands[b][code].pair[k][1];
                    run.count++;
                }
        }
    return t;
}();

static inline float ReachOfA(int state)
{
    // The farthest a pin extends from its centre towards another: its own radius while upright,
    // more with a slight lean, and 2.25 when it may point in any direction.
    return state == PIN_STANDING ? 0.625f : state == PIN_WOBBLING ? 1.525f : 2.25f;
}

void DetectPinPinCollision(int i, int j)
{
    const int si = Pins[i].state, sj = Pins[j].state;
    int a = i, b = j;
    // Puts a standing pin first when the other is not standing. The order matters because ReachOfA
    // is applied to a, and because PinPinCollision calls StartWobble for a alone.
    if ((sj == PIN_STANDING || sj == PIN_WOBBLING) && si != PIN_STANDING) {
        a = j;
        b = i;
    }
    // A standing pin against a free one gives 0.625 + 2.25 = 2.875, two free pins 4.5.
    const float reach = ReachOfA(Pins[a].state) + (Pins[b].state == PIN_WOBBLING ? 1.525f : 2.25f);
    Vector_t v = Sub(Pins[b].position, Pins[a].position);
    float d;
    if (!ApproxDistance(v, reach, &d) || d > 4.5f)
        return;
    // This far apart only the two tops are tested, so the case codes are not needed.
    if (d >= 3.75f) {
        PinSphereTest(a, b, SPH_TOP, SPH_TOP);
        return;
    }
    // Two centre spheres of radius 0.625 touch below 1.25; their equal radii put the contact
    // halfway along v.
    if (d < 1.25f) {
        Vector_t oa = Scale(v, 0.5f);
        Vector_t ob = Scale(v, -0.5f);
        PinPinCollision(a, b, d, 1.25f, &v, &oa, &ob, NormTable2, NormTable2);
    }
    int code = 0;
    // v may now hold the normal that PinPinCollision left in it, so only the sign of the products
    // is used. An axis points from a pin's bottom to its top: bit 0 means a's top leans towards b,
    // bit 1 that b's top leans towards a.
    if (Dot(Pins[a].axis, v) > 0.0f)
        code |= 1;
    if (-Dot(Pins[b].axis, v) > 0.0f)
        code |= 2;
    // Uses the distance from before any centre contact. With d = 2.9 and code 3 the run starts in
    // band 2 and tests neck-neck, top-top, top-neck and neck-top.
    int band = d < 2.125f ? 0 : d < 2.875f ? 1 : d < 3.0f ? 2 : 3;
    const SpherePairRun& run = kBandsFrom.run[band][code];
    for (int k = 0; k < run.count; k++)
        PinSphereTest(a, b, run.pair[k][0], run.pair[k][1]);
}

// Expects w as the unscaled vector from sphere a to sphere b and leaves a unit normal in it, or
// the original vector when normalising fails. The offsets run from each pin's centre to the
// contact point.
void PinPinCollision(int a, int b, float dist, float contactDist, Vector_t* w, Vector_t* offsetA, Vector_t* offsetB,
                     const float* tableA, const float* tableB)
{
    PinState* pa = &Pins[a];
    PinState* pb = &Pins[b];
    const Vector_t saved = *w;
    // w is only dist long, so the profile bend shrinks in the same ratio and the normal's
    // direction does not depend on how deep the overlap is.
    const float k = dist / contactDist;
    float ta = tableA[ProfileIndex(Dot(pa->axis, *offsetA))] * k;
    w->x = w->x + pa->axis.x * ta;
    w->y = w->y + pa->axis.y * ta;
    w->z = w->z + pa->axis.z * ta;
    float tb = tableB[ProfileIndex(Dot(pb->axis, *offsetB))] * k;
    // Subtracted, because b's outward side faces against w.
    w->x = w->x - pb->axis.x * tb;
    w->y = w->y - pb->axis.y * tb;
    w->z = w->z - pb->axis.z * tb;
    if (!SafeNormalize(w)) {
        *w = saved;
        return;
    }
    Vector_t va = Add(pa->velocity, Cross(pa->angularVelocity, *offsetA));
    Vector_t vb = Add(pb->velocity, Cross(pb->angularVelocity, *offsetB));
    Vector_t rel = Sub(va, vb);
    float vn = Dot(*w, rel);
    // The bent normal can report parting while the spheres still approach along the line between
    // them, so the unbent direction gets a second try. A zero distance has no such direction.
    if (vn <= kEps) {
        if (!(dist > 0.0f))
            return;
        *w = {saved.x / dist, saved.y / dist, saved.z / dist};
        vn = Dot(*w, rel);
        if (vn <= kEps)
            return;
    }
    const Vector_t n = *w;
    float s = Dot(rel, saved);
    // Time back to touching along the unbent line. s is dist times the closing speed there: with
    // dist 0.8, contact 1.0 and speed 0.5, s = 0.4 and t = 0.8 * 0.2 / 0.4 = 0.4 samples. If the
    // line is not closing, t is 0 and the impulse acts without moving the pins.
    float t = s > kEps ? (dist * (contactDist - dist)) / s : 0.0f;
    if (t > kMaxBackUp)
        t = kMaxBackUp;
    if (t <= kEps)
        t = 0.0f;
    if (t > 0.0f) {
        BackUpPin(pa, t);
        BackUpPin(pb, t);
    }
    Vector_t ca = Cross(*offsetA, n);
    Vector_t cb = Cross(*offsetB, n);
    // The 2 stands for two equal masses, each counted as 1. A central hit gives j = 0.865 vn,
    // applied to the pins in opposite directions, which changes their relative speed by 1.73 vn.
    float j = (kBallRestitutionTerm * vn) / ((2.0f + kPinInvInertia * Dot(ca, ca)) + kPinInvInertia * Dot(cb, cb));
    Vector_t jb = Scale(n, j);
    Vector_t ja = {-n.x * j, -n.y * j, -n.z * j};
    PinImpulse(pb, *offsetB, jb);
    PinImpulse(pa, *offsetA, ja);
    if (t > 0.0f) {
        MovePin(pa, t);
        MovePin(pb, t);
        UpdatePinPoints(pa);
        UpdatePinPoints(pb);
    }
    StartWobble(a);
}

// --- pin against the surroundings ---------------------------------------------------------

static const float kRimHover = -0.0067013889f;  // one gravity step above the deck
// The ceiling is 5.25 above the deck. DetectPinWallCollision repeats the 5.25 as a literal, so
// both must change together.
static const float kCeiling = -5.25f;

static void MakePinFree(int i)
{
    // The state changes before the surface test, which runs at once so that the new free pin meets
    // the deck in the same frame. That test may already mark it PIN_ABSENT.
    Pins[i].state = PIN_FREE;
    FramePinActivates[i] = NumPhysFrames;
    DetectPinWallCollision(i);
}

// Keeps a wobbling pin on the deck through the lowest point of its base rim. It becomes free once
// it leans more than about 37 degrees (axis.y reaches -0.8), or the rim lifts off or leaves the
// deck.
void DoWobblePin(int i)
{
    PinState* pin = &Pins[i];
    const Vector_t a = pin->axis;
    if (a.y >= -0.8f) {
        MakePinFree(i);
        return;
    }
    int k = 0;
    if (a.y > -1.0f) {
        // Maps the lean to table entries 0 to 25: axis.y = -0.9 gives 12.8, so entry 12. The limit
        // above would give 25.6, hence the cap, and an axis.y at or below -1 keeps entry 0.
        float f = (a.y + 1.0f) * 128.0f;
        k = f >= 25.0f ? 25 : (f > 0.0f ? (int)f : 0);
    }
    const float up = WobbleRingUp[k], down = WobbleRingDown[k];
    Vector_t q = {up * a.x, up * a.y + down, up * a.z};
    Vector_t rim = Add(pin->position, q);
    if (rim.y < kRimHover || rim.x < 0.0f || rim.x > PHYS_LANE_WIDTH || rim.z > PHYS_DECK_END) {
        MakePinFree(i);
        return;
    }
    // A rim between kRimHover and 0 is left alone; only one below the deck is pushed back.
    if (rim.y > 0.0f) {
        // The vertical push that makes the rim rise by its own depth in one sample; a rim far out
        // to the side turns the pin more easily and needs less.
        float j = rim.y / ((q.x * q.x + q.z * q.z) * kPinInvInertia + 1.0f);
        Vector_t wq = Cross(pin->angularVelocity, q);
        float cx = pin->velocity.x + wq.x;
        float cz = pin->velocity.z + wq.z;
        float len = Approx2(cx, cz);
        if (len != 0.0f) {
            Vector_t impulse;
            impulse.y = -j;
            // Friction: a slow rim is held fast by cancelling its slide, a faster one is braked by
            // 0.09 j. With j = 0.01 the limit is 0.0013 and the brake 0.0009.
            if (len < 0.13f * j) {
                impulse.x = -cx;
                impulse.z = -cz;
            } else {
                float f = -((0.09f * j) / len);
                impulse.x = f * cx;
                impulse.z = f * cz;
            }
            SpinImpulse(pin, q, impulse);
        }
        pin->position.y = pin->position.y - rim.y;
    }
}

// Frictionless contact with a flat surface or an edge. n points from the pin into the surface and
// r from the pin's centre to the contact. The factor j comes out negative, pushing the pin away:
// head-on with restitution 0.5, a speed of un turns into 0.5 un outward.
void PinWallCollision(int i, float distance, float radius, float restitution, Vector_t* n, Vector_t* r)
{
    PinState* pin = &Pins[i];
    Vector_t u = Add(pin->velocity, Cross(pin->angularVelocity, *r));
    float un = Dot(u, *n);
    if (un <= kEps)
        return;
    float t = BackUpTime(radius - distance, un);
    BackUpPin(pin, t);
    Vector_t c = Cross(*r, *n);
    float j = -((restitution + 1.0f) * un) / (Dot(c, c) * kPinInvInertia + 1.0f);
    Vector_t impulse = Scale(*n, j);
    PinImpulse(pin, *r, impulse);
    MovePin(pin, t);
    UpdatePinPoints(pin);
}

// PinFloorCollision, inlined where the surface contacts call it with their constants.
static inline __attribute__((always_inline)) void FloorCollision(int i, float distance, float radius, float restitution,
                                                                 float staticFactor, float kineticFactor,
                                                                 const Vector_t* offset)
{
    PinState* pin = &Pins[i];
    const Vector_t r = *offset;  // the callers' offsets are their own, never part of the pin
    const float pen = radius - distance;
    Vector_t u = Add(pin->velocity, Cross(pin->angularVelocity, r));
    if (u.y <= kEps) {
        // Support for a pin at rest or rising slowly: it gets the smaller of what cancels the next
        // gravity step and the overlap, so it neither sinks nor is thrown up.
        if (u.y > -pen && -u.y < PHYS_GRAVITY) {
            Vector_t impulse = {0.0f, -Min(u.y + PHYS_GRAVITY, pen), 0.0f};
            PinImpulse(pin, r, impulse);
        }
        return;
    }
    float t = BackUpTime(pen, u.y);
    float k = (r.z * r.z + r.x * r.x) * kPinInvInertia + 1.0f;
    float jn = ((restitution + 1.0f) * u.y) / k;
    BackUpPin(pin, t);
    float vertical = -jn;
    // When the bounce is weaker than a gravity step and too small to clear the overlap, the
    // overlap sets the push instead. Friction below still works from jn.
    if (jn < PHYS_GRAVITY && pen / k >= jn)
        vertical = -(pen / k);
    Vector_t impulse;
    impulse.y = vertical;
    float len = Approx2(u.x, u.z);
    // Sideways speed under the static limit is cancelled outright; a zero speed also goes this
    // way, which keeps it out of the division.
    if (len < jn * staticFactor || !(len > 0.0f)) {
        impulse.x = -u.x;
        impulse.z = -u.z;
    } else {
        float f = -((jn * kineticFactor) / len);
        impulse.x = f * u.x;
        impulse.z = f * u.z;
    }
    SpinImpulse(pin, r, impulse);
    MovePin(pin, t);
    UpdatePinPoints(pin);
}

void PinFloorCollision(int i, float distance, float radius, float restitution, float staticFactor, float kineticFactor,
                       Vector_t* offset)
{
    FloorCollision(i, distance, radius, restitution, staticFactor, kineticFactor, offset);
}

// Starts with the centre, unlike PinSphere, so the two enums cannot share index tables.
enum SurfaceSphere { SURF_CENTRE, SURF_BOTTOM, SURF_TOP };

template <int s> static inline const Vector_t& SurfaceSphereCentre(const PinState& p)
{
    if constexpr (s == SURF_CENTRE)
        return p.position;
    else if constexpr (s == SURF_BOTTOM)
        return p.bottomPoint;
    else
        return p.topPoint;
}

static inline const Vector_t& SurfaceSphereCentre(const PinState& p, int s)
{
    return s == SURF_CENTRE ? p.position : s == SURF_BOTTOM ? p.bottomPoint : p.topPoint;
}

static inline bool OverDeck(float x) { return (x >= 0.0f) & (x <= PHYS_LANE_WIDTH); }

// Edge contact: n0 points from the sphere centre towards the edge and is bent by the table.
static void EdgeContact(int i, float distance, float rho, float restitution, Vector_t n0, Vector_t r,
                        const float* table)
{
    const Vector_t& a = Pins[i].axis;
    float t = table[ProfileIndex(Dot(r, a))];
    Vector_t n = {t * a.x + n0.x, t * a.y + n0.y, t * a.z + n0.z};
    if (!SafeNormalize(&n))
        return;
    PinWallCollision(i, distance, rho, restitution, &n, &r);
}

// In SurfaceSphere order. Centre and top are smaller here than in kSphereRadius; the bottom is the
// same.
static const float kSurfaceRho[3] = {0.56f, 0.5625f, 0.335f};

// SurfaceContacts for a sphere that reaches below the lane's level (one copy per sphere, its
// constants folded in).
template <int sphere> static bool SurfaceContactsLow(int i)
{
    // Each entry is its kSurfaceRho value plus about 189.047; a sphere past that z cannot touch
    // the end of the deck.
    static const float kDeckEndReach[3] = {189.60687f, 189.609375f, 189.38188f};
    const float rho = kSurfaceRho[sphere];
    const bool centre = sphere == SURF_CENTRE;
    const float* edgeTable = sphere == SURF_BOTTOM ? NormTable1 : NormTableX;
    PinState* pin = &Pins[i];
    const float gd = PhysicsGutterDepth;

    Vector_t s = SurfaceSphereCentre<sphere>(*pin);
    Vector_t p = pin->position;
    // y points down, so this is a pin 12.5 below the deck. Only the centre sphere decides it,
    // which is why it has to be tested first.
    if (centre && p.y > 12.5f) {
        pin->state = PIN_ABSENT;
        PinsToOutput &= ~(1 << (30 - i));
        return false;
    }
    if (!(s.z <= kDeckEndReach[sphere]))
        return true;

    if (s.z > PHYS_DECK_END) {
        float floor = OverDeck(s.x) ? 0.0f : gd;
        // A centre below the floor's level meets the upright end face; one above it can only touch
        // the edge.
        if (floor <= s.y) {
            Vector_t n = {0.0f, 0.0f, -1.0f};
            Vector_t r;
            if (centre)
                r = {0.0f, 0.0f, ((PHYS_DECK_END - p.z) - rho) / 2.0f};
            else
                r = {s.x - p.x, s.y - p.y, ((s.z - rho) + PHYS_DECK_END) / 2.0f - p.z};
            // The contact lies midway between the sphere's surface and the plane, thus in the
            // middle of the overlap; the other flat surfaces use the same averaging.
            PinWallCollision(i, s.z - PHYS_DECK_END, rho, 0.5f, &n, &r);
        } else {
            float dy = floor - s.y;
            float dz = s.z - PHYS_DECK_END;
            float d = Approx2(dy, dz);
            if (d <= rho) {
                Vector_t r = {s.x - p.x, floor - p.y, PHYS_DECK_END - p.z};
                EdgeContact(i, d, rho, 0.5f, {0.0f, dy, -dz}, r, edgeTable);
            }
        }
        return true;
    }

    if (OverDeck(s.x)) {
        Vector_t r;
        if (centre) {
            const Vector_t& a = pin->axis;
            // Turns axis.y from -1..1 into 0..64, so -0.5 gives 16; the clamps keep ContactOffset
            // within 65 entries. The value slides the contact along the axis.
            int m = a.y <= -1.0f ? 0 : a.y >= 1.0f ? 64 : (int)((a.y + 1.0f) * 32.0f);
            float c = ContactOffset[m];
            r = {c * a.x, c * a.y + (rho - p.y) / 2.0f, c * a.z};
        } else {
            r = {s.x - p.x, ((s.y + rho) + 0.0f) / 2.0f - p.y, s.z - p.z};
        }
        FloorCollision(i, -s.y, rho, 0.6f, 0.13f, 0.09f, &r);
        return true;
    }

    const bool left = s.x < 0.0f;
    // Beside the lane, a centre below deck level meets the lane's side, while one above it can
    // only meet the top edge.
    if (s.y >= 0.0f) {
        float dist = left ? -s.x : s.x - PHYS_LANE_WIDTH;
        if (dist <= rho) {
            Vector_t n = {left ? 1.0f : -1.0f, 0.0f, 0.0f};
            Vector_t r;
            if (centre)
                r = {left ? (rho - p.x) / 2.0f : ((PHYS_LANE_WIDTH - p.x) - rho) / 2.0f, 0.0f, 0.0f};
            else if (left)
                r = {((s.x + rho) + 0.0f) / 2.0f - p.x, s.y - p.y, s.z - p.z};
            else
                r = {((s.x - rho) + PHYS_LANE_WIDTH) / 2.0f - p.x, s.y - p.y, s.z - p.z};
            PinWallCollision(i, dist, rho, 0.55f, &n, &r);
        }
    } else {
        float dx = left ? -s.x : s.x - PHYS_LANE_WIDTH;
        float dy = -s.y;
        float d = Approx2(dx, dy);
        if (d <= rho) {
            float edgeX = left ? 0.0f : PHYS_LANE_WIDTH;
            Vector_t r = {edgeX - p.x, 0.0f - p.y, s.z - p.z};
            EdgeContact(i, d, rho, 0.62f, {left ? dx : -dx, dy, 0.0f}, r, edgeTable);
        }
    }

    // The gutter floor, with the pin as the side contact left it.
    s = SurfaceSphereCentre<sphere>(*pin);
    p = pin->position;
    if (gd <= s.y + rho) {
        Vector_t r;
        if (centre) {
            const Vector_t& a = pin->axis;
            int m = a.y <= -1.0f ? 0 : a.y >= 1.0f ? 64 : (int)((a.y + 1.0f) * 32.0f);
            float c = ContactOffset[m];
            r = {c * a.x, c * a.y + ((gd - p.y) + rho) / 2.0f, c * a.z};
        } else {
            r = {s.x - p.x, ((s.y + rho) + gd) / 2.0f - p.y, s.z - p.z};
        }
        FloorCollision(i, gd - s.y, rho, 0.55f, 0.15f, 0.11f, &r);
    }
    return true;
}

// Deck, lane edges, gutters and the end of the deck for one sphere of a free pin.
// Returns false when the pin has dropped out of the simulation.
template <int sphere> static inline bool SurfaceContacts(int i)
{
    // A sphere wholly above deck level touches nothing here, and the pin stays in play.
    if (!(SurfaceSphereCentre<sphere>(Pins[i]).y > -kSurfaceRho[sphere]))
        return true;
    return SurfaceContactsLow<sphere>(i);
}

void DetectPinWallCollision(int i)
{
    PinState* pin = &Pins[i];
    // kWallRho follows this order, not that of SurfaceSphere. Each loop reads the sphere centre
    // again on every pass, since an earlier contact may have moved the pin.
    static const int kWallOrder[3] = {SURF_BOTTOM, SURF_TOP, SURF_CENTRE};
    static const float kWallRho[3] = {0.5625f, 0.4375f, 0.625f};

    // A pin reaches 2.25 from its centre, so from this height up it cannot touch the deck, and
    // below it cannot reach the ceiling. One of the two tests is enough.
    if (pin->position.y <= -2.25f) {
        for (int k = 0; k < 3; k++) {
            const float rho = kWallRho[k];
            Vector_t s = SurfaceSphereCentre(*pin, kWallOrder[k]);
            if (s.y <= kCeiling + rho) {
                const Vector_t& p = pin->position;
                Vector_t n = {0.0f, -1.0f, 0.0f};
                Vector_t r = {s.x - p.x, ((s.y - rho) - 5.25f) / 2.0f - p.y, s.z - p.z};
                PinWallCollision(i, s.y + 5.25f, rho, 0.4f, &n, &r);
            }
        }
    } else {
        // A pin that has just dropped out skips the other spheres and the walls.
        if (!SurfaceContacts<SURF_CENTRE>(i))
            return;
        SurfaceContacts<SURF_BOTTOM>(i);
        SurfaceContacts<SURF_TOP>(i);
    }

    const float back = PhysicsBackWallDistance;
    // The 2.25 reach again rules out pins too far away before their spheres are tested. The back
    // wall returns only 0.23 of a head-on speed, the side walls 0.5.
    if (pin->position.z >= back - 2.25f) {
        for (int k = 0; k < 3; k++) {
            const float rho = kWallRho[k];
            Vector_t s = SurfaceSphereCentre(*pin, kWallOrder[k]);
            if (s.z >= back - rho) {
                const Vector_t& p = pin->position;
                Vector_t n = {0.0f, 0.0f, 1.0f};
                Vector_t r = {s.x - p.x, s.y - p.y, ((s.z + rho) + back) / 2.0f - p.z};
                PinWallCollision(i, back - s.z, rho, 0.23f, &n, &r);
            }
        }
    }

    const float wl = PhysicsWallLeft, wr = PhysicsWallRight;
    // At most one side wall is tested per call, the left one first.
    if (pin->position.x < wl + 2.25f) {
        for (int k = 0; k < 3; k++) {
            const float rho = kWallRho[k];
            Vector_t s = SurfaceSphereCentre(*pin, kWallOrder[k]);
            if (s.x < wl + rho) {
                const Vector_t& p = pin->position;
                Vector_t n = {-1.0f, 0.0f, 0.0f};
                Vector_t r = {((s.x - rho) + wl) / 2.0f - p.x, s.y - p.y, s.z - p.z};
                PinWallCollision(i, s.x - wl, rho, 0.5f, &n, &r);
            }
        }
    } else if (pin->position.x > wr - 2.25f) {
        for (int k = 0; k < 3; k++) {
            const float rho = kWallRho[k];
            Vector_t s = SurfaceSphereCentre(*pin, kWallOrder[k]);
            if (s.x > wr - rho) {
                const Vector_t& p = pin->position;
                Vector_t n = {1.0f, 0.0f, 0.0f};
                Vector_t r = {((s.x + rho) + wr) / 2.0f - p.x, s.y - p.y, s.z - p.z};
                PinWallCollision(i, wr - s.x, rho, 0.5f, &n, &r);
            }
        }
    }
}

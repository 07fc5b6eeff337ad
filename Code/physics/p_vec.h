// Vector helpers shared by the physics modules, each with one fixed order of operations.
#pragma once

#include <cmath>
#include <cstddef>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "physics/p_main.h"

namespace physvec {

// 1 + 2^-23: with 1 itself, the squared lengths whose square root rounds to exactly 1.
inline constexpr float kSqRootOne = 1.00000011920928955078125f;

inline float Dot(const Vector_t& a, const Vector_t& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

inline Vector_t Cross(const Vector_t& a, const Vector_t& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Three components in the first lanes of a four-lane register (the fourth is padding): each
// lane computes exactly what the scalar expression does for its component.
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes ToLanes(const Vector_t& v) { return Lanes{v.x, v.y, v.z, 0.0f}; }

inline void Store(Vector_t* v, Lanes l)
{
    v->x = l[0];
    v->y = l[1];
    v->z = l[2];
}

inline Lanes Splat(float f) { return Lanes{f, f, f, f}; }

// A whole slot of the ball's or a pin's vectors (PHYS_SLOT fields only): x, y, z and the slot's
// unused fourth lane, which the lane arithmetic below keeps at zero.
inline Lanes LoadSlot(const Vector_t& v)
{
    Lanes l;
    __builtin_memcpy(&l, &v, sizeof l);
    return l;
}

inline void StoreSlot(Vector_t* v, Lanes l) { __builtin_memcpy(v, &l, sizeof l); }

// Every slot ends before the next field (the last ones inside their struct).
static_assert(offsetof(PinState, state) < offsetof(PinState, position) &&
              offsetof(PinState, neckPoint) + sizeof(Lanes) <= sizeof(PinState));
static_assert(offsetof(BallState, present) < offsetof(BallState, position) &&
              offsetof(BallState, forward) + sizeof(Lanes) <= sizeof(BallState));

// Cross product lane by lane: lane 0 is a.y * b.z - a.z * b.y as Cross computes it, and so on;
// the fourth lane is a.w * b.w - a.w * b.w.
inline Lanes CrossLanes(Lanes a, Lanes b)
{
    const Lanes a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3), a2 = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const Lanes b1 = __builtin_shufflevector(b, b, 1, 2, 0, 3), b2 = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    return a1 * b2 - a2 * b1;
}

// Dot's sum, (x + y) + z, of lane-wise products.
inline float SumXYZ(Lanes m) { return (m[0] + m[1]) + m[2]; }

inline float DotLanes(Lanes a, Lanes b) { return SumXYZ(a * b); }

inline float Max(float a, float b) { return a >= b ? a : b; }
inline float Min(float a, float b) { return a >= b ? b : a; }

// Max and Min for magnitudes (never -0): the same results, written in the form of the
// processor's own min and max (no branch). Unordered operands give b and a, as Max and Min do.
// The processor's instructions are asked for by name: left to itself the compiler may branch
// on the comparison, which the data make unpredictable.
#if defined(__SSE__)
inline float MaxMag(float a, float b) { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b))); }
inline float MinMag(float a, float b) { return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(b), _mm_set_ss(a))); }
#else
inline float MaxMag(float a, float b) { return a > b ? a : b; }
inline float MinMag(float a, float b) { return b < a ? b : a; }
#endif

// Two-component approximate length (floors, rims, the ball's slip).
inline float Approx2(float u, float v)
{
    float au = std::fabs(u), av = std::fabs(v);
    return 0.9604f * MaxMag(au, av) + 0.3978f * MinMag(au, av);
}

// Three-component approximate length built incrementally: gives up (false) as soon as |x| or
// the (x, z) estimate exceeds `limit`; otherwise *d is the full estimate.
inline bool ApproxDistance(const Vector_t& v, float limit, float* d)
{
    float ax = std::fabs(v.x);
    if (ax > limit)
        return false;
    float az = std::fabs(v.z);
    float big = MaxMag(ax, az);
    float small = MinMag(ax, az);
    float d2 = 0.9264f * big + 0.3872f * small;
    if (d2 > limit)
        return false;
    float ay = std::fabs(v.y);
    if (ay <= big)
        *d = d2 + 0.3872f * ay;
    else
        *d = d2 + (0.9264f * ay - 0.5392f * big);
    return true;
}

inline float SquaredLength(const Vector_t& v) { return (v.x * v.x + v.y * v.y) + v.z * v.z; }

// Divides v by the root of its squared length sq. The two squared lengths whose root rounds to exactly 1 (1 and kSqRootOne) divide by 1, which leaves
// v as it is; they take no branch of their own, as which of them comes up is hard to predict.
// The correctly rounded single-precision root (which equals the double root rounded to float),
// as the processor's instruction: no library call or errno test for negative input.
inline float Root(float sq)
{
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(sq)));
#else
    return std::sqrt(sq);
#endif
}

inline void DivideByLength(Vector_t* v, float sq)
{
    float len = Root(sq);
    Store(v, ToLanes(*v) / Splat(len));  // v->x / len, v->y / len, v->z / len in one division
}

// NormalizeVector of lanes.
inline Lanes NormalizeLanes(Lanes v) { return v / Splat(Root(DotLanes(v, v))); }

// NormalizeVector of a slot.
inline void NormalizeSlot(Vector_t* v) { StoreSlot(v, NormalizeLanes(LoadSlot(*v))); }

// NormalizeVector.
inline void Normalize(Vector_t* v) { DivideByLength(v, SquaredLength(*v)); }

// NormalizeVector's arithmetic, refusing a zero (or non-finite) length.
inline bool SafeNormalize(Vector_t* v)
{
    float sq = SquaredLength(*v);
    if (!(sq > 0.0f) || !std::isfinite(sq))
        return false;
    DivideByLength(v, sq);
    return true;
}

// False only where the pin-pair test would give up at once: it reaches at most 4.5 across, and
// 0.9264 |dz| exceeds that from |dz| 4.875 on (the test's vector has the same magnitudes).
inline bool PinPairMayTouch(const PinState& a, const PinState& b)
{
    return !(std::fabs(b.position.x - a.position.x) > 4.5f) && !(std::fabs(b.position.z - a.position.z) > 4.875f);
}

// False only where the ball-pin test would give up at once: it reaches at most 3.31875 across,
// and 0.9264 |dz| exceeds that from |dz| 3.6 on.
inline bool BallPinMayTouch(const BallState& ball, const PinState& p)
{
    return !(std::fabs(p.position.x - ball.position.x) > 3.31875f) &&
           !(std::fabs(p.position.z - ball.position.z) > 3.6f);
}

// bottomPoint = position - 0.9375 axis, topPoint = position + 1.8125 axis, neckPoint =
// position + axis, from the position and axis given (lanes).
inline void SetPinPoints(PinState* p, Lanes position, Lanes axis)
{
    StoreSlot(&p->bottomPoint, position - Splat(0.9375f) * axis);
    StoreSlot(&p->topPoint, position + Splat(1.8125f) * axis);
    StoreSlot(&p->neckPoint, position + axis);
}

inline void UpdatePinPoints(PinState* p) { SetPinPoints(p, LoadSlot(p->position), LoadSlot(p->axis)); }

// ApplyPinImpulse: an impulse at `offset` from the pin's centre of mass.
inline void PinImpulse(PinState* p, const Vector_t& offset, const Vector_t& impulse)
{
    const Lanes j = ToLanes(impulse);
    const Lanes c = CrossLanes(ToLanes(offset), j);
    StoreSlot(&p->angularVelocity, LoadSlot(p->angularVelocity) + c * Splat(1.151864f));
    StoreSlot(&p->velocity, LoadSlot(p->velocity) + j);
}

// ApplySpinImpulse: as PinImpulse, with the extra turn about the pin's own axis.
inline void SpinImpulse(PinState* p, const Vector_t& offset, const Vector_t& impulse)
{
    const Lanes axis = NormalizeLanes(LoadSlot(p->axis));
    StoreSlot(&p->axis, axis);
    const Lanes j = ToLanes(impulse);
    const Lanes c = CrossLanes(ToLanes(offset), j);
    const float k = DotLanes(axis, c) * 5.959247f;
    const Lanes w = LoadSlot(p->angularVelocity) + axis * Splat(k);
    StoreSlot(&p->angularVelocity, w + c * Splat(1.151864f));
    StoreSlot(&p->velocity, LoadSlot(p->velocity) + j);
}

// Index into a 64-entry profile table from the height h of a contact along the pin's axis
// (relative to its centre of mass): sixteenths of a unit above the base, clamped to 0..63.
inline int ProfileIndex(float h)
{
    float f = 16.0f * (((h + 0.5625f) + 1.5f) - 0.5625f);
    if (!(f > 0.0f))
        return 0;
    if (f >= 63.0f)
        return 63;
    return (int)f;
}

}  // namespace physvec

// The shot meters. The power bar runs left to right and the accuracy bar right to left; the
// accuracy target is 216 and lines stop at 245.
#include "shot/meter.h"

#include <algorithm>
#include <cstdint>

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "match/scene.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "rpworld.h"
#include "rwcore.h"
#include "shell/input.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "text/font.h"
#include "text/widestr.h"

// These statics carry one bowler's shot between frames: InitMeter clears the click meter,
// HandleMeter advances it, RenderMeter draws it and SetMeterValues turns the lines into a shot.
// There is just one set, so InitMeter must run before the next shot's meter starts. It leaves the
// spin fields alone; InitSpinMeter sets those.
static int MeterStatus;
static float MeterPowerProgress;
static float MeterAccuracyProgress;
static int PowerLinePosition;
static int AccuracyLinePosition;
static float MeterSpinProgress;
static RpAtomic* SpinIconAtomics[METER_MAX_SPIN_ATOMICS];
static int NumberOfSpinAtomics;

// The bars and carrots on the 640 x 448 layout, normalised.
static const float kBarLeft = 0.1875f, kBarRight = 0.8125f, kBarWidth = 0.625f;
// Vertical values are pixels over 448: the power bar covers rows 372 to 392 and the accuracy bar
// 400 to 420. Each carrot is 12 by 12 pixels and overlaps its bar's edge by 6.
static const float kPowerTop = 0.8303571f, kPowerBottom = 0.875f;
static const float kAccuracyTop = 0.8928571f, kAccuracyBottom = 0.9375f;
static const float kLineWidth = 0.0031f;
// In line units the power carrot spans about 198 to 206, so its right edge is where HandleMeter
// starts to speed up the accuracy bar. Move one and the other no longer matches.
static const float kPowerCarrotLeft = 0.6828125f, kPowerCarrotRight = 0.7015625f;
// Measured from the right end, this carrot spans about 212 to 219 line units and so brackets the
// target of 216.
static const float kAccuracyCarrotLeft = 0.2640625f, kAccuracyCarrotRight = 0.2828125f;
static const float kPowerCarrotAbove[2] = {0.8169643f, 0.84375f};
static const float kPowerCarrotBelow[2] = {0.8616071f, 0.8883929f};
static const float kAccuracyCarrotAbove[2] = {0.8794643f, 0.90625f};
static const float kAccuracyCarrotBelow[2] = {0.9241071f, 0.9508929f};

// RwRenderStateSet takes its value as a pointer, so plain integers go through intptr_t to match
// the pointer's width.
static void* StateValue(intptr_t v) { return reinterpret_cast<void*>(v); }

void InitMeter()
{
    MeterStatus = 0;
    MeterPowerProgress = 0.0f;
    MeterAccuracyProgress = 0.0f;
    PowerLinePosition = 0;
    AccuracyLinePosition = 0;
}

// Truncates, then caps: 244.9 gives 244 and 249.5 gives 245. Progress below 1 gives 0, which still
// reads as no line, so a later click can set it.
static int LineAt(float progress) { return std::min(static_cast<int>(progress), static_cast<int>(METER_LINE_CAP)); }

void HandleMeter(_MYBOWLER* bowler)
{
    if (!bowler || PauseMenuIsPaused())
        return;
    // The click is read before the bar moves, so the line lands on the progress left by the
    // previous frame. The else keeps one click from marking both bars, and a line that is already
    // set ignores further clicks.
    if (InputCheck(bowler->pad, IM_METERMARK, 1)) {
        if (MeterStatus == 0 && PowerLinePosition == 0)
            PowerLinePosition = LineAt(MeterPowerProgress);
        else if (MeterStatus == 1 && AccuracyLinePosition == 0)
            AccuracyLinePosition = LineAt(MeterAccuracyProgress);
    }
    if (MeterStatus == 0) {
        MeterPowerProgress += 4.0f * deltaTime;
        // The bar runs on to the end after a click; the phase changes only here. At 4 per unit of
        // deltaTime that takes 62.5 units. Progress is pinned to 250 so the fill cannot overrun
        // the bar.
        if (MeterPowerProgress >= static_cast<float>(METER_FULL)) {
            MeterPowerProgress = static_cast<float>(METER_FULL);
            MeterStatus = 1;
            if (PowerLinePosition == 0)
                PowerLinePosition = METER_LINE_CAP;
        }
    } else if (MeterStatus == 1) {
        // A power line past 206 speeds the accuracy bar up.
        float rate = 4.0f;
        // A line at 216 gives a rate of 5, and the cap of 245 gives the fastest, 4 + 39 / 10 =
        // 7.9. The power line is settled by now, because leaving phase 0 fills it in.
        if (PowerLinePosition > 206)
            rate = 4.0f + static_cast<float>(PowerLinePosition - 206) / 10.0f;
        MeterAccuracyProgress += rate * deltaTime;
        if (MeterAccuracyProgress >= static_cast<float>(METER_FULL)) {
            MeterAccuracyProgress = static_cast<float>(METER_FULL);
            MeterStatus = 2;
            if (AccuracyLinePosition == 0)
                AccuracyLinePosition = METER_LINE_CAP;
        }
    }
}

// The spin comes from MeterSpinProgress and not from the bowler, so InitSpinMeter must have loaded
// this bowler's setting first. Each output pointer may be null, and with no bowler the outputs are
// left untouched.
void SetMeterValues(_MYBOWLER* bowler, int mode, float* aimX, float* speed, float* spin)
{
    if (!bowler)
        return;
    float a = static_cast<float>(AccuracyLinePosition - METER_ACCURACY_TARGET);
    float p = static_cast<float>(PowerLinePosition) / 250.0f;
    const float s = MeterSpinProgress / 100.0f;
    // The preview power equals a line at 216 (216 / 250 = 0.864), giving a base speed of 73.88.
    // Spin is the same in both modes.
    if (mode != 0) {
        a = 0.0f;
        p = 0.864f;
    }
    // Only the early side can reach this limit: a line at 0 gives -216 and becomes -50, while the
    // latest line, 245, gives just 29.
    a = std::clamp(a, -50.0f, 50.0f);

    // The error scales the aim instead of shifting it: the factor is 1 at the target, 0.25 at -50
    // and 1.435 at 29.
    const float x = mAimX * a / 100.0f * 1.5f + mAimX;
    const float v = p * 45.0f + 35.0f;
    // Strength 10 leaves the base speed as it is. With strength 13 and a base of 73.88 the result
    // is about 81.27.
    const float shotSpeed = (static_cast<float>(bowler->strength) - 10.0f) * (v / 30.0f) + v;
    // Curve 10 with the spin at 50 gives (0.6 + 0.4) * 0.5 = 0.5, negated below for a right-handed
    // bowler.
    float shotSpin = (static_cast<float>(bowler->curve) / 20.0f * 1.2f + 0.4f) * s;
    if (!bowler->leftHanded)
        shotSpin = -shotSpin;
    if (aimX)
        *aimX = x;
    if (speed)
        *speed = shotSpeed;
    if (spin)
        *spin = shotSpin;
}

// One quad of four vertices (top-left, bottom-left, bottom-right, top-right) drawn as the
// triangles (0, 1, 2) and (0, 2, 3); u and v per corner in the same order.
static void MeterQuad(float left, float top, float right, float bottom, const float (&u)[4], const float (&v)[4],
                      RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a)
{
    // Texture and blending are whatever the caller has set. With no current camera, or a near
    // plane that is not positive, the reciprocal depth falls back to 1 to avoid a division by
    // zero.
    RwCamera* camera = RwCameraGetCurrentCamera();
    const float z = RwIm2DGetNearScreenZ();
    const float nearPlane = camera ? RwCameraGetNearClipPlane(camera) : 1.0f;
    const float rhw = nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f;
    const float xs[4] = {left, left, right, right}, ys[4] = {top, bottom, bottom, top};
    RwIm2DVertex vertex[4];
    for (int i = 0; i < 4; i++) {
        RwIm2DVertexSetScreenX(&vertex[i], Scale2DX(xs[i]));
        RwIm2DVertexSetScreenY(&vertex[i], Scale2DY(ys[i]));
        RwIm2DVertexSetScreenZ(&vertex[i], z);
        RwIm2DVertexSetRecipCameraZ(&vertex[i], rhw);
        RwIm2DVertexSetU(&vertex[i], u[i], rhw);
        RwIm2DVertexSetV(&vertex[i], v[i], rhw);
        RwIm2DVertexSetIntRGBA(&vertex[i], r, g, b, a);
    }
    RwImVertexIndex index[6] = {0, 1, 2, 0, 2, 3};
    RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, vertex, 4, index, 6);
}

// A textured white quad; a missing texture draws nothing.
static void TexturedQuad(RwTexture* texture, float left, float top, float right, float bottom, const float (&u)[4],
                         const float (&v)[4])
{
    if (!texture)
        return;
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(texture));
    MeterQuad(left, top, right, bottom, u, v, 255, 255, 255, 255);
}

void MeterDrawSquare(float x, float y, float w, float h, int r, int g, int b, int a)
{
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, StateValue(FALSE));
    RwRenderStateSet(rwRENDERSTATESHADEMODE, StateValue(rwSHADEMODEGOURAUD));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(TRUE));
    // Clears the texture so the flat colour shows, and leaves it cleared. TexturedQuad binds its
    // own raster on each call, so the two can be mixed in any order.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    static const float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    MeterQuad(x, y, x + w, y + h, kNone, kNone, static_cast<RwUInt8>(r), static_cast<RwUInt8>(g),
              static_cast<RwUInt8>(b), static_cast<RwUInt8>(a));
}

void RenderMeter()
{
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, StateValue(FALSE));
    RwRenderStateSet(rwRENDERSTATESHADEMODE, StateValue(rwSHADEMODEGOURAUD));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(TRUE));

    static const float kFullU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const float kUprightV[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kFlippedV[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Draw order is the layering: empty bars, fills, lines, then carrots on top.
    TexturedQuad(PCPowerMeter, kBarLeft, kPowerTop, kBarRight, kPowerBottom, kFullU, kUprightV);
    TexturedQuad(PCAccuracyMeter, kBarLeft, kAccuracyTop, kBarRight, kAccuracyBottom, kFullU, kUprightV);

    // The right edge and the texture's u grow together, so the fill is uncovered and not
    // stretched. Progress 125 gives f = 0.5, a right edge at 0.5 and the left half of the texture.
    const float f = MeterPowerProgress / 250.0f;
    const float powerU[4] = {0.0f, 0.0f, f, f};
    TexturedQuad(PCPowerMeterFill, kBarLeft, kPowerTop, kBarLeft + kBarWidth * f, kPowerBottom, powerU, kUprightV);
    // The accuracy fill keeps the texture's start at the bar's right end.
    const float g = MeterAccuracyProgress / 250.0f;
    const float accuracyU[4] = {g, g, 0.0f, 0.0f};
    TexturedQuad(PCAccuracyMeterFill, kBarRight - kBarWidth * g, kAccuracyTop, kBarRight, kAccuracyBottom, accuracyU,
                 kUprightV);

    if (PowerLinePosition != 0)
        MeterDrawSquare(kBarLeft + kBarWidth * static_cast<float>(PowerLinePosition) / 250.0f, kPowerTop, kLineWidth,
                        kPowerBottom - kPowerTop, 0, 0, 0, 255);
    // Measured from the right end, so a line at 216 is drawn at 0.8125 - 0.625 * 0.864 = 0.2725,
    // inside the accuracy carrot.
    if (AccuracyLinePosition != 0)
        MeterDrawSquare(kBarRight - kBarWidth * static_cast<float>(AccuracyLinePosition) / 250.0f, kAccuracyTop,
                        kLineWidth, kAccuracyBottom - kAccuracyTop, 0, 0, 0, 255);

    TexturedQuad(PCPowerMeterCarrot, kPowerCarrotLeft, kPowerCarrotAbove[0], kPowerCarrotRight, kPowerCarrotAbove[1],
                 kFullU, kUprightV);
    TexturedQuad(PCPowerMeterCarrot, kPowerCarrotLeft, kPowerCarrotBelow[0], kPowerCarrotRight, kPowerCarrotBelow[1],
                 kFullU, kFlippedV);
    TexturedQuad(PCPowerMeterCarrot, kAccuracyCarrotLeft, kAccuracyCarrotAbove[0], kAccuracyCarrotRight,
                 kAccuracyCarrotAbove[1], kFullU, kUprightV);
    TexturedQuad(PCPowerMeterCarrot, kAccuracyCarrotLeft, kAccuracyCarrotBelow[0], kAccuracyCarrotRight,
                 kAccuracyCarrotBelow[1], kFullU, kFlippedV);
}

RpAtomic* GetSpinAtomics(RpAtomic* atomic, void*)
{
    // Atomics past the limit are ignored. Returning the atomic keeps the clump walk going, since a
    // null return would end it.
    if (NumberOfSpinAtomics < METER_MAX_SPIN_ATOMICS)
        SpinIconAtomics[NumberOfSpinAtomics++] = atomic;
    return atomic;
}

void InitSpinMeter(_MYBOWLER* bowler)
{
    // The walk appends, so the count must be zero first or a second call would keep the old
    // atomics.
    NumberOfSpinAtomics = 0;
    SpinIconAtomics[0] = SpinIconAtomics[1] = nullptr;
    if (SpinIcon)
        RpClumpForAllAtomics(SpinIcon, GetSpinAtomics, nullptr);
    if (bowler)
        MeterSpinProgress = bowler->spin;
    RwFrame* frame = SpinIcon ? RpClumpGetFrame(SpinIcon) : nullptr;
    if (!frame)
        return;
    // The saved matrix goes back before the half turn. Without that, a left-handed turn would add
    // to the pose of the previous call.
    RwMatrixCopy(RwFrameGetMatrix(frame), &SpinIconMatrix);
    if (bowler && bowler->leftHanded)
        ClumpRotate(SpinIcon, 0.0f, 1.0f, 0.0f, 180.0f, rwCOMBINEPRECONCAT);
    RwFrameUpdateObjects(frame);
}

void HandleSpinMeter(_MYBOWLER* bowler)
{
    if (bowler && !GameErrorDisplay && !PauseMenuIsPaused()) {
        // Increase is tested first and wins when both inputs are on. Each direction checks only
        // its own limit, 100 going up and 10 going down.
        if (InputCheck(bowler->pad, IM_SPININCREASE, 1)) {
            InputRepeat(2, 15);
            MeterSpinProgress = std::min(MeterSpinProgress + 1.0f, 100.0f);
        } else if (InputCheck(bowler->pad, IM_SPINDECREASE, 1)) {
            InputRepeat(2, 15);
            MeterSpinProgress = std::max(MeterSpinProgress - 1.0f, 10.0f);
        }
        bowler->spin = MeterSpinProgress;
    }
    // This sits outside the test above, so the icon's first atomic is turned even on frames that
    // skip the adjustment. At spin 100 the angle is -8 per unit of deltaTime.
    if (NumberOfSpinAtomics > 0)
        AtomicRotate(SpinIconAtomics[0], 0.0f, 0.0f, 1.0f, -(MeterSpinProgress / 100.0f * 8.0f) * deltaTime,
                     rwCOMBINEPOSTCONCAT);
}

void RenderSpinMeter(_MYBOWLER* bowler, float slide)
{
    if (!bowler)
        return;
    Font_SetSize(FONT_SPINMETER, FONT_SPINMETERSIZE);
    Font_SetRGBA(FONT_SPINMETER, 255, 255, 255, 255);
    Font_SetDropShadow(FONT_SPINMETER, 0.003f, 0.005f, 1.0f);
    if (SpinIcon)
        RpClumpRender(SpinIcon);
    if (BowlingBall) {
        // A ball number out of range is treated as ball 0.
        const BallEnum ball = bowler->ball >= 0 && bowler->ball < NUM_BALLS ? bowler->ball : 0;
        // Replacing the transform discards last frame's pose, so the turns below do not build up.
        // The model stays posed here afterwards, so drawing it elsewhere needs its own transform.
        ClumpTranslate(BowlingBall, -17.5f, -10.625f, 65.0f, rwCOMBINEREPLACE);
        if (ball == 10 || ball == 11 || ball == 7)
            ClumpRotate(BowlingBall, 1.0f, 0.0f, 0.0f, 270.0f, rwCOMBINEPRECONCAT);
        if (ball == 7)
            ClumpRotate(BowlingBall, 0.0f, 0.0f, 1.0f, 90.0f, rwCOMBINEPRECONCAT);
        RpClumpRender(BowlingBall);
    }
    char16_t text[16];
    swprintf(text, u"%d%%", static_cast<int>(bowler->spin));
    // Centres the text on 0.84 when slide is 0. At 35 the centre is about 1.36, beyond the right
    // edge.
    const float x = slide / 67.0f + 0.84f - Font_GetWidthFloat(text, FONT_SPINMETER) / 2.0f;
    Font_DrawStrFloat(text, FONT_SPINMETER, RwCameraGetCurrentCamera(), x, 0.6475f);
    // Takes the shadow off again so that later text in this font is drawn without it.
    Font_SetDropShadow(FONT_SPINMETER, 0.0f, 0.0f, 1.0f);
}

MeterState MeterGetState()
{
    MeterState s;
    s.status = MeterStatus;
    s.powerProgress = MeterPowerProgress;
    s.accuracyProgress = MeterAccuracyProgress;
    s.powerLine = PowerLinePosition;
    s.accuracyLine = AccuracyLinePosition;
    s.spinProgress = MeterSpinProgress;
    s.spinAtomics = NumberOfSpinAtomics;
    s.spinAtomic[0] = SpinIconAtomics[0];
    s.spinAtomic[1] = SpinIconAtomics[1];
    return s;
}

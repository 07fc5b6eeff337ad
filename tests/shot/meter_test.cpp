// The shot meters: the two-click meter's frame counts and lines, the shot values, the spin
// setting and its icon, and the meter's quads on the recording backend.
#include "engine/engine_fixture.h"
#include "menus/menus_fixture.h"

#include "bowler/bowler.h"
#include "match/scene.h"
#include "rpworld.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/meter.h"

#include <cmath>

using namespace menutest;

namespace {

class Meter : public MenuTest {
protected:
    _MYBOWLER bowler{};
    void SetUp() override
    {
        AttachWorldPlugins();
        MenuTest::SetUp();
        bowler = _MYBOWLER{};
        bowler.pad = PADID_1;
        bowler.strength = 10;
        bowler.curve = 10;
        bowler.spin = 100.0f;
        deltaTime = 1.0f;
        InitMeter();
        InitSpinMeter(&bowler);
        mAimX = 200.0f;
    }
    void TearDown() override
    {
        deltaTime = 1.0f;
        PauseMenuEnd(0);
        MenuTest::TearDown();
    }
    // One meter frame with a click on the mark input.
    void Click()
    {
        Press("0 A");
        HandleMeter(&bowler);
        Press("0 -");
    }
    // Meter frames without input until the phase changes; returns how many ran.
    int RunPhase()
    {
        const int phase = MeterGetState().status;
        int frames = 0;
        while (MeterGetState().status == phase && frames < 1000) {
            HandleMeter(&bowler);
            frames++;
        }
        return frames;
    }
    // Brings the running bar exactly to value in one frame, then clicks on the next.
    void LineAt(float value, float rate)
    {
        deltaTime = value / rate;
        HandleMeter(&bowler);
        deltaTime = 1.0f;
        Click();
    }
    // Both lines set exactly (power at most 206, so the accuracy bar runs at 4 a frame).
    void Lines(int power, int accuracy)
    {
        InitMeter();
        LineAt(static_cast<float>(power), 4.0f);
        RunPhase();
        LineAt(static_cast<float>(accuracy), 4.0f);
        RunPhase();
        ASSERT_EQ(MeterGetState().powerLine, power);
        ASSERT_EQ(MeterGetState().accuracyLine, accuracy);
    }
};

struct MeterRun {
    const char* name;
    int mutedFrames;     // frames before the power click (-1: no click)
    int powerLine;       // expected
    int powerFrames;     // frames of the power phase in all
    int accuracyFrames;  // frames of the accuracy phase without a click
};

}  // namespace

TEST_F(Meter, FrameCountsOfBothPhases)
{
    const MeterRun runs[] = {
        {"no clicks", -1, 245, 63, 32},
        {"earliest line after the muted start", 30, 120, 63, 63},
        {"line at 200", 50, 200, 63, 63},
        {"line at 240 speeds the accuracy bar to 7.4", 60, 240, 63, 34},
    };
    for (const MeterRun& run : runs) {
        SCOPED_TRACE(run.name);
        InitMeter();
        int frames = 0;
        if (run.mutedFrames >= 0) {
            for (int i = 0; i < run.mutedFrames; i++, frames++)
                HandleMeter(&bowler);
            Click();
            frames++;
        }
        frames += RunPhase();
        EXPECT_EQ(frames, run.powerFrames);
        EXPECT_EQ(MeterGetState().status, 1);
        EXPECT_EQ(MeterGetState().powerLine, run.powerLine);
        EXPECT_FLOAT_EQ(MeterGetState().powerProgress, 250.0f);
        EXPECT_EQ(RunPhase(), run.accuracyFrames);
        EXPECT_EQ(MeterGetState().status, 2);
        EXPECT_EQ(MeterGetState().accuracyLine, 245);
        EXPECT_FLOAT_EQ(MeterGetState().accuracyProgress, 250.0f);
        // Phase 2: nothing more, a click included.
        Click();
        EXPECT_EQ(MeterGetState().accuracyLine, 245);
    }
}

TEST_F(Meter, AccuracyRateFromThePowerLine)
{
    const struct {
        int power;
        float rate;
    } cases[] = {{206, 4.0f}, {207, 4.1f}, {245, 7.9f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        InitMeter();
        LineAt(static_cast<float>(c.power), 4.0f);
        RunPhase();
        ASSERT_EQ(MeterGetState().powerLine, c.power);
        HandleMeter(&bowler);
        EXPECT_FLOAT_EQ(MeterGetState().accuracyProgress, c.rate);
    }
}

TEST_F(Meter, ClicksSetOneLinePerPhase)
{
    // A click at progress 0 truncates to no line; the next click sets it; later ones do nothing.
    Click();
    EXPECT_EQ(MeterGetState().powerLine, 0);
    Click();
    EXPECT_EQ(MeterGetState().powerLine, 4);
    Click();
    EXPECT_EQ(MeterGetState().powerLine, 4);
    // Paused, the meter stands still and takes no click.
    PauseMenuActivate(0, 0);
    const float before = MeterGetState().powerProgress;
    HandleMeter(&bowler);
    EXPECT_FLOAT_EQ(MeterGetState().powerProgress, before);
    PauseMenuEnd(0);
    // The clicked phase still runs to its end; the accuracy click is capped at 245.
    RunPhase();
    deltaTime = 61.75f;  // 247 at 4 a frame
    HandleMeter(&bowler);
    deltaTime = 1.0f;
    Click();
    EXPECT_EQ(MeterGetState().accuracyLine, 245);
}

TEST_F(Meter, ShotValuesFromTheLines)
{
    float aim = 0, speed = 0, spin = 0;
    // No clicks: both lines at the cap.
    RunPhase();
    RunPhase();
    SetMeterValues(&bowler, 0, &aim, &speed, &spin);
    EXPECT_NEAR(speed, 79.1f, 1e-4f);
    EXPECT_NEAR(aim, 200.0f * 1.435f, 1e-3f);

    const struct {
        int accuracy;
        float factor;
    } aims[] = {{216, 1.0f}, {166, 0.25f}, {100, 0.25f}, {226, 1.15f}};
    for (const auto& c : aims) {
        SCOPED_TRACE(c.accuracy);
        Lines(200, c.accuracy);
        SetMeterValues(&bowler, 0, &aim, &speed, &spin);
        EXPECT_NEAR(aim, 200.0f * c.factor, 1e-3f);
        EXPECT_NEAR(speed, 200.0f / 250.0f * 45.0f + 35.0f, 1e-4f);
    }
    Lines(200, 216);
    SetMeterValues(&bowler, 0, &aim, &speed, &spin);
    EXPECT_EQ(aim, mAimX);

    // The preview ignores the lines.
    SetMeterValues(&bowler, 1, &aim, &speed, &spin);
    EXPECT_NEAR(speed, 73.88f, 1e-4f);
    EXPECT_EQ(aim, mAimX);

    // An interrupted meter: missing lines read 0 (power 0, accuracy clamped to -50).
    InitMeter();
    SetMeterValues(&bowler, 0, &aim, &speed, &spin);
    EXPECT_FLOAT_EQ(speed, 35.0f);
    EXPECT_NEAR(aim, 50.0f, 1e-4f);
}

TEST_F(Meter, StrengthCurveAndHand)
{
    float aim = 0, speed = 0, spin = 0;
    const struct {
        int strength;
        float speed;
    } strengths[] = {{0, 73.88f - 73.88f / 3.0f}, {10, 73.88f}, {20, 73.88f + 73.88f / 3.0f}};
    for (const auto& c : strengths) {
        bowler.strength = c.strength;
        SetMeterValues(&bowler, 1, &aim, &speed, &spin);
        EXPECT_NEAR(speed, c.speed, 1e-3f) << c.strength;
    }
    const struct {
        int curve;
        float factor;
    } curves[] = {{0, 0.4f}, {10, 1.0f}, {20, 1.6f}};
    for (const auto& c : curves) {
        bowler.curve = c.curve;
        for (int left : {0, 1}) {
            bowler.leftHanded = left;
            SetMeterValues(&bowler, 1, &aim, &speed, &spin);
            EXPECT_NEAR(spin, left ? c.factor : -c.factor, 1e-5f) << c.curve << " left " << left;
        }
    }
    // The spin fraction scales it.
    bowler.spin = 50.0f;
    InitSpinMeter(&bowler);
    SetMeterValues(&bowler, 1, &aim, &speed, &spin);
    EXPECT_NEAR(spin, 0.8f, 1e-5f);
}

TEST_F(Meter, SpinSettingClampsRepeatsAndIsWrittenBack)
{
    // Up adds, at most 100; Down subtracts, at least 10; each written back to the bowler.
    Press("0 Up");
    HandleSpinMeter(&bowler);
    EXPECT_FLOAT_EQ(bowler.spin, 100.0f);
    bowler.spin = 11.0f;
    InitSpinMeter(&bowler);
    for (int i = 0; i < 3; i++) {
        Press("0 Down");
        HandleSpinMeter(&bowler);
        Press("0 -");
    }
    EXPECT_FLOAT_EQ(bowler.spin, 10.0f);
    EXPECT_FLOAT_EQ(MeterGetState().spinProgress, 10.0f);

    // Held: a step at the press, the next after 16 heartbeats, then every 3.
    bowler.spin = 50.0f;
    InitSpinMeter(&bowler);
    Hold("0 Up");
    std::vector<int> steps;
    for (int frame = 0; frame < 26; frame++) {
        Frame();
        const float before = bowler.spin;
        HandleSpinMeter(&bowler);
        if (bowler.spin != before)
            steps.push_back(frame);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 16, 19, 22, 25}));

    // Paused or with the error box up, nothing changes.
    Press("0 -");
    PauseMenuActivate(0, 0);
    Press("0 Up");
    HandleSpinMeter(&bowler);
    PauseMenuEnd(0);
    Press("0 -");
    GameErrorDisplay = 1;
    Press("0 Up");
    HandleSpinMeter(&bowler);
    GameErrorDisplay = 0;
    EXPECT_FLOAT_EQ(bowler.spin, 55.0f);
}

TEST_F(Meter, SpinIconKeepsTwoAtomicsAndTurnsWithTheSetting)
{
    RpClump* icon = RpClumpCreate();
    RpClumpSetFrame(icon, RwFrameCreate());
    RpAtomic* atomics[3];
    for (RpAtomic*& a : atomics) {
        a = RpAtomicCreate();
        RwFrame* f = RwFrameCreate();
        RwFrameAddChild(RpClumpGetFrame(icon), f);
        RpAtomicSetFrame(a, f);
        RpClumpAddAtomic(icon, a);
    }
    SpinIcon = icon;
    RwMatrixSetIdentity(&SpinIconMatrix);
    SpinIconMatrix.pos = RwV3d{-17.5f, -10.625f, 65.0f};

    bowler.leftHanded = 1;
    bowler.spin = 100.0f;
    InitSpinMeter(&bowler);
    EXPECT_EQ(MeterGetState().spinAtomics, 2);
    // Left-handed: the icon is turned round about y at its start position.
    const RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(icon));
    EXPECT_NEAR(m->right.x, -1.0f, 1e-5f);
    EXPECT_NEAR(m->pos.x, -17.5f, 1e-5f);

    // 8 degrees a frame at 100 percent, clockwise about z, paused or not.
    RpAtomic* turning = MeterGetState().spinAtomic[0];
    ASSERT_NE(turning, nullptr);
    PauseMenuActivate(0, 0);
    HandleSpinMeter(&bowler);
    PauseMenuEnd(0);
    const RwMatrix* t = RwFrameGetMatrix(RpAtomicGetFrame(turning));
    const float angle = std::atan2(t->right.y, t->right.x) * 180.0f / 3.14159265f;
    EXPECT_NEAR(angle, -8.0f, 1e-3f);
    bowler.spin = 10.0f;
    InitSpinMeter(&bowler);
    HandleSpinMeter(&bowler);
    const float after = std::atan2(t->right.y, t->right.x) * 180.0f / 3.14159265f;
    EXPECT_NEAR(after, -8.8f, 1e-3f);

    SpinIcon = nullptr;
    RpClumpDestroy(icon);
}

namespace {

struct MeterQuadSeen {
    float left, top, right, bottom;
    float u[6], v[6];
    RwRGBA colour;
    const RwRaster* raster;
};

std::vector<MeterQuadSeen> MeterQuads()
{
    std::vector<MeterQuadSeen> out;
    for (const RwTraceRecord& r : TraceOf(rwTRACEIM2D)) {
        if (r.numLogged != 6)
            continue;
        MeterQuadSeen q{};
        // Drawn as (0, 1, 2) (0, 2, 3) over top-left, bottom-left, bottom-right, top-right.
        q.left = r.pos[0].x / 640.0f;
        q.top = r.pos[0].y / 480.0f;
        q.right = r.pos[2].x / 640.0f;
        q.bottom = r.pos[2].y / 480.0f;
        for (int i = 0; i < 6; i++) {
            q.u[i] = r.uv[i].u;
            q.v[i] = r.uv[i].v;
        }
        q.colour = r.rgba[0];
        q.raster = r.raster;
        EXPECT_EQ(r.pos[3].x, r.pos[0].x);
        EXPECT_EQ(r.pos[1].x, r.pos[0].x);
        EXPECT_EQ(r.pos[5].y, r.pos[0].y);
        EXPECT_EQ(r.pos[0].z, RwIm2DGetNearScreenZ());
        out.push_back(q);
    }
    return out;
}

RwTexture* MakeTexture()
{
    RwRaster* raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE);
    return RwTextureCreate(raster);
}

}  // namespace

TEST_F(Meter, RenderedQuadsForTwoStates)
{
    RwTexture* textures[5];
    for (RwTexture*& t : textures)
        t = MakeTexture();
    PCPowerMeter = textures[0];
    PCAccuracyMeter = textures[1];
    PCPowerMeterFill = textures[2];
    PCAccuracyMeterFill = textures[3];
    PCPowerMeterCarrot = textures[4];

    // Fresh: bars, empty fills, no lines, four carrots.
    RwTraceClear();
    RenderMeter();
    std::vector<MeterQuadSeen> q = MeterQuads();
    ASSERT_EQ(q.size(), 8u);
    EXPECT_NEAR(q[0].left, 0.1875f, 1e-5f);
    EXPECT_NEAR(q[0].right, 0.8125f, 1e-5f);
    EXPECT_NEAR(q[0].top, 0.8303571f, 1e-5f);
    EXPECT_NEAR(q[1].bottom, 0.9375f, 1e-5f);
    EXPECT_EQ(q[0].raster, RwTextureGetRaster(PCPowerMeter));
    EXPECT_NEAR(q[2].right - q[2].left, 0.0f, 1e-6f);
    EXPECT_NEAR(q[3].right - q[3].left, 0.0f, 1e-6f);
    for (int i = 4; i < 8; i++)
        EXPECT_EQ(q[i].raster, RwTextureGetRaster(PCPowerMeterCarrot));
    EXPECT_NEAR(q[4].left, 0.6828125f, 1e-5f);
    EXPECT_NEAR(q[4].top, 0.8169643f, 1e-5f);
    EXPECT_NEAR(q[7].left, 0.2640625f, 1e-5f);
    EXPECT_NEAR(q[7].bottom, 0.9508929f, 1e-5f);
    EXPECT_EQ(q[4].v[0], 0.0f);  // upright: v 0 at the top
    EXPECT_EQ(q[5].v[0], 1.0f);  // flipped
    EXPECT_EQ(q[4].colour.red, 255);

    // Power done with its line at 200; the accuracy line at 100, its bar a frame further (104).
    InitMeter();
    LineAt(200.0f, 4.0f);
    RunPhase();
    LineAt(100.0f, 4.0f);
    RwTraceClear();
    RenderMeter();
    q = MeterQuads();
    ASSERT_EQ(q.size(), 10u);
    // Power fill: the whole bar, u 0..1.
    EXPECT_NEAR(q[2].right, 0.8125f, 1e-5f);
    EXPECT_EQ(q[2].u[0], 0.0f);
    EXPECT_NEAR(q[2].u[2], 1.0f, 1e-6f);
    // Accuracy fill from the right end: u = g at the left edge, 0 at the right.
    const float g = 104.0f / 250.0f;
    EXPECT_NEAR(q[3].left, 0.8125f - 0.625f * g, 1e-5f);
    EXPECT_NEAR(q[3].u[0], g, 1e-6f);
    EXPECT_EQ(q[3].u[2], 0.0f);
    // The two lines: black, untextured, 0.0031 wide.
    EXPECT_EQ(q[4].raster, nullptr);
    EXPECT_EQ(q[4].colour.red, 0);
    EXPECT_EQ(q[4].colour.alpha, 255);
    EXPECT_NEAR(q[4].left, 0.1875f + 0.625f * 200.0f / 250.0f, 1e-5f);
    EXPECT_NEAR(q[4].right - q[4].left, 0.0031f, 1e-5f);
    EXPECT_NEAR(q[5].left, 0.8125f - 0.625f * 100.0f / 250.0f, 1e-5f);
    EXPECT_NEAR(q[5].top, 0.8928571f, 1e-5f);

    // A missing texture draws nothing in its place.
    PCAccuracyMeter = nullptr;
    RwTraceClear();
    RenderMeter();
    EXPECT_EQ(MeterQuads().size(), 9u);

    PCPowerMeter = PCPowerMeterFill = PCAccuracyMeterFill = PCPowerMeterCarrot = nullptr;
    for (RwTexture* t : textures)
        RwTextureDestroy(t);
}

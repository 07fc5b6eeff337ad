/*
 * Draws the two replay overlays on top of a finished view and sets up the three-window split view.
 * The overlay functions are render callbacks: they take the playback frame, entry index and
 * control times from the replay code and turn them into quads and text in screen units of 0 to 1,
 * keeping no playback state. The sign's blink clock is the one value kept here between frames, and
 * it moves only when the sign is drawn. For the split view, UpdateSubRasters has to give the
 * sub-cameras their windows before anything drawn through them lands in the right part of the
 * screen, while the three ReplayMultiCam functions rebuild a camera's placement from scratch on
 * each call.
 */
#include "match/replayview.h"

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "match/camera.h"
#include "match/replay.h"
#include "match/scene.h"
#include "physics/p_main.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "text/font.h"
#include "text/textstring.h"

#include <algorithm>
#include <cstdint>

// --- layout (normalised screen units) ------------------------------------------------------------
constexpr float kPanelWidth = 0.7291667f;
// Centres the panel: (1 - 0.7291667) / 2 gives a left edge of 0.1354167 and a right edge of
// 0.8645833. The strip and the buttons follow from these edges, but the groove and the description
// have absolute positions and must be moved by hand if the panel width changes.
constexpr float kPanelLeft = (1.0f - kPanelWidth) / 2.0f;
constexpr float kPanelRight = kPanelLeft + kPanelWidth;
constexpr float kPanelTop = 0.06f;
constexpr float kPanelBand = 0.0466667f;
constexpr float kPad = 0.004375f;
// The strip takes the right half of the panel less one pad, 0.495625 to 0.8602083. The groove ends
// at 0.1582031 + 0.3190104 = 0.4772135, so slider and strip do not overlap.
constexpr float kStripLeft = kPanelRight - kPad - kPanelWidth / 2.0f;
constexpr float kStripRight = kPanelRight - kPad;
constexpr float kStripTop = 0.0658333f;
constexpr float kStripBottom = 0.1008333f;
constexpr float kTextBaseline = 0.095f;
constexpr float kIconTop = 0.0716667f;
constexpr float kIconSize = 0.0233333f;  // of the screen height
// One pad inside the strip's right edge: 0.8602083 - 0.004375 = 0.8558333. Descriptions are
// right-aligned to it.
constexpr float kDescriptionRight = 0.8558333f;
constexpr float kGrooveLeft = 0.1582031f;
constexpr float kGrooveLength = 0.3190104f;
constexpr float kGrooveTop = 0.0755556f;
constexpr float kGrooveBottom = 0.0911111f;
constexpr float kKnobWidth = 0.0199382f;
constexpr float kKnobTop = 0.0677778f;
constexpr float kKnobBottom = 0.0988889f;
constexpr float kKnobInsetX = 0.0049846f;
constexpr float kKnobInsetY = 0.0066461f;
constexpr float kButtonTop = 0.1066667f;
// Also the bottom of the panel: four bands of 0.0466667 below 0.06 end at the same 0.2466667.
constexpr float kButtonBottom = 0.2466667f;
constexpr float kButtonGap = 0.0041667f;
constexpr float kBevelX = 0.00625f;
constexpr float kBevelY = 0.0083333f;
constexpr float kBoxWidth = 0.0233333f;
constexpr float kBoxTop = 0.1222222f;
constexpr float kBoxBottom = 0.1533333f;
constexpr float kGlyphMiddle = 0.2f;
constexpr float kLitFrames = 5.0f;

constexpr RGBAStruct kGreen = {0, 255, 48, 255};
constexpr RGBAStruct kGrey = {192, 192, 192, 255};

enum { kTextReplay = 248, kChallengeMode = GM_CHALLENGE };

// The sign's blink clock, counted in deltaTime units and kept in the range 0 to 30 between draws.
// It runs on from one replay to the next unless ReplaySetSignClock sets it.
static float ReplayCounter = 0.0f;

static RGBAStruct Grey(int level) { return {level, level, level, 255}; }

// The corners go to RenderQuad as top left, top right, bottom left, bottom right, not around the
// outline. The colours are parameters by value, so their addresses are valid for the length of the
// call.
static void Rect(RwTexture* texture, float l, float t, float r, float b, RGBAStruct c1, RGBAStruct c2, int mode)
{
    RenderQuad(texture, l, t, r, t, l, b, r, b, &c1, &c2, mode);
}

// A filled triangle (a quad with two corners together).
static void Triangle(float ax, float ay, float bx, float by, float cx, float cy, RGBAStruct c)
{
    RenderQuad(nullptr, ax, ay, bx, by, ax, ay, cx, cy, &c, &c, 0);
}

// A triangle pointing left (dir -1) or right (+1) filling x0..x1, y0..y1, its tip at mid height.
static void Arrow(float x0, float x1, float y0, float y1, int dir, RGBAStruct c)
{
    // Both directions list the tip first and then go clockwise on the screen, so left and right
    // arrows have the same winding.
    const float mid = (y0 + y1) / 2.0f;
    if (dir < 0)
        Triangle(x0, mid, x1, y0, x1, y1, c);
    else
        Triangle(x1, mid, x0, y1, x0, y0, c);
}

void ReplayTimecode(float frame, char16_t* out, int size)
{
    // Playback frames count 120 to the second and the second field counts 60 to the second, so
    // both fields roll over together: frame 239 gives "01:59" and frame 240 "02:00". Seconds are
    // not folded into minutes; frame 7300 gives "60:50".
    const int seconds = static_cast<int>(frame / 120.0f);
    const int video = static_cast<int>(frame / 2.0f) % 60;
    swprintf(out, static_cast<size_t>(size), u"%.2d:%.2d", seconds, video);
}

float ReplayKnobCentre(float frame)
{
    // The groove's length stands for NumPhysFrames - 6 frames. With 606 recorded frames the span
    // is 600, and frame 300 puts the knob at 0.1582 + 0.1595 = 0.3177, the middle. The floor of 1
    // prevents a division by zero or a negative span for recordings of six frames or fewer. The
    // result is not clamped, so the frame has to lie within the span.
    const int span = std::max(NumPhysFrames - 6, 1);
    return kGrooveLeft + frame * kGrooveLength / static_cast<float>(span);
}

// 1 while the control's slot was used within the last five frames.
static bool Lit(int slot) { return VCRControlActivateTime[slot] >= totalTime - kLitFrames; }
// Lit indexes the time array without a check, so the range test must come first for slots from
// outside. A control used at time 100 is lit up to and including 105.
int ReplayButtonLit(int slot) { return slot >= 0 && slot < VCR_NUM_CONTROLS && Lit(slot) ? 1 : 0; }
// Takes the slot unchecked. The -1 of an unused second slot must not get here, which is why
// Buttons asks for the second colour only on two-control buttons.
static RGBAStruct ControlColour(int slot) { return Lit(slot) ? kGreen : kGrey; }

static void Bevel(float x0, float x1)
{
    // Four mitred quads in the order left, top, right, bottom. The lighter pair on the left and
    // top and the darker pair on the right and bottom make the button look raised; the inside is
    // not filled, so the panel's bands show through.
    const float y0 = kButtonTop, y1 = kButtonBottom;
    RGBAStruct light = Grey(144), mid = Grey(32), dark = Grey(16), black = Grey(0);
    RenderQuad(nullptr, x0, y0, x0 + kBevelX, y0 + kBevelY, x0, y1, x0 + kBevelX, y1 - kBevelY, &light, &mid, 1);
    RenderQuad(nullptr, x0, y0, x1, y0, x0 + kBevelX, y0 + kBevelY, x1 - kBevelX, y0 + kBevelY, &light, &mid, 0);
    RenderQuad(nullptr, x1 - kBevelX, y0 + kBevelY, x1, y0, x1 - kBevelX, y1 - kBevelY, x1, y1, &dark, &black, 1);
    RenderQuad(nullptr, x0 + kBevelX, y1 - kBevelY, x1 - kBevelX, y1 - kBevelY, x0, y1, x1, y1, &black, &dark, 0);
}

// The controller glyph of an input, centred on x and on the glyph line.
static void Glyph(int control, float x, RGBAStruct c)
{
    // The text is two units and a terminator, the second unit being the font index of the button
    // bound to the input.
    const char16_t text[3] = {0x08, static_cast<char16_t>(InputGetButtonFontIndex(control, 0)), 0};
    Font_SetRGBA(FONT_GCFONT, c.r, c.g, c.b, c.a);
    // Width and height depend on the size set for the font, so Buttons has to set it before the
    // first glyph. The baseline is found by going up half the height from the glyph line and then
    // down by the font's offset.
    const float w = Font_GetWidthFloat(text, FONT_GCFONT);
    const float baseline = kGlyphMiddle - Font_GetHeightFloat(FONT_GCFONT) / 2.0f + Font_GetOffsetFloat(FONT_GCFONT);
    Font_DrawStrFloat(text, FONT_GCFONT, RwCameraGetCurrentCamera(), x - w / 2.0f, baseline);
}

// Icon of a single button: triangles and bars in the box.
static void SingleIcon(int slot, float bx0, RGBAStruct c)
{
    // Icons with a bar are split along one axis into 70% triangle, 15% gap and 15% bar. The plain
    // arrows use the same 70%, centred as 35% either side of the middle.
    const float bx1 = bx0 + kBoxWidth, by0 = kBoxTop, by1 = kBoxBottom;
    const float w = kBoxWidth, h = kBoxBottom - kBoxTop, cx = (bx0 + bx1) / 2.0f;
    switch (slot) {
    case VCR_END:
        // An upward triangle over a flat bar, the usual eject sign.
        Triangle(cx, by0, bx1, by0 + 0.7f * h, bx0, by0 + 0.7f * h, c);
        Rect(nullptr, bx0, by1 - 0.15f * h, bx1, by1, c, c, 0);
        break;
    case VCR_RESET:
        Rect(nullptr, bx0, by0, bx0 + 0.15f * w, by1, c, c, 0);
        Arrow(bx1 - 0.7f * w, bx1, by0, by1, -1, c);
        break;
    case VCR_REVERSE:
        Arrow(cx - 0.35f * w, cx + 0.35f * w, by0, by1, -1, c);
        break;
    case VCR_SLOWREVERSE:
        Arrow(bx0, bx0 + 0.7f * w, by0, by1, -1, c);
        Rect(nullptr, bx1 - 0.15f * w, by0, bx1, by1, c, c, 0);
        break;
    case VCR_SLOWFORWARD:
        Rect(nullptr, bx0, by0, bx0 + 0.15f * w, by1, c, c, 0);
        Arrow(bx1 - 0.7f * w, bx1, by0, by1, 1, c);
        break;
    // Reached by VCR_FORWARD, the one remaining single button in the table of Buttons.
    default:
        Arrow(cx - 0.35f * w, cx + 0.35f * w, by0, by1, 1, c);
        break;
    }
}

static void Buttons()
{
    struct Button {
        float width;
        int controls[2];  // InputID, -1 none
        int slots[2];
        // The address of the global, not its value: the table is built once, while the textures
        // are loaded and cleared with each scene.
        RwTexture** icon;
    };
    // The widths and gaps have to fill the panel exactly: 6 x 0.07 + 2 x 0.14 + 7 x 0.0041667 =
    // 0.7291669, which is kPanelWidth. The order here is the order on the screen.
    static const Button buttons[8] = {
        {0.07f, {IM_REPLAYEND, -1}, {VCR_END, -1}, nullptr},
        {0.07f, {IM_REPLAYRESET, -1}, {VCR_RESET, -1}, nullptr},
        {0.07f, {IM_REPLAYREVERSE, -1}, {VCR_REVERSE, -1}, nullptr},
        {0.07f, {IM_REPLAYSLOWREVERSE, -1}, {VCR_SLOWREVERSE, -1}, nullptr},
        {0.07f, {IM_REPLAYSLOWFORWARD, -1}, {VCR_SLOWFORWARD, -1}, nullptr},
        {0.07f, {IM_REPLAYFORWARD, -1}, {VCR_FORWARD, -1}, nullptr},
        {0.14f,
         {IM_REPLAYCAMERADECREASE, IM_REPLAYCAMERAINCREASE},
         {VCR_CAMERADECREASE, VCR_CAMERAINCREASE},
         &VCRCameraIcon},
        {0.14f, {IM_REPLAYPREVIOUS, IM_REPLAYNEXT}, {VCR_PREVIOUS, VCR_NEXT}, &VCRFilmIcon},
    };
    Font_SetSize(FONT_GCFONT, 13);
    float x0 = kPanelLeft;
    for (const Button& b : buttons) {
        const float x1 = x0 + b.width;
        Bevel(x0, x1);
        const float boxLeft = (x0 + x1) / 2.0f - kBoxWidth / 2.0f;
        const RGBAStruct first = ControlColour(b.slots[0]);
        // A negative second control marks a single button: a drawn icon with one glyph below.
        // Otherwise two controls share the button, with a texture between two arrows.
        if (b.controls[1] < 0) {
            SingleIcon(b.slots[0], boxLeft, first);
            Glyph(b.controls[0], (x0 + x1) / 2.0f, first);
        } else {
            const RGBAStruct second = ControlColour(b.slots[1]);
            // The shared picture lights when either control was used: if the first is not lit, the
            // second's colour is taken, which is itself grey when unlit.
            const RGBAStruct tint = Lit(b.slots[0]) ? first : second;
            const float boxRight = boxLeft + kBoxWidth;
            // Without its texture the picture is left out, but the arrows and glyphs keep their
            // places.
            if (*b.icon)
                Rect(*b.icon, boxLeft, kBoxTop, boxRight, kBoxBottom, tint, tint, 0);
            // The room between the button's edge and the box: half of the 0.14 width less half the
            // box, 0.0583333. Each arrow fills 40% to 60% of it, so it sits in the middle of its
            // side. The 0.07 is tied to the width in the table and must change with it.
            const float m = 0.07f - kBoxWidth / 2.0f;
            const float h = kBoxBottom - kBoxTop;
            const float ty0 = kBoxTop + 0.2f * h, ty1 = kBoxTop + 0.8f * h;
            Arrow(x0 + 0.4f * m, x0 + 0.6f * m, ty0, ty1, -1, first);
            Arrow(boxRight + 0.4f * m, boxRight + 0.6f * m, ty0, ty1, 1, second);
            Glyph(b.controls[0], x0 + b.width / 4.0f, first);
            Glyph(b.controls[1], x0 + 3.0f * b.width / 4.0f, second);
        }
        x0 = x1 + kButtonGap;
    }
    // The font is left at size 24 whatever its size was before, so later text in it must not count
    // on size 13.
    Font_SetSize(FONT_GCFONT, 24);
}

static float BallWorldZ()
{
    RwFrame* frame = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
    // Without a ball the result is 0, which makes the information line show the ball-roll camera
    // number.
    return frame ? RwFrameGetMatrix(frame)->pos.z : 0.0f;
}

static void InformationLine(_MYBOWLER* bowler)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    const FONT font = FONT_VCRTEXT;
    Font_SetSize(font, static_cast<int>(static_cast<float>(FONT_VCRTEXTSIZE) * 0.5833334f));
    Font_SetRGBA(font, kGreen.r, kGreen.g, kGreen.b, kGreen.a);
    // Room for any stored description, which has at most 31 units and a terminator.
    char16_t text[40];
    // A running pen position: each item is measured after it is drawn and moves x on, so a longer
    // timecode pushes the following items right.
    float x = kStripLeft + kPad;
    ReplayTimecode(ReplayGetFrame(), text, 40);
    Font_DrawStrFloat(text, font, camera, x, kTextBaseline);
    x += Font_GetWidthFloat(text, font) + 3.0f * kPad;

    // The icon's size is a fraction of the screen height; converting it to a fraction of the width
    // keeps the icon square.
    const float iconWidth = FloatYToFloatX(kIconSize);
    if (VCRCameraIcon)
        Rect(VCRCameraIcon, x, kIconTop, x + iconWidth, kIconTop + kIconSize, kGreen, kGreen, 0);
    x += iconWidth + 1.5f * kPad;
    // Up to z 640 the ball-roll camera's number is shown, from there on the pin camera's. One is
    // added so that numbering starts at 1 for index 0.
    const int cameraNumber = BallWorldZ() < 640.0f ? GetBallRollCameraNumber() : GetPinCameraNumber();
    swprintf(text, u"%d", cameraNumber + 1);
    Font_DrawStrFloat(text, font, camera, x, kTextBaseline);
    x += Font_GetWidthFloat(text, font) + 3.0f * kPad;

    // Russian text and challenge mode leave out the film icon and the entry number. Nothing to the
    // left moves, and the description is placed from the right.
    if (Font_GetLanguage() != LANGUAGE_RUSSIAN && GameMode != kChallengeMode) {
        if (VCRFilmIcon)
            Rect(VCRFilmIcon, x, kIconTop, x + iconWidth, kIconTop + kIconSize, kGreen, kGreen, 0);
        x += iconWidth + 1.5f * kPad;
        swprintf(text, u"%d", ReplayGetCurrentIndex() + 1);
        Font_DrawStrFloat(text, font, camera, x, kTextBaseline);
    }

    const int index = ReplayGetCurrentIndex();
    // The index is tested against the array's fixed size, not against the number of shots stored.
    if (bowler && index >= 0 && index < REPLAY_MAX_ENTRIES) {
        const char16_t* description = bowler->replays[index].description;
        swprintf(text, u"%s", description);
        Font_DrawStrFloat(text, font, camera, kDescriptionRight - Font_GetWidthFloat(text, font), kTextBaseline);
    }
}

static void Slider()
{
    const float l = kGrooveLeft, r = kGrooveLeft + kGrooveLength;
    const float t = kGrooveTop, h = kGrooveBottom - kGrooveTop;
    // Three stripes of 40%, 20% and 40% of the height, dark grey to black and back, make the
    // groove look sunken.
    Rect(nullptr, l, t, r, t + 0.4f * h, Grey(32), Grey(0), 0);
    Rect(nullptr, l, t + 0.4f * h, r, t + 0.6f * h, Grey(0), Grey(0), 0);
    Rect(nullptr, l, t + 0.6f * h, r, kGrooveBottom, Grey(0), Grey(32), 0);
    const float cx = ReplayKnobCentre(ReplayGetFrame());
    // The knob is centred on the position, so at frame 0 it reaches half its width, about 0.01,
    // left of the groove and still lies inside the panel. It is drawn after the groove to cover
    // it.
    const float kl = cx - kKnobWidth / 2.0f, kr = cx + kKnobWidth / 2.0f;
    Rect(nullptr, kl, kKnobTop, kr, kKnobBottom, Grey(80), Grey(32), 1);
    Rect(nullptr, kl + kKnobInsetX, kKnobTop + kKnobInsetY, kr - kKnobInsetX, kKnobBottom - kKnobInsetY, Grey(192),
         Grey(192), 0);
}

void ReplayRenderVCROverlay(_MYBOWLER* bowler)
{
    // The scene may have left any of these states set. Fog would tint the panel, culling could
    // drop quads by their winding, and the two-colour fills need Gouraud shading. The states are
    // not put back at the end.
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(FALSE)));
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<intptr_t>(rwCULLMODECULLNONE)));
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(static_cast<intptr_t>(rwFILTERLINEAR)));
    RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void*>(static_cast<intptr_t>(rwSHADEMODEGOURAUD)));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(FALSE)));
    // Each band starts with the grey the one above ended with (48, 32, 16), so the panel shades
    // without seams.
    static const int bands[4][2] = {{32, 48}, {48, 32}, {32, 16}, {16, 32}};
    for (int k = 0; k < 4; k++) {
        const float t = kPanelTop + static_cast<float>(k) * kPanelBand;
        Rect(nullptr, kPanelLeft, t, kPanelRight, t + kPanelBand, Grey(bands[k][0]), Grey(bands[k][1]), 0);
    }
    // The strip goes over the bands, and the text, slider and buttons over that; a changed order
    // would hide them.
    Rect(nullptr, kStripLeft, kStripTop, kStripRight, kStripBottom, Grey(0), Grey(0), 0);
    InformationLine(bowler);
    Slider();
    Buttons();
}

int ReplaySignVisible() { return ReplayCounter <= 20.0f ? 1 : 0; }
float ReplaySignClock() { return ReplayCounter; }
void ReplaySetSignClock(float clock) { ReplayCounter = clock; }

void ReplayRenderReplaySign(_MYBOWLER*)
{
    // The clock moves on after the draw, so a clock of 0 is shown. With deltaTime 1 the values 0
    // to 20 are drawn and 21 to 30 are not; 31 goes back to 0.
    if (ReplayCounter <= 20.0f) {
        Font_SetSize(FONT_REPLAY, FONT_REPLAYSIZE);
        Font_SetRGB(FONT_REPLAY, 255, 255, 64);
        Font_DrawStrFloat(TextGetString(kTextReplay), FONT_REPLAY, WorldPointer ? WorldPointer->camera : nullptr, 0.09f,
                          0.15f);
    }
    ReplayCounter += deltaTime;
    if (ReplayCounter > 30.0f)
        ReplayCounter = 0.0f;
}

// --- the split view ------------------------------------------------------------------------------

RwRect ReplaySubRasterRect(int i, int w, int h)
{
    // The margin is 1% of the height on both axes, so borders are equally wide. At 640 x 480 it is
    // 4.8 and the windows, as x, y, width, height, are {4, 4, 630, 232}, {4, 242, 312, 232} and
    // {322, 242, 312, 232}. The casts cut fractions off, so no window runs past the screen.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float m = 0.01f * fh;
    const float halfH = (fh - 3.0f * m) / 2.0f, halfW = (fw - 3.0f * m) / 2.0f;
    RwRect r = {};
    switch (i) {
    case 0:
        r = {static_cast<RwInt32>(m), static_cast<RwInt32>(m), static_cast<RwInt32>(fw - 2.0f * m),
             static_cast<RwInt32>(halfH)};
        break;
    case 1:
        r = {static_cast<RwInt32>(m), static_cast<RwInt32>(halfH + 2.0f * m), static_cast<RwInt32>(halfW),
             static_cast<RwInt32>(halfH)};
        break;
    default:
        r = {static_cast<RwInt32>(halfW + 2.0f * m), static_cast<RwInt32>(halfH + 2.0f * m),
             static_cast<RwInt32>(halfW), static_cast<RwInt32>(halfH)};
        break;
    }
    return r;
}

void UpdateSubRasters()
{
    _BSPWorld* bundle = WorldPointer;
    if (!bundle)
        return;
    const int w = RsGlobal.width, h = RsGlobal.height;
    // The same margin and halves as in ReplaySubRasterRect. The two must stay in step, or a
    // camera's proportions no longer match its window and the picture is stretched.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), m = 0.01f * fh;
    RwCamera* main = bundle->splitCamera;
    for (int i = 0; i < 3; i++) {
        RwCamera* sub = bundle->subCamera[i];
        if (!sub)
            continue;
        if (i == 0)
            CameraSetViewWindow(sub, fw - 2.0f * m, (fh - 3.0f * m) / 2.0f, 0.55f);
        else
            CameraSetViewWindow(sub, (fw - 3.0f * m) / 2.0f, (fh - 3.0f * m) / 2.0f, 0.4f);
        // Without the full-screen camera the view windows are still set, but there are no rasters
        // to take a part of.
        if (!main)
            continue;
        RwRect rect = ReplaySubRasterRect(i, w, h);
        // The sub-camera's raster becomes a window onto the main camera's pixels, so drawing
        // through it fills that part of the full picture with no copy. The depth raster needs the
        // same rectangle, or depth tests would use another part of the screen.
        if (RwCameraGetRaster(sub) && RwCameraGetRaster(main))
            RwRasterSubRaster(RwCameraGetRaster(sub), RwCameraGetRaster(main), &rect);
        if (RwCameraGetZRaster(sub) && RwCameraGetZRaster(main))
            RwRasterSubRaster(RwCameraGetZRaster(sub), RwCameraGetZRaster(main), &rect);
    }
}

static RwFrame* IdentityFrame(RwCamera* camera)
{
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    // Starting from identity keeps the placement from adding up over frames. The matrix is written
    // directly, so each caller ends with RwFrameUpdateObjects to make the camera follow.
    if (frame)
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
    return frame;
}

static void Rotate(RwFrame* frame, float x, float y, float z, float angle, RwOpCombineType combine)
{
    const RwV3d axis = {x, y, z};
    RwFrameRotate(frame, &axis, angle, combine);
}

static void Translate(RwFrame* frame, float x, float y, float z)
{
    const RwV3d v = {x, y, z};
    // Applied after the rotation, so the values are a position and not a distance along the turned
    // axes.
    RwFrameTranslate(frame, &v, rwCOMBINEPOSTCONCAT);
}

void ReplayMultiCamOne(RwCamera* camera)
{
    RwFrame* frame = IdentityFrame(camera);
    if (!frame)
        return;
    // No rotation: the camera looks straight along +z from just in front of the pins.
    Translate(frame, 0.0f, 10.0f, 660.0f);
    RwFrameUpdateObjects(frame);
}

void ReplayMultiCamTwo(RwCamera* camera)
{
    RwFrame* frame = IdentityFrame(camera);
    if (!frame)
        return;
    // Levels 4 and 5 are seen from behind: turned half around at z 810 and then tilted. The tilt
    // is concatenated after the turn, so it is about the fixed x axis, not the camera's own.
    if (CurrentLevel == 4 || CurrentLevel == 5) {
        Rotate(frame, 0.0f, 1.0f, 0.0f, 180.0f, rwCOMBINEREPLACE);
        Rotate(frame, 1.0f, 0.0f, 0.0f, -18.0f, rwCOMBINEPOSTCONCAT);
        Translate(frame, -1.0f, 22.0f, 810.0f);
    } else {
        // The near plane at 87 cuts away whatever lies between the camera, 90 units up, and the
        // pins. It stays set on the camera, as the other levels do not reset it here.
        if (CurrentLevel == 0 || CurrentLevel == 1)
            RwCameraSetNearClipPlane(camera, 87.0f);
        Rotate(frame, 1.0f, 0.0f, 0.0f, 59.5f, rwCOMBINEREPLACE);
        Translate(frame, 0.0f, 90.0f, 675.0f);
    }
    RwFrameUpdateObjects(frame);
}

void ReplayMultiCamThree(RwCamera* camera)
{
    RwFrame* frame = IdentityFrame(camera);
    if (!frame)
        return;
    struct Row {
        float nearClip;  // 0 = unchanged
        float a, b;      // b 0 = no rotation about x
        RwV3d t;
    };
    static const Row rows[] = {
        {0.0f, 35.0f, 0.0f, {-50.0f, 6.0f, 670.0f}},     // 0..3
        {0.0f, 65.0f, 11.0f, {-66.0f, 16.0f, 710.0f}},   // tropical
        {0.0f, 37.0f, 10.0f, {-60.0f, 20.0f, 660.0f}},   // Egypt
        {45.0f, 40.0f, 25.0f, {-50.0f, 35.0f, 680.0f}},  // castle
        {0.0f, 40.0f, 25.0f, {-50.0f, 35.0f, 680.0f}},   // lunar
        {0.0f, 32.0f, 34.0f, {-40.0f, 50.0f, 670.0f}},   // western
        {0.0f, 40.0f, 30.0f, {-50.0f, 45.0f, 680.0f}},   // Japanese garden
    };
    const int level = CurrentLevel;
    // From level 4 on, two levels share a row: 4 and 5 give row 1, 8 and 9 give row 3, 14 and 15
    // give row 6. Levels 0 to 3 and any value out of range take row 0.
    const Row& row = level >= 4 && level <= 15 ? rows[(level - 4) / 2 + 1] : rows[0];
    if (row.nearClip > 0.0f)
        RwCameraSetNearClipPlane(camera, row.nearClip);
    Rotate(frame, 0.0f, 1.0f, 0.0f, row.a, rwCOMBINEREPLACE);
    // Concatenated before the turn, so the camera tilts about its own x axis; the other order
    // would also roll the picture.
    if (row.b != 0.0f)
        Rotate(frame, 1.0f, 0.0f, 0.0f, row.b, rwCOMBINEPRECONCAT);
    Translate(frame, row.t.x, row.t.y, row.t.z);
    RwFrameUpdateObjects(frame);
}

// The intro screens' pictures (designs for the picture and texture builders):
//
//   ART/INTRO/TALVOLOGO.BMP  picture design=publisher   the publisher's emblem and name
//   ART/INTRO/LOGO.DDS       texture design=company     the developer's square logo
//   ART/INTRO/RLOGO.BMP      picture design=engine      a neutral picture for the engine screen
//   ART/INTRO/TITLE.BMP      picture design=title       the game's name over a lane and its pins
//   ART/COMMON/LOADLOGO.DDS  texture design=loadlogo    the load screen's logo: the name between two pins
//
// All of them are our own: invented names, shapes and lettering from the DejaVu faces.
#include "mkdisc.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// The design's own size unless the manifest gave one.
void Sized(MkImage* image, int w, int h)
{
    if (image->Empty())
        *image = MkImage(w, h);
}

// A bowling pin's outline: base at (cx, bottom), height h, widest at about a third of it.
std::vector<RwV2d> PinOutline(float cx, float bottom, float h)
{
    // (half width, height) fractions from the base up to the crown.
    static const float kProfile[][2] = {{0.09f, 0.00f},  {0.13f, 0.08f}, {0.165f, 0.22f}, {0.17f, 0.33f},
                                        {0.15f, 0.45f},  {0.10f, 0.58f}, {0.065f, 0.66f}, {0.07f, 0.74f},
                                        {0.085f, 0.83f}, {0.08f, 0.92f}, {0.05f, 0.98f},  {0.0f, 1.0f}};
    std::vector<RwV2d> pts;
    for (const auto& p : kProfile)
        pts.push_back({cx + p[0] * h, bottom - p[1] * h});
    for (int i = static_cast<int>(std::size(kProfile)) - 2; i >= 0; i--)
        pts.push_back({cx - kProfile[i][0] * h, bottom - kProfile[i][1] * h});
    return pts;
}

// A pin: white body, two red neck stripes, a soft shading towards the right.
void DrawPin(MkImage& im, float cx, float bottom, float h)
{
    const std::vector<RwV2d> outline = PinOutline(cx, bottom, h);
    MkPolygon(im, outline, MkLinear(cx - 0.17f * h, 0, cx + 0.17f * h, 0, MkRGB(255, 255, 255), MkRGB(196, 196, 206)));
    // The stripes, clipped to the outline by drawing them as thin polygons across the neck.
    for (float at : {0.70f, 0.75f}) {
        const float y = bottom - at * h;
        const float half = 0.072f * h;
        MkRect(im, cx - half, y - 0.018f * h, cx + half, y, MkSolid(MkRGB(200, 30, 40)));
    }
}

// A bowling ball with three finger holes, lit from the top left.
void DrawBall(MkImage& im, float cx, float cy, float r, const MkColour& colour)
{
    MkSoftDisc(im, cx + r * 0.15f, cy + r * 0.9f, r * 1.05f, r * 0.5f, MkSolid({0, 0, 0, 0.45f}));  // shadow
    const MkColour dark = {colour.r * 0.25f, colour.g * 0.25f, colour.b * 0.25f, 1};
    const MkColour lit = MkLerp(colour, {1, 1, 1, 1}, 0.45f);
    MkDisc(im, cx, cy, r, MkRadial(cx - r * 0.35f, cy - r * 0.4f, r * 1.5f, {{0, lit}, {0.45f, colour}, {1, dark}}));
    static const float kHoles[3][2] = {{-0.18f, -0.35f}, {0.18f, -0.35f}, {0.0f, 0.0f}};
    for (const auto& hole : kHoles)
        MkDisc(im, cx + hole[0] * r, cy + hole[1] * r, r * 0.1f, MkSolid(MkLerp(dark, {0, 0, 0, 1}, 0.5f)));
    MkSoftDisc(im, cx - r * 0.4f, cy - r * 0.45f, r * 0.25f, r * 0.2f, MkSolid({1, 1, 1, 0.5f}));  // highlight
}

// The publisher: a gold ring with a pin inside, the name in serif capitals, on deep teal.
bool DrawPublisher(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 640, 480);
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkRadial(w / 2, h * 0.4f, w * 0.75f, MkRGB(18, 88, 96), MkRGB(4, 20, 28)));
    const float cx = w / 2, cy = h * 0.36f, r = h * 0.2f;
    MkSoftDisc(im, cx, cy, r * 1.5f, r * 0.6f, MkSolid(MkRGB(60, 200, 190, 70)));
    MkDisc(im, cx, cy, r, MkRadial(cx, cy - r * 0.3f, r * 1.2f, MkRGB(30, 120, 120), MkRGB(8, 40, 48)));
    MkRing(im, cx, cy, r, r * 0.1f, MkLinear(0, cy - r, 0, cy + r, MkRGB(255, 226, 140), MkRGB(176, 120, 40)));
    DrawPin(im, cx, cy + r * 0.68f, r * 1.36f);
    MkLabelStyle name;
    name.font = 3;
    name.tracking = h * 0.02f;
    name.shadowX = name.shadowY = h * 0.008f;
    MkLabel(im, "TALVO", cx, h * 0.7f, h * 0.19f,
            MkLinear(0, h * 0.62f, 0, h * 0.78f, MkRGB(255, 240, 200), MkRGB(220, 170, 80)), name);
    MkLabelStyle sub;
    sub.font = 1;
    sub.tracking = h * 0.025f;
    MkLabel(im, "GAMES", cx, h * 0.84f, h * 0.06f, MkSolid(MkRGB(150, 220, 214)), sub);
    MkGrain(im, 0.03f, 11);
    return true;
}

// The developer: a ball rolling at a pin on a light card with a rounded border; a square.
bool DrawCompany(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 256, 256);
    const float s = static_cast<float>(std::min(im.width, im.height));
    MkFill(im, MkSolid(MkRGB(0, 0, 0)));
    MkRoundRect(im, s * 0.03f, s * 0.03f, s * 0.97f, s * 0.97f, s * 0.08f,
                MkLinear(0, 0, 0, s, MkRGB(250, 246, 236), MkRGB(222, 214, 196)));
    MkRoundRect(im, s * 0.07f, s * 0.07f, s * 0.93f, s * 0.93f, s * 0.05f, MkSolid(MkRGB(30, 60, 130)));
    MkRoundRect(im, s * 0.085f, s * 0.085f, s * 0.915f, s * 0.915f, s * 0.04f,
                MkRadial(s * 0.5f, s * 0.35f, s * 0.6f, MkRGB(70, 120, 210), MkRGB(20, 40, 100)));
    // Motion lines behind the ball.
    for (int i = 0; i < 3; i++) {
        const float y = s * (0.38f + 0.07f * i);
        MkLine(im, s * 0.14f, y, s * (0.30f - 0.03f * i), y, s * 0.018f, MkSolid(MkRGB(200, 220, 255, 160)));
    }
    DrawBall(im, s * 0.42f, s * 0.45f, s * 0.13f, MkRGB(200, 40, 50));
    DrawPin(im, s * 0.72f, s * 0.63f, s * 0.42f);
    MkLabelStyle style;
    style.font = 7;
    style.tracking = s * 0.004f;
    style.outline = s * 0.008f;
    style.outlineColour = MkRGB(10, 20, 60);
    MkLabel(im, "PINVALE WORKS", s * 0.5f, s * 0.8f, s * 0.085f, MkSolid(MkRGB(255, 255, 255)), style);
    return true;
}

// The engine screen: a lit cube over a receding grid, with a plain caption. No product's mark.
bool DrawEngine(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 640, 480);
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkLinear(0, 0, 0, h, MkRGB(26, 28, 36), MkRGB(6, 6, 10)));
    // The floor grid in perspective, from the horizon down.
    const float horizon = h * 0.62f, cx = w / 2;
    const MkPaint line = MkSolid(MkRGB(80, 150, 220, 150));
    for (int i = -10; i <= 10; i++)
        MkLine(im, cx + i * w * 0.02f, horizon, cx + i * w * 0.16f, h, 1.5f, line);
    for (int j = 0; j < 8; j++) {
        const float t = std::pow(static_cast<float>(j) / 7.0f, 1.8f);
        MkLine(im, 0, horizon + t * (h - horizon), w, horizon + t * (h - horizon), 1.5f, line);
    }
    MkRect(im, 0, horizon - 1, w, horizon + 1, MkSolid(MkRGB(120, 190, 255, 200)));
    // A cube: three faces, lit top, mid and dark sides.
    const float s = h * 0.17f, top = h * 0.22f;
    const RwV2d c = {cx, top + s};
    const RwV2d up = {cx, top}, left = {cx - s * 0.87f, top + s * 0.5f}, right = {cx + s * 0.87f, top + s * 0.5f};
    const RwV2d leftLow = {left.x, left.y + s}, rightLow = {right.x, right.y + s};
    const RwV2d bottom = {cx, top + s * 2.0f};
    MkSoftDisc(im, cx, bottom.y + h * 0.02f, s * 1.4f, s, MkSolid(MkRGB(80, 150, 220, 90)));
    MkPolygon(im, {up, right, c, left}, MkSolid(MkRGB(236, 240, 248)));
    MkPolygon(im, {left, c, bottom, leftLow}, MkSolid(MkRGB(150, 164, 190)));
    MkPolygon(im, {c, right, rightLow, bottom}, MkSolid(MkRGB(84, 96, 124)));
    const MkPaint edge = MkSolid(MkRGB(20, 24, 32));
    for (const auto& seg : {std::pair<RwV2d, RwV2d>{up, right},
                            {right, rightLow},
                            {rightLow, bottom},
                            {bottom, leftLow},
                            {leftLow, left},
                            {left, up},
                            {c, left},
                            {c, right},
                            {c, bottom}})
        MkLine(im, seg.first.x, seg.first.y, seg.second.x, seg.second.y, 2.0f, edge);
    // A dark band behind the caption, fading out above and below.
    MkRect(im, 0, h * 0.66f, w, h * 0.88f,
           MkLinear(0, h * 0.66f, 0, h * 0.88f,
                    {{0, MkRGB(6, 6, 10, 0)},
                     {0.25f, MkRGB(6, 6, 10, 215)},
                     {0.75f, MkRGB(6, 6, 10, 215)},
                     {1, MkRGB(6, 6, 10, 0)}}));
    MkLabelStyle caption;
    caption.font = 1;
    caption.tracking = h * 0.012f;
    MkLabel(im, "REAL-TIME 3-D", cx, h * 0.73f, h * 0.075f, MkSolid(MkRGB(236, 240, 248)), caption);
    caption.font = 8;
    caption.tracking = h * 0.004f;
    MkLabel(im, "drawn by the Pinvale engine", cx, h * 0.82f, h * 0.045f, MkSolid(MkRGB(140, 170, 210)), caption);
    return true;
}

// The title: the game's name in gold serif capitals over a lane running to a rack of pins.
bool DrawTitle(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 564, 432);
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkLinear(0, 0, 0, h, {{0, MkRGB(40, 16, 70)}, {0.55f, MkRGB(12, 16, 48)}, {1, MkRGB(0, 0, 0)}}));
    MkSoftDisc(im, w / 2, h * 0.3f, w * 0.55f, w * 0.4f, MkSolid(MkRGB(120, 60, 180, 90)));
    // The lane: a wooden trapezoid from the foot of the picture to the pin deck, with gutters.
    const float deckY = h * 0.52f, footY = h * 0.82f, cx = w / 2;
    MkPolygon(im, {{cx - w * 0.07f, deckY}, {cx + w * 0.07f, deckY}, {cx + w * 0.3f, footY}, {cx - w * 0.3f, footY}},
              MkSolid(MkRGB(30, 30, 40)));
    MkPolygon(im, {{cx - w * 0.06f, deckY}, {cx + w * 0.06f, deckY}, {cx + w * 0.26f, footY}, {cx - w * 0.26f, footY}},
              MkWood(MkRGB(232, 186, 120), MkRGB(150, 92, 40), 9, 5));
    MkPolygon(im, {{cx - w * 0.06f, deckY}, {cx + w * 0.06f, deckY}, {cx + w * 0.26f, footY}, {cx - w * 0.26f, footY}},
              MkLinear(0, deckY, 0, footY, MkRGB(0, 0, 0, 140), MkRGB(0, 0, 0, 0)));
    // Aiming arrows.
    for (int i = -2; i <= 2; i++) {
        const float t = 0.55f, y = deckY + t * (footY - deckY);
        const float half = w * (0.06f + t * 0.2f);
        const float x = cx + i * half / 3.0f;
        MkPolygon(im, {{x, y - 6}, {x + 3, y + 3}, {x - 3, y + 3}}, MkSolid(MkRGB(60, 30, 20, 200)));
    }
    // The rack: four rows, the back row first so the front pins stand over it.
    const float pinH = h * 0.085f;
    for (int row = 3; row >= 0; row--)
        for (int k = 0; k <= row; k++) {
            const float x = cx + (k - row / 2.0f) * pinH * 0.42f;
            DrawPin(im, x, deckY + h * 0.004f * (3 - row) - h * 0.012f * row, pinH * (1.0f - 0.03f * row));
        }
    DrawBall(im, cx + w * 0.12f, h * 0.74f, h * 0.045f, MkRGB(40, 90, 210));
    // The name.
    MkLabelStyle name;
    name.font = 11;
    name.tracking = h * 0.01f;
    name.outline = h * 0.012f;
    name.outlineColour = MkRGB(40, 16, 8);
    name.shadowX = name.shadowY = h * 0.014f;
    name.shadowColour = {0, 0, 0, 0.7f};
    MkLabel(im, "PINVALE", cx, h * 0.2f, h * 0.2f,
            MkLinear(0, h * 0.12f, 0, h * 0.28f,
                     {{0, MkRGB(255, 248, 210)}, {0.5f, MkRGB(250, 200, 80)}, {1, MkRGB(190, 110, 30)}}),
            name);
    MkLabelStyle sub;
    sub.font = 1;
    sub.tracking = h * 0.03f;
    sub.outline = h * 0.006f;
    sub.outlineColour = MkRGB(10, 10, 40);
    MkLabel(im, "BOWLING", cx, h * 0.37f, h * 0.085f, MkSolid(MkRGB(255, 255, 255)), sub);
    return true;
}

// The load screen's logo, 256 x 128 on a clear ground (the screen behind it is black): the name
// in the title's gold capitals over "BOWLING", a pin standing on each side.
bool DrawLoadLogo(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 256, 128);
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    const float cx = w / 2;
    MkSoftDisc(im, cx, h * 0.5f, h * 0.3f, h * 0.2f, MkSolid(MkRGB(90, 50, 160, 110)));
    DrawPin(im, w * 0.09f, h * 0.92f, h * 0.8f);
    DrawPin(im, w * 0.91f, h * 0.92f, h * 0.8f);
    MkLabelStyle name;
    name.font = 11;
    name.tracking = h * 0.012f;
    name.outline = h * 0.02f;
    name.outlineColour = MkRGB(40, 16, 8);
    name.shadowX = name.shadowY = h * 0.02f;
    name.shadowColour = {0, 0, 0, 0.7f};
    MkLabel(im, "PINVALE", cx, h * 0.45f, h * 0.36f,
            MkLinear(0, h * 0.28f, 0, h * 0.6f,
                     {{0, MkRGB(255, 248, 210)}, {0.5f, MkRGB(250, 200, 80)}, {1, MkRGB(190, 110, 30)}}),
            name);
    MkLabelStyle sub;
    sub.font = 1;
    sub.tracking = h * 0.05f;
    sub.outline = h * 0.01f;
    sub.outlineColour = MkRGB(10, 10, 40);
    MkLabel(im, "BOWLING", cx, h * 0.78f, h * 0.17f, MkSolid(MkRGB(255, 255, 255)), sub);
    return true;
}

}  // namespace

MKDISC_DESIGN("publisher", DrawPublisher);
MKDISC_DESIGN("company", DrawCompany);
MKDISC_DESIGN("engine", DrawEngine);
MKDISC_DESIGN("title", DrawTitle);
MKDISC_DESIGN("loadlogo", DrawLoadLogo);

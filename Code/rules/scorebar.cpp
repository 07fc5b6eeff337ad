/*
 * Draws the sliding score band with its two tabs, and the rows of score squares, from the fields
 * of a _MYBOWLER. ScoreDrawBar picks a bar by GameMode; a bar takes its height from BarTop(slide),
 * then draws tabs, band and finally labels or squares, so that the later parts lie on top.
 * Positions are fractions of the screen, which is why SquareWidth corrects widths for its shape.
 * Size, colour and shadow belong to the font and outlast a call, so they are set before text is
 * measured or drawn. ScoreDrawSkinsGame also writes: it copies frameCounts into scoreFrames.
 */
#include "rules/scorebar.h"

#include "bowler/bowler.h"
#include "match/scene.h"
#include "rules/score.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "text/font.h"
#include "text/textstring.h"

#include <algorithm>
#include <climits>

// Bar layout: the band's top is kHiddenTop - slide * kRise (below the screen at slide 0), the
// tabs' top kTabsAbove higher; both are kBandHeight high.
static constexpr float kHiddenTop = 1.0625f;
static constexpr float kRise = 0.2166667f;
// At slide 0 the tabs' top is 1.0625 - 0.0625 = 1.0, just at the lower screen edge, so they are
// hidden along with the band. At slide 1 the band's top is about 0.846 and the tabs' about 0.783.
static constexpr float kTabsAbove = 0.0625f;
static constexpr float kBandHeight = 0.0520833f;
// Half of kBandHeight; the two have to change together or text and squares leave the middle of the
// band.
static constexpr float kBandMiddle = 0.0260417f;
static constexpr float kTabWidth = 0.28125f;
static constexpr float kSoftEnd = 0.03125f;
static constexpr float kTabTextMargin = 0.0078125f;  // 5 pixels of 640
static constexpr int kTabTextMinSize = 10;
static constexpr float kLabelLeft = 0.09375f;
static constexpr float kLabelRight = 0.90625f;
static constexpr float kShadowX = 0.003f, kShadowY = 0.005f;
static constexpr float kBarGameX = 0.11f, kBarGameWidth = 0.78f, kBarGameHeight = 0.065f;

static const RGBAStruct kBandTop = {191, 165, 151, 180};
static const RGBAStruct kBandBottom = {82, 63, 52, 180};
static const RGBAStruct kBlack = {0, 0, 0, 255};
static const RGBAStruct kRingColour = {192, 0, 0, 255};

// Indices for TextGetString; they have to agree with the order of the text table.
enum {
    kTextLbs = 69,
    kTextScore = 82,
    kTextAttempt = 88,
    kTextHole = 120,
    kTextPar = 126,
    kTextChallenge = 142,
    kTextShots = 83,
    kTextOverall = 243,
    kTextCurrentRack = 244,
    kTextOut = 278,
    kTextDollar = 279,
};

enum { kTextUnits = 128, kSkinsCell = 11, kGolfHoles = 18 };

// --- helpers -------------------------------------------------------------------------------------

static const char16_t* Text(int index)
{
    const char16_t* text = TextGetString(index);
    // An empty string in place of null lets callers use the result directly as a format or a %s
    // argument.
    return text ? text : u"";
}

static RwCamera* Camera() { return RwCameraGetCurrentCamera(); }

static float BarTop(float slide) { return kHiddenTop - slide * kRise; }

static float SquareWidth(float h)
{
    // Without a known screen size a 4:3 screen is assumed, as 480 / 640 = 0.75. On a 16:9 screen
    // the factor below is 0.5625.
    if (RsGlobal.width <= 0 || RsGlobal.height <= 0)
        return h * 0.75f;
    return h * static_cast<float>(RsGlobal.height) / static_cast<float>(RsGlobal.width);
}

static void DrawAt(const char16_t* text, int font, float x, float baseline)
{
    Font_DrawStrFloat(text, font, Camera(), x, baseline);
}
static void DrawCentred(const char16_t* text, int font, float centre, float baseline)
{
    // The width is measured at the font's current size, so the size must be set before this call.
    DrawAt(text, font, centre - Font_GetWidthFloat(text, font) / 2.0f, baseline);
}
static void DrawRight(const char16_t* text, int font, float right, float baseline)
{
    DrawAt(text, font, right - Font_GetWidthFloat(text, font), baseline);
}

// A rectangle in the band's vertical gradient; the alpha of its left and right edges scaled by
// leftAlpha and rightAlpha (0..1) for the tabs' soft ends.
static void Gradient(float left, float top, float right, float bottom, float leftAlpha, float rightAlpha)
{
    RGBAStruct c[4] = {kBandTop, kBandTop, kBandBottom, kBandBottom};
    // Elements 0 and 2 are the left corners, 1 and 3 the right ones. The bottom corners also take
    // their alpha from kBandTop, so an alpha changed in kBandBottom alone has no effect.
    c[0].a = c[2].a = static_cast<int>(static_cast<float>(kBandTop.a) * leftAlpha);
    c[1].a = c[3].a = static_cast<int>(static_cast<float>(kBandTop.a) * rightAlpha);
    RenderQuadCorners(nullptr, left, top, right, bottom, c);
}

// A filled (alpha above 0) and black-outlined rectangle.
static void Box(float left, float top, float right, float bottom, const RGBAStruct* fill)
{
    // A null or fully transparent fill leaves just the outline, with whatever is behind showing
    // through.
    if (fill != nullptr && (fill->a & 255) != 0) {
        RGBAStruct c = *fill;
        RenderQuad(nullptr, left, top, right, top, left, bottom, right, bottom, &c, nullptr, 0);
    }
    RGBAStruct black = kBlack;
    RenderLine(left, top, right, top, &black);
    RenderLine(right, top, right, bottom, &black);
    RenderLine(right, bottom, left, bottom, &black);
    RenderLine(left, bottom, left, top, &black);
}

// The text of a mark: 12 "X", 11 "/", 0 "-", else its digits; false for nothing to draw (a ball
// not thrown, or a value that is no mark).
static bool MarkText(int mark, char16_t (&out)[8])
{
    // SCORE_EMPTY is 301 and so fails this range test, which leaves the box of a ball not thrown
    // blank.
    if (mark < 0 || mark > SCORE_STRIKE)
        return false;
    if (mark == SCORE_STRIKE)
        wcscpy(out, u"X");
    else if (mark == SCORE_SPARE)
        wcscpy(out, u"/");
    else if (mark == 0)
        wcscpy(out, u"-");
    else
        swprintf(out, u"%d", mark);
    return true;
}

// White label text with the drop shadow in FONT_SCOREBAR, on the band whose top is y0.
static void BeginLabels()
{
    // Each use is paired with EndLabels, since the shadow would otherwise stay on for later text
    // in this font.
    Font_SetSize(FONT_SCOREBAR, FONT_SCOREBARSIZE);
    Font_SetRGBA(FONT_SCOREBAR, 255, 255, 255, 255);
    Font_SetDropShadow(FONT_SCOREBAR, kShadowX, kShadowY, 1.0f);
}
static void EndLabels() { Font_SetDropShadow(FONT_SCOREBAR, 0.0f, 0.0f, 1.0f); }
// y grows downwards, so adding part of the font's offset puts the baseline below the middle and
// the letters around it.
static float LabelBaseline(float y0) { return y0 + kBandMiddle + Font_GetOffsetFloat(FONT_SCOREBAR) / 2.3f; }

// The band of a bar whose top is y0.
static void Band(float y0) { Gradient(0.0f, y0, 1.0f, y0 + kBandHeight, 1.0f, 1.0f); }

// --- bars ----------------------------------------------------------------------------------------

void ScoreDrawBar(_MYBOWLER* bowler, float slide)
{
    switch (GameMode) {
    case GM_OPENPLAY:
    case GM_TOURNEY:
        ScoreDrawOpenPlayBar(bowler, slide);
        break;
    case GM_SKINS:
        ScoreDrawSkinsBar(bowler, slide);
        break;
    case GM_CHALLENGE:
        ScoreDrawChallengeBar(bowler, slide);
        break;
    case GM_GOLF:
        ScoreDrawGolfBar(bowler, slide);
        break;
    case GM_PRACTICE:
        ScoreDrawPracticeBar(bowler, slide);
        break;
    // The demo has no bar; its own case keeps it from being logged as an unknown mode.
    case GM_DEMO:
        break;
    default:
        DPRINTF("ScoreDrawBar():  Unknown GameMode %d\n", GameMode);
        break;
    }
}

void ScoreDrawAimBarTop(_MYBOWLER* bowler, float slide)
{
    if (bowler == nullptr)
        return;
    const float top = BarTop(slide) - kTabsAbove;
    const float bottom = top + kBandHeight;
    // Each tab is a solid part reaching the screen edge plus a strip of kSoftEnd that fades to
    // nothing towards the middle. The left one is solid to 0.28125 and gone at 0.3125; the right
    // one mirrors it.
    Gradient(0.0f, top, kTabWidth, bottom, 1.0f, 1.0f);
    Gradient(kTabWidth, top, kTabWidth + kSoftEnd, bottom, 1.0f, 0.0f);
    Gradient(1.0f - kTabWidth, top, 1.0f, bottom, 1.0f, 1.0f);
    Gradient(1.0f - kTabWidth - kSoftEnd, top, 1.0f - kTabWidth, bottom, 0.0f, 1.0f);

    const int font = FONT_BOWLBUTTON;
    Font_SetSize(font, FONT_BOWLBUTTONSIZE);
    Font_SetRGBA(font, 255, 255, 255, 255);
    Font_SetDropShadow(font, kShadowX, kShadowY, 1.0f);
    const float baseline = top + kBandMiddle + Font_GetOffsetFloat(font) / 2.3f;

    char16_t name[BOWLER_NAME_LENGTH + 1] = {};  // the record's name may lack its terminator
    for (int i = 0; i < BOWLER_NAME_LENGTH && bowler->name[i] != 0; i++)
        name[i] = bowler->name[i];
    DrawRight(name, font, kTabWidth, baseline);

    // A ball index outside the catalogue falls back to entry 0 instead of reading beyond the
    // array.
    const BallModelEntry& ball = aBalls[bowler->ball >= 0 && bowler->ball < NUM_BALLS ? bowler->ball : 0];
    char16_t text[kTextUnits] = u"";
    const bool human = bowler->aiType == 0;
    if (human) {
        // The change-ball button is shown to human bowlers alone. FONT_GCFONT stays at 18 until
        // the text has been drawn and is then set to a fixed 24, not to the size it had before.
        Font_SetSize(FONT_GCFONT, 18);
        swprintf(text, u"\x08%c ", InputGetButtonFontIndex(IM_CHANGEBALL, 0));
    }
    char16_t ballText[kTextUnits];
    swprintf(ballText, u"%d%s %s", static_cast<int>(ball.physics.weight), Text(kTextLbs), Text(ball.name));
    wcscat(text, ballText);
    // A long ball name in a wide font would run off the screen: the size steps down until the
    // text ends inside the tab.
    for (int size = FONT_BOWLBUTTONSIZE; size > kTabTextMinSize; size--) {
        // The text starts at 0.71875 and has to end by 0.9921875, so up to about 0.273 fits. Each
        // pass measures again at the new size. At kTabTextMinSize the loop stops, and the text is
        // drawn even if it is still too wide.
        if (1.0f - kTabWidth + Font_GetWidthFloat(text, font) <= 1.0f - kTabTextMargin)
            break;
        Font_SetSize(font, size - 1);
    }
    DrawAt(text, font, 1.0f - kTabWidth, baseline);
    if (human)
        Font_SetSize(FONT_GCFONT, 24);
    Font_SetDropShadow(font, 0.0f, 0.0f, 1.0f);
}

void ScoreDrawAimBarBottom(float top, float height, float slide)
{
    // The travel is the same kRise as the score band's, so both move together: at slide 0 this one
    // lies kRise below top, at slide 1 exactly at top.
    const float y = top + (1.0f - slide) * kRise;
    Gradient(0.0f, y, 1.0f, y + height, 1.0f, 1.0f);
}

// Tabs, band and the ten squares or the skins squares of the bowler.
static void GameBar(_MYBOWLER* bowler, float slide, bool skins)
{
    if (bowler == nullptr)
        return;
    const float y0 = BarTop(slide);
    ScoreDrawAimBarTop(bowler, slide);
    Band(y0);
    const int font = FONT_SCOREBARNUMBER;
    Font_SetSize(font, FONT_SCOREBARNUMBERSIZE);
    Font_SetRGBA(font, 1, 1, 1, 255);
    // Centres the squares on the band's middle line, as they are taller than the band.
    const float y = y0 + kBandMiddle - kBarGameHeight / 2.0f;
    if (skins) {
        // This colour fills the squares and is also used by ScoreDrawSkinsGame for the money text.
        RGBAStruct fill = {255, 255, 255, 255};
        ScoreDrawSkinsGame(bowler, font, kBarGameX, y, kBarGameWidth, kBarGameHeight, &fill);
    } else {
        RGBAStruct fill = {232, 232, 232, 255};
        ScoreDrawStandardGame(bowler, font, kBarGameX, y, kBarGameWidth, kBarGameHeight, &fill);
    }
}

void ScoreDrawOpenPlayBar(_MYBOWLER* bowler, float slide) { GameBar(bowler, slide, false); }

void ScoreDrawSkinsBar(_MYBOWLER* bowler, float slide) { GameBar(bowler, slide, true); }

void ScoreDrawChallengeBar(_MYBOWLER* bowler, float slide)
{
    if (bowler == nullptr)
        return;
    const float y0 = BarTop(slide);
    ScoreDrawAimBarTop(bowler, slide);
    Band(y0);
    BeginLabels();
    const float baseline = LabelBaseline(y0);
    char16_t text[kTextUnits];
    // challengeCurrent and challengeShots count from 0, the display from 1.
    swprintf(text, u"%s:  %d", Text(kTextChallenge), bowler->challengeCurrent + 1);
    DrawAt(text, FONT_SCOREBAR, kLabelLeft, baseline);
    swprintf(text, u"%s:  %d", Text(kTextAttempt), bowler->challengeShots + 1);
    DrawCentred(text, FONT_SCOREBAR, 0.5f, baseline);
    swprintf(text, u"%s:  %d", Text(kTextScore), bowler->challengePoints);
    DrawRight(text, FONT_SCOREBAR, kLabelRight, baseline);
    EndLabels();
}

void ScoreDrawGolfBar(_MYBOWLER* bowler, float slide)
{
    if (bowler == nullptr)
        return;
    const float y0 = BarTop(slide);
    ScoreDrawAimBarTop(bowler, slide);
    Band(y0);
    BeginLabels();
    const int font = FONT_SCOREBAR;
    const float baseline = LabelBaseline(y0);
    char16_t left[kTextUnits], right[kTextUnits], text[kTextUnits];
    swprintf(left, u"%s:  %d", Text(kTextHole), bowler->golfHole + 1);
    const int score = bowler->golfScore;
    // The sign is written apart from the number, so a negative score is negated first: -3 shows as
    // "- 3". INT_MIN has no positive counterpart and is shown as INT_MAX.
    if (score == 0)
        swprintf(right, u"%s:  %d", Text(kTextScore), score);
    else if (score > 0)
        swprintf(right, u"%s:  + %d", Text(kTextScore), score);
    else
        swprintf(right, u"%s:  - %d", Text(kTextScore), score == INT_MIN ? INT_MAX : -score);
    DrawAt(left, font, kLabelLeft, baseline);
    DrawRight(right, font, kLabelRight, baseline);
    // Par and shots stand at one and three quarters of the room between the two outer labels,
    // whatever their widths. With l = 0.3 and r = 0.7 the centres are 0.4 and 0.6.
    const float l = kLabelLeft + Font_GetWidthFloat(left, font);
    const float r = kLabelRight - Font_GetWidthFloat(right, font);
    swprintf(text, u"%s:  %d", Text(kTextPar), bowler->golfPar);
    DrawCentred(text, font, l + (r - l) / 4.0f, baseline);
    swprintf(text, u"%s:  %d", Text(kTextShots), bowler->golfShots);
    DrawCentred(text, font, l + 3.0f * (r - l) / 4.0f, baseline);
    EndLabels();
}

// "made of attempts (percent%)" from a text of two "%d"; the percentage truncated, 0 without
// attempts.
static void Rate(char16_t (&out)[kTextUnits], int textIndex, int made, int attempts)
{
    char16_t counts[kTextUnits];
    swprintf(counts, Text(textIndex), made, attempts);
    // The product is formed in 64 bits because made * 100 would overflow an int from about 21.5
    // million on. 2 of 3 gives 66.
    const long long percent = attempts > 0 ? static_cast<long long>(made) * 100 / attempts : 0;
    swprintf(out, u"%s (%d%%)", counts, static_cast<int>(percent));
}

void ScoreDrawPracticeBar(_MYBOWLER* bowler, float slide)
{
    if (bowler == nullptr)
        return;
    const float y0 = BarTop(slide);
    ScoreDrawAimBarTop(bowler, slide);
    Band(y0);
    BeginLabels();
    const float baseline = LabelBaseline(y0);
    char16_t text[kTextUnits];
    Rate(text, kTextOverall, bowler->practiceStrikes + bowler->practiceSpares,
         bowler->practiceStrikeTries + bowler->practiceSpareTries);
    DrawAt(text, FONT_SCOREBAR, kLabelLeft, baseline);
    Rate(text, kTextCurrentRack, bowler->practiceRackClears, bowler->practiceRackTries);
    DrawRight(text, FONT_SCOREBAR, kLabelRight, baseline);
    EndLabels();
}

// --- sheets --------------------------------------------------------------------------------------

void ScoreDrawCard(int blank)
{
    RwTexture* card = blank ? BlankScoreCard : ScoreCard;
    if (card == nullptr)
        return;
    RenderQuad(card, 0.125f, 0.0f, 0.875f, 0.0f, 0.125f, 1.0f, 0.875f, 1.0f, nullptr, nullptr, 0);
}

void ScoreDrawStandardGame(_MYBOWLER* bowler, int font, float x, float y, float width, float h, RGBAStruct* fill)
{
    if (bowler == nullptr)
        return;
    const float u = SquareWidth(h);
    // The tenth square has three half-width boxes and so takes 1.5 u. The nine gaps share what is
    // left, and the row ends at x + width. In the bar on a 4:3 screen u is 0.04875 and the gap
    // about 0.03.
    const float gap = (width - (9.0f * u + 1.5f * u)) / 9.0f;
    for (int k = 0; k < 10; k++)
        ScoreDrawStandardSquare(font, bowler, k, x + static_cast<float>(k) * (u + gap), y, h,
                                k == 9 ? SCORE_SQUARE_TENTH : SCORE_SQUARE_FRAME, fill);
}

void ScoreDrawStandardSquare(int font, _MYBOWLER* bowler, int cell, float x, float y, float h, int type,
                             RGBAStruct* fill)
{
    if (bowler == nullptr || cell < 0 || cell >= SCORE_CELLS || type < SCORE_SQUARE_FRAME || type > SCORE_SQUARE_SKINS)
        return;
    const ScoreFrame& frame = bowler->scoreFrames[cell];
    const float box = SquareWidth(h) / 2.0f;
    const float right = x + (type == SCORE_SQUARE_TENTH ? 3.0f : 2.0f) * box;
    const float middle = y + h / 2.0f;
    // Sudden death changes just the last skins square: its upper half becomes one undivided box
    // with a single mark.
    const bool suddenDeath = type == SCORE_SQUARE_SKINS && cell == kSkinsCell && bowler->suddenDeathRound != 0;

    // 1. The square, 2. the mark boxes.
    Box(x, y, right, y + h, fill);
    RGBAStruct black = kBlack;
    if (type == SCORE_SQUARE_SKINS) {
        RenderLine(x, middle, right, middle, &black);
        if (!suddenDeath)
            RenderLine(x + box, y, x + box, middle, &black);
    } else {
        // The first mark of a frame has no box of its own; the lines close off the second, and in
        // the tenth frame the third as well.
        RenderLine(x + box, middle, right, middle, &black);
        RenderLine(x + box, y, x + box, middle, &black);
        if (type == SCORE_SQUARE_TENTH)
            RenderLine(x + 2.0f * box, y, x + 2.0f * box, middle, &black);
    }

    // 3. Marks, each centred in its box; 4. the split rings over them.
    const int marks[3] = {frame.first, frame.second, frame.third};
    const int count = type == SCORE_SQUARE_TENTH ? 3 : (suddenDeath ? 1 : 2);
    const float markBaseline = y + h / 4.0f + Font_GetOffsetFloat(font) / 2.0f;
    for (int i = 0; i < count; i++) {
        char16_t text[8];
        if (!MarkText(marks[i], text))
            continue;
        float centre = x + (static_cast<float>(i) + 0.5f) * box;
        // A strike in an ordinary frame goes into the second box, the closed one. In the tenth
        // each strike stays in the box of its ball.
        if (i == 0 && type == SCORE_SQUARE_FRAME && marks[0] == SCORE_STRIKE)
            centre += box;
        // Half a box further right is x + box, the centre of the undivided upper half.
        if (i == 0 && suddenDeath && (marks[0] == SCORE_STRIKE || marks[0] == 0))
            centre += box / 2.0f;
        DrawCentred(text, font, centre, markBaseline);
    }
    if (ScoreRing != nullptr) {
        for (int i = 0; i < count; i++) {
            // A second ball meets a full rack, and can leave a split, only after a strike; without
            // one its flag is ignored. The third box exists in the tenth frame alone, so split[2]
            // needs no such test.
            const bool ring = i == 0
                                  ? frame.split[0] != 0
                                  : (i == 1 ? frame.split[1] != 0 && frame.first == SCORE_STRIKE : frame.split[2] != 0);
            if (!ring)
                continue;
            const float left = x + static_cast<float>(i) * box;
            RGBAStruct tint = kRingColour;
            RenderQuad(ScoreRing, left, y, left + box, y, left, middle, left + box, middle, &tint, nullptr, 0);
        }
    }

    // 5. The total, centred in the bottom half.
    const float totalBaseline = y + 3.0f * h / 4.0f + Font_GetOffsetFloat(font) / 2.0f;
    const float centre = (x + right) / 2.0f;
    // While a sudden-death round is on, a bowler whose suddenDeath is 0 gets the kTextOut string
    // in place of the total, even if a total is known.
    if (suddenDeath && bowler->suddenDeath == 0) {
        DrawCentred(Text(kTextOut), font, centre, totalBaseline);
    } else if (frame.total != SCORE_EMPTY) {
        char16_t text[16];
        swprintf(text, u"%d", static_cast<int>(frame.total));
        DrawCentred(text, font, centre, totalBaseline);
    }
}

void ScoreDrawGolfGame(_MYBOWLER* bowler, int font, float x, float y, float width, float h, RGBAStruct* fill)
{
    if (bowler == nullptr)
        return;
    const float u = SquareWidth(h);
    const float gap = (width - (8.0f * u + 1.5f * u)) / 8.0f;
    for (int hole = 0; hole < kGolfHoles; hole++) {
        const int column = hole % 9;
        // Two rows of nine: a small square is h / 2 high, so the second row starts one square and
        // a gap of 0.01 lower.
        const float top = hole < 9 ? y : y + h / 2.0f + 0.01f;
        ScoreDrawSmallSquare(font, bowler, hole, x + static_cast<float>(column) * (u + gap), top, h, fill);
    }
}

void ScoreDrawSmallSquare(int font, _MYBOWLER* bowler, int hole, float x, float y, float h, RGBAStruct* fill)
{
    if (bowler == nullptr || hole < 0 || hole >= kGolfHoles)
        return;
    const float u = SquareWidth(h);
    Box(x, y, x + u, y + h / 2.0f, fill);
    // Holes from the current one on have no result yet and stay empty boxes.
    if (hole >= bowler->golfHole)
        return;
    const int result = bowler->golfHoleScores[hole];
    char16_t text[16];
    // %d writes the minus itself but no plus, so a positive result needs its own format; 0 shows
    // without a sign.
    swprintf(text, result > 0 ? u"+%d" : u"%d", result);
    DrawCentred(text, font, x + u / 2.0f, y + h / 4.0f + Font_GetOffsetFloat(font) / 2.0f);
}

void ScoreDrawSkinsGame(_MYBOWLER* bowler, int font, float x, float y, float width, float h, RGBAStruct* fill)
{
    if (bowler == nullptr)
        return;
    const float u = SquareWidth(h);
    // Keeps room at the right end for the money, measured with a six-digit amount in the current
    // font.
    const float reserve = Font_GetWidthFloat(u" $100000", font);
    // A font too wide for the reserve would make the gap negative and the squares overlap: they
    // then touch, and the money still ends at x + width.
    const float gap = std::max(0.0f, (width - (12.0f * u + reserve)) / 12.0f);
    for (int k = 0; k < 12; k++) {
        ScoreFrame& frame = bowler->scoreFrames[k];
        const FrameCounts& counts = bowler->frameCounts[k];
        // In skins the counts already hold what a square shows: two marks and, in third, the
        // number for its lower half. They are copied into the board because
        // ScoreDrawStandardSquare reads from there, so drawing replaces any marks and totals the
        // board held.
        frame.first = counts.first;
        frame.second = counts.second;
        frame.total = counts.third;
        ScoreDrawStandardSquare(font, bowler, k, x + static_cast<float>(k) * (u + gap), y, h, SCORE_SQUARE_SKINS, fill);
    }
    // The money takes the fill colour, as it stands on the band and not in a filled square.
    // Without a visible fill the font keeps its colour; otherwise the new colour remains set after
    // the return.
    if (fill != nullptr && (fill->a & 255) != 0)
        Font_SetRGBA(font, fill->r, fill->g, fill->b, fill->a);
    char16_t text[32];
    swprintf(text, u"%s%d", Text(kTextDollar), bowler->skinsMoney);
    DrawRight(text, font, x + width, y + h / 2.0f + Font_GetOffsetFloat(font) / 2.0f);
}

// The ball selection page of the pause menu: a turning preview of the current ball, its texts
// and weight, previous/next and OK/Cancel. The bowler's ball changes live while browsing;
// Cancel puts back the ball in use when the page opened.
#include "shot/ball.h"

#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "match/scene.h"
#include "menu/helpbar.h"
#include "menu/pausemenu.h"
#include "rpworld.h"
#include "rules/scorebar.h"
#include "rwcore.h"
#include "shell/input.h"
#include "shell/rware.h"
#include "standin/standin.h"
#include "text/font.h"
#include "text/textstring.h"
#include "text/widestr.h"

#include <cstdint>

static int BallSelectShowing;
static BallEnum OldBall;
// Remembered because the help-bar callbacks receive only an int and Cancel needs the bowler.
static _MYBOWLER* pCurrentBowler;
static float sPreviewAngle;  // degrees; grows one degree a frame, never reset

enum {
    TEXT_BALL_SELECTION = 67,
    TEXT_WEIGHT = 68,
    TEXT_LBS = 69,
    TEXT_COVER = 70,
    TEXT_CORE = 71,
    TEXT_MORE = 72,
    TEXT_OK = 33,
    TEXT_CANCEL = 74,
};

static void Sound(int sfx) { PlaySFX(sfx, AUDIO_NO_ID, 0, 0.0f, 0.0f); }

// A bowler's ball as a catalogue index (outside 0..13 counts as 0).
static BallEnum BallOf(const _MYBOWLER* bowler)
{
    return bowler && bowler->ball >= 0 && bowler->ball < NUM_BALLS ? bowler->ball : 0;
}

// OldBall has to be saved here, before browsing writes to bowler->ball. Calling this again with
// the page open would make the browsed ball the one that Cancel restores.
void InitBallSelectScreen(_MYBOWLER* bowler)
{
    if (!bowler)
        return;
    pCurrentBowler = bowler;
    OldBall = bowler->ball;
    PauseMenuActivate(0, 0);
    PauseMenuSetScreen(ShowBallSelect);
    BallSelectShowing = 1;
    Sound(1);
}

static void ApplyTextStyle(const MenuTextStyle& style)
{
    Font_SetSize(style.font, style.size);
    Font_SetRGBA(style.font, style.red, style.green, style.blue, style.alpha);
    Font_SetDropShadow(style.font, style.shadowX, style.shadowY, 1.0f);
}

// The four detail texts of ball b: name, weight, cover, core.
struct DetailTexts {
    // The line pointers below refer to these buffers, so a copy of the struct would still point
    // into the original.
    char16_t weight[64], cover[64], core[64];
    const char16_t* line[4];
};

// Uses b as an index without a check, so callers must bring it into 0..13 first.
static void MakeDetails(BallEnum b, DetailTexts* t)
{
    const BallModelEntry& entry = aBalls[b];
    BallSelectWeightText(b, t->weight, 64);
    swprintf(t->cover, u"%s: %s", TextGetString(TEXT_COVER), TextGetString(entry.cover));
    swprintf(t->core, u"%s: %s", TextGetString(TEXT_CORE), TextGetString(entry.core));
    t->line[0] = TextGetString(entry.name);
    t->line[1] = t->weight;
    t->line[2] = t->cover;
    t->line[3] = t->core;
}

int BallSelectDetailsSize(BallEnum b, int font, int size)
{
    DetailTexts t;
    MakeDetails(b >= 0 && b < NUM_BALLS ? b : 0, &t);
    // The columns run from 0.2 to 0.8 of the screen, and 0.02 of that is kept as the gap between
    // left and right texts.
    const float kRoom = 0.6f - 0.02f;
    // Name shares a row with cover, and weight with core. Sizes are tried downwards; 8 is the
    // floor and is returned unmeasured, even if the texts don't fit. The font is left at the last
    // size tried, so the caller must set its style again.
    for (; size > 8; size--) {
        Font_SetSize(font, size);
        if (Font_GetWidthFloat(t.line[0], font) + Font_GetWidthFloat(t.line[2], font) <= kRoom &&
            Font_GetWidthFloat(t.line[1], font) + Font_GetWidthFloat(t.line[3], font) <= kRoom)
            break;
    }
    return size;
}

static void DrawDetails(BallEnum b)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    // The row spacing follows the headline font at the size ShowBallSelect has just set, so it
    // stays the same when the details shrink.
    const float h = Font_GetHeightFloat(ScoreHeadlineFont);
    // A copy, so that shrinking the size for one ball doesn't change the shared pause menu style.
    MenuTextStyle items = PauseMenuStyle.items;
    const int font = items.font;
    DetailTexts t;
    MakeDetails(b, &t);
    items.size = BallSelectDetailsSize(b, font, items.size);
    // Must come before the drawing below, where the right-hand texts are measured at this size to
    // end at 0.8.
    ApplyTextStyle(items);

    Font_DrawStrFloat(t.line[0], font, camera, 0.2f, 0.7f);
    Font_DrawStrFloat(t.weight, font, camera, 0.2f, 0.7f + 1.25f * h);
    Font_DrawStrFloat(t.cover, font, camera, 0.8f - Font_GetWidthFloat(t.cover, font), 0.7f);
    Font_DrawStrFloat(t.core, font, camera, 0.8f - Font_GetWidthFloat(t.core, font), 0.7f + 1.25f * h);
}

void BallSelectWeightText(BallEnum b, char16_t* out, int size)
{
    // A missing or zero-length buffer is left alone; size counts characters, not bytes.
    if (!out || size < 1)
        return;
    const BallModelEntry& entry = aBalls[b >= 0 && b < NUM_BALLS ? b : 0];
    swprintf(out, static_cast<size_t>(size), u"%s: %d %s", TextGetString(TEXT_WEIGHT),
             static_cast<int>(entry.physics.weight), TextGetString(TEXT_LBS));
}

// Steps the browsing bowler's ball by one (wrapping) and shows it.
static void Browse(_MYBOWLER* bowler, int step)
{
    InputRepeat(10, 30);
    // Adding NUM_BALLS keeps the sum from going negative: from ball 0 a step back gives 13 % 14 =
    // 13, and from 13 a step on gives 28 % 14 = 0.
    bowler->ball = (BallOf(bowler) + step + NUM_BALLS) % NUM_BALLS;
    // Changes the models along with the index, or the preview would go on turning the previous
    // ball.
    SetBall(bowler->ball);
    Sound(0);
}

// Draws first and reads the buttons last, so a browsed ball first appears on the next frame.
void ShowBallSelect(_MYBOWLER* bowler)
{
    if (!bowler)
        return;
    pCurrentBowler = bowler;
    PauseTranslucentBackground();
    ScoreDrawCard(1);

    RwCamera* camera = RwCameraGetCurrentCamera();
    const MenuTextStyle& headline = PauseMenuStyle.headline;
    // Needed before DrawDetails as well as for the title, since the details take their row spacing
    // from this font.
    Font_SetSize(ScoreHeadlineFont, ScoreHeadlineFS);
    Font_SetRGBA(ScoreHeadlineFont, headline.red, headline.green, headline.blue, headline.alpha);
    const char16_t* title = TextGetString(TEXT_BALL_SELECTION);
    Font_DrawStrFloat(title, ScoreHeadlineFont, camera, 0.5f - Font_GetWidthFloat(title, ScoreHeadlineFont) / 2.0f,
                      0.15625f);
    DrawDetails(BallOf(bowler));

    ShowBallSelectBall(bowler);

    // The help bar is rebuilt on each frame, so the old messages must go first or they would pile
    // up.
    HelpClearMessages();
    HelpAddMessage(nullptr, u"\x08%c %s", InputGetButtonFontIndex(IM_BALLSELECTPREVIOUS, 1), TextGetString(TEXT_MORE));
    HelpAddMessage(BallSelectFinish, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0),
                   TextGetString(TEXT_OK));
    HelpAddMessage(BallSelectCanceled, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUCANCEL, 0),
                   TextGetString(TEXT_CANCEL));
    HelpDrawText(1);

    // The tests are independent: previous and next in the same frame step back and forward again,
    // leaving the ball unchanged.
    if (InputCheck(bowler->pad, IM_BALLSELECTPREVIOUS, 1))
        Browse(bowler, -1);
    if (InputCheck(bowler->pad, IM_BALLSELECTNEXT, 1))
        Browse(bowler, 1);
    if (InputCheck(bowler->pad, IM_MENUBUTTONACTIVATE, 1))
        BallSelectFinish(0);
    if (InputCheck(bowler->pad, IM_MENUCANCEL, 1))
        BallSelectCanceled(0);
}

// Borrows the world's camera: its matrix is saved, replaced by a fixed viewpoint for the preview
// and put back at the end. The ball's own matrix is not restored; playback overwrites it with each
// pose.
void ShowBallSelectBall(_MYBOWLER* bowler)
{
    RwCamera* camera = WorldPointer ? WorldPointer->camera : nullptr;
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame)
        return;
    RwMatrix saved;
    RwMatrixCopy(&saved, RwFrameGetMatrix(frame));
    RwMatrixSetIdentity(RwFrameGetMatrix(frame));
    CameraTranslate(camera, -28.0f, -16.4f, 50.0f, rwCOMBINEPOSTCONCAT);
    // Clears depth only, so the page already drawn stays visible while nothing in it can hide the
    // ball.
    RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARZ);
    RenderStart(WorldPointer, 0);

    sPreviewAngle += deltaTime;
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<intptr_t>(rwCULLMODECULLNONE)));
    if (BowlingBall) {
        const BallEnum ball = BallOf(bowler);
        // Replaces the whole matrix with the full angle, so neither last frame's placement nor
        // rounding errors build up.
        ClumpRotate(BowlingBall, 0.0f, 1.0f, 0.0f, sPreviewAngle, rwCOMBINEREPLACE);
        // These three models get an extra tilt. It is combined in front of the spin, so it acts on
        // the model first and the ball still turns about the vertical axis.
        if (ball == 7 || ball == 10 || ball == 11)
            ClumpRotate(BowlingBall, 1.0f, 0.0f, 0.0f, 270.0f, rwCOMBINEPRECONCAT);
        // Applied last so the offset isn't rotated. The ball ends up level with the camera in x,
        // 1.9 above it and 34 away in z.
        ClumpTranslate(BowlingBall, -28.0f, -14.5f, 84.0f, rwCOMBINEPOSTCONCAT);
        RpClumpRender(BowlingBall);
    }
    RwMatrixCopy(RwFrameGetMatrix(frame), &saved);
    // The matrix was changed directly, so the frame must be marked for the camera to pick up its
    // old place again.
    RwFrameUpdateObjects(frame);
}

// Has no ball to store, since browsing already wrote the choice to the bowler.
int BallSelectFinish(int)
{
    BallSelectShowing = 0;
    PauseMenuSetScreen(nullptr);
    Sound(1);
    PauseMenuEnd(0);
    return 1;
}

int BallSelectCanceled(int)
{
    BallSelectShowing = 0;
    if (pCurrentBowler)
        pCurrentBowler->ball = OldBall;
    // Restores the models too, because browsing changed both them and the bowler's index.
    SetBall(OldBall);
    PauseMenuSetScreen(nullptr);
    Sound(2);
    PauseMenuEnd(0);
    return 1;
}

int IsBallSelectShowing() { return BallSelectShowing; }

void BallSelectSetupGeometry() {}

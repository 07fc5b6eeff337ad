// Shared cases of the rules tests.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

// A whole game as the pins each ball knocks down, with the running total of every frame.
struct ClassicGame {
    std::string name;
    std::vector<int> balls;
    std::vector<int> totals;
};

inline const std::vector<ClassicGame>& ClassicGames()
{
    static const std::vector<ClassicGame> games = {
        {"perfect", std::vector<int>(12, 10), {30, 60, 90, 120, 150, 180, 210, 240, 270, 300}},
        {"gutter", std::vector<int>(20, 0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"all nine-zero",
         {9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0},
         {9, 18, 27, 36, 45, 54, 63, 72, 81, 90}},
        {"all five-spares", std::vector<int>(21, 5), {15, 30, 45, 60, 75, 90, 105, 120, 135, 150}},
        {"dutch 200",
         {10, 5, 5, 10, 5, 5, 10, 5, 5, 10, 5, 5, 10, 5, 5, 10},
         {20, 40, 60, 80, 100, 120, 140, 160, 180, 200}},
        {"mixed",
         {10, 7, 3, 9, 0, 10, 0, 8, 8, 2, 0, 6, 10, 10, 10, 8, 1},
         {20, 39, 48, 66, 74, 84, 90, 120, 148, 167}},
        {"zero then ten",
         {0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"eleven strikes and a nine",
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9},
         {30, 60, 90, 120, 150, 180, 210, 240, 270, 299}},
        {"tenth strike seven three",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 7, 3},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 20}},
        {"tenth nine spare strike",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1, 10},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 20}},
        {"tenth seven two",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 2},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 9}},
        {"strike in the tenth after a spare",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 6, 10, 10, 10},
         {0, 0, 0, 0, 0, 0, 0, 0, 20, 50}},
    };
    return games;
}

// The PinMask of pins numbered 1..10 (pin n is bit 15 - n).
inline int PinSet(std::initializer_list<int> pins)
{
    int mask = 0;
    for (int n : pins)
        mask |= 1 << (15 - n);
    return mask;
}

#include "bowler/bowler.h"
#include "physics/p_main.h"
#include "rules/score.h"

// Racking a full rack reads back as ten standing pins (the bowled-game tests rely on it).
inline bool FullRackReadsBack()
{
    SetupPins(static_cast<short>(FULL_RACK), 0, 0, 0);
    return GetPhysicsResultMask() == FULL_RACK && GetPhysicsResultCount() == 10;
}

// A bowler at the start of a game.
inline void StartGame(_MYBOWLER* b, AIType ai)
{
    b->inUse = 1;
    b->aiType = ai;
    b->scoreCell = 0;
    b->ballInFrame = 0;
    b->frameShown = 0;
    b->standingPins = FULL_RACK;
    ScoreClearCounts(b->frameCounts);
    InitializeBowlerScoreBoard(b);
}

// Racks the bowler's standing pins and knocks down all but those of `leave`, as a shot would.
inline void RollLeaving(_MYBOWLER* b, int leave)
{
    SetupPins(static_cast<short>(b->standingPins), 0, 0, 0);
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        const int bit = 1 << (14 - i);
        if ((b->standingPins & bit) && !(leave & bit))
            Pins[i].state = PIN_FREE;
    }
}

// Racks the bowler's standing pins and knocks `down` of them over, lowest slot first.
inline void RollDown(_MYBOWLER* b, int down)
{
    int leave = b->standingPins;
    for (int i = 0; i < NUM_PIN_SLOTS && down > 0; i++) {
        const int bit = 1 << (14 - i);
        if (leave & bit) {
            leave &= ~bit;
            down--;
        }
    }
    RollLeaving(b, leave);
}

// Scores the ball just rolled and advances the turn, as the match loops do.
inline void ScoreBall(_MYBOWLER* b)
{
    ScoreUpdateStandardScore(b);
    BowlerNextFrame(b, FULL_RACK);
}

inline void Bowl(_MYBOWLER* b, int down)
{
    RollDown(b, down);
    ScoreBall(b);
}

inline void BowlAll(_MYBOWLER* b, const std::vector<int>& balls)
{
    for (int down : balls)
        Bowl(b, down);
}

// --- what the score drawing put on the screen ------------------------------------------------------
// Read back from the recording backend (quads and lines) and from the deferred text buffer (texts
// with the colour and shadow in force).
#include "engine/engine_fixture.h"
#include "text/font.h"

#include <cstring>

namespace drawtest {

// A 2-D quad as drawn, corners in normalised units: top-left, top-right, bottom-left, bottom-right.
struct Quad {
    float x[4], y[4];
    RwRGBA corner[4];
    const RwRaster* raster;
    float Left() const { return x[0]; }
    float Right() const { return x[1]; }
    float Top() const { return y[0]; }
    float Bottom() const { return y[2]; }
};

struct Line {
    float x0, y0, x1, y1;
};

// One buffered text draw: the font, the position handed to Font_DrawStrFloat (after the font's
// own baseline correction), the text, and the colour and shadow set for the font before it.
struct Text {
    int font;
    float x, y;
    std::u16string text;
    int r, g, b, a;
    float shadowX, shadowY;
    int size;
};

inline std::vector<Quad> Quads()
{
    std::vector<Quad> quads;
    for (const RwTraceRecord& r : TraceOf(rwTRACEIM2D)) {
        if (r.primType != rwPRIMTYPETRILIST || r.numLogged != 6)
            continue;
        const int idx[4] = {0, 5, 1, 2};  // (TL, BL, BR), (TL, BR, TR)
        Quad q{};
        for (int i = 0; i < 4; i++) {
            q.x[i] = r.pos[idx[i]].x / 640.0f;
            q.y[i] = r.pos[idx[i]].y / 480.0f;
            q.corner[i] = r.rgba[idx[i]];
        }
        q.raster = r.raster;
        quads.push_back(q);
    }
    return quads;
}

inline std::vector<Line> Lines()
{
    std::vector<Line> lines;
    for (const RwTraceRecord& r : TraceOf(rwTRACEIM2D))
        if (r.primType == rwPRIMTYPELINELIST && r.numLogged == 2)
            lines.push_back({r.pos[0].x / 640.0f, r.pos[0].y / 480.0f, r.pos[1].x / 640.0f, r.pos[1].y / 480.0f});
    return lines;
}

inline std::vector<Text> Texts()
{
    // Before its first command a font draws with its state as it is (the size is also set at once).
    struct State {
        int r, g, b, a;
        float sx, sy;
        int size;
    } state[FONT_COUNT];
    for (int f = 0; f < FONT_COUNT; f++) {
        const FontFace& face = font_face[f];
        state[f] = {face.red, face.green, face.blue, face.alpha, face.shadowX, face.shadowY, face.size};
    }
    auto word = [](const u8* q) { return (u32(q[0]) << 24) | (u32(q[1]) << 16) | (u32(q[2]) << 8) | q[3]; };
    auto real = [&](const u8* q) {
        const u32 bits = word(q);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    static const int kOperands[8] = {2, 1, 3, 4, 1, 3, 4, 0};
    std::vector<Text> texts;
    for (const u8* p = pFontBuffer; p < pFBEnd;) {
        const int font = static_cast<int>(word(p));
        const u32 code = word(p + 8);
        const u8* op = p + 16;
        State& s = state[font];
        switch (code) {
        case 0: {
            Text t{font, real(op), real(op + 8), {}, s.r, s.g, s.b, s.a, s.sx, s.sy, s.size};
            const u8* c = op + 16;
            for (; (c[0] << 8 | c[1]) != 0; c += 2)
                t.text.push_back(static_cast<char16_t>(c[0] << 8 | c[1]));
            texts.push_back(t);
            p = op + 16 + (t.text.size() + 4) / 4 * 4 * 2;
            continue;
        }
        case 2:
            s.r = static_cast<int>(word(op)), s.g = static_cast<int>(word(op + 8)),
            s.b = static_cast<int>(word(op + 16));
            break;
        case 3:
            s.r = static_cast<int>(word(op)), s.g = static_cast<int>(word(op + 8)),
            s.b = static_cast<int>(word(op + 16));
            s.a = static_cast<int>(word(op + 24));
            break;
        case 4:
            s.size = static_cast<int>(word(op));
            break;
        case 5:
            s.sx = real(op), s.sy = real(op + 8);
            break;
        default:
            break;
        }
        p = op + 8 * kOperands[code];
    }
    return texts;
}

// The texts drawn with exactly this content.
inline std::vector<Text> TextsOf(const std::u16string& content)
{
    std::vector<Text> out;
    for (const Text& t : Texts())
        if (t.text == content)
            out.push_back(t);
    return out;
}

inline std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// The baseline Font_DrawStrFloat was given for a recorded y (fonts 1 and 2 draw 0.00625 higher).
inline float Baseline(const Text& t)
{
    return t.font == FONT_ARIALBD || t.font == FONT_ARIALNARROW ? t.y + 0.00625f : t.y;
}

// The width of a recorded text in its font at the size it was drawn (the buffer is not touched).
inline float Width(const Text& t)
{
    const int buffering = Font_GetBuffering();
    const s16 size = font_face[t.font].size;
    Font_SetBuffering(0);
    Font_SetSize(t.font, t.size);
    const float w = Font_GetWidthFloat(t.text.c_str(), t.font);
    font_face[t.font].size = size;
    Font_SetBuffering(buffering);
    return w;
}
inline float CentreX(const Text& t) { return t.x + Width(t) / 2.0f; }
inline float RightX(const Text& t) { return t.x + Width(t); }

}  // namespace drawtest

// Bitmap fonts: state, glyph selection, drawing, measuring, word wrap, the deferred buffer and
// the interface language.
#include "text/font.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "rwcore.h"
#include "shell/ortho.h"
#include "shell/rware.h"

#include "menu/menu.h"
#include "text/widestr.h"

// --- engine glue ---------------------------------------------------------------------------------

namespace {

// The screen in pixels (the video mode's size).
void ScreenSize(float& width, float& height)
{
    width = Scale2DX(1.0f);
    height = Scale2DY(1.0f);
}

// One glyph: a textured quad in screen pixels as two triangles (0-1-2, 0-2-3; 0 top-left,
// 1 bottom-left, 2 bottom-right, 3 top-right).
void FontDrawGlyphQuad(RwTexture* texture, float left, float top, float right, float bottom, float u0, float v0,
                       float u1, float v1, u8 r, u8 g, u8 b, u8 a)
{
    const float z = RwIm2DGetNearScreenZ();
    RwIm2DVertex corner[4];
    const float xs[4] = {left, left, right, right};
    const float ys[4] = {top, bottom, bottom, top};
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v0, v1, v1, v0};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&corner[i], xs[i]);
        RwIm2DVertexSetScreenY(&corner[i], ys[i]);
        RwIm2DVertexSetScreenZ(&corner[i], z);
        // All corners share one reciprocal depth, so the texture is mapped flat across the quad
        // with no perspective.
        RwIm2DVertexSetRecipCameraZ(&corner[i], 1.0f);
        RwIm2DVertexSetU(&corner[i], us[i], 1.0f);
        RwIm2DVertexSetV(&corner[i], vs[i], 1.0f);
        RwIm2DVertexSetIntRGBA(&corner[i], r, g, b, a);
    }
    RwIm2DVertex tris[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
    // The raster is set for each glyph because a single line can switch between its own atlas and
    // that of font 0, which holds the button pictures.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(texture));
    RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, tris, 6);
}

void FontDrawSetLinearFilter(RwTexture* texture) { RwTextureSetFilterMode(texture, rwFILTERLINEAR); }

void FontDrawBeginText()
{
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(FALSE)));
    RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void*>(static_cast<intptr_t>(rwSHADEMODEFLAT)));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(TRUE)));
}

void FontDrawEndText()
{
    // Only the shade mode is put back. Fog stays off and vertex alpha stays on, so later drawing
    // that needs other values must set them itself.
    RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void*>(static_cast<intptr_t>(rwSHADEMODEGOURAUD)));
}

// Reads a font texture into the font dictionary from the open archive.
RwTexture* FontDrawReadTexture(RwTexDictionary* dict, const char* name)
{
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    // RwTextureRead looks in the current dictionary first and adds new textures to it. Making the
    // font dictionary current is what lets a repeated load find its texture; the caller's
    // dictionary is restored below.
    RwTexDictionarySetCurrent(dict);
    RwImageSetPath("ART\\COMMON\\");
    RwTexture* texture = RwTextureRead(name, nullptr);
    RwTexDictionarySetCurrent(previous);
    return texture;
}

RwTexture* CollectTexture(RwTexture* texture, void* list)
{
    static_cast<std::vector<RwTexture*>*>(list)->push_back(texture);
    // The dictionary walk ends when its callback returns NULL, so the texture must be returned for
    // the walk to reach the next one.
    return texture;
}

}  // namespace

// --- module state ----------------------------------------------------------------------------------

namespace {

// The static description of a face. designSize here only seeds the starting size in font_face;
// scaling and later resets take the design size from the metrics instead.
struct FontInfo {
    const char* textureName;
    const FontMetrics* metrics;
    s16 designSize;
};

// Texture names, metrics and design sizes by FONT.
const FontInfo kFonts[FONT_COUNT] = {
    {"GCFONT", &gcnfont, 32},  {"ARIALBD4", &arialbd, 24},  {"ARIALNARROW", &arialnarrow, 24},
    {"AMGRAF", &amgraf, 36},   {"CLOI", &cloi, 36},         {"DIGITAL", &digital, 36},
    {"FRESCPT", &frescpt, 36}, {"JAPANFNT", &japanfnt, 36}, {"LUCIDA", &lucida, 36},
    {"PAPYRUS", &papyrus, 36}, {"SIGGY", &siggy, 36},       {"WESTFNT", &westfnt, 36},
};

// Artwork (atlas) pixels are laid out on a 640 x 480 screen.
constexpr float kSourceWidth = 640.0f;
constexpr float kSourceHeight = 480.0f;

}  // namespace

// The values are positional and must follow the field order of FontFace: colour and alpha, size,
// shadow offset and scale, texture, metrics. A null texture marks a face that is not loaded; it
// can be measured but draws nothing.
#define FONT_FACE_INIT(i)                                                                                              \
    {                                                                                                                  \
        200, 200, 200, 255, kFonts[i].designSize, 0.0f, 0.0f, 1.0f, nullptr, kFonts[i].metrics                         \
    }
FontFace font_face[FONT_COUNT] = {
    FONT_FACE_INIT(0), FONT_FACE_INIT(1), FONT_FACE_INIT(2), FONT_FACE_INIT(3), FONT_FACE_INIT(4),  FONT_FACE_INIT(5),
    FONT_FACE_INIT(6), FONT_FACE_INIT(7), FONT_FACE_INIT(8), FONT_FACE_INIT(9), FONT_FACE_INIT(10), FONT_FACE_INIT(11),
};
#undef FONT_FACE_INIT

// Clip rectangles in normalised screen units. A rectangle counts only while left is less than
// right, so the zeroed start state means no clipping.
FontClipRect FontClip[FONT_COUNT] = {};
// Filled by Font_Load and read by Font_UnloadNonResident, which finds the texture in the
// dictionary by this name.
const char* FontTextureNames[FONT_COUNT] = {};
RwTexDictionary* pFontTexDict = nullptr;

// Holds the recorded commands back to back, from the start of the array up to pFBEnd. The buffer
// is empty when pFBEnd equals pFontBuffer.
u8 pFontBuffer[FONT_BUFFER_SIZE];
u8* pFBEnd = pFontBuffer;
// While nonzero, draws and state changes are recorded for Font_RenderBuffer rather than carried
// out at once. Font_SetSize does both.
int BufferFonts = 1;
int mFontRenderingDropShadow = 0;

const u16* ActiveCodePage = CodePage1252;
LANGUAGE ActiveLanguage = LANGUAGE_ENGLISH;

// These fonts, and the sizes below, equal the English column of the table in Font_SetLanguage.
// Change both together, or the text will look different before and after the language is first
// set.
FONT FONT_LOAD = FONT_AMGRAF, FONT_CSTEXT = FONT_AMGRAF, FONT_HELP = FONT_AMGRAF, FONT_SCOREBAR = FONT_ARIALBD,
     FONT_SCOREBARNUMBER = FONT_ARIALBD, FONT_BOWLBUTTON = FONT_ARIALBD, FONT_SPINMETER = FONT_ARIALBD,
     FONT_VCRTEXT = FONT_ARIALBD, FONT_REPLAY = FONT_ARIALBD, FONT_START = FONT_ARIALNARROW;
int FONT_LOADSIZE = 70, FONT_CSTEXTSIZE = 24, FONT_HELPSIZE = 24, FONT_SCOREBARSIZE = 18, FONT_SCOREBARNUMBERSIZE = 16,
    FONT_BOWLBUTTONSIZE = 18, FONT_SPINMETERSIZE = 27, FONT_VCRTEXTSIZE = 24, FONT_REPLAYSIZE = 45, FONT_STARTSIZE = 27;

namespace {

bool ValidFont(int font) { return font >= 0 && font < FONT_COUNT; }

// Ratio of the requested size to the size the atlas was made for: size 18 on a face designed at 24
// gives 0.75. Atlas pixels are multiplied by it before being divided by 640 or 480.
float Scale(int font)
{
    const FontFace& f = font_face[font];
    return static_cast<float>(f.size) / static_cast<float>(f.metrics->designSize);
}

const FontGlyph* GlyphRecord(const FontMetrics* m, unsigned code)
{
    if (code < FONT_FIRST_CODE || code > FONT_LAST_CODE)
        return nullptr;
    return &m->glyphs[code - FONT_FIRST_CODE];
}

// One unit of a line resolved to a glyph.
struct GlyphPick {
    // WalkLine passes picks with a null glyph on as well, so each callback has to test for them.
    const FontGlyph* glyph;  // NULL: nothing to draw and no advance
    bool button;             // a picture of font 0
    bool upsideDown;
};

// Glyph selection of a text unit in a font other than 0.
GlyphPick PickGlyph(int font, char16_t c)
{
    // Two lookups are at work here: the full unit c tests whether the font has a glyph of its own,
    // while the low byte b indexes the code page, whose entry gives the glyph code that is finally
    // used.
    const FontMetrics* m = font_face[font].metrics;
    unsigned b = c & 0xFF;
    bool special = false;
    bool upsideDown = false;
    // With code page 1252, the inverted exclamation mark is drawn as an ordinary one turned over,
    // and the euro sign 0x20AC goes to slot 0x80, which its low byte 0xAC would miss. Both skip
    // the fallback test below.
    if (ActiveCodePage == CodePage1252) {
        if (b == 0xA1) {
            b = 0x21;
            upsideDown = true;
            special = true;
        } else if (c == 0x20AC) {
            b = 0x80;
            special = true;
        }
    }
    if (!special) {
        // A unit outside 0x20 to 0x492, or one whose glyph is absent or has no width, is replaced
        // by slot 0x81, the common fallback.
        const FontGlyph* own = GlyphRecord(m, c);
        if (c < 0x20 || c > 0x492 || own == nullptr || own->width == 0)
            b = 0x81;
    }
    unsigned g = ActiveCodePage[b];
    if (g < FONT_FIRST_CODE || g > FONT_LAST_CODE)
        g = ActiveCodePage[0x81];
    // The fallback can itself be absent or empty. The pick then holds null, and the unit takes no
    // room in measuring or drawing.
    const FontGlyph* glyph = GlyphRecord(m, g);
    if (glyph != nullptr && glyph->width == 0)
        glyph = nullptr;
    return {glyph, false, upsideDown};
}

GlyphPick PickDirect(char16_t c)
{
    // Looks the unit up in font 0 by its own code, without a code page. The button flag is set
    // even when the line itself is in font 0, so callers also compare the line's font where the
    // two cases differ.
    const FontGlyph* glyph = GlyphRecord(font_face[FONT_GCFONT].metrics, c);
    if (glyph != nullptr && glyph->width == 0)
        glyph = nullptr;
    return {glyph, true, false};
}

// Walks a line unit by unit, calling fn(pick) for every glyph position.
template <typename Fn> void WalkLine(int font, const char16_t* text, Fn fn)
{
    for (const char16_t* p = text; *p != 0; ++p) {
        if (font == FONT_GCFONT) {
            fn(PickDirect(*p));
        } else if (*p == 0x08) {
            // 0x08 announces that the next unit is a picture from font 0; the pair yields one
            // pick. With nothing after it the walk must stop here, since stepping over it would
            // carry p past the terminator.
            if (p[1] == 0)
                break;
            ++p;
            fn(PickDirect(*p));
        } else {
            fn(PickGlyph(font, *p));
        }
    }
}

// Width in normalised units (shadowScale multiplies the line's own glyphs).
float LineWidth(int font, const char16_t* text, float shadowScale)
{
    // Only the line's own glyphs take shadowScale. Pictures from font 0 keep that font's scale,
    // just as in FontRenderLine, so the measured width and the pen movement agree.
    const float s = Scale(font) * shadowScale;
    const float s0 = Scale(FONT_GCFONT);
    float width = 0.0f;
    WalkLine(font, text, [&](const GlyphPick& pick) {
        if (pick.glyph == nullptr)
            return;
        const float scale = pick.button && font != FONT_GCFONT ? s0 : s;
        // Advances are kept in 64ths of an atlas pixel, and the shift drops the fraction. An
        // advance of 1280 is 20 pixels; at scale 0.5 that is 10 / 640, or 0.015625 of the screen
        // width.
        width += static_cast<float>(pick.glyph->advance >> 6) * scale / kSourceWidth;
    });
    return width;
}

struct Rgba {
    u8 r, g, b, a;
};

// Draws one line with its baseline at (x, y), normalised. With shadow set, the shadow pass:
// shadow colour and scale, no button pictures.
void FontRenderLine(int font, float x, float y, const char16_t* text, bool shadow)
{
    FontFace& face = font_face[font];
    const FontMetrics* m = face.metrics;
    const float shadowScale = shadow ? face.shadowScale : 1.0f;
    const float s = Scale(font) * shadowScale;
    const float s0 = Scale(FONT_GCFONT);
    const FontFace& face0 = font_face[FONT_GCFONT];
    const FontMetrics* m0 = face0.metrics;

    float screenW, screenH;
    ScreenSize(screenW, screenH);

    // Clip edges in pixels; none unless the line's box crosses the clip rectangle.
    bool clipL = false, clipR = false, clipT = false, clipB = false;
    float edgeL = 0, edgeR = 0, edgeT = 0, edgeB = 0;
    const FontClipRect& clip = FontClip[font];
    // The clip test works on the box of the whole line. Edges the box does not cross leave their
    // flag false, which spares each glyph that comparison, and a line wholly outside returns
    // before anything is drawn.
    if (clip.left < clip.right) {
        const float boxL = x;
        const float boxR = x + LineWidth(font, text, shadowScale);
        // y is the baseline, so the top of the box lies one scaled ascent above it, and the bottom
        // one line height below that top.
        const float boxT = y - static_cast<float>(m->ascent) * s / kSourceHeight;
        const float boxB = boxT + static_cast<float>(m->lineHeight) * s / kSourceHeight;
        if (boxB < clip.top || boxT > clip.bottom || boxR < clip.left || boxL > clip.right)
            return;
        if (boxL < clip.left) {
            clipL = true;
            edgeL = clip.left * screenW;
        }
        if (boxR > clip.right) {
            clipR = true;
            edgeR = clip.right * screenW;
        }
        if (boxT < clip.top) {
            clipT = true;
            edgeT = clip.top * screenH;
        }
        if (boxB > clip.bottom) {
            clipB = true;
            edgeB = clip.bottom * screenH;
        }
    }

    // The shadow is nearly black and 64 steps more transparent than the text, stopping at 0: alpha
    // 255 becomes 191, and alpha 40 becomes 0 rather than wrapping round to a high value.
    Rgba colour{face.red, face.green, face.blue, face.alpha};
    if (shadow)
        colour = {1, 1, 1, static_cast<u8>(face.alpha >= 64 ? face.alpha - 64 : 0)};
    const Rgba buttonColour{face0.red, face0.green, face0.blue, face0.alpha};

    const float lineTopPx = (y - static_cast<float>(m->ascent) * s / kSourceHeight) * screenH;
    // The pen stays in normalised units and is turned into pixels for each glyph, so it advances
    // by the same amounts that LineWidth adds up.
    float pen = x;
    // WalkLine cannot be left from inside the callback, so this flag turns the remaining calls
    // into no-ops.
    bool stop = false;
    WalkLine(font, text, [&](const GlyphPick& pick) {
        if (stop || pick.glyph == nullptr)
            return;
        if (face.texture == nullptr) {  // the line's own font is not loaded: nothing of it is drawn
            stop = true;
            return;
        }
        const bool button = pick.button && font != FONT_GCFONT;
        const float gs = button ? s0 : s;
        const FontGlyph& g = *pick.glyph;
        const float advance = static_cast<float>(g.advance >> 6) * gs / kSourceWidth;
        const FontFace& atlasFace = pick.button ? face0 : face;
        const FontMetrics* am = pick.button ? m0 : m;
        if (atlasFace.texture == nullptr) {  // font 0 is not loaded: its pictures keep their room
            pen += advance;
            return;
        }
        if (pick.button && shadow) {  // pictures cast no shadow (so a line of font 0 casts none)
            pen += advance;
            return;
        }

        // Each glyph starts at the common line top. A picture is then moved by half the difference
        // of the two scaled line heights: heights of 40 and 30 move it down by 5.
        float top = lineTopPx;
        if (button)
            top += (static_cast<float>(m->lineHeight) * s - static_cast<float>(m0->lineHeight) * s0) / 2.0f;
        // Every quad is as tall as the font's line, whatever the glyph, so glyphs need no vertical
        // offset of their own. Horizontally, the bearing shifts the quad from the pen and the
        // glyph's width sets its right edge.
        float bottom = top + static_cast<float>(am->lineHeight) * gs / kSourceHeight * screenH;
        float left = (pen + static_cast<float>(g.bearing >> 6) * gs / kSourceWidth) * screenW;
        float right = left + static_cast<float>(g.width) * gs / kSourceWidth * screenW;

        // For pictures the right and top texture edges are drawn in by half a texel, which keeps
        // linear filtering from mixing in the neighbouring picture there.
        const float inset = pick.button ? 0.5f : 0.0f;
        float u0 = static_cast<float>(g.x) / am->atlasWidth;
        float u1 = (static_cast<float>(g.x + g.width) - inset) / am->atlasWidth;
        float v0 = (static_cast<float>(g.y) + inset) / am->atlasHeight;
        float v1 = static_cast<float>(g.y + am->lineHeight) / am->atlasHeight;
        // Swapping the two v values turns the glyph over. The clip code below still works, because
        // it interpolates from v0 towards v1 in whichever direction they run.
        if (pick.upsideDown) {
            const float t = v0;
            v0 = v1;
            v1 = t;
        }
        // This must come before the clip tests: a glyph that is cut away returns early, yet still
        // has to take its room so that the following ones land in the right place.
        pen += advance;

        // Cut at the clip edges, moving the texture coordinates in proportion.
        if (clipL) {
            if (right <= edgeL)
                return;
            if (left < edgeL) {
                // With left 100, right 120 and the edge at 105, u0 moves a quarter of the way to
                // u1. The texture coordinate has to be changed before left, since the proportion
                // depends on the uncut quad.
                u0 += (u1 - u0) * (edgeL - left) / (right - left);
                left = edgeL;
            }
        }
        if (clipR) {
            if (left >= edgeR)
                return;
            if (right > edgeR) {
                // If the left side was cut as well, left and u0 already hold the cut values. They
                // still describe the same mapping, so the proportion stays correct.
                u1 -= (u1 - u0) * (right - edgeR) / (right - left);
                right = edgeR;
            }
        }
        if (clipT) {
            if (bottom <= edgeT)
                return;
            if (top < edgeT) {
                v0 += (v1 - v0) * (edgeT - top) / (bottom - top);
                top = edgeT;
            }
        }
        if (clipB) {
            if (top >= edgeB)
                return;
            if (bottom > edgeB) {
                v1 -= (v1 - v0) * (bottom - edgeB) / (bottom - top);
                bottom = edgeB;
            }
        }

        const Rgba& c = button ? buttonColour : colour;
        FontDrawGlyphQuad(atlasFace.texture, left, top, right, bottom, u0, v0, u1, v1, c.r, c.g, c.b, c.a);
    });
}

// A line with its drop shadow.
void FontDrawLine(int font, float x, float y, const char16_t* text)
{
    const FontFace& face = font_face[font];
    // An offset in either direction or a scale above 1 turns the shadow on; a scale below 1 alone
    // does not. The shadow is drawn first so that the text covers it.
    if (face.shadowX != 0.0f || face.shadowY != 0.0f || face.shadowScale > 1.0f) {
        mFontRenderingDropShadow = 1;
        FontRenderLine(font, x + face.shadowX, y + face.shadowY, text, true);
        mFontRenderingDropShadow = 0;
    }
    FontRenderLine(font, x, y, text, false);
}

// --- the command buffer ----------------------------------------------------------------------------

enum FontCommandCode {
    // These values are written into the buffer. Each code has a fixed number of operands, which
    // AppendCommand's callers and the switch in Font_RenderBuffer must agree on, or the reader
    // loses its place.
    FC_DRAW = 0,
    FC_ALPHA = 1,
    FC_RGB = 2,
    FC_RGBA = 3,
    FC_SIZE = 4,
    FC_SHADOW = 5,
    FC_CLIP = 6,
    FC_ENDCLIP = 7,
};

// Size in bytes of one buffer slot. The font, the code and each operand take a slot apiece: four
// bytes of value, most significant first, then four zero bytes.
constexpr int kSlot = 8;

void PutWord(u8* p, u32 v)
{
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
    p[4] = p[5] = p[6] = p[7] = 0;
}

u32 GetWord(const u8* p)
{
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}

u32 FloatBits(float f)
{
    // Copying the bits keeps the float exact through the buffer, and avoids the undefined
    // behaviour of reading it through a pointer of another type.
    u32 v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

float BitsFloat(u32 v)
{
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// Appends a command of the given operand words (and text for a draw). A command that does not
// fit in the buffer is dropped.
void AppendCommand(int font, FontCommandCode code, const u32* operands, int count, const char16_t* text = nullptr)
{
    size_t textUnits = 0;
    if (text != nullptr) {
        // Counts the terminator and rounds up to four units, which is one slot. Five characters
        // need 6 units and take 8, or 16 bytes; with two header slots and two coordinates the draw
        // fills 48 bytes.
        textUnits = static_cast<size_t>(wcslen(text)) + 1;
        textUnits = (textUnits + 3) & ~static_cast<size_t>(3);
    }
    const size_t bytes = static_cast<size_t>(2 + count) * kSlot + textUnits * 2;
    // The room is checked before the first byte is written, so a command goes in whole or not at
    // all and the reader does not meet half of one.
    if (bytes > static_cast<size_t>(pFontBuffer + FONT_BUFFER_SIZE - pFBEnd))
        return;
    u8* p = pFBEnd;
    PutWord(p, static_cast<u32>(font));
    PutWord(p + kSlot, static_cast<u32>(code));
    p += 2 * kSlot;
    for (int i = 0; i < count; ++i, p += kSlot)
        PutWord(p, operands[i]);
    if (text != nullptr) {
        const size_t len = static_cast<size_t>(wcslen(text));
        // Units beyond the text are written as zero, which supplies the terminator and the padding
        // together.
        for (size_t i = 0; i < textUnits; ++i) {
            const u16 unit = i < len ? static_cast<u16>(text[i]) : 0;
            p[2 * i] = static_cast<u8>(unit >> 8);
            p[2 * i + 1] = static_cast<u8>(unit);
        }
        p += textUnits * 2;
    }
    pFBEnd = p;
}

void ApplyRGBA(int font, int r, int g, int b, int a)
{
    // The casts keep the low eight bits: 256 becomes 0, not 255.
    font_face[font].red = static_cast<u8>(r);
    font_face[font].green = static_cast<u8>(g);
    font_face[font].blue = static_cast<u8>(b);
    font_face[font].alpha = static_cast<u8>(a);
}

void BeginTextStates(int font)
{
    // The filter mode belongs to the texture and the other settings to the renderer. A font that
    // is not loaded skips only the first.
    if (font_face[font].texture != nullptr)
        FontDrawSetLinearFilter(font_face[font].texture);
    FontDrawBeginText();
}

}  // namespace

// --- language --------------------------------------------------------------------------------------

void Font_SetCodePage(int language) { ActiveCodePage = language == LANGUAGE_RUSSIAN ? CodePage1251 : CodePage1252; }

LANGUAGE Font_GetLanguage() { return ActiveLanguage; }

void Font_SetLanguage(int language)
{
    Font_SetCodePage(language);
    ActiveLanguage = static_cast<LANGUAGE>(language);
    // An unknown language is still stored, and gets code page 1252, but the fonts, sizes and menu
    // styles stay as they were.
    if (language < 0 || language >= LANGUAGE_COUNT)
        return;

    // Role fonts and sizes: English; Russian and Spanish; Italian, French and German.
    struct Role {
        FONT* font;
        int* size;
        // Each pair is a FONT value and a size, so {3, 70} is FONT_AMGRAF at 70. Reordering FONT
        // would silently change this table.
        int en[2], ru[2], it[2];
    };
    const Role roles[] = {
        {&FONT_LOAD, &FONT_LOADSIZE, {3, 70}, {2, 50}, {2, 50}},
        {&FONT_CSTEXT, &FONT_CSTEXTSIZE, {3, 24}, {2, 20}, {1, 20}},
        {&FONT_HELP, &FONT_HELPSIZE, {3, 24}, {2, 20}, {2, 18}},
        {&FONT_SCOREBAR, &FONT_SCOREBARSIZE, {1, 18}, {2, 18}, {1, 18}},
        {&FONT_SCOREBARNUMBER, &FONT_SCOREBARNUMBERSIZE, {1, 16}, {1, 16}, {1, 16}},
        {&FONT_BOWLBUTTON, &FONT_BOWLBUTTONSIZE, {1, 18}, {2, 18}, {1, 18}},
        {&FONT_SPINMETER, &FONT_SPINMETERSIZE, {1, 27}, {1, 27}, {1, 27}},
        {&FONT_VCRTEXT, &FONT_VCRTEXTSIZE, {1, 24}, {1, 24}, {1, 24}},
        {&FONT_REPLAY, &FONT_REPLAYSIZE, {1, 45}, {1, 45}, {1, 45}},
        {&FONT_START, &FONT_STARTSIZE, {2, 27}, {2, 27}, {2, 27}},
    };
    const int group =
        language == LANGUAGE_ENGLISH ? 0 : (language == LANGUAGE_RUSSIAN || language == LANGUAGE_SPANISH ? 1 : 2);
    for (const Role& r : roles) {
        const int* v = group == 0 ? r.en : (group == 1 ? r.ru : r.it);
        *r.font = static_cast<FONT>(v[0]);
        *r.size = v[1];
    }

    if (group == 1) {
        ScoreNameFont = FONT_ARIALNARROW, ScoreNameFS = 22;
        ScoreNumberFont = FONT_ARIALBD, ScoreNumberFS = 16;
        ScoreHeadlineFont = FONT_ARIALNARROW, ScoreHeadlineFS = 28;
    } else if (group == 2) {
        ScoreNameFont = FONT_ARIALBD, ScoreNameFS = 22;
        ScoreNumberFont = FONT_ARIALBD, ScoreNumberFS = 16;
        ScoreHeadlineFont = FONT_ARIALBD, ScoreHeadlineFS = 28;
    }

    // The menu presets' text fonts, the headline and item sizes of presets 1 to 3, and the
    // vertical spacing of preset 1.
    for (int p = 0; p < MENU_STYLE_COUNT; ++p) {
        MenuStyleInfoStruct& st = MenuStyle[p];
        const int textFont = group == 0 ? FONT_ARIALBD : FONT_ARIALNARROW;
        // Only English uses FONT_AMGRAF for headlines, and only in presets 1 and 3. Every other
        // headline takes the same font as the message and item text.
        st.headline.font = group == 0 && (p == 1 || p == 3) ? FONT_AMGRAF : textFont;
        st.message.font = textFont;
        st.items.font = textFont;
    }
    // Indexed by language group, then preset minus one, then headline and item size. Group 2 with
    // preset 3 gives a headline of 38 and items of 22.
    static const int kSizes[3][3][2] = {
        {{30, 19}, {38, 30}, {52, 22}},
        {{28, 19}, {26, 20}, {38, 22}},
        {{24, 19}, {26, 20}, {38, 22}},
    };
    for (int p = 1; p <= 3; ++p) {
        MenuStyle[p].headline.size = kSizes[group][p - 1][0];
        MenuStyle[p].items.size = kSizes[group][p - 1][1];
    }
    MenuStyle[1].verticalGap = group == 2 ? 0.014f + 0.003f : 0.014f;
    MenuStyle[1].topBottomInset = group == 2 ? 0.035f + 0.01f : 0.035f;
}

// --- loading ---------------------------------------------------------------------------------------

namespace {

void ResetFaceState(int font)
{
    // Puts a face back to its defaults directly, even while buffering is on. Commands already
    // recorded are untouched and will apply on top when the buffer is rendered.
    FontFace& f = font_face[font];
    f.metrics = kFonts[font].metrics;
    f.shadowX = 0.0f;
    f.shadowY = 0.0f;
    f.shadowScale = 1.0f;
    ApplyRGBA(font, 200, 200, 200, 255);
    f.size = static_cast<s16>(f.metrics->designSize);
    // Equal left and right edges are enough to switch clipping off; top and bottom may keep old
    // values.
    FontClip[font].left = 0.0f;
    FontClip[font].right = 0.0f;
}

}  // namespace

void Font_Load(int font)
{
    if (!ValidFont(font))
        return;
    if (pFontTexDict == nullptr)
        pFontTexDict = RwTexDictionaryCreate();
    RwTexture* previous = font_face[font].texture;
    RwTexture* texture = FontDrawReadTexture(pFontTexDict, kFonts[font].textureName);
    // A repeated load found the texture already held and took a second reference: give it back.
    if (previous != nullptr && previous == texture)
        RwTextureDestroy(texture);
    // A failed read stores null here, and the font then draws nothing. The reset that follows
    // wipes any size, colour, shadow or clip, so callers must set those after loading, not before.
    font_face[font].texture = texture;
    ResetFaceState(font);
    FontTextureNames[font] = kFonts[font].textureName;
}

void Font_Init()
{
    Font_Load(FONT_GCFONT);
    Font_Load(FONT_AMGRAF);
}

void Font_UnloadNonResident()
{
    if (pFontTexDict == nullptr)
        return;
    for (int f = 0; f < FONT_COUNT; ++f) {
        // These three stay loaded. Skipping FONT_ARIALBD also matters because its texture may have
        // come from Font_Init_Loading_Font, which records no name to look up.
        if (f == FONT_GCFONT || f == FONT_ARIALBD || f == FONT_AMGRAF)
            continue;
        if (font_face[f].texture == nullptr)
            continue;
        if (RwTexture* texture = RwTexDictionaryFindNamedTexture(pFontTexDict, FontTextureNames[f]))
            RemoveTexture(texture, nullptr);
        // The face must forget its texture once it is removed, or later draws would use a dead
        // pointer.
        font_face[f].texture = nullptr;
    }
}

void Font_UnloadAll()
{
    if (pFontTexDict != nullptr) {
        std::vector<RwTexture*> textures;  // collected first: the walk must not see its list change
        RwTexDictionaryForAllTextures(pFontTexDict, CollectTexture, &textures);
        for (RwTexture* texture : textures)
            RemoveTexture(texture, nullptr);
        RwTexDictionaryDestroy(pFontTexDict);
    }
    pFontTexDict = nullptr;
    // Done even without a dictionary, because a texture handed to Font_Init_Loading_Font can be
    // set while none exists.
    for (FontFace& f : font_face)
        f.texture = nullptr;
}

void Font_Init_Loading_Font(RwTexture* texture)
{
    // Lets FONT_ARIALBD draw with a texture the caller already has, before any dictionary is made.
    // No reference is taken, so the texture must outlive its use here. Commands still waiting in
    // the buffer are discarded.
    font_face[FONT_ARIALBD].texture = texture;
    ResetFaceState(FONT_ARIALBD);
    Font_ResetBuffer();
}

// --- state -----------------------------------------------------------------------------------------

void Font_SetRGB(int font, int r, int g, int b)
{
    if (!ValidFont(font))
        return;
    if (BufferFonts) {
        const u32 ops[3] = {static_cast<u32>(r), static_cast<u32>(g), static_cast<u32>(b)};
        AppendCommand(font, FC_RGB, ops, 3);
        return;
    }
    // RGB leaves alpha alone. In the buffered case, the alpha kept is the one in force when the
    // command is replayed, not when it was recorded.
    ApplyRGBA(font, r, g, b, font_face[font].alpha);
}

void Font_SetRGBA(int font, int r, int g, int b, int a)
{
    if (!ValidFont(font))
        return;
    if (BufferFonts) {
        const u32 ops[4] = {static_cast<u32>(r), static_cast<u32>(g), static_cast<u32>(b), static_cast<u32>(a)};
        AppendCommand(font, FC_RGBA, ops, 4);
        return;
    }
    ApplyRGBA(font, r, g, b, a);
}

void Font_SetAlpha(int font, int a)
{
    if (!ValidFont(font))
        return;
    if (BufferFonts) {
        const u32 ops[1] = {static_cast<u32>(a)};
        AppendCommand(font, FC_ALPHA, ops, 1);
        return;
    }
    font_face[font].alpha = static_cast<u8>(a);
}

void Font_SetSize(int font, int size)
{
    if (!ValidFont(font))
        return;
    if (BufferFonts) {
        const u32 ops[1] = {static_cast<u32>(size)};
        AppendCommand(font, FC_SIZE, ops, 1);
    }
    // Unlike the other setters, this one also applies at once while buffering. Width, height and
    // wrapping read the size straight from the face, so a caller can set a size and measure with
    // it before the buffer is rendered.
    font_face[font].size = static_cast<s16>(size);
}

void Font_SetDropShadow(int font, float dx, float dy, float scale)
{
    if (!ValidFont(font))
        return;
    if (BufferFonts) {
        // Floats travel as raw bits, and Font_RenderBuffer turns them back with BitsFloat. A plain
        // cast to u32 would lose the fraction.
        const u32 ops[3] = {FloatBits(dx), FloatBits(dy), FloatBits(scale)};
        AppendCommand(font, FC_SHADOW, ops, 3);
        return;
    }
    font_face[font].shadowX = dx;
    font_face[font].shadowY = dy;
    font_face[font].shadowScale = scale;
}

void Font_SetClip(int font, float left, float top, float right, float bottom)
{
    if (!ValidFont(font))
        return;
    if (BufferFonts) {
        const u32 ops[4] = {FloatBits(left), FloatBits(top), FloatBits(right), FloatBits(bottom)};
        AppendCommand(font, FC_CLIP, ops, 4);
        return;
    }
    FontClip[font] = {left, top, right, bottom};
}

void Font_EndClip(int font)
{
    if (!ValidFont(font))
        return;
    if (BufferFonts) {
        AppendCommand(font, FC_ENDCLIP, nullptr, 0);
        return;
    }
    FontClip[font].left = 0.0f;
    FontClip[font].right = 0.0f;
}

// --- drawing and measuring -------------------------------------------------------------------------

void Font_DrawStrFloat(const char16_t* text, int font, RwCamera* camera, float x, float y)
{
    if (camera == nullptr || text == nullptr || !ValidFont(font))
        return;
    // Raises the two Arial faces by three lines of a 480-line screen (3 / 480). It happens before
    // buffering, and the replay calls FontDrawLine directly, so the shift is applied just once.
    if (font == FONT_ARIALBD || font == FONT_ARIALNARROW)
        y -= 0.00625f;
    if (BufferFonts) {
        const u32 ops[2] = {FloatBits(x), FloatBits(y)};
        AppendCommand(font, FC_DRAW, ops, 2, text);
        return;
    }
    if (font_face[font].texture == nullptr)
        return;
    BeginTextStates(font);
    FontDrawLine(font, x, y, text);
    FontDrawEndText();
}

float Font_GetWidthFloat(const char16_t* text, int font)
{
    if (text == nullptr || !ValidFont(font))
        return 0.0f;
    // Uses metrics and size only, so text can be measured before its texture is loaded.
    return LineWidth(font, text, 1.0f);
}

float Font_GetHeightFloat(int font)
{
    if (!ValidFont(font))
        return 0.0f;
    return static_cast<float>(font_face[font].metrics->lineHeight) * Scale(font) / kSourceHeight;
}

float Font_GetOffsetFloat(int font)
{
    if (!ValidFont(font))
        return 0.0f;
    // Distance from the top of a line to its baseline. Add it to a top position to get the y that
    // Font_DrawStrFloat expects.
    return static_cast<float>(font_face[font].metrics->ascent) * Scale(font) / kSourceHeight;
}

int Font_TestStrCollision(int font, const char16_t* text, float x, float y, float px, float py)
{
    if (text == nullptr || !ValidFont(font))
        return 0;
    const float width = Font_GetWidthFloat(text, font);
    const float top = y - Font_GetOffsetFloat(font);
    const float bottom = top + Font_GetHeightFloat(font);
    // The comparisons are strict, so a point on the border misses, and an empty string, having no
    // width, cannot be hit.
    return x < px && px < x + width && top < py && py < bottom ? 1 : 0;
}

float Font_WrapStrFloat(const char16_t* text, int font, int align, RwCamera* camera, float left, float right, float top)
{
    enum { kMaxUnits = 511 };
    if (text == nullptr || !ValidFont(font))
        return 0.0f;
    const int length = wcslen(text);
    // Empty text, or text over 511 units, draws nothing and returns a height of 0.
    if (length == 0 || length > kMaxUnits)
        return 0.0f;

    char16_t work[kMaxUnits + 2];  // the text, a blank that may end the last line, the terminator
    std::memcpy(work, text, static_cast<size_t>(length) * sizeof(char16_t));
    work[length] = 0;

    const float maxWidth = right - left;
    const float step = 1.25f * Font_GetHeightFloat(font);
    float y = top;
    int lines = 0;
    int start = 0;
    char16_t line[kMaxUnits + 2];

    auto emit = [&](int from, int to, bool lastLine) {
        int n = to - from;
        std::memcpy(line, work + from, static_cast<size_t>(n) * sizeof(char16_t));
        // The final line gets a closing blank unless it already ends in one. That blank counts in
        // the width below, so it slightly shifts centred and right-aligned text.
        if (lastLine && (n == 0 || line[n - 1] != u' '))
            line[n++] = u' ';
        line[n] = 0;
        // Without a camera nothing is drawn but lines are still counted, so the same call can
        // measure a block's height first.
        if (camera != nullptr) {
            const float width = Font_GetWidthFloat(line, font);
            float x = left;
            if (align == 1)
                x = (left + right) / 2.0f - width / 2.0f;
            else if (align == 2)
                x = right - width;
            Font_DrawStrFloat(line, font, camera, x, y + Font_GetOffsetFloat(font));
        }
        y += step;
        ++lines;
    };

    // Each round emits exactly one line and moves start beyond it, which is what guarantees that
    // the loop ends.
    while (start < length) {
        int pos = start;
        int lastFit = -1;  // the blank after the last word that fitted
        for (;;) {
            int end = pos;
            while (work[end] != 0 && work[end] != u' ' && work[end] != u'\n')
                ++end;
            const char16_t stop = work[end];
            // The newline is consumed and not drawn. Two in a row give an empty line that still
            // takes its height, while one at the very end of the text adds no further line.
            if (stop == u'\n') {
                emit(start, end, false);
                start = end + 1;
                break;
            }
            // Measure the line up to the end of this word.
            const char16_t saved = work[end];
            // The word's end is made a temporary terminator so the line can be measured in place.
            // The saved unit must be put back before the scan goes on.
            work[end] = 0;
            const bool fits = Font_GetWidthFloat(work + start, font) <= maxWidth;
            work[end] = saved;
            if (fits) {
                if (stop == 0) {
                    emit(start, end, true);
                    start = end;
                    break;
                }
                lastFit = end;
                pos = end + 1;
                if (pos >= length) {  // the text ends in this blank
                    emit(start, pos, true);
                    start = pos;
                    break;
                }
                continue;
            }
            // Breaks at the last blank that fitted and drops it. If \"ab cd\" fits but \"ab cd
            // ef\" does not, the first line is units 0 to 4, start becomes 6, and \"ef\" begins
            // the next line.
            if (lastFit >= 0) {
                emit(start, lastFit, false);
                start = lastFit + 1;
            } else if (stop == 0) {
                emit(start, end, true);  // a word wider than the line takes a line of its own
                start = end;
            } else if (end + 1 >= length) {
                emit(start, end + 1, true);  // ... with its final blank when it ends the text
                start = end + 1;
            } else {
                emit(start, end, false);
                start = end + 1;
            }
            break;
        }
    }
    return step * static_cast<float>(lines);
}

// --- the deferred buffer ---------------------------------------------------------------------------

void Font_SetBuffering(int on) { BufferFonts = on; }

int Font_GetBuffering() { return BufferFonts; }

void Font_ResetBuffer() { pFBEnd = pFontBuffer; }

void Font_RenderBuffer(int reset)
{
    if (pFBEnd == pFontBuffer)
        return;
    // The whole buffer is read once per font, so texts of different fonts overlap in FONT order,
    // not in the order they were issued. Within one font the recorded order holds.
    for (int f = 0; f < FONT_COUNT; ++f) {
        BeginTextStates(f);
        const u8* p = pFontBuffer;
        while (p + 2 * kSlot <= pFBEnd) {
            const int font = static_cast<int>(GetWord(p));
            const u32 code = GetWord(p + kSlot);
            p += 2 * kSlot;
            // Reads operand i without moving p. Each case therefore steps over its own operands
            // afterwards, even for other fonts, or the next header would be read from the wrong
            // place.
            auto op = [&](int i) { return GetWord(p + i * kSlot); };
            const bool mine = font == f && ValidFont(font);
            switch (code) {
            case FC_DRAW: {
                const float x = BitsFloat(op(0)), y = BitsFloat(op(1));
                p += 2 * kSlot;
                // Half the buffer size in units, so any text the buffer can hold fits.
                char16_t text[FONT_BUFFER_SIZE / 2];
                size_t n = 0;
                // Units up to the terminator, then the padding to a whole slot.
                while (p + 2 <= pFBEnd) {
                    const char16_t unit = static_cast<char16_t>((p[0] << 8) | p[1]);
                    p += 2;
                    text[n++] = unit;
                    if (unit == 0)
                        break;
                }
                // Normally this rewrites the terminator just read. If the buffer ended first, it
                // cuts the text at its last unit so that it is still terminated.
                text[n == 0 ? 0 : n - 1] = 0;
                // Mirrors the rounding in AppendCommand: after 6 units read, 2 more are skipped to
                // reach the next slot.
                while (n % 4 != 0 && p + 2 <= pFBEnd) {
                    p += 2;
                    ++n;
                }
                if (mine)
                    FontDrawLine(font, x, y, text);
                break;
            }
            case FC_ALPHA:
                if (mine)
                    font_face[font].alpha = static_cast<u8>(op(0));
                p += kSlot;
                break;
            case FC_RGB:
                if (mine)
                    ApplyRGBA(font, static_cast<int>(op(0)), static_cast<int>(op(1)), static_cast<int>(op(2)),
                              font_face[font].alpha);
                p += 3 * kSlot;
                break;
            case FC_RGBA:
                if (mine)
                    ApplyRGBA(font, static_cast<int>(op(0)), static_cast<int>(op(1)), static_cast<int>(op(2)),
                              static_cast<int>(op(3)));
                p += 4 * kSlot;
                break;
            case FC_SIZE:
                // Sizes are applied in every pass, not just the font's own, because button
                // pictures inside other fonts' lines are scaled by the current size of font 0.
                if (ValidFont(font))
                    font_face[font].size = static_cast<s16>(op(0));
                p += kSlot;
                break;
            case FC_SHADOW:
                if (mine) {
                    font_face[font].shadowX = BitsFloat(op(0));
                    font_face[font].shadowY = BitsFloat(op(1));
                    font_face[font].shadowScale = BitsFloat(op(2));
                }
                p += 3 * kSlot;
                break;
            case FC_CLIP:
                if (mine)
                    FontClip[font] = {BitsFloat(op(0)), BitsFloat(op(1)), BitsFloat(op(2)), BitsFloat(op(3))};
                p += 4 * kSlot;
                break;
            case FC_ENDCLIP:
                if (mine) {
                    FontClip[font].left = 0.0f;
                    FontClip[font].right = 0.0f;
                }
                break;
            default:
                break;
            }
        }
    }
    // With reset at 0 the commands stay and can be rendered again. The colours, sizes, shadows and
    // clips they set remain in the faces either way.
    if (reset)
        Font_ResetBuffer();
    FontDrawEndText();
}

// Bitmap fonts and the deferred text buffer. A font is an atlas texture read from the open
// archive ("ART\COMMON\<name>") plus a metrics table held in the program. Text is 16-bit units of
// code-page values; a code page turns a unit into a metrics code, and the unit 0x08 followed by a
// glyph code draws a controller-button picture of font 0 inside the line.
//
// Drawing is deferred by default: font calls append commands to a 20,480-byte buffer which
// Font_RenderBuffer replays at the end of the frame, one pass per font in font order, so each
// atlas is bound once per frame and text of a lower font number lies under that of a higher one.
#pragma once
#include "types.h"

struct RwCamera;
struct RwTexture;
struct RwTexDictionary;

enum FONT : int {
    FONT_GCFONT = 0,  // controller-button pictures
    FONT_ARIALBD = 1,
    FONT_ARIALNARROW = 2,
    FONT_AMGRAF = 3,
    FONT_CLOI = 4,
    FONT_DIGITAL = 5,
    FONT_FRESCPT = 6,
    FONT_JAPANFNT = 7,
    FONT_LUCIDA = 8,
    FONT_PAPYRUS = 9,
    FONT_SIGGY = 10,
    FONT_WESTFNT = 11,
    FONT_COUNT = 12,
};

enum LANGUAGE : int {
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_RUSSIAN = 1,
    LANGUAGE_SPANISH = 2,
    LANGUAGE_ITALIAN = 3,
    LANGUAGE_FRENCH = 4,
    LANGUAGE_GERMAN = 5,
    LANGUAGE_COUNT = 6,
};

// --- metrics -------------------------------------------------------------------------------------
enum { FONT_FIRST_CODE = 32, FONT_LAST_CODE = 1190, FONT_GLYPH_COUNT = FONT_LAST_CODE - FONT_FIRST_CODE + 1 };

// One glyph cell of an atlas. width 0: the font has no glyph for that code.
struct FontGlyph {
    s32 x, y;     // cell position in the atlas (pixels); the cell height is the line height
    s32 advance;  // 26.6 fixed point
    s32 bearing;  // left bearing, 26.6 fixed point
    s32 width;    // cell width in atlas pixels
};

struct FontMetrics {
    s32 lineHeight;  // atlas pixels
    s32 ascent;      // baseline below the line top, atlas pixels
    float atlasWidth;
    float atlasHeight;
    s32 designSize;                      // the size the atlas was made at
    FontGlyph glyphs[FONT_GLYPH_COUNT];  // glyph of code c is glyphs[c - 32]
};

// The metrics tables, generated together with the atlases.
extern const FontMetrics gcnfont, arialbd, arialnarrow, amgraf, cloi, digital, frescpt, japanfnt, lucida, papyrus,
    siggy, westfnt;

// --- code pages ----------------------------------------------------------------------------------
// Byte to metrics code; 0xFFFF: undefined byte.
extern const u16 CodePage1252[256];
extern const u16 CodePage1251[256];
extern const u16* ActiveCodePage;
extern LANGUAGE ActiveLanguage;

// --- drawing state -------------------------------------------------------------------------------
struct FontFace {
    u8 red, green, blue, alpha;
    s16 size;                // in design-size units; glyphs are scaled by size / designSize
    float shadowX, shadowY;  // normalised offsets
    float shadowScale;
    RwTexture* texture;  // NULL while not loaded
    const FontMetrics* metrics;
};

struct FontClipRect {
    float left, top, right, bottom;  // active only while left < right
};

extern FontFace font_face[FONT_COUNT];
extern FontClipRect FontClip[FONT_COUNT];
extern const char* FontTextureNames[FONT_COUNT];
extern RwTexDictionary* pFontTexDict;

enum { FONT_BUFFER_SIZE = 20480 };
extern u8 pFontBuffer[FONT_BUFFER_SIZE];
extern u8* pFBEnd;
extern int BufferFonts;
extern int mFontRenderingDropShadow;

// --- text roles (font and size) ------------------------------------------------------------------
extern FONT FONT_LOAD, FONT_CSTEXT, FONT_HELP, FONT_SCOREBAR, FONT_SCOREBARNUMBER, FONT_BOWLBUTTON, FONT_SPINMETER,
    FONT_VCRTEXT, FONT_REPLAY, FONT_START;
extern int FONT_LOADSIZE, FONT_CSTEXTSIZE, FONT_HELPSIZE, FONT_SCOREBARSIZE, FONT_SCOREBARNUMBERSIZE,
    FONT_BOWLBUTTONSIZE, FONT_SPINMETERSIZE, FONT_VCRTEXTSIZE, FONT_REPLAYSIZE, FONT_STARTSIZE;
// Owned by the score screens; Font_SetLanguage sets them for languages other than English.
extern FONT ScoreNameFont, ScoreNumberFont, ScoreHeadlineFont;
extern int ScoreNameFS, ScoreNumberFS, ScoreHeadlineFS;

// --- language ------------------------------------------------------------------------------------
// Code page (1251 for Russian, else 1252), language, role fonts and the menu presets' text styles.
// A value outside 0..5 changes only the code page and the language.
void Font_SetLanguage(int language);
void Font_SetCodePage(int language);
LANGUAGE Font_GetLanguage();

// --- loading -------------------------------------------------------------------------------------
void Font_Load(int font);
void Font_Init();               // fonts 0 and 3
void Font_UnloadNonResident();  // all but 0, 1 and 3
void Font_UnloadAll();
void Font_Init_Loading_Font(RwTexture* texture);

// --- state (buffered while buffering is on; Font_SetSize also applies at once) -------------------
void Font_SetRGB(int font, int r, int g, int b);
void Font_SetRGBA(int font, int r, int g, int b, int a);
void Font_SetAlpha(int font, int a);
void Font_SetSize(int font, int size);
void Font_SetDropShadow(int font, float dx, float dy, float scale);
void Font_SetClip(int font, float left, float top, float right, float bottom);
void Font_EndClip(int font);

// --- drawing and measuring (normalised screen units; y of a line is its baseline) ----------------
void Font_DrawStrFloat(const char16_t* text, int font, RwCamera* camera, float x, float y);
// Lays text out between left and right from top down (align 0 left, 1 centred, 2 right), draws it
// when a camera is given and returns the height used; 0 for no text or more than 511 units.
float Font_WrapStrFloat(const char16_t* text, int font, int align, RwCamera* camera, float left, float right,
                        float top);
float Font_GetWidthFloat(const char16_t* text, int font);
float Font_GetHeightFloat(int font);
float Font_GetOffsetFloat(int font);
int Font_TestStrCollision(int font, const char16_t* text, float x, float y, float px, float py);

// --- the deferred buffer -------------------------------------------------------------------------
void Font_SetBuffering(int on);
int Font_GetBuffering();
void Font_ResetBuffer();
void Font_RenderBuffer(int reset);

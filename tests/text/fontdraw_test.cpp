// Drawing through the recording backend: pass order, button pictures, special glyphs, clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "text_fixture.h"

namespace {

// Draws text through a backend that records draws, then checks which atlas, colour and first
// vertex came out. The fixture loads the fonts, opens a camera update, resets the faces with
// buffering off and clears the trace last, so a test sees its own draws alone. Tests then either
// record and replay with Font_RenderBuffer or turn buffering off and draw at once. The faces are
// shared between tests, so a test that alters something SetUp does not reset must restore it.
class FontDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TextTestLoadFonts());
        camera_ = TextTestCamera();
        ASSERT_NE(RwCameraBeginUpdate(camera_), nullptr);
        Font_SetBuffering(0);
        for (int f = 0; f < FONT_COUNT; ++f) {
            Font_SetSize(f, font_face[f].metrics->designSize);
            Font_SetRGBA(f, 200, 200, 200, 255);
            Font_SetDropShadow(f, 0, 0, 1.0f);
            Font_EndClip(f);
        }
        Font_SetBuffering(1);
        Font_ResetBuffer();
        RwTraceClear();
    }
    void TearDown() override
    {
        Font_ResetBuffer();
        Font_SetBuffering(1);
        RwCameraEndUpdate(camera_);
    }
    // Pixel x of the first glyph of a line drawn at normalised x in a font at its design size.
    static float GlyphLeft(const FontMetrics& m, unsigned code, float x)
    {
        // Holds at the design size only, because the bearing is added in whole pixels without
        // scaling.
        return x * 640.0f + static_cast<float>(m.glyphs[code - FONT_FIRST_CODE].bearing >> 6);
    }
    static int Count(const std::vector<RwTraceRecord>& draws, const char* name)
    {
        int n = 0;
        for (const RwTraceRecord& d : draws)
            n += std::string(d.name) == name;
        return n;
    }
    RwCamera* camera_ = nullptr;
};

TEST_F(FontDraw, LowerFontsAreDrawnFirstWhateverTheCallOrder)
{
    Font_DrawStrFloat(u"Top", FONT_AMGRAF, camera_, 0.1f, 0.5f);
    Font_DrawStrFloat(u"Under", FONT_ARIALBD, camera_, 0.1f, 0.5f);
    Font_RenderBuffer(1);
    const auto draws = TextTestDraws();
    // Five glyphs of "Under" and three of "Top". The replay goes by font number, so font 1 comes
    // before font 3 although it was recorded second.
    ASSERT_EQ(draws.size(), 8u);
    for (size_t i = 0; i < draws.size(); ++i)
        EXPECT_STREQ(draws[i].name, i < 5 ? "ARIALBD4" : "AMGRAF") << i;
    // Each glyph is one quad of two triangles.
    EXPECT_EQ(draws[0].primType, rwPRIMTYPETRILIST);
    EXPECT_EQ(draws[0].numVertices, 6);
}

TEST_F(FontDraw, ButtonPictureIsCentredInFontZerosStateWithoutShadow)
{
    Font_SetSize(FONT_GCFONT, 19);
    Font_SetRGBA(FONT_GCFONT, 10, 20, 30, 40);
    Font_SetDropShadow(FONT_ARIALBD, 0.003f, 0.005f, 1.0f);
    const float x = 0.1f, y = 0.5f;
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // \x41B would be read as a single unit.
    Font_DrawStrFloat(u"A\x08\x41"
                      u"B",
                      FONT_ARIALBD, camera_, x, y);
    Font_RenderBuffer(1);
    const auto draws = TextTestDraws();
    // Shadow pass: the two letters only; then the letters and the picture.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_STREQ(draws[0].name, "ARIALBD4");
    EXPECT_STREQ(draws[1].name, "ARIALBD4");
    EXPECT_EQ(draws[0].colour.red, 1);
    EXPECT_EQ(draws[0].colour.alpha, 255 - 64);
    EXPECT_EQ(Count(draws, "GCFONT"), 1);
    // Indices 0 and 1 are the shadows of A and B; 2 to 4 are A, the picture and B.
    const RwTraceRecord& button = draws[3];
    ASSERT_STREQ(button.name, "GCFONT");
    EXPECT_EQ((std::vector<int>{button.colour.red, button.colour.green, button.colour.blue, button.colour.alpha}),
              (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(draws[2].colour.red, 200);

    const float s0 = 19.0f / 32.0f;
    const float baseline = y - 0.00625f;
    const float lineTop = (baseline - 19.0f / 480.0f) * 480.0f;
    // The baseline is raised by 3 of 480 lines, to 237, and lineTop is 237 - 19 = 218. The picture
    // scales to 62 * 19 / 32 = 36.8125, so centring adds (26 - 36.8125) / 2 = -5.40625 and puts
    // its top at 212.59375, above the line top.
    EXPECT_NEAR(button.firstVertex.y, lineTop + (26.0f - 62.0f * s0) / 2.0f, 1e-3);
    const float afterA = x + static_cast<float>(arialbd.glyphs['A' - FONT_FIRST_CODE].advance >> 6) / 640.0f;
    EXPECT_NEAR(button.firstVertex.x, afterA * 640.0f, 1e-3);
}

// A line of a font that is not loaded draws nothing, not even the pictures inside it.
TEST_F(FontDraw, UnloadedFontDrawsNoPartOfItsLine)
{
    RwTexture* texture = font_face[FONT_ARIALNARROW].texture;
    font_face[FONT_ARIALNARROW].texture = nullptr;
    Font_DrawStrFloat(u"\x08\x41"
                      u"B",
                      FONT_ARIALNARROW, camera_, 0.1f, 0.5f);
    Font_RenderBuffer(1);
    // The texture may return only after the replay, since the draw happens there and not in the
    // call that records it. It is put back before the check because the fonts are loaded once for
    // the whole program.
    font_face[FONT_ARIALNARROW].texture = texture;
    EXPECT_EQ(TextTestDraws().size(), 0u);
}

TEST_F(FontDraw, InvertedExclamationAndEuroUseTheirPictures)
{
    Font_SetBuffering(0);
    Font_DrawStrFloat(u"\u00A1", FONT_ARIALBD, camera_, 0.2f, 0.5f);
    Font_DrawStrFloat(u"\u20AC", FONT_ARIALBD, camera_, 0.2f, 0.5f);
    Font_DrawStrFloat(u"\u20AC", FONT_AMGRAF, camera_, 0.2f, 0.5f);  // no euro and no substitute there
    const auto draws = TextTestDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NEAR(draws[0].firstVertex.x, GlyphLeft(arialbd, '!', 0.2f), 1e-3);
    EXPECT_NEAR(draws[1].firstVertex.x, GlyphLeft(arialbd, 0x492, 0.2f), 1e-3);
}

TEST_F(FontDraw, ClipWithEqualEdgesDoesNotClip)
{
    Font_SetBuffering(0);
    Font_DrawStrFloat(u"Strike", FONT_ARIALBD, camera_, 0.1f, 0.5f);
    const auto plain = TextTestDraws();
    ASSERT_EQ(plain.size(), 6u);

    RwTraceClear();
    // Left equals right, which switches off the whole rectangle: the bottom edge of 0.1 would
    // otherwise remove text drawn at 0.5.
    Font_SetClip(FONT_ARIALBD, 0.12f, 0.0f, 0.12f, 0.1f);
    Font_DrawStrFloat(u"Strike", FONT_ARIALBD, camera_, 0.1f, 0.5f);
    const auto equal = TextTestDraws();
    ASSERT_EQ(equal.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(equal[i].firstVertex.x, plain[i].firstVertex.x);

    // A real clip through the word: glyphs beyond the edge go, the one across it is cut.
    RwTraceClear();
    // The edge lies 0.002, or 1.28 pixels, before the end of "Str", so the r is cut but still
    // drawn and "ike" is dropped.
    const float mid = 0.1f + Font_GetWidthFloat(u"Str", FONT_ARIALBD) - 0.002f;
    Font_SetClip(FONT_ARIALBD, 0.0f, 0.0f, mid, 1.0f);
    Font_DrawStrFloat(u"Strike", FONT_ARIALBD, camera_, 0.1f, 0.5f);
    EXPECT_EQ(TextTestDraws().size(), 3u);

    // Wholly above the clip rectangle: nothing.
    RwTraceClear();
    Font_SetClip(FONT_ARIALBD, 0.0f, 0.6f, 1.0f, 0.9f);
    Font_DrawStrFloat(u"Strike", FONT_ARIALBD, camera_, 0.1f, 0.5f);
    EXPECT_EQ(TextTestDraws().size(), 0u);
    Font_EndClip(FONT_ARIALBD);
}

TEST_F(FontDraw, LeftClipCutsTheCrossingGlyph)
{
    Font_SetBuffering(0);
    Font_DrawStrFloat(u"W", FONT_AMGRAF, camera_, 0.3f, 0.5f);
    const auto plain = TextTestDraws();
    ASSERT_EQ(plain.size(), 1u);
    RwTraceClear();
    const float edge = plain[0].firstVertex.x / 640.0f + 0.01f;
    Font_SetClip(FONT_AMGRAF, edge, 0.0f, 1.0f, 1.0f);
    Font_DrawStrFloat(u"W", FONT_AMGRAF, camera_, 0.3f, 0.5f);
    const auto cut = TextTestDraws();
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_NEAR(cut[0].firstVertex.x, edge * 640.0f, 1e-3);
    Font_EndClip(FONT_AMGRAF);
}

}  // namespace

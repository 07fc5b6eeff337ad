// 2-D drawing in normalised screen coordinates, checked through the recording backend.
#include "engine_fixture.h"
#include "shell/ortho.h"
#include "shell/rware.h"

// Opens a camera update around each test and hands it a named texture and an empty trace, so the
// records a test reads come from its own drawing.
struct OrthoTest : EngineTest {
    RwCamera* cam = nullptr;
    RwTexture* tex = nullptr;
    void SetUp() override
    {
        EngineTest::SetUp();
        // The screen size is a global used by the conversions, and it has to match the camera for
        // the expected pixel values to hold.
        RsGlobal = {640, 480};
        cam = TestCamera(640, 480);
        tex = RwTextureCreate(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        RwTextureSetName(tex, "TILE");
        ASSERT_TRUE(RwCameraBeginUpdate(cam));
        // Cleared last, so nothing recorded during set-up is counted by a test.
        RwTraceClear();
    }
    void TearDown() override
    {
        // The clip rectangle is kept between calls, so it is switched off here before the next
        // test draws.
        RenderEndOrthoClip();
        RwCameraEndUpdate(cam);
        RwTextureDestroy(tex);
        DestroyTestCamera(cam);
        EngineTest::TearDown();
    }
};

// Plain arithmetic on the global screen size, so this needs no engine and no fixture.
TEST(Ortho, Conversions)
{
    RsGlobal = {640, 480};
    EXPECT_FLOAT_EQ(SourcePixelToFloatX(320), 0.5f);
    EXPECT_FLOAT_EQ(SourcePixelToFloatY(120), 0.25f);
    // Both values stand for the same length in pixels: 0.3 * 640 = 192 and 192 / 480 = 0.4. The
    // next check goes the other way.
    EXPECT_NEAR(FloatXToFloatY(0.3f), 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(FloatYToFloatX(0.4f), 0.3f);
    EXPECT_FLOAT_EQ(Scale2DX(0.5f), 320.0f);
    EXPECT_FLOAT_EQ(Scale2DY(0.5f), 240.0f);
    EXPECT_FLOAT_EQ(MachinePixelToFloatY(48), 0.1f);
}

TEST_F(OrthoTest, LinesClipOnlyWhenStraight)
{
    // On a 640 by 480 screen this rectangle spans x from 160 to 480 and y from 120 to 360, which
    // are the numbers expected below.
    RenderSetOrthoClip(0.25f, 0.25f, 0.75f, 0.75f);
    RenderLine(0.0f, 0.5f, 1.0f, 0.5f, nullptr);  // horizontal, inside: cut to left..right
    RenderLine(0.0f, 0.9f, 1.0f, 0.9f, nullptr);  // horizontal, below: not drawn
    RenderLine(0.5f, 0.0f, 0.5f, 1.0f, nullptr);  // vertical: cut to top..bottom
    RenderLine(0.0f, 0.0f, 1.0f, 1.0f, nullptr);  // diagonal: whole
    auto lines = TraceOf(rwTRACEIM2D);
    // Four lines were asked for and one was dropped, so record 1 is the vertical line and record 2
    // the diagonal.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].pos[0].x, 160.0f);
    EXPECT_FLOAT_EQ(lines[0].pos[1].x, 480.0f);
    EXPECT_FLOAT_EQ(lines[0].pos[0].y, 240.0f);
    EXPECT_FLOAT_EQ(lines[1].pos[0].y, 120.0f);
    EXPECT_FLOAT_EQ(lines[1].pos[1].y, 360.0f);
    EXPECT_FLOAT_EQ(lines[2].pos[0].x, 0.0f);
    EXPECT_FLOAT_EQ(lines[2].pos[1].y, 480.0f);
    EXPECT_EQ(lines[0].rgba[0].alpha, 255) << "no colour draws opaque black";
    EXPECT_EQ(lines[0].rgba[0].red, 0);
    EXPECT_EQ(lines[0].raster, nullptr);
}

TEST_F(OrthoTest, ClippedTexturedQuadKeepsTheWholeTexture)
{
    RenderSetOrthoClip(0.25f, 0.25f, 0.75f, 0.75f);
    // The corners go top-left, top-right, bottom-left, bottom-right. Clipping cuts 0 to 0.5 down
    // to 0.25 to 0.5, which is x 160 to 320 and y 120 to 240.
    RenderQuad(tex, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, nullptr, nullptr, 0);
    RenderQuad(tex, 0.8f, 0.0f, 0.9f, 0.0f, 0.8f, 0.5f, 0.9f, 0.5f, nullptr, nullptr, 0);  // outside
    auto quads = TraceOf(rwTRACEIM2D);
    ASSERT_EQ(quads.size(), 1u);
    const RwTraceRecord& q = quads[0];
    EXPECT_STREQ(q.name, "TILE");
    ASSERT_EQ(q.numLogged, 6);
    // (top-left, bottom-left, bottom-right), (top-left, bottom-right, top-right)
    EXPECT_FLOAT_EQ(q.pos[0].x, 160.0f);
    EXPECT_FLOAT_EQ(q.pos[0].y, 120.0f);
    EXPECT_FLOAT_EQ(q.pos[2].x, 320.0f);
    EXPECT_FLOAT_EQ(q.pos[2].y, 240.0f);
    // The coordinates still run from 0 to 1 although three quarters of the quad is cut away: the
    // texture is squeezed into what remains, not cropped.
    EXPECT_FLOAT_EQ(q.uv[0].u, 0.0f);
    EXPECT_FLOAT_EQ(q.uv[2].u, 1.0f);
    EXPECT_FLOAT_EQ(q.uv[2].v, 1.0f);
    EXPECT_EQ(q.rgba[0].red, 255) << "no colour is opaque white";
}

TEST_F(OrthoTest, ModesSpreadColoursAndTurnTheTexture)
{
    RGBAStruct a = {200, 100, 0, 255}, b = {0, 50, 255, 0x1FF};  // only the low 8 bits count
    // Expected corners (top-left, top-right, bottom-left, bottom-right) as 0 = a, 1 = b, 2 = mid.
    struct Case {
        // Going by the table, mode 0 blends top to bottom, 1 left to right, 2 from the top-left
        // corner and 3 from the top-right. Each step from 0 to 3 also turns the texture by a
        // quarter, and 7 keeps the turn of 3 with the first colour everywhere.
        int mode;
        int colours[4];
        float uvTopLeft[2], uvTopRight[2];
    } cases[] = {
        {0, {0, 0, 1, 1}, {0, 0}, {1, 0}}, {1, {0, 1, 0, 1}, {0, 1}, {0, 0}}, {2, {0, 2, 2, 1}, {1, 1}, {0, 1}},
        {3, {2, 0, 1, 2}, {1, 0}, {1, 1}}, {7, {0, 0, 0, 0}, {1, 0}, {1, 1}},
    };
    // mid is taken per channel on the ints, then cut to 8 bits: alpha (255 + 511) / 2 = 383 -> 127.
    RwRGBA expect[3] = {{200, 100, 0, 255}, {0, 50, 255, 255}, {100, 75, 127, 127}};
    for (const Case& c : cases) {
        // Emptied for each case, so that exactly one quad is found.
        RwTraceClear();
        RenderQuad(tex, 0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, &a, &b, c.mode);
        auto q = TraceOf(rwTRACEIM2D);
        ASSERT_EQ(q.size(), 1u);
        // Logged order: TL, BL, BR, TL, BR, TR.
        const RwRGBA got[4] = {q[0].rgba[0], q[0].rgba[5], q[0].rgba[1], q[0].rgba[2]};
        // The logged vertices were put back into the table's corner order above: 0, 5, 1 and 2 are
        // top-left, top-right, bottom-left and bottom-right.
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(got[k].red, expect[c.colours[k]].red) << "mode " << c.mode << " corner " << k;
            EXPECT_EQ(got[k].blue, expect[c.colours[k]].blue) << "mode " << c.mode << " corner " << k;
            EXPECT_EQ(got[k].alpha, expect[c.colours[k]].alpha) << "mode " << c.mode << " corner " << k;
        }
        EXPECT_FLOAT_EQ(q[0].uv[0].u, c.uvTopLeft[0]) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(q[0].uv[0].v, c.uvTopLeft[1]) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(q[0].uv[5].u, c.uvTopRight[0]) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(q[0].uv[5].v, c.uvTopRight[1]) << "mode " << c.mode;
    }
    // Mode 1 with no second colour: one colour, texture a quarter turn.
    RwTraceClear();
    RenderQuad(tex, 0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, &a, nullptr, 1);
    auto q = TraceOf(rwTRACEIM2D);
    ASSERT_EQ(q.size(), 1u);
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(q[0].rgba[k].red, 200);
    // The missing colour affects only the blend; v = 1 at the top-left is still the texture turn
    // of mode 1.
    EXPECT_FLOAT_EQ(q[0].uv[0].v, 1.0f);
    // The quad's render states.
    auto states = TraceOf(rwTRACESTATE);
    // Collected over all the recorded state changes, so neither their order nor any other states
    // set along with them matter.
    bool cullOff = false, alphaOn = false;
    for (const RwTraceRecord& s : states) {
        cullOff |= s.state == rwRENDERSTATECULLMODE && s.value == rwCULLMODECULLNONE;
        alphaOn |= s.state == rwRENDERSTATEVERTEXALPHAENABLE && s.value == 1;
    }
    EXPECT_TRUE(cullOff);
    EXPECT_TRUE(alphaOn);
}

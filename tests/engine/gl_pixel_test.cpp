// Pixels drawn by the GL backend on the headless context, read back from PNG screenshots.
#include "engine_fixture.h"
#include "pc/pcconfig.h"
#include "shell/ortho.h"
#include "shell/rware.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

struct GLPixelTest : ::testing::Test {
    RwCamera* cam = nullptr;
    RwImage* shot = nullptr;
    void SetUp() override
    {
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        ASSERT_EQ(RwEngineGetBackend(), rwBACKENDGL);
        RsGlobal = {640, 480};
        cam = CameraCreate(640, 480, 1);
        ASSERT_NE(cam, nullptr);
    }
    void TearDown() override
    {
        PCGetConfig().screenshots.clear();
        RwImageDestroy(shot);
        CameraDestroy(cam);
        StopEngine();
        VIHostShutdown();
    }
    // Shows the camera's picture and reads back the screenshot written for that frame.
    void ShowAndCapture(const char* file)
    {
        std::string path = ::testing::TempDir() + file;
        std::remove(path.c_str());
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        RwCameraShowRaster(cam, nullptr, 0);
        shot = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot, nullptr) << path;
        ASSERT_EQ(RwImageGetWidth(shot), 640);
        ASSERT_EQ(RwImageGetHeight(shot), 480);
    }
    void ExpectPixel(int x, int y, int r, int g, int b) const
    {
        const RwUInt8* p = RwImageGetPixels(shot) + y * RwImageGetStride(shot) + x * 4;
        const int tol = 3;
        EXPECT_NEAR(p[0], r, tol) << "at " << x << "," << y;
        EXPECT_NEAR(p[1], g, tol) << "at " << x << "," << y;
        EXPECT_NEAR(p[2], b, tol) << "at " << x << "," << y;
    }
};

TEST_F(GLPixelTest, TexturedBlendedQuadLandsTopDown)
{
    // 1 x 2 texture: red on top, green below.
    RwRaster* r = RwRasterCreate(1, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* p = RwRasterLock(r, 0, rwRASTERLOCKWRITE);
    const RwUInt8 texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    std::memcpy(p, texels, 8);
    RwRasterUnlock(r);
    RwTexture* tex = RwTextureCreate(r);
    RwTextureSetFilterMode(tex, rwFILTERNEAREST);

    RwRGBA blue = {0, 0, 255, 255};
    RwCameraClear(cam, &blue, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(cam));
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(rwFILTERNEAREST));
    RGBAStruct half = {255, 255, 255, 128};
    // Quad over x 0.25..0.75, y 0.25..0.75 (pixels 160..480, 120..360).
    RenderQuad(tex, 0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f, &half, nullptr, 0);
    RwCameraEndUpdate(cam);
    ShowAndCapture("gl_quad.png");

    ExpectPixel(10, 10, 0, 0, 255);      // background
    ExpectPixel(320, 180, 128, 0, 127);  // red half over blue
    ExpectPixel(320, 300, 0, 128, 127);  // green half over blue
    ExpectPixel(600, 300, 0, 0, 255);
    RwTextureDestroy(tex);
}

TEST_F(GLPixelTest, SubRasterClearTouchesOnlyItsWindow)
{
    RwRGBA black = {0, 0, 0, 255}, red = {255, 0, 0, 255}, white = {255, 255, 255, 255};
    RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);

    RwCamera* sub = CameraCreate(0, 0, 0);
    ASSERT_NE(sub, nullptr);
    RwRasterDestroy(RwCameraGetRaster(sub));
    RwRaster* window = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    RwRaster* zWindow = RwRasterCreate(0, 0, 0, rwRASTERTYPEZBUFFER | rwRASTERDONTALLOCATE);
    RwRect rect = {100, 50, 200, 100};
    ASSERT_TRUE(RwRasterSubRaster(window, RwCameraGetRaster(cam), &rect));
    ASSERT_TRUE(RwRasterSubRaster(zWindow, RwCameraGetZRaster(cam), &rect));
    RwCameraSetRaster(sub, window);
    RwCameraSetZRaster(sub, zWindow);
    RwCameraClear(sub, &red, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);

    // 2-D drawing on the sub-camera is in the window's own pixels: a white quad over its left
    // half (normalised to the 640 x 480 screen: 100 pixels = 0.15625).
    ASSERT_TRUE(RwCameraBeginUpdate(sub));
    RGBAStruct w = {255, 255, 255, 255};
    RenderQuad(nullptr, 0, 0, 0.15625f, 0, 0, 1.0f, 0.15625f, 1.0f, &w, nullptr, 0);
    RwCameraEndUpdate(sub);
    (void)white;
    ShowAndCapture("gl_sub.png");

    ExpectPixel(50, 30, 0, 0, 0);         // outside, above-left
    ExpectPixel(100, 50, 255, 255, 255);  // window's top-left pixel, under the white quad
    ExpectPixel(250, 100, 255, 0, 0);     // window's right half stays red
    ExpectPixel(299, 149, 255, 0, 0);     // last pixel inside
    ExpectPixel(300, 100, 0, 0, 0);       // just right of the window
    ExpectPixel(250, 150, 0, 0, 0);       // just below
    RwCameraSetZRaster(sub, nullptr);
    RwCameraSetRaster(sub, nullptr);
    RwRasterDestroy(zWindow);
    RwRasterDestroy(window);
    CameraDestroy(sub);
}

TEST_F(GLPixelTest, ScreenGrabReadsTheCameraPictureTopDown)
{
    RwRGBA blue = {0, 0, 255, 255};
    RwCameraClear(cam, &blue, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(cam));
    RGBAStruct red = {255, 0, 0, 255};
    RenderQuad(nullptr, 0, 0, 1, 0, 0, 0.5f, 1, 0.5f, &red, nullptr, 0);  // top half
    RwCameraEndUpdate(cam);
    // Twice: the second grab finds the store the first one's lock left behind, or none.
    for (int pass = 0; pass < 2; pass++) {
        RwImage* grab = psGrabScreen(cam);
        ASSERT_NE(grab, nullptr);
        ASSERT_EQ(RwImageGetDepth(grab), 32);
        const RwUInt8* top = RwImageGetPixels(grab) + 10 * RwImageGetStride(grab) + 4 * 4;
        const RwUInt8* bottom = RwImageGetPixels(grab) + 470 * RwImageGetStride(grab) + 4 * 4;
        EXPECT_EQ(top[0], 255) << pass;
        EXPECT_EQ(top[2], 0) << pass;
        EXPECT_EQ(bottom[0], 0) << pass;
        EXPECT_EQ(bottom[2], 255) << pass;
        RwImageDestroy(grab);
    }
}

// Draws the backend gathers into one: the later of two overlapping translucent quads blends
// over the earlier, a texture rewritten between two quads shows its old pixels in the first
// and its new ones in the second, and two separate strips leave the gap between them empty.
TEST_F(GLPixelTest, GatheredDrawsKeepTheirOrderTexturesAndGaps)
{
    RwRaster* r = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    const RwUInt8 red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    std::memcpy(RwRasterLock(r, 0, rwRASTERLOCKWRITE), red, 4);
    RwRasterUnlock(r);
    RwTexture* tex = RwTextureCreate(r);

    RwRGBA black = {0, 0, 0, 255};
    RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(cam));
    RGBAStruct halfRed = {255, 0, 0, 128}, halfBlue = {0, 0, 255, 128}, white = {255, 255, 255, 255};
    RenderQuad(nullptr, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, &halfRed, nullptr, 0);
    RenderQuad(nullptr, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, &halfBlue, nullptr, 0);
    RenderQuad(tex, 0.5f, 0.0f, 0.75f, 0.0f, 0.5f, 0.25f, 0.75f, 0.25f, &white, nullptr, 0);
    std::memcpy(RwRasterLock(r, 0, rwRASTERLOCKWRITE), green, 4);
    RwRasterUnlock(r);
    RenderQuad(tex, 0.75f, 0.0f, 1.0f, 0.0f, 0.75f, 0.25f, 1.0f, 0.25f, &white, nullptr, 0);
    // Two strips of two triangles each, 200 pixels apart on the same rows.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    for (float x0 : {0.0f, 400.0f}) {
        RwIm2DVertex v[4] = {};
        const float xs[4] = {x0, x0, x0 + 200.0f, x0 + 200.0f}, ys[4] = {300.0f, 400.0f, 300.0f, 400.0f};
        for (int i = 0; i < 4; i++) {
            RwIm2DVertexSetScreenX(&v[i], xs[i]);
            RwIm2DVertexSetScreenY(&v[i], ys[i]);
            RwIm2DVertexSetIntRGBA(&v[i], 255, 255, 255, 255);
        }
        ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
    }
    // A triangle list drawn as it is, then one drawn by index, side by side.
    for (float x0 : {0.0f, 400.0f}) {
        RwIm2DVertex v[3] = {};
        const float xs[3] = {x0, x0, x0 + 200.0f}, ys[3] = {420.0f, 480.0f, 420.0f};
        for (int i = 0; i < 3; i++) {
            RwIm2DVertexSetScreenX(&v[i], xs[i]);
            RwIm2DVertexSetScreenY(&v[i], ys[i]);
            RwIm2DVertexSetIntRGBA(&v[i], 255, 255, 0, 255);
        }
        if (x0 == 0.0f)
            ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, v, 3));
        else
            ASSERT_TRUE(RwIm2DRenderTriangle(v, 3, 0, 1, 2));
    }
    RwCameraEndUpdate(cam);
    ShowAndCapture("gl_gathered.png");

    ExpectPixel(80, 60, 64, 0, 128);  // blue over red over black
    ExpectPixel(400, 60, 255, 0, 0);  // the texture before it changed
    ExpectPixel(560, 60, 0, 255, 0);  // and after
    ExpectPixel(100, 350, 255, 255, 255);
    ExpectPixel(300, 350, 0, 0, 0);  // between the strips
    ExpectPixel(500, 350, 255, 255, 255);
    ExpectPixel(20, 430, 255, 255, 0);   // the list drawn as it is
    ExpectPixel(420, 430, 255, 255, 0);  // and the one drawn by index
    ExpectPixel(300, 430, 0, 0, 0);
    RwTextureDestroy(tex);
}

// Headless GL pictures of the eight generated figures from the disc: idle (front and back), at the
// release of their approach, with the big head, and one in the aim view over a stand-in lane. They land in screenshots/bowlers/ of the
// build folder; the checks make sure each figure covers its part of the picture.
#include "bowler_support.h"
#include "modelkit.h"
#include "rtpng.h"

#include <filesystem>
#include <string>

namespace {

using bowlertest::BowlerWorld;

struct BowlerPictures : BowlerWorld {
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "bowlers";
    _MYBOWLER figures[NUM_BOWLER_MODELS] = {};
    RpClump* ball = nullptr;

    void SetUp() override
    {
        backend = rwBACKENDGL;
        BowlerWorld::SetUp();
        std::filesystem::create_directories(dir);
        MkMaterial blue;
        blue.colour = RwRGBA{40, 70, 200, 255};
        ball = MkClump({MkSphere(4.275f, 12, 18)}, {blue}, false, true);
        ASSERT_NE(ball, nullptr);
        BowlerLoadModelFiles();
        SetLightColor(bundle.directional, 0.9f, 0.9f, 0.9f);
    }
    void TearDown() override
    {
        if (ball)
            RpClumpDestroy(ball);
        BowlerWorld::TearDown();
    }

    // The camera at eye looking at target, world up.
    void LookAt(RwV3d eye, RwV3d target)
    {
        RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(bundle.camera));
        RwV3d at = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
        RwV3dNormalize(&at, &at);
        RwV3d up = {0, 1, 0}, right;
        RwV3dCrossProduct(&right, &up, &at);
        RwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        m->right = right;
        m->up = up;
        m->at = at;
        m->pos = eye;
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(RwCameraGetFrame(bundle.camera));
        const RwV2d window = {0.5f, 0.375f};
        RwCameraSetViewWindow(bundle.camera, &window);
    }

    // Screen x of a world point for the camera LookAt placed (world +x shows on the left of a
    // camera looking along +z).
    float ScreenX(RwV3d p)
    {
        const RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(bundle.camera));
        RwV3d d = {p.x - m->pos.x, p.y - m->pos.y, p.z - m->pos.z};
        return 320.0f - 320.0f * RwV3dDotProduct(&d, &m->right) / RwV3dDotProduct(&d, &m->at) / 0.5f;
    }

    // Moves a figure's frame so that its hips stand at (x, z) across the floor.
    void PlaceHips(_MYBOWLER* b, float x, float z)
    {
        RwFrame* f = RpClumpGetFrame(b->clump);
        UpdateBowlerAnimation(b, 0.0f);
        const RwV3d hips = Bones(b)[0].pos;
        RwMatrix* m = RwFrameGetMatrix(f);
        m->pos.x += x - hips.x;
        m->pos.z += z - hips.z;
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(f);
        UpdateBowlerAnimation(b, 0.0f);
    }

    // A stand-in lane: the approach and the lane in world inches (x -21 .. 20.6, foul line z 0).
    bool lane = false;
    void DrawLane()
    {
        RwIm3DVertex v[6];
        const float x0 = -21.0f, x1 = 20.6f;
        const float z[3] = {-140.0f, 0.0f, 720.0f};
        for (int k = 0; k < 3; k++) {
            RwIm3DVertexSetPos(&v[2 * k], x0, 0.0f, z[k]);
            RwIm3DVertexSetPos(&v[2 * k + 1], x1, 0.0f, z[k]);
        }
        for (int k = 0; k < 6; k++)
            RwIm3DVertexSetRGBA(&v[k], 200, 150, 90, 255);
        RwIm3DVertexSetRGBA(&v[2], 230, 180, 110, 255);
        RwIm3DVertexSetRGBA(&v[3], 230, 180, 110, 255);
        RwImVertexIndex tris[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
        if (RwIm3DTransform(v, 6, nullptr, rwIM3D_VERTEXRGBA)) {
            RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, tris, 12);
            RwIm3DEnd();
        }
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLBACK));
    }

    // Draws the figures over a floor-coloured background and writes the picture; returns it.
    RwImage* Shoot(const std::string& file, int count, bool withBall)
    {
        const std::string path = (dir / file).string();
        std::filesystem::remove(path);
        RwRGBA clear = {70, 60, 55, 255};
        RwCameraClear(bundle.camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        EXPECT_TRUE(RwCameraBeginUpdate(bundle.camera));
        if (lane)
            DrawLane();
        for (int k = 0; k < count; k++) {
            BowlingBall = withBall ? ball : nullptr;
            if (withBall)
                HandleAnimatedBall(&figures[k], GetHAnimProgress(figures[k].clump));
            BowlerDraw(&figures[k], withBall ? 1 : 0);
        }
        RwCameraEndUpdate(bundle.camera);
        RwImage* image = RwImageCreate(640, 480, 32);
        RwImageAllocatePixels(image);
        EXPECT_TRUE(RwRasterReadPixels(RwCameraGetRaster(bundle.camera), RwImageGetPixels(image)));
        for (int i = 0; i < 640 * 480; i++)
            RwImageGetPixels(image)[i * 4 + 3] = 255;
        _rwDolphinFSClose(&fsInstance, 0, 48);  // host files for the picture
        EXPECT_NE(RtPNGImageWrite(image, path.c_str()), nullptr) << path;
        _rwDolphinFSOpen(&fsInstance, 0, 48);
        return image;
    }

    // Share of the pixels in a column band that differ from the background.
    static float Covered(RwImage* image, int x0, int x1)
    {
        int hit = 0, all = 0;
        for (int y = 0; y < 480; y++)
            for (int x = x0; x < x1; x++) {
                const RwUInt8* p = RwImageGetPixels(image) + (y * 640 + x) * 4;
                hit += (p[0] != 70 || p[1] != 60 || p[2] != 55) ? 1 : 0;
                all++;
            }
        return static_cast<float>(hit) / static_cast<float>(all);
    }
};

TEST_F(BowlerPictures, EightFiguresIdleAtReleaseAndWithTheBigHead)
{
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        Attach(&figures[m], static_cast<BowlerModelType>(m));
        ASSERT_NE(figures[m].clump, nullptr) << aBowlerFiles[m].folder;
    }
    // Idle, side by side 40 inches apart, seen from the front and from behind.
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        UpdateBowlerAnimation(&figures[m], 0.5f);
        PlaceHips(&figures[m], 40.0f * (3.5f - static_cast<float>(m)), -60.0f);
    }
    LookAt({0, 40, 300}, {0, 34, -60});
    RwImage* front = Shoot("bowlers_idle_front.png", NUM_BOWLER_MODELS, true);
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        const int x = static_cast<int>(ScreenX(Bones(&figures[m])[0].pos));
        EXPECT_GT(Covered(front, x - 8, x + 8), 0.1f) << aBowlerFiles[m].folder;
    }
    RwImageDestroy(front);
    LookAt({0, 60, -360}, {0, 34, -60});
    RwImageDestroy(Shoot("bowlers_idle_back.png", NUM_BOWLER_MODELS, true));

    // Big head on the first figure, close up.
    BigHeadMode = 1;
    UpdateBowlerAnimation(&figures[0], 0.0f);
    LookAt({140, 52, 50}, {140, 50, -60});
    RwImageDestroy(Shoot("bowlers_bighead.png", 1, false));
    BigHeadMode = 0;

    // At release, each from its stance: seen from the side and a little ahead.
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        _MYBOWLER* b = &figures[m];
        ResetBowler(b);
        ClumpTranslate(b->clump, 40.0f * (3.5f - static_cast<float>(m)) - 20.0f, 0.0f, 0.0f, rwCOMBINEPOSTCONCAT);
        BowlerSetAnimation(b, ANIM_APPROACH);
        UpdateBowlerAnimation(b, (b->approachType >= 2 ? 2.62f : 3.18f) - 0.001f);
    }
    LookAt({-260, 50, 140}, {0, 25, -10});
    RwImage* release = Shoot("bowlers_release.png", NUM_BOWLER_MODELS, true);
    EXPECT_GT(Covered(release, 0, 640), 0.05f);
    RwImageDestroy(release);

    // The aim view: the camera behind the stance at (0, 80, -295) tilted 14.5 degrees, the first
    // character at the default stance over a stand-in lane, idle and at the release.
    lane = true;
    _MYBOWLER* b = &figures[BOWLER_MARYANNE];
    ResetBowler(b);
    ClumpTranslate(b->clump, 14.0f - 274.438f / 10.0f, 0, 0, rwCOMBINEPOSTCONCAT);
    BowlerSetAnimation(b, ANIM_IDLE2);
    UpdateBowlerAnimation(b, 0.5f);
    {
        RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(bundle.camera));
        RwMatrixSetIdentity(m);
        const RwV3d x = {1, 0, 0}, eye = {0, 80, -295};
        RwMatrixRotate(m, &x, 14.5f, rwCOMBINEREPLACE);
        RwMatrixTranslate(m, &eye, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(RwCameraGetFrame(bundle.camera));
    }
    RwImageDestroy(Shoot("bowlers_aim_idle.png", 1, true));
    BowlerSetAnimation(b, ANIM_APPROACH);
    UpdateBowlerAnimation(b, 3.18f);
    RwImageDestroy(Shoot("bowlers_aim_release.png", 1, true));
    lane = false;
}

}  // namespace

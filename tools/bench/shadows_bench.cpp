// Cost of the projected shadows on the headless GL backend: nineteen casters (fourteen pins,
// four bowlers, the ball) updated and projected every frame onto a 2,000-triangle receiver.
// Prints shadows_frame_ms (goal under 4).
#include "match/shadow.h"
#include "modelkit.h"
#include "pc/pcconfig.h"
#include "rwhost.h"
#include "shell/rware.h"
#include "vi/vi.h"

#include <chrono>
#include <cstdio>
#include <vector>

// Builds a small lit scene, registers nineteen boxes as shadow casters and times whole frames of
// it. A frame updates the shadows first, then clears, draws the world and the projected shadows
// inside one camera update, and presents. The scene hangs together through the bundle, which is
// published in the global WorldPointer before the shadow system is initialised. Ten untimed frames
// run ahead of the hundred that are averaged.
int main()
{
    PCGetConfig().headless = true;
    VIInit();
    // Without a GL context the run continues on the recording backend, so the printed figure then
    // covers CPU work alone; the result line names the backend used.
    RwBackendType backend = VIHostVideoReady() ? rwBACKENDGL : rwBACKENDTRACE;
    if (backend != rwBACKENDGL)
        std::fprintf(stderr, "no GL context (%s): the recording backend measures the CPU work only\n",
                     VIHostVideoError());
    RwEngineSetBackend(backend);
    if (!RwEngineInit(nullptr, 0, 0))
        return 1;
    MkEngineReady();
    RwEngineOpenParams params = {nullptr};
    if (!RwEngineOpen(&params) || !RwEngineStart())
        return 1;
    RsGlobal = {640, 480};
    std::vector<MkMaterial> mat(1);
    _BSPWorld bundle = {};
    bundle.world = MkMeshToWorld(MkPlane(400, 400, 25, 40), mat, true, false);  // 2,000 triangles
    bundle.shadowWorld = MkMeshToWorld(MkPlane(400, 400, 25, 40), mat, false, false);
    bundle.camera = CameraCreate(640, 480, 1);
    RwCameraSetFarClipPlane(bundle.camera, 3000);
    CameraSize(bundle.camera, nullptr, 0.5f, 4.0f / 3.0f);
    RpWorldAddCamera(bundle.world, bundle.camera);
    RwV3d x = {1, 0, 0};
    // The rotation replaces the frame's matrix and the translation is applied after it, so the eye
    // position is in world axes. Combining the other way round would move the camera along its
    // tilted axes.
    RwFrameRotate(RwCameraGetFrame(bundle.camera), &x, 40.0f, rwCOMBINEREPLACE);
    RwV3d eye = {0, 220, -260};
    RwFrameTranslate(RwCameraGetFrame(bundle.camera), &eye, rwCOMBINEPOSTCONCAT);
    bundle.ambient = CreateAmbientLight(nullptr, bundle.world);
    bundle.directional = CreateDirectionalLight(nullptr, bundle.world, 1);
    RwFrameRotate(RpLightGetFrame(bundle.directional), &x, 70.0f, rwCOMBINEREPLACE);
    WorldPointer = &bundle;
    std::vector<RpClump*> casters;
    InitializeShadows();
    for (int k = 0; k < 19; k++) {
        bool bowler = k >= 14 && k < 18;
        RpClump* c =
            MkClump({MkBox(bowler ? 20.0f : 5.0f, bowler ? 70.0f : 15.0f, bowler ? 14.0f : 5.0f)}, mat, false, true);
        // Lays the casters out in rows of five, 30 units apart: k = 7 gives column 2, row 1, so x
        // = 0 and z = -10.
        RwV3d at = {static_cast<float>(k % 5) * 30.0f - 60.0f, 10.0f, static_cast<float>(k / 5) * 30.0f - 40.0f};
        RwFrameTranslate(RpClumpGetFrame(c), &at, rwCOMBINEREPLACE);
        // The clump holds a single mesh, so the callback leaves its one atomic here; the shadow is
        // registered on the atomic, not on the clump.
        RpAtomic* a = nullptr;
        RpClumpForAllAtomics(c, GetAtomic, &a);
        ActivateShadowObject(a, bowler ? 8 : 7, bowler ? 3.0f : 1.5f);
        casters.push_back(c);
    }
    auto frame = [&] {
        for (int k = 0; k < 19; k++)
            UpdateShadow(k);
        RwRGBA clear = {40, 60, 90, 255};
        RwCameraClear(bundle.camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        // A refused update skips the drawing, but the raster is still presented.
        if (RwCameraBeginUpdate(bundle.camera)) {
            RpWorldRender(bundle.world);
            for (int k = 0; k < 19; k++)
                RenderShadow(k);
            RwCameraEndUpdate(bundle.camera);
        }
        RwCameraShowRaster(bundle.camera, nullptr, 0);
    };
    for (int k = 0; k < 10; k++)
        frame();
    const int frames = 100;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; k++)
        frame();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    std::printf("shadows_frame_ms: %.2f (goal under 4; %s)\n", ms,
                backend == rwBACKENDGL ? "headless GL" : "recording");
    // Shadows were registered on atomics owned by these clumps, so they go before the clumps are
    // destroyed.
    RemoveAllShadows();
    for (RpClump* c : casters)
        RpClumpDestroy(c);
    // The bundle is a local of main, so the global must not keep its address past the return.
    WorldPointer = nullptr;
    return 0;
}

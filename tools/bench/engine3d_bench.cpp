// Headless cost of 3-D frames on the engine's GL backend (Mesa's software GL when headless):
// 200 animated skinned figures (51 bones each), and a prelit 50,000-triangle world. Falls back
// to the recording backend (CPU work only) when no GL context can be made, and says so.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "modelkit.h"
#include "pc/pcconfig.h"
#include "rpskin.h"
#include "rwhost.h"
#include "vi/vi.h"

namespace {

using Clock = std::chrono::steady_clock;

// Builds two scenes in turn, a crowd of skinned figures and a terrain, and has TimeFrames draw
// each with the same camera. The helpers at the top make that camera and fetch the hierarchy and
// atomic of a cloned figure so that main can tie them together. The figures are destroyed before
// the terrain is built, so the second measurement does not carry their cost. The results are
// printed together once both runs are done.
RwCamera* MakeCamera()
{
    RwCamera* c = RwCameraCreate();
    RwCameraSetFrame(c, RwFrameCreate());
    RwCameraSetRaster(c, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(c, RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER));
    RwV2d vw = {0.4f, 0.3f};
    RwCameraSetViewWindow(c, &vw);
    RwCameraSetNearClipPlane(c, 1.0f);
    RwCameraSetFarClipPlane(c, 5000.0f);
    return c;
}

// Looks only at the first direct child of the clump's frame. The result is null when there is no
// child or when that child carries no hierarchy.
RpHAnimHierarchy* HierarchyOf(RpClump* c)
{
    RpHAnimHierarchy* h = nullptr;
    RwFrameForAllChildren(
        RpClumpGetFrame(c),
        [](RwFrame* f, void* d) -> RwFrame* {
            *static_cast<RpHAnimHierarchy**>(d) = RpHAnimFrameGetHierarchy(f);
            // Returning null ends the walk, so a later child cannot overwrite the result.
            return nullptr;
        },
        &h);
    return h;
}

// Stops in the same way after one atomic; the result stays null for a clump that has none.
RpAtomic* FirstAtomic(RpClump* c)
{
    RpAtomic* a = nullptr;
    RpClumpForAllAtomics(
        c,
        [](RpAtomic* at, void* d) -> RpAtomic* {
            *static_cast<RpAtomic**>(d) = at;
            return nullptr;
        },
        &a);
    return a;
}

// Counts faults served without disk access since the process began, so callers must take the
// difference of two readings.
long MinorFaults()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Milliseconds per frame of frame(), over n frames after ten warm-up frames, the last one read back;
// *faults receives the page faults per timed frame (the process's, all threads).
template <typename F> double TimeFrames(RwCamera* cam, int n, F frame, double* faults)
{
    // Holds 640 x 480 pixels of 4 bytes, 1,228,800 bytes, allocated and zeroed before the first
    // fault count so that its own pages are not charged to the frames.
    std::vector<RwUInt8> pixels(640 * 480 * 4);
    RwRGBA bg = {30, 30, 40, 255};
    auto one = [&]() {
        RwCameraClear(cam, &bg, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(cam);
        frame();
        RwCameraEndUpdate(cam);
    };
    for (int i = 0; i < 10; i++)  // warm up: the buffers reach their sizes
        one();
    // Reading the picture back makes the backend finish the warm-up frames, which would otherwise
    // run on into the timed part.
    RwRasterReadPixels(RwCameraGetRaster(cam), pixels.data());
    const long f0 = MinorFaults();
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < n; i++)
        one();
    // Inside the timed part on purpose: GL may still have drawing queued, and the read-back waits
    // for it. The cost of this one copy is spread over the n frames.
    RwRasterReadPixels(RwCameraGetRaster(cam), pixels.data());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
    *faults = static_cast<double>(MinorFaults() - f0) / n;
    return ms;
}

}  // namespace

int main()
{
    PCGetConfig().headless = true;
    VIInit();
    MkEngineReady();
    RwBackendType backend = VIHostVideoReady() ? rwBACKENDGL : rwBACKENDTRACE;
    RwEngineSetBackend(backend);
    RwEngineInit(nullptr, 0, 0);
    RwEngineOpenParams params = {nullptr};
    RwEngineOpen(&params);
    if (!RwEngineStart()) {
        std::fprintf(stderr, "engine did not start\n");
        return 1;
    }
    std::printf("backend: %s\n", RwEngineGetBackend() == rwBACKENDGL ? "gl" : "trace");
    RwCamera* cam = MakeCamera();
    RwBBox box = {{5000, 5000, 5000}, {-5000, -5000, -5000}};
    RpWorld* scene = RpWorldCreate(&box);
    RpLight* amb = RpLightCreate(rpLIGHTAMBIENT);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RwFrame* sunFrame = RwFrameCreate();
    RwV3d x = {1, 0, 0};
    RwFrameRotate(sunFrame, &x, 35, rwCOMBINEREPLACE);
    RpLightSetFrame(sun, sunFrame);
    RpWorldAddLight(scene, amb);
    RpWorldAddLight(scene, sun);
    RpWorldAddCamera(scene, cam);

    // 200 figures in a 20 x 10 block in front of the camera, each with its own hierarchy.
    auto bones = MkHumanoidBones(51, 70);
    // One track for each bone; those left empty get no keys of their own.
    std::vector<std::vector<MkBoneKey>> tracks(bones.size());
    // Bones 1 and 4 swing in opposition: at time 15 one is at 30 and the other at -30, and at time
    // 45 they have changed places.
    tracks[1] = {{15, {1, 0, 0}, 30, {0, 0, 0}}, {45, {1, 0, 0}, -30, {0, 0, 0}}};
    tracks[4] = {{15, {1, 0, 0}, -30, {0, 0, 0}}, {45, {1, 0, 0}, 30, {0, 0, 0}}};
    tracks[14] = {{30, {1, 0, 0}, 120, {0, 0, 0}}};
    RtAnimAnimation* anim = MkBoneAnimation(bones, tracks, 60);
    RpClump* master = MkFigure(bones, true);
    std::vector<RpClump*> figures;
    std::vector<RpHAnimHierarchy*> hierarchies;
    for (int i = 0; i < 200; i++) {
        RpClump* c = RpClumpClone(master);
        // Columns are 40 apart and rows 60 apart: figure 0 stands at x -380, z 400, and figure 199
        // at x 380, z 940.
        RwV3d at = {(float)(i % 20) * 40 - 380, -35, 400 + (float)(i / 20) * 60};
        RwFrameTranslate(RpClumpGetFrame(c), &at, rwCOMBINEREPLACE);
        RpHAnimHierarchy* h = HierarchyOf(c);
        RpHAnimHierarchyAttach(h);
        // The skin must be pointed at this clone's own hierarchy, so that it follows the matrices
        // updated for this figure.
        RpSkinAtomicSetHAnimHierarchy(FirstAtomic(c), h);
        RpHAnimHierarchySetCurrentAnim(h, anim);
        // Start times run from 0 to 59 across the figures, so the crowd is spread over the
        // animation instead of sharing one pose.
        RpHAnimHierarchySetCurrentAnimTime(h, (float)(i % 60));
        RpWorldAddClump(scene, c);
        figures.push_back(c);
        hierarchies.push_back(h);
    }
    double figuresFaults = 0.0, worldFaults = 0.0;
    double figuresMs = TimeFrames(
        cam, 30,
        [&]() {
            // Matrices are brought up to date before the render, which skins from them. This puts
            // the animation work inside the timed frame.
            for (RpHAnimHierarchy* h : hierarchies) {
                RpHAnimHierarchyAddAnimTime(h, 1.0f);
                RpHAnimHierarchyUpdateMatrices(h);
            }
            RpWorldRender(scene);
        },
        &figuresFaults);
    // Clones go before the animation, because their hierarchies still refer to it.
    for (RpClump* c : figures)
        RpClumpDestroy(c);
    RpClumpDestroy(master);
    RtAnimAnimationDestroy(anim);

    // A 50,000-triangle prelit world (a 125 x 200 terrain grid), seen from above.
    MkMesh terrain = MkPlane(2000, 3200, 125, 200, 40);
    // Raises the flat grid into waves between -20 and 20 before it is shaded and turned into a
    // world.
    for (RwV3d& p : terrain.pos)
        p.y = 20.0f * std::sin(p.x * 0.01f) * std::cos(p.z * 0.013f);
    terrain.Shade({110, 170, 90, 255}, 0.5f, 0.5f);
    RpWorld* world = MkMeshToWorld(terrain, {MkMaterial{}}, true, false);
    RpWorldAddCamera(world, cam);
    RwFrame* cf = RwCameraGetFrame(cam);
    // The rotation replaces the whole matrix, so it must come first; the translation is then
    // combined after it, which puts the camera at exactly (0, 400, -600), looking down by 30
    // degrees.
    RwFrameRotate(cf, &x, 30, rwCOMBINEREPLACE);
    RwV3d up = {0, 400, -600};
    RwFrameTranslate(cf, &up, rwCOMBINEPOSTCONCAT);
    int sectors = 0;
    // The callback returns the sector to keep the walk going, unlike the helpers above, so sectors
    // ends up as the full count.
    RpWorldForAllWorldSectors(
        world,
        [](RpWorldSector* s, void* d) -> RpWorldSector* {
            (void)s;
            ++*static_cast<int*>(d);
            return s;
        },
        &sectors);
    double worldMs = TimeFrames(
        cam, 30, [&]() { RpWorldRender(world); }, &worldFaults);

    std::printf("skinned_200_figures_frame_ms: %.2f\n", figuresMs);
    std::printf("skinned_200_figures_page_faults_per_frame: %.1f\n", figuresFaults);
    std::printf("world_50000_triangles_frame_ms: %.2f\n", worldMs);
    std::printf("world_50000_triangles_page_faults_per_frame: %.1f\n", worldFaults);
    std::printf("world_50000_triangles_sectors: %d\n", sectors);

    RpWorldRemoveCamera(world, cam);
    RpWorldDestroy(world);
    RpWorldRemoveCamera(scene, cam);
    // Detached first, because the light would otherwise still refer to sunFrame when that is
    // destroyed below.
    RpLightSetFrame(sun, nullptr);
    RpLightDestroy(sun);
    RpLightDestroy(amb);
    RwFrameDestroy(sunFrame);
    RpWorldDestroy(scene);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    VIHostShutdown();
    return 0;
}

// Stage select's tests: a menu world as the front end builds it (camera with view window 0.4,
// ambient 0.4 and the standard directional light) and the screen's assets read from the
// generated disc's "GCNFUCS/STAGESEL.FUC".
#pragma once
#include "archive/fucuse.h"
#include "frontend/stageselect.h"
#include "match/scene.h"
#include "shell/rware.h"
#include "standin/standin.h"

#include <cstring>

struct StageSelectWorld {
    _BSPWorld bundle = {};

    void Build()
    {
        RwBBox box = {{2000.0f, 2000.0f, 2000.0f}, {-2000.0f, -2000.0f, -2000.0f}};
        std::memset(&bundle, 0, sizeof(bundle));
        bundle.world = RpWorldCreate(&box);
        bundle.camera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
        RwCameraSetFarClipPlane(bundle.camera, 10000.0f);
        RwCameraSetNearClipPlane(bundle.camera, 1.0f);
        RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
        CameraSize(bundle.camera, &rect, 0.4f, 1.3333334f);
        RpWorldAddCamera(bundle.world, bundle.camera);
        bundle.ambient = CreateAmbientLight(nullptr, bundle.world);
        SetLightColor(bundle.ambient, 0.4f, 0.4f, 0.4f);
        bundle.directional = CreateDirectionalLight(nullptr, bundle.world, 1);
        IntroWorldPointer = &bundle;
        WorldPointer = &bundle;
    }

    void Free()
    {
        for (RpLight* light : {bundle.ambient, bundle.directional}) {
            if (!light)
                continue;
            RpWorldRemoveLight(bundle.world, light);
            RwFrame* frame = RpLightGetFrame(light);
            RpLightSetFrame(light, nullptr);
            if (frame)
                RwFrameDestroy(frame);
            RpLightDestroy(light);
        }
        if (bundle.camera) {
            RpWorldRemoveCamera(bundle.world, bundle.camera);
            CameraDestroy(bundle.camera);
        }
        if (bundle.world)
            RpWorldDestroy(bundle.world);
        std::memset(&bundle, 0, sizeof(bundle));
        IntroWorldPointer = nullptr;
        WorldPointer = nullptr;
    }
};

// Reads the screen's textures and models as the shell does, with the archive open.
inline void StageSelectLoadFromDisc()
{
    FUCOpen(const_cast<char*>("GCNFUCS/STAGESEL.FUC"), 0, 0);
    StageSelectLoadTextures();
    StageSelectLoadGeometry();
    FUCClose();
}

// Stage select's tests: a menu world as the front end builds it (camera with view window 0.4,
// ambient 0.4 and the standard directional light) and the screen's assets read from the
// generated disc's "GCNFUCS/STAGESEL.FUC".
#pragma once
#include "archive/fucuse.h"
#include "frontend/stageselect.h"
#include "match/scene.h"
#include "shell/rware.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <cstring>

struct StageSelectWorld {
    _BSPWorld* bundle = nullptr;

    // The front end's own world; where it has no engine world (a stand-in), one is built into
    // it as the front end builds it.
    void Build()
    {
        MenuWorldInit();
        bundle = IntroWorldPointer;
        ASSERT_NE(bundle, nullptr);
        WorldPointer = bundle;
        if (bundle->world)
            return;
        RwBBox box = {{2000.0f, 2000.0f, 2000.0f}, {-2000.0f, -2000.0f, -2000.0f}};
        bundle->world = RpWorldCreate(&box);
        if (!bundle->camera)
            bundle->camera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
        RwCameraSetFarClipPlane(bundle->camera, 10000.0f);
        RwCameraSetNearClipPlane(bundle->camera, 1.0f);
        RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
        CameraSize(bundle->camera, &rect, 0.4f, 1.3333334f);
        RpWorldAddCamera(bundle->world, bundle->camera);
        bundle->ambient = CreateAmbientLight(nullptr, bundle->world);
        SetLightColor(bundle->ambient, 0.4f, 0.4f, 0.4f);
        bundle->directional = CreateDirectionalLight(nullptr, bundle->world, 1);
    }

    // Everything of the world goes (the next MenuWorldInit builds it again).
    void Free()
    {
        if (!bundle)
            return;
        for (RpLight* light : {bundle->ambient, bundle->directional}) {
            if (!light)
                continue;
            if (bundle->world)
                RpWorldRemoveLight(bundle->world, light);
            RwFrame* frame = RpLightGetFrame(light);
            RpLightSetFrame(light, nullptr);
            if (frame)
                RwFrameDestroy(frame);
            RpLightDestroy(light);
        }
        if (bundle->camera) {
            if (bundle->world)
                RpWorldRemoveCamera(bundle->world, bundle->camera);
            CameraDestroy(bundle->camera);
        }
        if (bundle->world)
            RpWorldDestroy(bundle->world);
        std::memset(bundle, 0, sizeof(*bundle));
        bundle = nullptr;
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

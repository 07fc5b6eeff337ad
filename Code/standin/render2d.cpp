// Stand-in for the 2-D drawing module: quads through the engine's immediate 2-D mode.
#include "standin/render2d.h"

#include "rwcore.h"

#include <cstdint>

// Draws quads given in screen fractions and logs each one in StandinQuads. RenderQuad derives
// corner colours and texture turn from mode, logs the unscaled quad, then scales it to 640 by 480
// and draws it as two triangles. The log grows until a caller empties it through the returned
// reference.
static void* StateValue(intptr_t v) { return reinterpret_cast<void*>(v); }

static const float kScreenWidth = 640.0f;
static const float kScreenHeight = 480.0f;

float Scale2DX(float x) { return x * kScreenWidth; }
float Scale2DY(float y) { return y * kScreenHeight; }
float SourcePixelToFloatX(int x) { return static_cast<float>(x) / 640.0f; }
float SourcePixelToFloatY(int y) { return static_cast<float>(y) / 480.0f; }

std::vector<StandinQuad>& StandinQuads()
{
    static std::vector<StandinQuad> quads;
    return quads;
}

void RenderQuad(RwTexture* texture, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                RGBAStruct* colour1, RGBAStruct* colour2, int mode)
{
    const RGBAStruct white = {255, 255, 255, 255};
    RGBAStruct a = colour1 ? *colour1 : white;
    RGBAStruct c[4] = {a, a, a, a};
    // Mode picks which corners take the second colour: 2 and 3 for mode 0, 1 and 3 for mode 1.
    // Modes 2 and 3 blend along a diagonal, with the average on the other two corners; 255 and 0
    // average to 127. With any other mode the second colour has no effect.
    if (colour2) {
        RGBAStruct b = *colour2;
        RGBAStruct mid = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, (a.a + b.a) / 2};
        switch (mode) {
        case 0: c[2] = c[3] = b; break;
        case 1: c[1] = c[3] = b; break;
        case 2: c[1] = c[2] = mid; c[3] = b; break;
        case 3: c[0] = c[3] = mid; c[2] = b; break;
        default: break;
        }
    }
    static const float kUV[4][4][2] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
        {{1, 1}, {0, 1}, {1, 0}, {0, 0}},
        {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
    };
    // Clamps mode to a valid row of kUV: -1 uses row 0 and 7 uses row 3. The log keeps the mode as
    // passed.
    const int turn = mode <= 0 ? 0 : (mode >= 3 ? 3 : mode);
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    StandinQuads().push_back({texture, {x0, x1, x2, x3}, {y0, y1, y2, y3}, {c[0], c[1], c[2], c[3]}, mode});

    RwCamera* camera = RwCameraGetCurrentCamera();
    const float z = RwIm2DGetNearScreenZ();
    const float near = camera ? RwCameraGetNearClipPlane(camera) : 1.0f;
    // The quad lies on the near plane, so this is one over its distance: a near plane at 0.5 gives
    // 2. Without a camera, or with a near plane of zero, it falls back to 1.
    const float rhw = near > 0.0f ? 1.0f / near : 1.0f;
    RwIm2DVertex v[4];
    for (int i = 0; i < 4; i++) {
        RwIm2DVertexSetScreenX(&v[i], Scale2DX(xs[i]));
        RwIm2DVertexSetScreenY(&v[i], Scale2DY(ys[i]));
        RwIm2DVertexSetScreenZ(&v[i], z);
        RwIm2DVertexSetRecipCameraZ(&v[i], rhw);
        RwIm2DVertexSetU(&v[i], kUV[turn][i][0], rhw);
        RwIm2DVertexSetV(&v[i], kUV[turn][i][1], rhw);
        RwIm2DVertexSetIntRGBA(&v[i], c[i].r & 255, c[i].g & 255, c[i].b & 255, c[i].a & 255);
    }
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, StateValue(FALSE));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture ? RwTextureGetRaster(texture) : nullptr);
    RwRenderStateSet(rwRENDERSTATESHADEMODE, StateValue(rwSHADEMODEGOURAUD));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(TRUE));
    // Corner order is up to the caller, so either winding has to draw.
    RwRenderStateSet(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
    // Corners 0 and 3 are opposite each other, so the triangles 0, 2, 3 and 0, 3, 1 share that
    // diagonal and cover the quad without overlap.
    RwIm2DVertex tri[6] = {v[0], v[2], v[3], v[0], v[3], v[1]};
    RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, tri, 6);
}

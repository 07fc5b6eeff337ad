/*
 * Draws 2-D lines and quads through RenderWare's immediate mode from positions given as fractions
 * of the screen. A draw call first trims its shape against the shared clip rectangle while
 * OrthoClipOn is set, then SetVertex turns the corners into pixels using the current RsGlobal
 * size. The rectangle is global and stays in force until RenderEndOrthoClip, so callers bracket
 * their drawing with the two calls. Clipping applies to upright shapes; slanted lines and skewed
 * quads are drawn whole.
 */
#include "shell/ortho.h"

#include "shell/rware.h"

#include <algorithm>

int OrthoClipOn = 0;
float OrthoClipLXf = 0.0f, OrthoClipTYf = 0.0f, OrthoClipRXf = 0.0f, OrthoClipBYf = 0.0f;

float Scale2DX(float x) { return x * static_cast<float>(RsGlobal.width); }
float Scale2DY(float y) { return y * static_cast<float>(RsGlobal.height); }
// Source pixels lie on a 640 by 480 grid, so x = 320 gives 0.5 whatever the real screen size; the
// MachinePixel versions divide by the real size instead.
float SourcePixelToFloatX(int x) { return static_cast<float>(x) / 640.0f; }
float SourcePixelToFloatY(int y) { return static_cast<float>(y) / 480.0f; }
float MachinePixelToFloatX(int x) { return static_cast<float>(x) / static_cast<float>(RsGlobal.width); }
float MachinePixelToFloatY(int y) { return static_cast<float>(y) / static_cast<float>(RsGlobal.height); }
// Converts between fractions of equal pixel length on a 4:3 screen: 0.3 of a 640 width is 192
// pixels, and 0.3 * 4/3 = 0.4 of a 480 height is 192 too.
float FloatXToFloatY(float x) { return x * 1.3333333f; }
float FloatYToFloatX(float y) { return y * 0.75f; }

void RenderSetOrthoClip(float left, float top, float right, float bottom)
{
    OrthoClipLXf = left;
    OrthoClipTYf = top;
    OrthoClipRXf = right;
    OrthoClipBYf = bottom;
    OrthoClipOn = 1;
}
void RenderEndOrthoClip() { OrthoClipOn = 0; }

static void SetVertex(RwIm2DVertex* v, float x, float y, const RGBAStruct& c, float u, float vv)
{
    RwIm2DVertexSetScreenX(v, Scale2DX(x));
    RwIm2DVertexSetScreenY(v, Scale2DY(y));
    RwIm2DVertexSetScreenZ(v, RwIm2DGetNearScreenZ());
    // A reciprocal depth of 1 at each vertex, matched by the 1.0 passed with u and v, keeps
    // texture mapping flat, without perspective.
    RwIm2DVertexSetRecipCameraZ(v, 1.0f);
    // Masking wraps instead of saturating: 256 becomes 0, not 255.
    RwIm2DVertexSetIntRGBA(v, c.r & 255, c.g & 255, c.b & 255, c.a & 255);
    RwIm2DVertexSetU(v, u, 1.0f);
    RwIm2DVertexSetV(v, vv, 1.0f);
}

void RenderLine(float x1, float y1, float x2, float y2, RGBAStruct* colour)
{
    // Clamping the ends of a slanted line would change its slope, so just vertical and horizontal
    // lines are clipped.
    if (OrthoClipOn && (x1 == x2 || y1 == y2)) {
        float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
        if (minX > OrthoClipRXf || maxX < OrthoClipLXf || minY > OrthoClipBYf || maxY < OrthoClipTYf)
            return;
        // At least the low edge, then at most the high edge (well defined for any rectangle).
        if (x1 == x2) {
            // A vertical line from 0.1 to 0.9 against a clip of 0.25 to 0.75 becomes 0.25 to 0.75;
            // its x already passed the rejection test above.
            y1 = std::min(std::max(y1, OrthoClipTYf), OrthoClipBYf);
            y2 = std::min(std::max(y2, OrthoClipTYf), OrthoClipBYf);
        }
        if (y1 == y2) {
            x1 = std::min(std::max(x1, OrthoClipLXf), OrthoClipRXf);
            x2 = std::min(std::max(x2, OrthoClipLXf), OrthoClipRXf);
        }
    }
    // A null colour means opaque black here, but opaque white in RenderQuad.
    RGBAStruct c = colour ? *colour : RGBAStruct{0, 0, 0, 255};
    RwIm2DVertex v[2];
    SetVertex(&v[0], x1, y1, c, 0.0f, 0.0f);
    SetVertex(&v[1], x2, y2, c, 0.0f, 0.0f);
    // Without this the line would be textured with whatever raster the previous draw left set.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwIm2DRenderLine(v, 2, 0, 1);
}

static void QuadStates(RwTexture* texture)
{
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(FALSE));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture ? RwTextureGetRaster(texture) : nullptr);
    RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void*>(rwSHADEMODEGOURAUD));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(TRUE));
    // Callers may pass mirrored corners, which reverses the winding; with culling on, such a quad
    // would vanish.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
}

static void DrawCorners(const float xs[4], const float ys[4], const RGBAStruct col[4], const float uv[4][2])
{
    RwIm2DVertex corner[4];
    for (int i = 0; i < 4; i++)
        SetVertex(&corner[i], xs[i], ys[i], col[i], uv[i][0], uv[i][1]);
    // (top-left, bottom-left, bottom-right) and (top-left, bottom-right, top-right).
    RwIm2DVertex tri[6] = {corner[0], corner[2], corner[3], corner[0], corner[3], corner[1]};
    RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, tri, 6);
}

void RenderQuad(RwTexture* texture, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                RGBAStruct* colour1, RGBAStruct* colour2, int mode)
{
    if (OrthoClipOn && x0 == x2 && x1 == x3 && y0 == y1 && y2 == y3) {
        if (x0 > OrthoClipRXf || x1 < OrthoClipLXf || y0 > OrthoClipBYf || y2 < OrthoClipTYf)
            return;
        // Both corners of an edge move together, so the quad stays an upright rectangle.
        x0 = x2 = std::max(x0, OrthoClipLXf);
        x1 = x3 = std::min(x1, OrthoClipRXf);
        y0 = y1 = std::max(y0, OrthoClipTYf);
        y2 = y3 = std::min(y2, OrthoClipBYf);
    }
    QuadStates(texture);

    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    RGBAStruct c1 = colour1 ? *colour1 : RGBAStruct{255, 255, 255, 255};
    RGBAStruct col[4] = {c1, c1, c1, c1};
    if (colour2) {
        RGBAStruct c2 = *colour2;
        // Integer average, rounded down: 255 and 0 give 127.
        RGBAStruct mid = {(c1.r + c2.r) / 2, (c1.g + c2.g) / 2, (c1.b + c2.b) / 2, (c1.a + c2.a) / 2};
        // The mode picks the gradient's direction from colour1 to colour2: 0 runs top to bottom, 1
        // left to right, 2 top-left to bottom-right, 3 top-right to bottom-left. Other values
        // leave the quad in plain colour1.
        switch (mode) {
        case 0:
            col[2] = col[3] = c2;
            break;
        case 1:
            col[1] = col[3] = c2;
            break;
        case 2:
            col[1] = col[2] = mid;
            col[3] = c2;
            break;
        case 3:
            col[0] = col[3] = mid;
            col[2] = c2;
            break;
        default:
            break;
        }
    }
    // Each row turns the texture a further quarter clockwise: in row 1 the texture's top-left (0,
    // 0) lands on the quad's top-right corner.
    static const float kUV[4][4][2] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
        {{1, 1}, {0, 1}, {1, 0}, {0, 0}},
        {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
    };
    // Clamping keeps the table index valid, so mode 7 uses row 3 and -1 uses row 0.
    int turn = texture ? std::clamp(mode, 0, 3) : 0;
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    DrawCorners(xs, ys, col, kUV[turn]);
}

void RenderQuadCorners(RwTexture* texture, float left, float top, float right, float bottom,
                       const RGBAStruct colours[4])
{
    if (OrthoClipOn) {
        if (left > OrthoClipRXf || right < OrthoClipLXf || top > OrthoClipBYf || bottom < OrthoClipTYf)
            return;
        left = std::max(left, OrthoClipLXf);
        right = std::min(right, OrthoClipRXf);
        top = std::max(top, OrthoClipTYf);
        bottom = std::min(bottom, OrthoClipBYf);
    }
    QuadStates(texture);
    static const float kUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const float xs[4] = {left, right, left, right}, ys[4] = {top, top, bottom, bottom};
    DrawCorners(xs, ys, colours, kUV);
}

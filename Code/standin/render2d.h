// Stand-in for the 2-D drawing module (normalised screen coordinates): the colour record, the
// conversions and the quad the menus draw with. Tests read the quads drawn since the last clear.
#pragma once
#include <vector>

struct RwTexture;

struct RGBAStruct {
    int r, g, b, a;
};

float Scale2DX(float x);
float Scale2DY(float y);
float SourcePixelToFloatX(int x);
float SourcePixelToFloatY(int y);
// Corners top-left, top-right, bottom-left, bottom-right; colour1 NULL: white; colour2 NULL: no
// gradient; mode: gradient direction and texture turn.
void RenderQuad(RwTexture* texture, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                RGBAStruct* colour1, RGBAStruct* colour2, int mode);

struct StandinQuad {
    RwTexture* texture;
    float x[4], y[4];
    RGBAStruct corner[4];  // the corner colours after the gradient
    int mode;
};
std::vector<StandinQuad>& StandinQuads();

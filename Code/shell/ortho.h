// 2-D drawing in normalised screen coordinates (0..1 from the left and top edges): the
// conversions, a line and a four-cornered quad with optional texture and gradient, and one
// optional clip rectangle.
#pragma once
#include "rwcore.h"

// A colour as four ints 0..255 (only the low 8 bits are used).
struct RGBAStruct {
    int r, g, b, a;
};

extern int OrthoClipOn;
extern float OrthoClipLXf, OrthoClipTYf, OrthoClipRXf, OrthoClipBYf;

float Scale2DX(float x);
float Scale2DY(float y);
float SourcePixelToFloatX(int x);
float SourcePixelToFloatY(int y);
float MachinePixelToFloatX(int x);
float MachinePixelToFloatY(int y);
float FloatXToFloatY(float x);
float FloatYToFloatX(float y);

void RenderLine(float x1, float y1, float x2, float y2, RGBAStruct* colour);
// Corners: top-left (x0, y0), top-right (x1, y1), bottom-left (x2, y2), bottom-right (x3, y3).
void RenderQuad(RwTexture* texture, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                RGBAStruct* colour1, RGBAStruct* colour2, int mode);
// An upright rectangle with its own colour at each corner, in the order top-left, top-right,
// bottom-left, bottom-right (NULL texture: untextured).
void RenderQuadCorners(RwTexture* texture, float left, float top, float right, float bottom,
                       const RGBAStruct colours[4]);
void RenderSetOrthoClip(float left, float top, float right, float bottom);
void RenderEndOrthoClip();

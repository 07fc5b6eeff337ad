// Stand-in for the pin window: no close-up camera; the inset is its frame over a dark picture.
#include "match/scene.h"
#include "shell/ortho.h"
#include "standin/standin.h"
#include "standin/trace.h"

// Draws the inset as two quads that slide in together from the right. There is no camera behind
// it, so initialising returns null and the pointer stays null.
RwCamera* PinWindowCamera = nullptr;

RwCamera* PinWindowInitialize()
{
    StandinTrace("PinWindowInitialize");
    return nullptr;
}

void PinWindowDestroy() { StandinTrace("PinWindowDestroy"); }

void PinWindowUpdate() { StandinTrace("PinWindowUpdate"); }

void PinWindowShow(float t)
{
    // Slides linearly with t: source pixel 650 at t = 0, 551 at 0.5 and 452 at 1.
    const float left = SourcePixelToFloatX(650) + t * (SourcePixelToFloatX(452) - SourcePixelToFloatX(650));
    // Subtracting two conversions gives the width of one source pixel without any constant offset.
    const float px = SourcePixelToFloatX(1) - SourcePixelToFloatX(0);
    const RGBAStruct white[4] = {
        {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    const RGBAStruct dark[4] = {{20, 28, 48, 255}, {20, 28, 48, 255}, {8, 10, 20, 255}, {8, 10, 20, 255}};
    // Drawn first so that the frame, 8 to 10 pixels larger on each side, covers its edges.
    RenderQuadCorners(nullptr, left, SourcePixelToFloatY(30), left + 148.0f * px, SourcePixelToFloatY(171), dark);
    RenderQuadCorners(PCCircle, left - 10.0f * px, SourcePixelToFloatY(22), left + 157.0f * px,
                      SourcePixelToFloatY(179), white);
}

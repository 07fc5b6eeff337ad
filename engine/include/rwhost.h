// Host extensions of the engine: which render backend draws, the recording backend's log, and
// the picture read-back used for screenshots. See docs/engine.md.
#pragma once
#include "rwcore.h"

enum RwBackendType {
    rwBACKENDNONE = 0,
    rwBACKENDGL,     // OpenGL 3.3 core on the context made by the video layer
    rwBACKENDTRACE,  // records every camera, clear, state and draw; draws no pixels
};
// Chooses the backend used by the next RwEngineStart (default: GL, falling back to the
// recording backend when the video layer has no GL context). Returns FALSE once started.
RwBool RwEngineSetBackend(RwBackendType type);
RwBackendType RwEngineGetBackend();

// Recording backend log: one record per event, in order.
enum RwTraceKind {
    rwTRACECAMERABEGIN = 1,  // object = camera; matrix = its frame's world matrix (latched)
    rwTRACECAMERAEND,        // object = camera
    rwTRACECLEAR,            // object = camera; value = clear mode; colour; rect = window cleared
    rwTRACESHOW,             // object = camera (the picture presented)
    rwTRACESTATE,            // state = render state; value = its value (pointer states: 0 / 1)
    rwTRACEIM2D,             // an immediate 2-D primitive
    rwTRACEIM3D,             // an immediate 3-D primitive
    rwTRACEATOMIC,           // object = atomic; matrix = its world matrix; name = first texture
    rwTRACEWORLD,            // object = world (begin of a world render)
    rwTRACERASTER,           // a 2-D raster draw (RwRasterRender*); rect = destination
};
struct RwTraceRecord {
    RwTraceKind kind;
    const void* object;
    const RwCamera* camera;  // current camera (NULL outside an update)
    RwInt32 state;           // RwRenderState for state records
    RwInt64 value;
    RwInt32 primType;  // RwPrimitiveType of draws
    RwInt32 numVertices;
    RwInt32 numIndices;
    const RwRaster* raster;  // texture raster bound at a draw
    const RwRaster* target;  // raster drawn into (the camera raster or a sub-raster)
    RwRect rect;
    RwRGBA colour;  // clear colour, or the first vertex's colour of a draw
    RwMatrix matrix;
    RwV3d firstVertex;  // first vertex position (2-D: screen x, y, z)
    RwChar name[32];    // texture name at a draw, if the raster belongs to a texture
    // Immediate draws: the first rwTRACEMAXVERTICES vertices as drawn (after indexing).
    RwInt32 numLogged;
    RwV3d pos[8];
    RwTexCoords uv[8];
    RwRGBA rgba[8];
};
#define rwTRACEMAXVERTICES 8
// The records since the last clear; count receives their number.
const RwTraceRecord* RwTraceGetRecords(RwInt32* count);
void RwTraceClear();
// One line of text for a record (for failure messages and diagnostics).
const RwChar* RwTraceFormat(const RwTraceRecord* record, RwChar* buffer, RwInt32 size);

// Reads the last presented 640 x 480 picture as RGBA, top-down rows. FALSE when none.
RwBool RwEngineReadPresented(RwUInt8* rgba, RwInt32 width, RwInt32 height);
// Reads a raster's pixels as RGBA, top-down rows (camera and camera-texture rasters are read
// back from the backend; texture rasters from their pixels).
RwBool RwRasterReadPixels(RwRaster* raster, RwUInt8* rgba);

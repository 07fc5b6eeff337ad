// OpenGL 3.3 core backend (libepoxy) on the context the video layer made current.
//
// Every render target keeps its rows top-down in memory: clip-space y is flipped (see
// _rwCameraGetClipMatrix and the 2-D path below), so row 0 is the top of the picture in camera
// rasters, camera textures and texture uploads alike, glReadPixels returns top-down rows, and
// only the final blit to the window flips. The flip mirrors the winding, so the face that is
// counter-clockwise on screen is GL's clockwise.
#include "core/rwinternal.h"
#include "vi/vi.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

struct GLRaster {
    GLuint tex = 0;
    GLuint fbo = 0;
    GLuint depth = 0;  // renderbuffer (depth rasters)
    RwInt32 uploaded = -1;
};

struct Vertex {
    float x, y, z;
    RwUInt8 rgba[4];
    float u, v;
};

GLuint sVao, sVbo, sEbo;
RwRaster* sShown = nullptr;
RwRaster* sBoundTarget = nullptr;
std::vector<Vertex> sScratch;

// One program per variant (kVariant* bits), each with only the code its draws need; the
// arithmetic of each step is the same in every variant.
enum : unsigned { kVariant3D = 1, kVariantTextured = 2, kVariantAlphaTest = 4, kVariantFog = 8, kNumVariants = 16 };

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUV;
uniform mat4 uMVP;
uniform vec2 uViewport;
uniform vec4 uViewZ;
out vec4 vColour;
out vec2 vUV;
out float vDepth;
void main() {
#if MODE3D
    gl_Position = uMVP * vec4(aPos, 1.0);
    vDepth = dot(uViewZ, vec4(aPos, 1.0));
#else
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, aPos.y / uViewport.y * 2.0 - 1.0, aPos.z * 2.0 - 1.0, 1.0);
    vDepth = 0.0;
#endif
    vColour = aColour;
    vUV = aUV;
})";

const char* kFragment = R"(
in vec4 vColour;
in vec2 vUV;
in float vDepth;
uniform sampler2D uTexture;
uniform float uAlphaRef;
uniform vec2 uFogRange;
uniform vec3 uFogColor;
out vec4 fragColour;
void main() {
    vec4 c = vColour;
#if TEXTURED
    c *= texture(uTexture, vUV);
#endif
#if ALPHATEST
    if (!(c.a > uAlphaRef))
        discard;
#endif
#if FOG
    float f = clamp((vDepth - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
    c.rgb = mix(c.rgb, uFogColor, f);
#endif
    fragColour = c;
})";

struct Program {
    GLuint id = 0;
    GLint mvp = -1, viewport = -1, viewZ = -1, alphaRef = -1, fogRange = -1, fogColor = -1;
};
Program sPrograms[kNumVariants];
unsigned sVariant = kNumVariants;  // the program in use (none yet)

GLRaster* Data(RwRaster* r)
{
    RwRaster* top = _rwRasterTop(r);
    if (!top->backendData)
        top->backendData = new GLRaster();
    return static_cast<GLRaster*>(top->backendData);
}

GLuint Compile(GLenum type, const char* header, const char* src)
{
    GLuint s = glCreateShader(type);
    const char* parts[2] = {header, src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "GL shader: %s\n", log);
    }
    return s;
}

bool BuildProgram(unsigned variant, Program* p)
{
    char header[160];
    std::snprintf(header, sizeof header,
                  "#version 330 core\n#define MODE3D %d\n#define TEXTURED %d\n#define ALPHATEST %d\n#define FOG %d\n",
                  (variant & kVariant3D) ? 1 : 0, (variant & kVariantTextured) ? 1 : 0,
                  (variant & kVariantAlphaTest) ? 1 : 0, (variant & kVariantFog) ? 1 : 0);
    GLuint vs = Compile(GL_VERTEX_SHADER, header, kVertex), fs = Compile(GL_FRAGMENT_SHADER, header, kFragment);
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(id);
        return false;
    }
    p->id = id;
    p->mvp = glGetUniformLocation(id, "uMVP");
    p->viewport = glGetUniformLocation(id, "uViewport");
    p->viewZ = glGetUniformLocation(id, "uViewZ");
    p->alphaRef = glGetUniformLocation(id, "uAlphaRef");
    p->fogRange = glGetUniformLocation(id, "uFogRange");
    p->fogColor = glGetUniformLocation(id, "uFogColor");
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "uTexture"), 0);
    sVariant = variant;
    return true;
}

// Makes the variant's program current (built on first use); its uniform locations follow.
const Program& UseProgram(unsigned variant)
{
    Program& p = sPrograms[variant];
    if (!p.id)
        BuildProgram(variant, &p);
    if (sVariant != variant) {
        glUseProgram(p.id);
        sVariant = variant;
    }
    return p;
}

void EnsureTexture(RwRaster* top, GLRaster* g)
{
    if (!g->tex) {
        glGenTextures(1, &g->tex);
        glBindTexture(GL_TEXTURE_2D, g->tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, top->width > 0 ? top->width : 1, top->height > 0 ? top->height : 1, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

void Upload(RwRaster* r)
{
    RwRaster* top = _rwRasterTop(r);
    GLRaster* g = Data(top);
    EnsureTexture(top, g);
    if (top->pixels && top->width > 0 && top->height > 0 && g->uploaded != top->generation) {
        glBindTexture(GL_TEXTURE_2D, g->tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, top->width, top->height, GL_RGBA, GL_UNSIGNED_BYTE, top->pixels);
        if ((top->format & rwRASTERFORMATAUTOMIPMAP) && (top->format & rwRASTERFORMATMIPMAP))
            glGenerateMipmap(GL_TEXTURE_2D);
        g->uploaded = top->generation;
    }
    top->dirty = FALSE;
}

void EnsureTarget(RwRaster* top, GLRaster* g)
{
    EnsureTexture(top, g);
    if (!g->fbo) {
        glGenFramebuffers(1, &g->fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->tex, 0);
    }
}

// Binds the raster's framebuffer (and the depth raster) with the viewport on its window.
void BindTarget(RwRaster* r, RwRaster* z)
{
    RwRaster* top = _rwRasterTop(r);
    GLRaster* g = Data(top);
    EnsureTarget(top, g);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    GLuint depth = 0;
    if (z) {
        RwRaster* zt = _rwRasterTop(z);
        GLRaster* zg = Data(zt);
        if (zg->depth && zt->width == top->width && zt->height == top->height)
            depth = zg->depth;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(r->x, r->y, r->width, r->height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r->x, r->y, r->width, r->height);
    sBoundTarget = r;
}

GLenum Blend(RwBlendFunction f)
{
    switch (f) {
    case rwBLENDZERO:
        return GL_ZERO;
    case rwBLENDONE:
        return GL_ONE;
    case rwBLENDSRCCOLOR:
        return GL_SRC_COLOR;
    case rwBLENDINVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case rwBLENDSRCALPHA:
        return GL_SRC_ALPHA;
    case rwBLENDINVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case rwBLENDDESTALPHA:
        return GL_DST_ALPHA;
    case rwBLENDINVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case rwBLENDDESTCOLOR:
        return GL_DST_COLOR;
    case rwBLENDINVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case rwBLENDSRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLint Wrap(RwTextureAddressMode a)
{
    switch (a) {
    case rwTEXTUREADDRESSMIRROR:
        return GL_MIRRORED_REPEAT;
    case rwTEXTUREADDRESSCLAMP:
        return GL_CLAMP_TO_EDGE;
    case rwTEXTUREADDRESSBORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Sets the GL state and the program for a draw; returns the program (its uniforms set here).
const Program& ApplyStates(const rwRenderStates* s, bool textured, bool is3D, bool upload = true)
{
    if (s->vertexAlpha) {
        glEnable(GL_BLEND);
        glBlendFunc(Blend(s->srcBlend), Blend(s->destBlend));
    } else {
        glDisable(GL_BLEND);
    }
    if (s->zTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(s->zWrite ? GL_TRUE : GL_FALSE);
    if (s->cullMode == rwCULLMODECULLBACK || s->cullMode == rwCULLMODECULLFRONT) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(s->cullMode == rwCULLMODECULLBACK ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    RwRaster* tex = textured ? s->textureRaster : nullptr;
    if (tex) {
        RwRaster* top = _rwRasterTop(tex);
        GLRaster* g = Data(top);
        if ((top->type & rwRASTERTYPEMASK) == rwRASTERTYPECAMERATEXTURE ||
            (top->type & rwRASTERTYPEMASK) == rwRASTERTYPECAMERA)
            EnsureTarget(top, g);
        if (upload && top->pixels && g->uploaded != top->generation)
            Upload(top);
        EnsureTexture(top, g);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g->tex);
        bool mip = (top->format & rwRASTERFORMATMIPMAP) && (top->format & rwRASTERFORMATAUTOMIPMAP);
        GLint mag = GL_LINEAR, min = GL_LINEAR;
        switch (s->filter) {
        case rwFILTERNEAREST:
            mag = min = GL_NEAREST;
            break;
        case rwFILTERMIPNEAREST:
            mag = GL_NEAREST;
            min = mip ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            break;
        case rwFILTERMIPLINEAR:
            mag = GL_NEAREST;
            min = mip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
            break;
        case rwFILTERLINEARMIPNEAREST:
            min = mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            break;
        case rwFILTERLINEARMIPLINEAR:
            min = mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            break;
        default:
            break;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(s->addressU));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(s->addressV));
    }
    bool alphaTest = s->vertexAlpha && s->alphaTest != rwALPHATESTFUNCTIONALWAYS;
    RwCamera* cam = _rwCurrentCamera();
    bool fog = is3D && s->fog && cam;
    const Program& p = UseProgram((is3D ? kVariant3D : 0u) | (tex ? kVariantTextured : 0u) |
                                  (alphaTest ? kVariantAlphaTest : 0u) | (fog ? kVariantFog : 0u));
    if (alphaTest)
        glUniform1f(p.alphaRef, static_cast<float>(s->alphaRef) / 255.0f);
    if (fog) {
        glUniform2f(p.fogRange, cam->fogPlane, cam->latchedFar);
        glUniform3f(p.fogColor, ((s->fogColor >> 16) & 255) / 255.0f, ((s->fogColor >> 8) & 255) / 255.0f,
                    (s->fogColor & 255) / 255.0f);
    }
    return p;
}

GLenum Prim(RwPrimitiveType t)
{
    switch (t) {
    case rwPRIMTYPELINELIST:
        return GL_LINES;
    case rwPRIMTYPEPOLYLINE:
        return GL_LINE_STRIP;
    case rwPRIMTYPETRILIST:
        return GL_TRIANGLES;
    case rwPRIMTYPETRISTRIP:
        return GL_TRIANGLE_STRIP;
    case rwPRIMTYPETRIFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_POINTS;
    }
}

void Unpack(RwUInt32 c, RwUInt8 out[4])
{
    out[0] = static_cast<RwUInt8>(c >> 16);
    out[1] = static_cast<RwUInt8>(c >> 8);
    out[2] = static_cast<RwUInt8>(c);
    out[3] = static_cast<RwUInt8>(c >> 24);
}

void Submit(RwPrimitiveType t, const RwImVertexIndex* idx, RwInt32 ni)
{
    glBindVertexArray(sVao);
    glBindBuffer(GL_ARRAY_BUFFER, sVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sScratch.size() * sizeof(Vertex)), sScratch.data(),
                 GL_STREAM_DRAW);
    if (idx) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sEbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ni * sizeof(RwImVertexIndex)), idx,
                     GL_STREAM_DRAW);
        glDrawElements(Prim(t), ni, GL_UNSIGNED_SHORT, nullptr);
    } else {
        glDrawArrays(Prim(t), 0, static_cast<GLsizei>(sScratch.size()));
    }
}

// A ring of buffers written front to back, kept from draw to draw: each write lands after the
// last one without waiting for the draws that read earlier parts. When a buffer is full a fence
// marks its last draw and writing moves on to the next buffer, after that buffer's own fence
// (from its previous turn) has passed. Storage is allocated only to grow (a write larger than
// half a buffer), so in steady use nothing is allocated or freed.
enum { kStreamRing = 4 };

struct StreamBuffer {
    GLenum target = 0;
    GLuint names[kStreamRing] = {};
    GLsync fences[kStreamRing] = {};
    size_t minimum = 0;  // the least capacity
    size_t capacity = 0;
    size_t offset = 0;
    int current = 0;
};

StreamBuffer sStreamVerts, sStreamIndices;
GLuint sStreamVao;

// Waits (at most a second) for buffer k's last draws; if they have not finished by then (or the
// wait fails) the buffer gets fresh storage, and the draws keep the old one.
void StreamWaitFence(StreamBuffer& b, int k)
{
    if (!b.fences[k])
        return;
    const GLenum r = glClientWaitSync(b.fences[k], GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
    glDeleteSync(b.fences[k]);
    b.fences[k] = nullptr;
    if (r != GL_ALREADY_SIGNALED && r != GL_CONDITION_SATISFIED) {
        glBindBuffer(b.target, b.names[k]);
        glBufferData(b.target, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_STREAM_DRAW);
    }
}

void StreamOpen(StreamBuffer& b, GLenum target, size_t minimum)
{
    b = StreamBuffer();
    b.target = target;
    b.minimum = minimum;
    glGenBuffers(kStreamRing, b.names);
}

void StreamClose(StreamBuffer& b)
{
    for (GLsync& f : b.fences)
        if (f) {
            glDeleteSync(f);
            f = nullptr;
        }
    glDeleteBuffers(kStreamRing, b.names);
}

// Copies size bytes to the buffer (left bound) at a multiple of align; returns that offset.
size_t StreamWrite(StreamBuffer& b, const void* data, size_t size, size_t align)
{
    size_t at = (b.offset + align - 1) / align * align;
    if (size * 2 > b.capacity) {
        size_t grown = b.capacity * 2 > b.minimum ? b.capacity * 2 : b.minimum;
        b.capacity = grown > size * 2 ? grown : size * 2;
        for (int k = 0; k < kStreamRing; k++) {
            StreamWaitFence(b, k);
            glBindBuffer(b.target, b.names[k]);
            glBufferData(b.target, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_STREAM_DRAW);
        }
        b.current = 0;
        at = 0;
    } else if (at + size > b.capacity) {
        b.fences[b.current] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        b.current = (b.current + 1) % kStreamRing;
        StreamWaitFence(b, b.current);
        at = 0;
    }
    glBindBuffer(b.target, b.names[b.current]);
    if (size > 0) {
        void* p = glMapBufferRange(b.target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size),
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (p) {
            std::memcpy(p, data, size);
            glUnmapBuffer(b.target);
        } else {
            glBufferSubData(b.target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size), data);
        }
    }
    b.offset = at + size;
    return at;
}

// Draws vertices (and indices, 16- or 32-bit) from the stream buffers.
void StreamDraw(GLenum mode, const Vertex* v, size_t n, const void* idx, size_t ni, GLenum indexType)
{
    glBindVertexArray(sStreamVao);
    const size_t at = StreamWrite(sStreamVerts, v, n * sizeof(Vertex), sizeof(Vertex));
    // Offsets into the bound buffer, passed as GL takes them (never arithmetic on a null pointer).
    auto offset = [at](size_t field) { return reinterpret_cast<const void*>(at + field); };
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), offset(offsetof(Vertex, rgba)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, u)));
    if (idx) {
        const size_t size = indexType == GL_UNSIGNED_INT ? sizeof(GLuint) : sizeof(GLushort);
        const size_t iat = StreamWrite(sStreamIndices, idx, ni * size, size);
        glDrawElements(mode, static_cast<GLsizei>(ni), indexType, reinterpret_cast<const void*>(iat));
    } else {
        glDrawArrays(mode, 0, static_cast<GLsizei>(n));
    }
}

// --- 2-D batches -----------------------------------------------------------------------------
// Consecutive 2-D draws into the same target with the same primitive kind, texture (and its
// pixels) and render states go out as one draw. Strips, fans and polylines are joined with
// the restart index, so every primitive keeps its own vertices in its own order and the
// pixels are those of separate draws. Anything else the backend does draws the batch first.

const GLuint kRestartIndex = 0xffffffffu;

struct Batch2D {
    GLenum mode = 0;
    RwCamera* camera = nullptr;
    RwRaster* target = nullptr;
    RwRaster* texture = nullptr;  // top raster
    RwInt32 generation = 0;
    rwRenderStates states = {};
};

Batch2D sBatch;
std::vector<Vertex> sBatchVerts;
std::vector<GLuint> sBatchIndices;  // only once a draw of the batch needs them
bool sBatchIndexed = false;

bool Joined(GLenum mode) { return mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN || mode == GL_LINE_STRIP; }

// The states ApplyStates reads for a 2-D draw.
bool Same2DStates(const rwRenderStates& a, const rwRenderStates& b)
{
    if (a.textureRaster != b.textureRaster || a.vertexAlpha != b.vertexAlpha || a.zTest != b.zTest ||
        a.zWrite != b.zWrite || a.cullMode != b.cullMode || a.alphaTest != b.alphaTest || a.alphaRef != b.alphaRef)
        return false;
    if (a.vertexAlpha && (a.srcBlend != b.srcBlend || a.destBlend != b.destBlend))
        return false;
    if (a.textureRaster && (a.filter != b.filter || a.addressU != b.addressU || a.addressV != b.addressV))
        return false;
    return true;
}

void FlushBatch()
{
    if (sBatchVerts.empty())
        return;
    RwCamera* c = sBatch.camera;
    // The texture went up when the batch began; newer pixels belong to later draws.
    const Program& p = ApplyStates(&sBatch.states, true, false, false);
    glUniform2f(p.viewport, static_cast<float>(c->frameBuffer->width), static_cast<float>(c->frameBuffer->height));
    if (Joined(sBatch.mode)) {
        glEnable(GL_PRIMITIVE_RESTART);
        glPrimitiveRestartIndex(kRestartIndex);
    }
    StreamDraw(sBatch.mode, sBatchVerts.data(), sBatchVerts.size(), sBatchIndexed ? sBatchIndices.data() : nullptr,
               sBatchIndices.size(), GL_UNSIGNED_INT);
    if (Joined(sBatch.mode))
        glDisable(GL_PRIMITIVE_RESTART);
    sBatchVerts.clear();
    sBatchIndices.clear();
    sBatchIndexed = false;
}

// --- backend entry points ------------------------------------------------------------------------

RwBool Open()
{
    if (epoxy_gl_version() < 33)
        return FALSE;
#if defined(__GLIBC__)
    // Mesa's software renderer takes a block of a few hundred kilobytes from malloc for the
    // vertices of every draw and frees it after. glibc would map such blocks fresh (or trim
    // them off the heap) each time, so every draw paid its pages again in page faults; kept in
    // the heap they are reused.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    for (Program& p : sPrograms)
        p = Program();
    sVariant = kNumVariants;
    // The variant every 3-D draw without texture or fog uses; a failure here means no GL 3.3.
    if (!BuildProgram(kVariant3D, &sPrograms[kVariant3D]))
        return FALSE;
    glGenVertexArrays(1, &sVao);
    glGenBuffers(1, &sVbo);
    glGenBuffers(1, &sEbo);
    glBindVertexArray(sVao);
    glBindBuffer(GL_ARRAY_BUFFER, sVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glGenVertexArrays(1, &sStreamVao);
    StreamOpen(sStreamVerts, GL_ARRAY_BUFFER, 2u << 20);
    StreamOpen(sStreamIndices, GL_ELEMENT_ARRAY_BUFFER, 1u << 20);
    glBindVertexArray(sStreamVao);
    for (GLuint a = 0; a < 3; a++)
        glEnableVertexAttribArray(a);
    sShown = nullptr;
    sBatchVerts.clear();
    sBatchIndices.clear();
    sBatchIndexed = false;
    return TRUE;
}

void Close()
{
    sBatchVerts.clear();
    sBatchIndices.clear();
    sBatchIndexed = false;
    StreamClose(sStreamVerts);
    StreamClose(sStreamIndices);
    glDeleteVertexArrays(1, &sStreamVao);
    glDeleteBuffers(1, &sVbo);
    glDeleteBuffers(1, &sEbo);
    glDeleteVertexArrays(1, &sVao);
    for (Program& p : sPrograms)
        if (p.id)
            glDeleteProgram(p.id);
    sShown = nullptr;
    sBoundTarget = nullptr;
}

void RasterCreate(RwRaster* r)
{
    if ((r->type & rwRASTERTYPEMASK) == rwRASTERTYPEZBUFFER && r->width > 0 && r->height > 0) {
        GLRaster* g = Data(r);
        glGenRenderbuffers(1, &g->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, r->width, r->height);
    }
}

void RasterDestroy(RwRaster* r)
{
    FlushBatch();
    if (sShown == r)
        sShown = nullptr;
    if (sBoundTarget && _rwRasterTop(sBoundTarget) == r)
        sBoundTarget = nullptr;
    GLRaster* g = static_cast<GLRaster*>(r->backendData);
    if (!g)
        return;
    if (g->fbo)
        glDeleteFramebuffers(1, &g->fbo);
    if (g->tex)
        glDeleteTextures(1, &g->tex);
    if (g->depth)
        glDeleteRenderbuffers(1, &g->depth);
    delete g;
    r->backendData = nullptr;
}

void RasterUpload(RwRaster* r)
{
    FlushBatch();
    Upload(r);
}

RwBool RasterRead(RwRaster* r, RwUInt8* rgba)
{
    FlushBatch();
    RwRaster* top = _rwRasterTop(r);
    GLRaster* g = Data(top);
    if ((top->type & rwRASTERTYPEMASK) == rwRASTERTYPEZBUFFER)
        return FALSE;
    EnsureTarget(top, g);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r->x, r->y, r->width, r->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (sBoundTarget) {
        RwRaster* t = sBoundTarget;
        sBoundTarget = nullptr;
        RwCamera* c = _rwCurrentCamera();
        BindTarget(t, c ? c->zBuffer : nullptr);
    }
    return glGetError() == GL_NO_ERROR;
}

void CameraBegin(RwCamera* c)
{
    FlushBatch();
    BindTarget(c->frameBuffer, c->zBuffer);
}

void CameraEnd(RwCamera*)
{
    FlushBatch();
    sBoundTarget = nullptr;
}

void CameraClear(RwCamera* c, const RwRGBA* col, RwInt32 mode)
{
    FlushBatch();
    RwRaster* prev = sBoundTarget;
    BindTarget(c->frameBuffer, c->zBuffer);
    GLbitfield bits = 0;
    if (mode & rwCAMERACLEARIMAGE) {
        glClearColor(col->red / 255.0f, col->green / 255.0f, col->blue / 255.0f, col->alpha / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (mode & (rwCAMERACLEARZ | rwCAMERACLEARSTENCIL)) {
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClearStencil(0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits)
        glClear(bits);
    RwCamera* cur = _rwCurrentCamera();
    if (prev && cur)
        BindTarget(cur->frameBuffer, cur->zBuffer);
}

void CameraShow(RwCamera* c)
{
    FlushBatch();
    RwRaster* top = _rwRasterTop(c->frameBuffer);
    GLRaster* g = Data(top);
    EnsureTarget(top, g);
    sShown = top;
    int x, y, w, h;
    if (VIHostGetPresentRect(top->width, top->height, &x, &y, &w, &h)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, x * 2 + w, y * 2 + h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Rows are top-down in the target; the window's origin is bottom-left.
        glBlitFramebuffer(0, 0, top->width, top->height, x, y + h, x + w, y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        glFinish();  // headless: each shown frame is complete before the next starts
    }
    VIHostSwap();
    sBoundTarget = nullptr;
}

void Draw2D(RwPrimitiveType t, const RwIm2DVertex* v, RwInt32 n, const RwImVertexIndex* idx, RwInt32 ni)
{
    RwCamera* c = _rwCurrentCamera();
    if (!c)
        return;
    if (!sBoundTarget) {
        FlushBatch();
        BindTarget(c->frameBuffer, c->zBuffer);
    }
    const rwRenderStates* states = _rwRenderStatesGet();
    RwRaster* tex = states->textureRaster ? _rwRasterTop(states->textureRaster) : nullptr;
    const GLenum mode = Prim(t);
    if (!sBatchVerts.empty() &&
        (mode != sBatch.mode || c != sBatch.camera || sBoundTarget != sBatch.target || tex != sBatch.texture ||
         (tex && tex->generation != sBatch.generation) || !Same2DStates(*states, sBatch.states)))
        FlushBatch();
    if (sBatchVerts.empty()) {
        sBatch.mode = mode;
        sBatch.camera = c;
        sBatch.target = sBoundTarget;
        sBatch.texture = tex;
        sBatch.generation = tex ? tex->generation : 0;
        sBatch.states = *states;
        if (tex) {
            // The pixels as they are now, whatever the CPU copy holds by the time the batch goes.
            GLRaster* g = Data(tex);
            const RwInt32 type = tex->type & rwRASTERTYPEMASK;
            if (type == rwRASTERTYPECAMERATEXTURE || type == rwRASTERTYPECAMERA)
                EnsureTarget(tex, g);
            if (tex->pixels && g->uploaded != tex->generation)
                Upload(tex);
        }
    }
    const GLuint base = static_cast<GLuint>(sBatchVerts.size());
    // Lists of draws without indices go out as they are; indices start with the first draw
    // that needs them (its own, or a join), numbering the vertices gathered before it.
    if (!sBatchIndexed && (idx || Joined(mode))) {
        sBatchIndices.resize(base);
        for (GLuint i = 0; i < base; i++)
            sBatchIndices[i] = i;
        sBatchIndexed = true;
    }
    if (base > 0 && Joined(mode))
        sBatchIndices.push_back(kRestartIndex);
    sBatchVerts.resize(base + static_cast<size_t>(n));
    Vertex* out = sBatchVerts.data() + base;
    for (RwInt32 i = 0; i < n; i++) {
        Vertex& o = out[i];
        o.x = v[i].x;
        o.y = v[i].y;
        o.z = v[i].z;
        Unpack(v[i].emissiveColor, o.rgba);
        o.u = v[i].u;
        o.v = v[i].v;
    }
    if (!sBatchIndexed)
        return;
    const size_t first = sBatchIndices.size();
    if (idx) {
        sBatchIndices.resize(first + static_cast<size_t>(ni));
        for (RwInt32 i = 0; i < ni; i++)
            sBatchIndices[first + static_cast<size_t>(i)] = base + idx[i];
    } else {
        sBatchIndices.resize(first + static_cast<size_t>(n));
        for (RwInt32 i = 0; i < n; i++)
            sBatchIndices[first + static_cast<size_t>(i)] = base + static_cast<GLuint>(i);
    }
}

void Draw3D(RwPrimitiveType t, const RwIm3DVertex* v, RwInt32 n, const RwImVertexIndex* idx, RwInt32 ni,
            const RwMatrix* ltm, RwUInt32 flags)
{
    FlushBatch();
    RwCamera* c = _rwCurrentCamera();
    if (!c)
        return;
    if (!sBoundTarget)
        BindTarget(c->frameBuffer, c->zBuffer);
    sScratch.resize(static_cast<size_t>(n));
    for (RwInt32 i = 0; i < n; i++) {
        Vertex& o = sScratch[static_cast<size_t>(i)];
        RwV3d p = v[i].objVertex;
        if (ltm)
            RwV3dTransformPoint(&p, &p, ltm);
        o.x = p.x;
        o.y = p.y;
        o.z = p.z;
        if (flags & rwIM3D_VERTEXRGBA)
            Unpack(v[i].color, o.rgba);
        else
            o.rgba[0] = o.rgba[1] = o.rgba[2] = o.rgba[3] = 255;
        o.u = v[i].u;
        o.v = v[i].v;
    }
    float m[16];
    _rwCameraGetClipMatrix(c, m);
    const Program& p = ApplyStates(_rwRenderStatesGet(), (flags & rwIM3D_VERTEXUV) != 0, true);
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, m);
    const RwMatrix& vm = c->viewMatrix;
    glUniform4f(p.viewZ, vm.right.z, vm.up.z, vm.at.z, vm.pos.z);
    static_assert(sizeof(RwImVertexIndex) == sizeof(GLushort), "16-bit indices");
    StreamDraw(Prim(t), sScratch.data(), sScratch.size(), idx, idx ? static_cast<size_t>(ni) : 0, GL_UNSIGNED_SHORT);
}

void RasterRender(RwRaster* src, RwRaster* target, const RwRect* rect)
{
    FlushBatch();
    RwRaster* prev = sBoundTarget;
    BindTarget(target, nullptr);
    Vertex q[4] = {};
    float x0 = static_cast<float>(rect->x), y0 = static_cast<float>(rect->y);
    float x1 = x0 + static_cast<float>(rect->w), y1 = y0 + static_cast<float>(rect->h);
    float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    sScratch.resize(4);
    for (int i = 0; i < 4; i++) {
        q[i] = {xs[i], ys[i], 0.0f, {255, 255, 255, 255}, us[i], vs[i]};
        sScratch[static_cast<size_t>(i)] = q[i];
    }
    RwRaster* top = _rwRasterTop(src);
    GLRaster* g = Data(top);
    if (top->pixels && g->uploaded != top->generation)
        Upload(top);
    EnsureTexture(top, g);
    const Program& p = UseProgram(kVariantTextured);
    glUniform2f(p.viewport, static_cast<float>(target->width), static_cast<float>(target->height));
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g->tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Submit(rwPRIMTYPETRISTRIP, nullptr, 0);
    sBoundTarget = nullptr;
    RwCamera* cur = _rwCurrentCamera();
    if (prev && cur)
        BindTarget(cur->frameBuffer, cur->zBuffer);
}

void StateChanged(RwRenderState, void*) {}
void CameraTextureFlush(RwRaster*)
{
    FlushBatch();
    glFlush();
}

RwBool ReadPresented(RwUInt8* rgba, RwInt32 width, RwInt32 height)
{
    if (!sShown || sShown->width != width || sShown->height != height)
        return FALSE;
    return RasterRead(sShown, rgba);
}

}  // namespace

const rwBackend _rwGLBackend = {
    "gl",       Open,         Close,        RasterCreate,       RasterDestroy, RasterUpload,
    RasterRead, CameraBegin,  CameraEnd,    CameraClear,        CameraShow,    Draw2D,
    Draw3D,     RasterRender, StateChanged, CameraTextureFlush, ReadPresented,
};

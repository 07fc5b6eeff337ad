// World-layer helpers: maths, bounded stream reads, extension chunks of the toolkits.
#include "world/rpworldint.h"

#include <bit>
#include <cmath>
#include <cstring>

// Does the row-vector matrix and bounding maths of the world layer, reads and writes chunk
// contents, and keeps per-class tables of extension handlers. A reader opens a chunk with
// _rpReadChunk and then pulls its contents through the integer, real or string readers. Extension
// handlers are entered by _rpExtRegister and then consulted by the size, write and read passes.
// Chunk headers precede their contents, so sizes are computed before writing and the size and
// write code must stay in step. The assertion is needed because numbers pass to and from streams
// without byte swapping.
static_assert(std::endian::native == std::endian::little, "streams are little-endian");

// Points are row vectors: the result is x*right + y*up + z*at + pos. With identity axes and pos
// (1,0,0), point (2,3,4) becomes (3,3,4).
RwV3d _rpXformPoint(const RwV3d& p, const RwMatrix& m)
{
    return RwV3d{p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x,
                 p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y,
                 p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z};
}

// Leaves pos out, since a direction must not move with the translation.
RwV3d _rpXformVector(const RwV3d& v, const RwMatrix& m)
{
    return RwV3d{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
                 v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

void _rpMatrixIdentity(RwMatrix* m)
{
    std::memset(m, 0, sizeof(*m));
    m->right.x = m->up.y = m->at.z = 1.0f;
    m->flags = (RwUInt32)rwMATRIXTYPEORTHONORMAL | (RwUInt32)rwMATRIXINTERNALIDENTITY;
}

void _rpMatrixMul(RwMatrix* out, const RwMatrix& a, const RwMatrix& b)
{
    // The product is built in a local so that out may be the same matrix as a or b. The result
    // applies a first, then b; its flags stay zero and so claim no special matrix type.
    RwMatrix r;
    std::memset(&r, 0, sizeof(r));
    r.right = _rpXformVector(a.right, b);
    r.up = _rpXformVector(a.up, b);
    r.at = _rpXformVector(a.at, b);
    r.pos = _rpXformPoint(a.pos, b);
    *out = r;
}

RwBool _rpMatrixInvert(RwMatrix* out, const RwMatrix& m)
{
    // General 3x3 inverse plus translation.
    const RwReal a = m.right.x, b = m.right.y, c = m.right.z;
    const RwReal d = m.up.x, e = m.up.y, f = m.up.z;
    const RwReal g = m.at.x, h = m.at.y, i = m.at.z;
    // These cofactors of the first row give the determinant and, scaled, the first column of the
    // inverse.
    const RwReal A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const RwReal det = a * A + b * B + c * C;
    // A near-singular matrix is refused and out stays untouched. A uniform scale of 1e-6 has
    // determinant 1e-18 and passes; 1e-7 gives 1e-21 and returns FALSE.
    if (std::fabs(det) < 1e-20f)
        return FALSE;
    const RwReal inv = 1.0f / det;
    RwMatrix r;
    std::memset(&r, 0, sizeof(r));
    r.right = {A * inv, -(b * i - c * h) * inv, (b * f - c * e) * inv};
    r.up = {B * inv, (a * i - c * g) * inv, -(a * f - c * d) * inv};
    r.at = {C * inv, -(a * h - b * g) * inv, (a * e - b * d) * inv};
    // The inverse must undo the translation before the axes, so its pos is the old one sent
    // through the inverted axes and negated.
    RwV3d t = _rpXformVector(m.pos, r);
    r.pos = {-t.x, -t.y, -t.z};
    *out = r;
    return TRUE;
}

RwReal _rpDot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

RwV3d _rpCross(const RwV3d& a, const RwV3d& b)
{
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

RwV3d _rpNormalize(const RwV3d& v)
{
    RwReal l = std::sqrt(_rpDot(v, v));
    // A zero vector has no direction and comes back unchanged, which avoids a division by zero.
    if (l <= 0.0f)
        return v;
    return RwV3d{v.x / l, v.y / l, v.z / l};
}

// Centres the sphere on the bounding box and takes the farthest point for the radius, so it need
// not be the smallest enclosing sphere. Points (0,0,0), (4,0,0) and (0,3,0) give centre (2,1.5,0)
// and radius 2.5.
RwSphere _rpSphereOfPoints(const RwV3d* p, RwInt32 n)
{
    RwSphere s{{0, 0, 0}, 0};
    if (!p || n <= 0)
        return s;
    RwV3d lo = p[0], hi = p[0];
    for (RwInt32 k = 1; k < n; k++) {
        lo = {std::fmin(lo.x, p[k].x), std::fmin(lo.y, p[k].y), std::fmin(lo.z, p[k].z)};
        hi = {std::fmax(hi.x, p[k].x), std::fmax(hi.y, p[k].y), std::fmax(hi.z, p[k].z)};
    }
    s.center = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    RwReal r2 = 0;
    for (RwInt32 k = 0; k < n; k++) {
        RwV3d d{p[k].x - s.center.x, p[k].y - s.center.y, p[k].z - s.center.z};
        r2 = std::fmax(r2, _rpDot(d, d));
    }
    s.radius = std::sqrt(r2);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------------------------
RwBool _rpReadChunk(RwStream* stream, RwUInt32 type, RwUInt32* length)
{
    RwChunkHeaderInfo info;
    // The header is consumed even when the type differs, so a caller cannot simply try another
    // type afterwards.
    if (!RwStreamReadChunkHeaderInfo(stream, &info) || info.type != type)
        return FALSE;
    // A chunk never claims more bytes than the stream holds: the readers size their allocations
    // by counts checked against the chunk length, which so bounds them by the real input.
    if (info.length > _rwStreamRemaining(stream))
        return FALSE;
    if (length)
        *length = info.length;
    return TRUE;
}

RwBool _rpReadInts(RwStream* stream, RwInt32* out, RwInt32 count)
{
    // Zero items succeed without touching the stream; a negative count fails.
    if (count <= 0)
        return count == 0;
    return RwStreamRead(stream, out, (RwUInt32)count * 4) == (RwUInt32)count * 4;
}

RwBool _rpReadReals(RwStream* stream, RwReal* out, RwInt32 count)
{
    if (count <= 0)
        return count == 0;
    if (RwStreamRead(stream, out, (RwUInt32)count * 4) != (RwUInt32)count * 4)
        return FALSE;
    // NaN and infinity become 0 so that they do not spread through transforms and bounding
    // spheres.
    for (RwInt32 k = 0; k < count; k++)
        if (!std::isfinite(out[k]))
            out[k] = 0.0f;
    return TRUE;
}

RwBool _rpWriteInts(RwStream* stream, const RwInt32* v, RwInt32 count)
{
    return count <= 0 || RwStreamWrite(stream, v, (RwUInt32)count * 4) != NULL;
}

RwBool _rpWriteReals(RwStream* stream, const RwReal* v, RwInt32 count)
{
    return count <= 0 || RwStreamWrite(stream, v, (RwUInt32)count * 4) != NULL;
}

// A string chunk: length-prefixed bytes padded with zeros to a multiple of four.
RwUInt32 _rpStringSize(const RwChar* s)
{
    // The terminator counts before rounding up: "abc" takes 4 bytes, "abcd" takes 8, and NULL
    // takes 4. _rpWriteString repeats this sum and must agree with it.
    RwUInt32 n = s ? (RwUInt32)std::strlen(s) + 1 : 1;
    return rwCHUNKHEADERSIZE + ((n + 3) & ~3u);
}

RwBool _rpWriteString(RwStream* stream, const RwChar* s)
{
    RwUInt32 n = s ? (RwUInt32)std::strlen(s) + 1 : 1;
    RwUInt32 padded = (n + 3) & ~3u;
    if (!RwStreamWriteChunkHeader(stream, rwID_STRING, padded))
        return FALSE;
    std::vector<RwChar> buf(padded, 0);
    if (s)
        std::memcpy(buf.data(), s, n - 1);
    return RwStreamWrite(stream, buf.data(), padded) != NULL;
}

RwBool _rpReadString(RwStream* stream, RwChar* out, RwInt32 size)
{
    RwUInt32 len;
    if (!_rpReadChunk(stream, rwID_STRING, &len) || len > 4096)
        return FALSE;
    // The extra byte keeps the text terminated even if the stored bytes contain no zero.
    std::vector<RwChar> buf(len + 1, 0);
    if (RwStreamRead(stream, buf.data(), len) != len)
        return FALSE;
    _rwStrCopy(out, buf.data(), size);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Extension chunks
// ---------------------------------------------------------------------------------------------
namespace {
struct ExtEntry {
    RwUInt32 id;
    rpExtRead read;
    rpExtWrite write;
    rpExtGetSize size;
};
std::vector<ExtEntry>& Exts(rpExtClass cls)
{
    // A function-local static is built on first use, so registration also works from static
    // initialisers in other files.
    static std::vector<ExtEntry> table[rpEXTCOUNT];
    return table[cls];
}
}  // namespace

RwBool _rpExtRegister(rpExtClass cls, RwUInt32 chunkID, rpExtRead read, rpExtWrite write, rpExtGetSize size)
{
    // Registering an ID again in the same class succeeds but keeps the first callbacks.
    for (const ExtEntry& e : Exts(cls))
        if (e.id == chunkID)
            return TRUE;
    Exts(cls).push_back(ExtEntry{chunkID, read, write, size});
    return TRUE;
}

static RwUInt32 ExtPayload(rpExtClass cls, const void* object)
{
    RwUInt32 total = 0;
    for (const ExtEntry& e : Exts(cls)) {
        // No size callback, or a size of zero or less, means no chunk for this handler, not even a
        // header; _rpExtWrite skips by the same test.
        RwInt32 n = e.size ? e.size(object) : 0;
        if (n > 0)
            total += rwCHUNKHEADERSIZE + (RwUInt32)n;
    }
    return total;
}

RwUInt32 _rpExtSize(rpExtClass cls, const void* object) { return rwCHUNKHEADERSIZE + ExtPayload(cls, object); }

RwStream* _rpExtWrite(rpExtClass cls, RwStream* stream, const void* object)
{
    // Size callbacks run here and again in the loop, so they must give the same answer twice. No
    // callback may register in this class meanwhile, as growing the vector would invalidate the
    // iteration.
    if (!RwStreamWriteChunkHeader(stream, rwID_EXTENSION, ExtPayload(cls, object)))
        return NULL;
    for (const ExtEntry& e : Exts(cls)) {
        RwInt32 n = e.size ? e.size(object) : 0;
        if (n <= 0)
            continue;
        if (!RwStreamWriteChunkHeader(stream, e.id, n))
            return NULL;
        RwUInt32 before = RwStreamTell(stream);
        if (!e.write(stream, object))
            return NULL;
        // The header already promised n bytes, so a handler that wrote more or fewer fails the
        // write.
        if (RwStreamTell(stream) - before != (RwUInt32)n)
            return NULL;
    }
    return stream;
}

RwStream* _rpExtRead(rpExtClass cls, RwStream* stream, void* object)
{
    RwUInt32 length;
    if (!_rpReadChunk(stream, rwID_EXTENSION, &length))
        return NULL;
    while (length >= rwCHUNKHEADERSIZE) {
        RwChunkHeaderInfo info;
        if (!RwStreamReadChunkHeaderInfo(stream, &info))
            return NULL;
        length -= rwCHUNKHEADERSIZE;
        // A nested chunk may not reach past the end of its extension.
        if (info.length > length)
            return NULL;
        length -= info.length;
        const ExtEntry* found = NULL;
        for (const ExtEntry& e : Exts(cls))
            if (e.id == info.type)
                found = &e;
        if (found && found->read) {
            RwUInt32 before = RwStreamTell(stream);
            if (!found->read(stream, (RwInt32)info.length, object))
                return NULL;
            // If a reader moved backwards, this unsigned difference wraps to a huge value and the
            // next test rejects it.
            RwUInt32 used = RwStreamTell(stream) - before;
            if (used > info.length)
                return NULL;
            if (used < info.length && !RwStreamSkip(stream, info.length - used))
                return NULL;
        } else if (info.length && !RwStreamSkip(stream, info.length)) {
            return NULL;
        }
    }
    // What remains is too short for a header; skipping it leaves the stream at the end of the
    // extension.
    if (length && !RwStreamSkip(stream, length))
        return NULL;
    return stream;
}

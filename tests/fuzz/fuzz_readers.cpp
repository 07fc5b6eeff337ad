// One libFuzzer target per reader of outside bytes, picked at build time by FUZZ_READER:
//   chunks     chunk headers and RwStreamFindChunk
//   texdict    texture dictionaries, directly and through an archive (FUCLoadTextureDictionary)
//   world      worlds and their sectors
//   geometry   geometry, material lists, strings, extension chunks (material effects, skins)
//   clump      clumps, frames, atomics, the hierarchy extension, skins
//   anim       animations and their key frames
//   dmorph     delta-morph animations
//   spline     splines
//   toc        tables of contents
//   dds, bmp, png   the image decoders
//   soundbank  the sound table (.spt) and the sample bounds it promises (.spd)
//   padscript  the input-script parser
#include "fuzz_support.h"

#include "archive/fucuse.h"
#include "archive/fucwrite.h"
#include "ax/spbank.h"
#include "pad/padscript.h"
#include "rpdmorph.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtanim.h"
#include "rtdds.h"
#include "rttoc.h"

#include <string>

#define READER_chunks 1
#define READER_texdict 2
#define READER_world 3
#define READER_geometry 4
#define READER_clump 5
#define READER_anim 6
#define READER_dmorph 7
#define READER_spline 8
#define READER_toc 9
#define READER_dds 10
#define READER_bmp 11
#define READER_png 12
#define READER_soundbank 13
#define READER_padscript 14
#define PICK2(r) READER_##r
#define PICK(r) PICK2(r)
#define READER PICK(FUZZ_READER)

[[maybe_unused]] static void IgnoreError(void*, FUCERROR, ...) {}

// Reads a stream of `type` from the input (the chunk found first) with `read`.
template <typename T, typename F> static T* ReadChunk(RwUInt32 type, F read)
{
    RwMemory memory;
    RwStream* s = fuzz::OpenInput(&memory);
    if (!s)
        return nullptr;
    T* out = RwStreamFindChunk(s, type, nullptr, nullptr) ? read(s) : nullptr;
    RwStreamClose(s, nullptr);
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Start();
    fuzz::Input().assign(data, data + size);
    fuzz::Strict() = READER != READER_png;
#if READER == READER_chunks
    RwMemory memory;
    if (RwStream* s = fuzz::OpenInput(&memory)) {
        RwChunkHeaderInfo info;
        for (int k = 0; k < 64 && RwStreamReadChunkHeaderInfo(s, &info); k++)
            if (!RwStreamSkip(s, info.length))
                break;
        RwStreamClose(s, nullptr);
    }
    for (RwUInt32 type : {RwUInt32(rwID_STRUCT), RwUInt32(rwID_CLUMP), RwUInt32(rwID_TEXDICTIONARY),
                          RwUInt32(rwID_WORLD), RwUInt32(rwID_TOC)}) {
        RwMemory m;
        if (RwStream* s = fuzz::OpenInput(&m)) {
            RwUInt32 length = 0, version = 0;
            RwStreamFindChunk(s, type, &length, &version);
            RwStreamClose(s, nullptr);
        }
    }
#elif READER == READER_texdict
    if (RwTexDictionary* d = ReadChunk<RwTexDictionary>(rwID_TEXDICTIONARY, RwTexDictionaryStreamRead))
        RwTexDictionaryDestroy(d);
    // The same bytes as the first member of an archive.
    std::vector<u8> archive;
    std::string error;
    if (FUCWriteArchive({{"C:\\PINVALE\\ART\\FUZZ.TXD", std::vector<u8>(data, data + size)}}, 1, &archive, &error)) {
        FUCSetErrorCallback(IgnoreError);
        FUCSetFileBuffer(nullptr, 0);
        FUCRegisterMemoryImage(archive.data(), static_cast<unsigned int>(archive.size()));
        fuzz::Strict() = false;  // the archive's own buffers are sized by its (valid) table
        if (FUCOpen(reinterpret_cast<char*>(archive.data()), 0, 1)) {
            FUCLoadTextureDictionary();
            FUCClose();
        }
        FUCRegisterMemoryImage(archive.data(), 0);
        if (RwTexDictionary* current = RwTexDictionaryGetCurrent()) {
            RwTexDictionarySetCurrent(nullptr);
            RwTexDictionaryDestroy(current);
        }
    }
#elif READER == READER_world
    if (RpWorld* w = ReadChunk<RpWorld>(rwID_WORLD, RpWorldStreamRead))
        RpWorldDestroy(w);
#elif READER == READER_geometry
    if (RpGeometry* g = ReadChunk<RpGeometry>(rwID_GEOMETRY, RpGeometryStreamRead))
        RpGeometryDestroy(g);
#elif READER == READER_clump
    if (RpClump* c = ReadChunk<RpClump>(rwID_CLUMP, RpClumpStreamRead))
        RpClumpDestroy(c);
#elif READER == READER_anim
    if (RtAnimAnimation* a = ReadChunk<RtAnimAnimation>(rwID_ANIMANIMATION, RtAnimAnimationStreamRead))
        RtAnimAnimationDestroy(a);
#elif READER == READER_dmorph
    if (RpDMorphAnimation* a = ReadChunk<RpDMorphAnimation>(rwID_DMORPHANIMATION, RpDMorphAnimationStreamRead))
        RpDMorphAnimationDestroy(a);
#elif READER == READER_spline
    if (RpSpline* sp = ReadChunk<RpSpline>(rwID_SPLINE, RpSplineStreamRead))
        RpSplineDestroy(sp);
#elif READER == READER_toc
    if (RtTOC* t = ReadChunk<RtTOC>(rwID_TOC, RtTOCStreamRead))
        RtTOCDestroy(t);
#elif READER == READER_dds
    if (RwImage* im = RtDDSImageRead("FUZZ.DDS"))
        RwImageDestroy(im);
#elif READER == READER_bmp
    if (RwImage* im = RtBMPImageRead("FUZZ.BMP"))
        RwImageDestroy(im);
#elif READER == READER_png
    if (RwImage* im = RtPNGImageRead("FUZZ.PNG"))
        RwImageDestroy(im);
#elif READER == READER_soundbank
    std::vector<SPFileSound> sounds;
    u32 sampleBytes = 0;
    std::string error;
    SPParseTableFile(data, size, &sounds, &sampleBytes, &error);
#elif READER == READER_padscript
    std::string text(reinterpret_cast<const char*>(data), size);
    PadScript script;
    std::string error;
    if (PadScriptParse(text.c_str(), &script, &error)) {
        PADStatus status;
        for (u32 frame : {0u, 1u, 100u, 0xffffffffu})
            for (int port = 0; port < 4; port++)
                PadScriptState(script, frame, port, &status);
    }
#else
#error "FUZZ_READER names no reader"
#endif
    return 0;
}

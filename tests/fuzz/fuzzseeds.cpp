// Writes one small, valid file per reader into CORPUS/<reader>/ with the engine's own writers
// (the model kit), so every reader's fuzzing starts from real structure even where the disc
// holds no such member yet. Usage: fuzzseeds CORPUS
#include "modelkit.h"
#include "rpdmorph.h"
#include "rpspline.h"
#include "rtbmp.h"
#include "rtdds.h"
#include "rtpng.h"
#include "rwcore.h"
#include "rwhost.h"

#include <cstdio>
#include <string>
#include <vector>

// Builds small models, an animation, a spline, a world and a picture in memory, serialises them
// and stores the bytes under the corpus root held here. main starts the engine first, since the
// builders and writers work on engine objects. Its steps are chained through one flag: after the
// first failure the remaining saves are skipped and the exit status is 1. The reader
// subdirectories must already exist, because opening a file for writing does not create them.
static std::string sCorpus;

static bool Save(const std::string& reader, const std::string& name, const std::vector<RwUInt8>& bytes)
{
    std::string path = sCorpus + "/" + reader + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The file is closed even after a short write, and a failed close also counts as failure,
    // since buffered bytes may reach the disk only then.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Passes its argument through, so it can sit inside an && chain: the failing step prints its line,
// and later steps are never evaluated.
static bool Step(bool ok, int line)
{
    if (!ok)
        std::fprintf(stderr, "fuzzseeds: step at line %d failed\n", line);
    return ok;
}

static std::vector<RwUInt8> ReadBack(const std::string& path)
{
    std::vector<RwUInt8> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // Kept as int so that a 0xFF byte stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<RwUInt8>(c));
        std::fclose(f);
    }
    return bytes;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    sCorpus = argv[1];
    RwEngineSetBackend(rwBACKENDTRACE);
    if (!RwEngineInit(nullptr, 0, 0))
        return 1;
    MkEngineReady();
    RwEngineOpenParams params = {nullptr};
    if (!RwEngineOpen(&params) || !RwEngineStart())
        return 1;
    bool ok = true;
    std::vector<MkMaterial> mats(1);
    // A skinned figure with its hierarchy, an animation for it, and a morphing prop.
    std::vector<MkBone> bones = MkHumanoidBones(17, 60.0f);
    RpClump* figure = MkFigure(bones, true);
    ok = ok && Step(figure && Save("clump", "figure.dff", MkWriteClump(figure)), __LINE__);
    RtAnimAnimation* anim = MkBoneAnimation(bones, {{{0.5f, {1, 0, 0}, 30.0f, {0, 0, 0}}}}, 1.0f);
    ok = ok && Step(anim && Save("anim", "wave.anm", MkWriteAnimation(anim)), __LINE__);
    RpClump* box = MkClump({MkBox(2, 3, 4)}, mats, true, true);
    // The morph target is added before the box is written, so the seeds made from it below carry
    // the deltas.
    ok = ok && Step(box && MkAddMorphTarget(box, MkNormalDeltas(box, 0.5f)), __LINE__);
    ok = ok && Step(Save("clump", "box.dff", MkWriteClump(box)), __LINE__);
    ok = ok && Step(Save("geometry", "box.dff", MkWriteClump(box)), __LINE__);
    RpDMorphAnimation* morph = MkDMorphAnimation({{{0, 1, 0.5f}, {1, 0, 0.5f}}}, true);
    ok = ok && Step(morph && Save("dmorph", "pulse.dma", MkWriteDMorph(morph)), __LINE__);
    ok = ok && Step(Save("toc", "two.rws", MkWriteClumpsWithTOC({box, figure}, {1, 2})), __LINE__);
    ok = ok && Step(Save("chunks", "two.rws", MkWriteClumpsWithTOC({box, figure}, {1, 2})), __LINE__);
    RpWorld* world = MkMeshToWorld(MkPlane(40, 40, 4, 4), mats, true, false);
    ok = ok && Step(world && Save("world", "plane.bsp", MkWriteWorld(world)), __LINE__);
    RwV3d points[5] = {{0, 0, 0}, {1, 2, 3}, {4, 0, 8}, {9, 1, 2}, {3, 3, 3}};
    RpSpline* spline = RpSplineCreate(5, 1, points);
    ok = ok && Step(spline && Save("spline", "path.spl", MkWriteSpline(spline)), __LINE__);
    // A 4 x 4 picture: as BMP and PNG files, and as a texture dictionary.
    RwImage* image = RwImageCreate(4, 4, 32);
    ok = ok && Step(image && RwImageAllocatePixels(image), __LINE__);
    if (ok) {
        // Four pixels of four bytes make 16 bytes a row. The largest value is 15 * 16 + 3 = 243,
        // so the 64 bytes are all different and none wraps.
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 16; x++)
                RwImageGetPixels(image)[y * RwImageGetStride(image) + x] = static_cast<RwUInt8>(x * 16 + y);
        std::string bmp = sCorpus + "/bmp/tile.bmp", png = sCorpus + "/png/tile.png";
        // Reading the BMP back catches a writer that reports success but leaves no data.
        ok = RtBMPImageWrite(image, bmp.c_str()) && RtPNGImageWrite(image, png.c_str()) && !ReadBack(bmp).empty();
        RwRaster* raster = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE);
        RwTexture* texture = raster && RwRasterSetFromImage(raster, image) ? RwTextureCreate(raster) : nullptr;
        RwTexDictionary* dict = RwTexDictionaryCreate();
        ok = ok && Step(texture && dict, __LINE__);
        if (ok) {
            RwTextureSetName(texture, "TILE");
            RwTexDictionaryAddTexture(dict, texture);
            RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
            ok = s && RwTexDictionaryStreamWrite(dict, s);
            // Closing the memory stream hands its buffer over through this struct; the caller then
            // owns it and releases it with RwFree. The close happens even when the write failed.
            RwMemory memory = {nullptr, 0};
            if (s)
                RwStreamClose(s, &memory);
            std::vector<RwUInt8> bytes;
            if (memory.start) {
                bytes.assign(memory.start, memory.start + memory.length);
                RwFree(memory.start);
            }
            ok = ok && Step(Save("texdict", "tile.txd", bytes), __LINE__);
            RwTexDictionaryDestroy(dict);
        }
    }
    if (!ok)
        std::fprintf(stderr, "fuzzseeds: a seed could not be written\n");
    return ok ? 0 : 1;
}

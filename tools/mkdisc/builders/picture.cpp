// Procedural pictures: `texture` writes DDS (textures the engine reads by name), `picture`
// writes BMP (the screens' pictures). Both paint with the image kit:
//
//   ART/INTRO/TILE.DDS    texture  size=64x64 draw="fill checker(8,#203040,#304060)"
//   ART/INTRO/TITLE.BMP   picture  design=title
//
// size=WxH (1..4096) sizes the picture; design=NAME runs a registered design (MKDISC_DESIGN);
// draw="..." runs a drawing script after it (docs/modules/mkdisc.md). Without size= the
// design must size the picture.
#include "mkdisc.h"

#include <cstdio>

static bool Paint(const MkRequest& req, MkImage* image, std::string* error)
{
    if (req.params.Has("size")) {
        int w = 0, h = 0;
        char tail = 0;
        if (std::sscanf(req.params.Get("size").c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 4096 ||
            h > 4096) {
            *error = "size must be WxH, 1 to 4096 each";
            return false;
        }
        *image = MkImage(w, h);
    }
    if (req.params.Has("design")) {
        MkDesignFunc design = MkFindDesign(req.params.Get("design"));
        if (!design) {
            *error = "no design \"" + req.params.Get("design") + "\"";
            return false;
        }
        if (!design(req, image, error))
            return false;
    }
    if (image->Empty()) {
        *error = "the picture has no size (size=WxH)";
        return false;
    }
    if (req.params.Has("draw") && !MkDrawScript(*image, req.params.Get("draw"), error))
        return false;
    return true;
}

static bool BuildTexture(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkImage image;
    return Paint(req, &image, error) && MkEncodeDDS(image, out, error);
}

static bool BuildPicture(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkImage image;
    return Paint(req, &image, error) && MkEncodeBMP(image, out, error);
}

MKDISC_BUILDER("texture", BuildTexture, "size=text design=text draw=text");
MKDISC_BUILDER("picture", BuildPicture, "size=text design=text draw=text");

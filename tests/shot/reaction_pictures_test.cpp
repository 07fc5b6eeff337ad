// Headless GL pictures of the reactions from the generated disc, loaded and set up by the reaction
// module as a throw does: one character mid-way through one reaction of each grade, and a sheet
// of all fifteen for each character. They land in screenshots/reactions/ of the build folder; the checks make sure
// the figure is in the picture.
#include "shot/reaction.h"

#include "bowler/bowler_support.h"
#include "modelkit.h"
#include "rtpng.h"

#include <filesystem>
#include <string>

namespace {

using bowlertest::BowlerWorld;

// Play stores the wanted type here just before ReactionDetermine, because the chooser receives
// only the bowler and has no parameter for it.
int sForced = -1;
int Forced(_MYBOWLER*) { return sForced; }

const RwRGBA kBackground = {70, 60, 55, 255};

// Fixture for posing, drawing and saving one figure. Play has to come before Draw, since Draw
// renders whatever pose the figure holds; Draw hands over a new image, and Write saves it without
// taking ownership.
struct ReactionPictures : BowlerWorld {
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "reactions";
    _MYBOWLER figure = {};
    RpClump* floor = nullptr;

    void SetUp() override
    {
        // Set ahead of the base SetUp so that the choice is already in place when that runs.
        backend = rwBACKENDGL;
        BowlerWorld::SetUp();
        std::filesystem::create_directories(dir);
        MkMaterial wood;
        wood.colour = RwRGBA{150, 110, 70, 255};
        floor = MkClump({MkPlane(120, 120, 4, 4)}, {wood}, false, true);
        ASSERT_NE(floor, nullptr);
        RwFrame* f = RpClumpGetFrame(floor);
        // Puts the floor near z -92, the depth at which both tests aim the camera.
        const RwV3d at = {0, 0, -89};
        RwFrameTranslate(f, &at, rwCOMBINEREPLACE);
        BowlerLoadModelFile(BOWLER_MARYANNE);
        Attach(&figure, BOWLER_MARYANNE);
        ASSERT_NE(figure.clump, nullptr);
        SetLightColor(bundle.directional, 0.9f, 0.9f, 0.9f);
        ReactionInitialize();
        ReactionTestSetChooser(Forced);
    }
    void TearDown() override
    {
        // The figure's reaction is released while the module and the world are still up; the base
        // TearDown comes last.
        ReactionCleanup(&figure);
        ReactionTestSetChooser(nullptr);
        ReactionDestroy();
        // Still null when SetUp stopped early at a failed assertion, as TearDown runs even then.
        if (floor)
            RpClumpDestroy(floor);
        BowlerWorld::TearDown();
    }

    void LookAt(RwV3d eye, RwV3d target)
    {
        // Builds the camera axes by hand from two cross products. The eye must not be straight
        // above or below the target: world up would then be parallel to the view direction and the
        // first product would be zero.
        RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(bundle.camera));
        RwV3d at = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
        RwV3dNormalize(&at, &at);
        RwV3d up = {0, 1, 0}, right;
        RwV3dCrossProduct(&right, &up, &at);
        RwV3dNormalize(&right, &right);
        // Both inputs are unit length and at right angles, so this up vector needs no normalizing.
        RwV3dCrossProduct(&up, &at, &right);
        m->right = right;
        m->up = up;
        m->at = at;
        m->pos = eye;
        // The axes were written directly into the matrix, so its flags must be brought up to date
        // before the frame is synchronized.
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(RwCameraGetFrame(bundle.camera));
        // The 0.5 to 0.375 ratio is 4:3, like the 640 by 480 picture, so the figure is not
        // stretched.
        const RwV2d window = {0.5f, 0.375f};
        RwCameraSetViewWindow(bundle.camera, &window);
    }

    // The reaction loaded and set up as a throw does, then played up to `time`.
    bool Play(int type, float time)
    {
        // Releases the previous reaction first, so Play can be called repeatedly on the same
        // figure.
        ReactionCleanup(&figure);
        sForced = type;
        ReactionDetermine(&figure);
        if (!ReactionSetup(&figure))
            return false;
        UpdateBowlerAnimation(&figure, time);
        return true;
    }

    // The figure drawn over the floor; the picture read back (the caller destroys it).
    RwImage* Draw()
    {
        RwRGBA clear = kBackground;
        RwCameraClear(bundle.camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        EXPECT_TRUE(RwCameraBeginUpdate(bundle.camera));
        SetLightColor(bundle.ambient, 0.35f, 0.35f, 0.35f);  // BowlerDraw leaves the ambient black
        RpClumpRender(floor);
        BowlerDraw(&figure, 0);
        RwCameraEndUpdate(bundle.camera);
        RwImage* image = RwImageCreate(640, 480, 32);
        RwImageAllocatePixels(image);
        EXPECT_TRUE(RwRasterReadPixels(RwCameraGetRaster(bundle.camera), RwImageGetPixels(image)));
        // Forces every pixel opaque, so the alpha left in the frame buffer cannot show in the PNG.
        for (int i = 0; i < 640 * 480; i++)
            RwImageGetPixels(image)[i * 4 + 3] = 255;
        return image;
    }

    void Write(RwImage* image, const std::string& file)
    {
        const std::string path = (dir / file).string();
        // Removes an older picture, so a failed write cannot leave it behind looking like a new
        // one.
        std::filesystem::remove(path);
        _rwDolphinFSClose(&fsInstance, 0, 48);  // host files for the picture
        EXPECT_NE(RtPNGImageWrite(image, path.c_str()), nullptr) << path;
        // Back to the disc files, which later model and reaction loads need.
        _rwDolphinFSOpen(&fsInstance, 0, 48);
    }

    // Share of the pixels in the middle third that are neither background nor floor.
    static float Figure(RwImage* image)
    {
        int hit = 0, all = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 213; x < 427; x++) {
                const RwUInt8* p = RwImageGetPixels(image) + (y * 640 + x) * 4;
                const bool background =
                    p[0] == kBackground.red && p[1] == kBackground.green && p[2] == kBackground.blue;
                // Accepts shaded floor by its channel order and red-blue gap: the material 150,
                // 110, 70 has a gap of 80, and at 0.7 brightness 105, 77, 49 still has 56. Figure
                // pixels in this range are not counted either, so the share errs low.
                const bool wood = p[0] > p[1] && p[1] > p[2] && p[0] - p[2] > 50 && p[0] - p[2] < 110;
                hit += background || wood ? 0 : 1;
                all++;
            }
        return static_cast<float>(hit) / static_cast<float>(all);
    }
};

// Only type selects the reaction; grade and name just label the file and the messages.
struct Shot {
    const char* name;
    int grade;
    BowlerAnimationType type;
    float time;
};

TEST_F(ReactionPictures, OneReactionOfEachGrade)
{
    const Shot grades[] = {
        {"TANTRUM", REACTION_LARGEBAD, ANIM_TANTRUM, 1.35f}, {"FAINT", REACTION_MEDBAD, ANIM_FAINT, 2.2f},
        {"SHRUG", REACTION_SMALLBAD, ANIM_SHRUG, 0.9f},      {"FISTPUMP", REACTION_SMALLGOOD, ANIM_FISTPUMP, 0.5f},
        {"BFLIP", REACTION_MEDGOOD, ANIM_BFLIP, 1.45f},      {"DANCE1", REACTION_LARGEGOOD, ANIM_DANCE1, 1.0f},
    };
    LookAt({-115, 45, 15}, {0, 28, -92});
    for (const Shot& s : grades) {
        ASSERT_TRUE(Play(s.type, s.time)) << s.name;
        RwImage* image = Draw();
        Write(image, "reaction_grade" + std::to_string(s.grade) + "_" + s.name + ".png");
        // The middle third is 214 by 480, or 102720 pixels, so 0.03 asks for more than about 3080
        // of them.
        EXPECT_GT(Figure(image), 0.03f) << s.name;
        RwImageDestroy(image);
    }
}

// Every character's fifteen reactions at 40 percent of their length, five to a row, one sheet each.
TEST_F(ReactionPictures, SheetOfEveryReactionOfEveryCharacter)
{
    // The order must follow the enum values from ANIM_FISTPUMP on, because index k picks both the
    // label and the reaction.
    static const char* const kNames[15] = {"FISTPUMP", "BFLIP",   "BOW",      "DANCE1",   "HEADSHAK",
                                           "FAINT",    "TANTRUM", "BOWSTAND", "FISTSLAM", "WHYME",
                                           "WAVE",     "PUMP",    "JUMP",     "DROOP",    "SHRUG"};
    LookAt({-115, 45, 15}, {0, 28, -92});
    const int cw = 320, ch = 240;
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        ReactionCleanup(&figure);
        if (!aBowlerModels[m].loaded)
            BowlerLoadModelFile(static_cast<BowlerModelType>(m));
        Attach(&figure, static_cast<BowlerModelType>(m));
        ASSERT_NE(figure.clump, nullptr) << aBowlerFiles[m].folder;
        RwImage* sheet = RwImageCreate(cw * 5, ch * 3, 32);
        RwImageAllocatePixels(sheet);
        for (int k = 0; k < 15; k++) {
            ASSERT_TRUE(Play(ANIM_FISTPUMP + k, 0.0f)) << aBowlerFiles[m].folder << " " << kNames[k];
            RpHAnimHierarchy* h = GetHierarchy(figure.clump);
            // The length is known only once the reaction is set up, hence Play at time 0 and a
            // second step here: a duration of 2.0 is advanced by 0.8.
            UpdateBowlerAnimation(&figure, h->currentAnim->pCurrentAnim->duration * 0.4f);
            RwImage* image = Draw();
            EXPECT_GT(Figure(image), 0.02f) << aBowlerFiles[m].folder << " " << kNames[k];
            for (int y = 0; y < ch; y++)
                for (int x = 0; x < cw; x++) {
                    // Halves the picture by taking every second pixel of every second row, without
                    // blending.
                    const RwUInt8* from = RwImageGetPixels(image) + ((y * 2) * 640 + x * 2) * 4;
                    // Cell k starts at column k % 5 and row k / 5: k = 7 lands at x 640, y 240 of
                    // the 1600 by 720 sheet.
                    RwUInt8* to = RwImageGetPixels(sheet) + (((k / 5) * ch + y) * cw * 5 + (k % 5) * cw + x) * 4;
                    for (int c = 0; c < 4; c++)
                        to[c] = from[c];
                }
            RwImageDestroy(image);
        }
        Write(sheet, std::string("reactions_") + aBowlerFiles[m].folder + "_all.png");
        RwImageDestroy(sheet);
    }
}

}  // namespace

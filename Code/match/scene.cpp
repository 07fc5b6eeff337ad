// Scene loading: the current stage and the shared match assets.
#include "match/scene.h"

#include "rpworld.h"
#include "rwcore.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "text/font.h"

int CurrentLevel = 0;
_BSPWorld GeometryWorld;

RwTexture* BackgroundTile = nullptr;
RwTexture* BoxCornerTexture = nullptr;
RwTexture* BoxLineTexture = nullptr;

RwTexture* PauseCard = nullptr;
RwTexture* ScoreCard = nullptr;
RwTexture* BlankScoreCard = nullptr;
RwTexture* EnvMap2 = nullptr;

RwTexture* PCCircle = nullptr;
RwTexture* DialogTexture = nullptr;
RwTexture* PCPowerMeterCarrot = nullptr;
RwTexture* EnvMap = nullptr;
RwTexture* PCPowerMeter = nullptr;
RwTexture* PCPowerMeterFill = nullptr;
RwTexture* PCAccuracyMeter = nullptr;
RwTexture* PCAccuracyMeterFill = nullptr;
RwTexture* ScoreRing = nullptr;
RwTexture* VCRCameraIcon = nullptr;
RwTexture* VCRFilmIcon = nullptr;
RwImage* PinAlphaMask = nullptr;

RpClump* PAMeter = nullptr;
RpClump* PAMeter2 = nullptr;
RpClump* SpinIcon = nullptr;
RwMatrix SpinIconMatrix;
RpClump* PracticeTorus = nullptr;
RpClump* PracticeReflectedTorus = nullptr;

RpAtomic* RealPins[NUM_REAL_PINS];
RpAtomic* ReflectedPins[NUM_REAL_PINS];

// The ball models' textures, found by name by their materials.
static const char* const kBallTextures[] = {
    "BLUBALL", "BLUHOLE", "CANNBALL", "CYNBALL", "CYNHOLE", "DRAGON",  "EARTHBAL", "EARTHBAL",
    "EGYPTBL", "GRNHOLE", "GRNBALL",  "LGREEN",  "LGREENH", "PNKBALL", "PNKHOLE",  "REDBALL",
    "REDHOLE", "YLWBALL", "YLWHOLE",  "WBWOOD",  "WBHOLE",  "BRAND",   "COCONUT",
};
static const char* const kBallTexturesAfterSkin[] = {"DISPLACE", "PUMPIN", "PUMPKIN", "STEM",
                                                     "GFBALL",   "GFISHF", "GFISHB"};

static RwTexture* Read(const char* name, const char* mask = nullptr) { return RwTextureRead(name, mask); }

void LoadSharedSceneTextures()
{
    RwImageSetPath("ART\\BALLS\\");
    RwTexture* previous = nullptr;
    for (const char* name : kBallTextures) {
        // A name read again (EARTHBAL) only raises the count of the texture already read: the
        // dictionary keeps one reference, so give the extra one back.
        RwTexture* texture = Read(name);
        if (texture && texture == previous)
            RwTextureDestroy(texture);
        previous = texture;
    }
    Read("COCOSKIN", "COCONUTA");
    for (const char* name : kBallTexturesAfterSkin)
        Read(name);

    Font_SetSize(FONT_AMGRAF, 16);

    RwImageSetPath("ART\\COMMON\\");
    PCCircle = Read("PCCIRCLE");
    PinAlphaMask = RwImageRead("ALPHA2.BMP");
    DialogTexture = Read("BOX");
    PCPowerMeterCarrot = Read("CARROT");
    EnvMap = Read("GLOSS");
    Read("PBAR");
    // Every interface language shows the English meter bars.
    PCPowerMeter = Read("PWRBAR");
    PCPowerMeterFill = Read("PWRBARFL");
    PCAccuracyMeter = Read("ACCBAR");
    PCAccuracyMeterFill = Read("ACCBARFL");
    Read("REDPIN");
    Read("SPINMTR");
    ScoreRing = Read("THERING");
    VCRCameraIcon = Read("VCRCam");
    VCRFilmIcon = Read("VCRFilm");
}

static RpClump* SharedModel(const char* file)
{
    return CreateClump(const_cast<char*>("ART\\"), const_cast<char*>(file), WorldPointer, 0);
}

void LoadSharedSceneGeometry()
{
    LoadBallGeometry();

    AimArrow = SharedModel("ART\\COMMON\\ARROW.RWS");
    ReflectedAimArrow = ClumpClone(AimArrow);

    PAMeter = SharedModel("ART\\COMMON\\PAMETER.RWS");
    PAMeter2 = ClumpClone(PAMeter);
    ClumpRotate(PAMeter2, 0.0f, 0.0f, 1.0f, 180.0f, rwCOMBINEREPLACE);
    ClumpTranslate(PAMeter2, 0.0f, -13.0f, 55.0f, rwCOMBINEPOSTCONCAT);
    if (RwFrame* frame = PAMeter ? RpClumpGetFrame(PAMeter) : nullptr) {
        RwFrameGetMatrix(frame)->pos = RwV3d{0.0f, -11.0f, 55.0f};
        RwFrameUpdateObjects(frame);
    }

    SpinIcon = SharedModel("ART\\COMMON\\SPINICON.RWS");
    RwMatrixSetIdentity(&SpinIconMatrix);
    if (RwFrame* frame = SpinIcon ? RpClumpGetFrame(SpinIcon) : nullptr) {
        ClumpTranslate(SpinIcon, -17.5f, -10.625f, 65.0f, rwCOMBINEREPLACE);
        RwMatrixCopy(&SpinIconMatrix, RwFrameGetMatrix(frame));
    }

    PracticeTorus = SharedModel("ART\\COMMON\\TORUS.RWS");
    PracticeReflectedTorus = ClumpClone(PracticeTorus);
}

// Stage select (GameMode 5): eight two-faced boxes on a carousel about the vertical axis. Left
// and right turn the carousel by one box, up and down flip the front box to its other face;
// confirming an unlocked face sets CurrentLevel, the lane oil and the game mode of the match.
#pragma once

struct RpAtomic;
struct RpClump;
struct RwMatrix;
struct RwTexture;

enum {
    STAGESELECT_BOXES = 8,
    STAGESELECT_FACES = 2,
    STAGESELECT_NO_STAGE = -1,  // reserved for a face without a stage; no face holds it
};

// What the carousel is doing (StageSelectMovementType).
enum StageSelectMovement {
    STAGESELECT_STILL = 0,
    STAGESELECT_TURN_RIGHT = 1,
    STAGESELECT_TURN_LEFT = 2,
    STAGESELECT_FLIP_UP = 3,
    STAGESELECT_FLIP_DOWN = 4,
};

// The stage (LevelID) and the texture of each face.
extern const int StageSelectionLevels[STAGESELECT_BOXES][STAGESELECT_FACES];
extern const char* const StageSelectMapNames[STAGESELECT_BOXES][STAGESELECT_FACES];

// The box models (in no world), their atomics and their transforms as loaded.
extern RpClump* LevelBoxes[STAGESELECT_BOXES];
extern RpAtomic* LevelBoxesAtomics[STAGESELECT_BOXES];
// The face textures (NULL where missing) and the picture of a locked face.
extern RwTexture* pStageSelectMaps[STAGESELECT_BOXES][STAGESELECT_FACES];
extern RwTexture* LockedMap;
// The overlay model (frame and prompts), made in the menu world and not added to it.
extern RpClump* StageSelectObject;

extern int CurrentSelection;                   // box in front, 0-7
extern int AlternateStage[STAGESELECT_BOXES];  // face each box shows, 0 or 1
extern int StageSelectMovementType;            // StageSelectMovement
extern float RealDegrees, LastRealDegrees;     // angle of the current movement, now and a frame ago
extern float RotateAmount;                     // angle applied this frame
// GameMode entered when the fade-out ends: 5 none chosen yet, 4 the main menu, or 10-15.
extern int ExitMode;

// With "GCNFUCS/STAGESEL.FUC" open: the face textures, LOCKED, the overlay's textures.
void StageSelectLoadTextures();
// With "GCNFUCS/STAGESEL.FUC" open: the eight boxes and the overlay model.
void StageSelectLoadGeometry();
void StageSelectInit();
// Draws one frame; 1 on the frame the fade-out completes (GameMode then set), else 0.
int StageSelectRender();
void StageSelectHandle();
// Accepts the face in front when its stage is open (the help bar's "Select"); returns 1.
int StageSelectComplete(int item);
// Back to the main menu (the help bar's "Cancel"); returns 1.
int StageSelectCancel(int item);
void StageSelectDestroy();
// The stage of the face the front box shows.
int StageSelectFrontStage();

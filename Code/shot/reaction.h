// Reactions: the animation a bowler plays after a shot, picked by grade, read from the
// character's archive by a loader thread while the ball roll is shown, then parsed and played.
#pragma once

struct _MYBOWLER;
struct RtAnimAnimation;

enum ReactionLevel : int {
    REACTION_LARGEBAD = 0,
    REACTION_MEDBAD = 1,
    REACTION_SMALLBAD = 2,
    REACTION_SMALLGOOD = 3,
    REACTION_MEDGOOD = 4,
    REACTION_LARGEGOOD = 5,
};

enum {
    REACTION_BUFFER_SIZE = 179200,  // every reaction file must fit
    REACTION_THREAD_PRIORITY = 16,
    REACTION_THREAD_STACK_SIZE = 8192,
};

// Start-up: the load buffer (once) and the loader thread.
void ReactionInitialize();
// Shutdown: waits for a load in flight, stops and joins the loader thread, frees the buffer.
void ReactionDestroy();
// A reaction animation (BowlerAnimationType) of the grade, never the grade's previous pick;
// -1 for a value outside the grades.
int GetReaction(ReactionLevel level);
// Asks the game mode's chooser for this throw's reaction and hands its file to the loader.
void ReactionDetermine(_MYBOWLER* bowler);
// Parses the loaded reaction and puts the bowler into it (waiting for the load first): 1 when a
// reaction is ready to play, 0 when there is none.
int ReactionSetup(_MYBOWLER* bowler);
// Back to the approach animation and the reaction's animation destroyed (nothing without one).
void ReactionCleanup(_MYBOWLER* bowler);
// The loader thread's body.
void* ReactionLoadingProcGCN(void* unused);
// Blocks until no load is in flight (the shell calls it before it touches the archive reader
// at the end of a match).
void ReactionWaitForLoad();

// Tests.
// The grade of the last GetReaction call, then forgotten (-1 when none since).
int ReactionTestTakeLevel();
// Every grade's last pick back to -1, as at start-up.
void ReactionTestResetPicks();
// Asked in place of the game mode's chooser (NULL: the modes' own).
void ReactionTestSetChooser(int (*chooser)(_MYBOWLER* bowler));
// Runs on the loader thread just before each read (NULL: none); lets tests hold a load in flight.
void ReactionTestSetReadHook(void (*hook)());
struct ReactionTestStatus {
    int loading;         // ReactionDataLoading
    int next;            // NextReactionToUse
    unsigned fileSize;   // ReactionFileSize
    int loadsRequested;  // loads handed to the loader since start-up
    int loadsDone;       // loads the loader finished
    int loaderPasses;    // times the loader woke and looked at the flag
    int threadRunning;
    const void* buffer;          // ReactionLoadBuffer
    RtAnimAnimation* animation;  // Animation
};
void ReactionTestGetStatus(ReactionTestStatus* out);

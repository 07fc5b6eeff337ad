// Reactions: the pick by grade, the loader thread and its hand-off, setup and cleanup. The
// character MARYANNE comes from the generated disc; the reaction files are the disc's, or small
// archives built here in a folder of their own that then stands in as the disc.
#include "shot/reaction.h"

#include "GCN/diskerror.h"
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "archive/fucwrite.h"
#include "bowler/bowler_support.h"
#include "shell/random.h"
#include "rtanim.h"
#include "os/os.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using bowlertest::BowlerWorld;

const int kGradeDraws[6] = {2, 2, 4, 4, 2, 2};
const int kGradeCandidates[6][4] = {
    {ANIM_TANTRUM, ANIM_WHYME},
    {ANIM_FISTSLAM, ANIM_FAINT},
    {ANIM_HEADSHAK, ANIM_SHRUG, ANIM_DROOP, ANIM_FISTSLAM},
    {ANIM_FISTPUMP, ANIM_PUMP, ANIM_BOWSTAND, ANIM_WAVE},
    {ANIM_BOW, ANIM_BFLIP},
    {ANIM_DANCE1, ANIM_JUMP},
};

// --- the pick ---------------------------------------------------------------------------------

TEST(ReactionPick, NoGradeRepeatsItsLastPickAndEveryCandidateComes)
{
    for (int seed = 1; seed <= 40; seed++) {
        InitRandom(seed);
        for (int grade = 0; grade < 6; grade++) {
            const int n = kGradeDraws[grade];
            const std::set<int> allowed(kGradeCandidates[grade], kGradeCandidates[grade] + n);
            std::set<int> seen;
            int previous = GetReaction(static_cast<ReactionLevel>(grade));
            for (int i = 0; i < 60; i++) {
                const int pick = GetReaction(static_cast<ReactionLevel>(grade));
                ASSERT_TRUE(allowed.count(pick)) << "grade " << grade << " gave " << pick;
                ASSERT_NE(pick, previous) << "grade " << grade << " seed " << seed;
                seen.insert(pick);
                previous = pick;
            }
            EXPECT_EQ(seen.size(), static_cast<size_t>(n)) << "grade " << grade;
        }
    }
}

TEST(ReactionPick, FirstPickOfAGradeIsFreeAndFollowsTheTablesDrawOrder)
{
    // From the start-up state each grade's pick is the candidate at the draw's index, whatever
    // the other grades picked before.
    for (int grade = 0; grade < 6; grade++) {
        const int n = kGradeDraws[grade];
        std::set<int> indices;
        for (int seed = 1; seed <= 40; seed++) {
            InitRandom(seed);
            const int draw = RandNum(n);
            ReactionTestResetPicks();
            for (int other = 0; other < 6; other++)
                if (other != grade)
                    GetReaction(static_cast<ReactionLevel>(other));
            InitRandom(seed);
            EXPECT_EQ(GetReaction(static_cast<ReactionLevel>(grade)), kGradeCandidates[grade][draw])
                << "grade " << grade << " seed " << seed;
            indices.insert(draw);
        }
        EXPECT_EQ(indices.size(), static_cast<size_t>(n)) << "grade " << grade;
    }
}

TEST(ReactionPick, ValuesOutsideTheGradesGiveNone)
{
    for (int level : {-1, 6, 100}) {
        EXPECT_EQ(GetReaction(static_cast<ReactionLevel>(level)), -1) << level;
        EXPECT_EQ(ReactionTestTakeLevel(), level);
    }
    EXPECT_EQ(ReactionTestTakeLevel(), -1);
}

// --- the loader -------------------------------------------------------------------------------

// Members of the generated MARYANNE archive, read once.
std::map<std::string, std::vector<u8>>& DiscMembers()
{
    static std::map<std::string, std::vector<u8>> members;
    return members;
}

std::atomic<int> sHookCalls{0};
std::atomic<int> sHookDelayMs{0};
std::atomic<int> sHookDriveWait{0};
std::atomic<int> sHookFailRead{0};
void SlowRead()
{
    sHookCalls++;
    if (sHookFailRead)
        DVDTestFailNextRead(DVD_RESULT_CANCELED);
    if (sHookDriveWait)
        DVDTestSetDriveState(DVD_STATE_COVER_OPEN, sHookDriveWait);
    std::this_thread::sleep_for(std::chrono::milliseconds(sHookDelayMs.load()));
}

int sChoice = -1;
int sChooserCalls = 0;
int Chooser(_MYBOWLER*)
{
    sChooserCalls++;
    return sChoice;
}

class Reactions : public BowlerWorld {
protected:
    _MYBOWLER figure = {};
    ReactionTestStatus base = {};
    std::filesystem::path dir;
    std::string disc;

    void SetUp() override
    {
        BowlerWorld::SetUp();
        disc = PCGetConfig().discDir;
        BowlerLoadModelFile(BOWLER_MARYANNE);
        Attach(&figure, BOWLER_MARYANNE);
        ASSERT_NE(figure.clump, nullptr);
        if (DiscMembers().empty())
            ReadDiscMembers();
        ASSERT_FALSE(DiscMembers().empty());
        dir =
            std::filesystem::temp_directory_path() / ("reactions_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "GCNFUCS");
        sHookCalls = 0;
        sHookDelayMs = 0;
        sHookDriveWait = 0;
        sHookFailRead = 0;
        sChoice = -1;
        sChooserCalls = 0;
        ReactionTestSetReadHook(SlowRead);
        ReactionInitialize();
        base = Status();
    }

    void TearDown() override
    {
        ReactionWaitForLoad();
        ReactionCleanup(&figure);
        ReactionTestSetChooser(nullptr);
        ReactionDestroy();
        ReactionTestSetReadHook(nullptr);
        DVDTestClearDriveState();
        PCGetConfig().discDir = disc;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        BowlerWorld::TearDown();
    }

    static void ReadDiscMembers()
    {
        ASSERT_TRUE(FUCOpen(const_cast<char*>("GCNFUCS/MARYANNE.FUC"), 0, 0));
        RwFileFunctions* files = RwOsGetFileInterface();
        for (int t = ANIM_FISTPUMP; t <= ANIM_SHRUG; t++) {
            const char* name = aBowlerFiles[BOWLER_MARYANNE].animationFiles[t];
            void* f = files->rwfopen(name, "rb");
            ASSERT_NE(f, nullptr) << name;
            std::vector<u8> bytes(REACTION_BUFFER_SIZE + 1);
            bytes.resize(files->rwfread(bytes.data(), 1, bytes.size(), f));
            files->rwfclose(f);
            DiscMembers()[name] = bytes;
        }
        FUCClose();
    }

    // MARYANNE's archive in the test's own disc folder, with these members (base name, bytes).
    void UseArchive(const std::map<std::string, std::vector<u8>>& members)
    {
        std::vector<FUCWriteMember> list;
        for (const auto& [name, bytes] : members)
            list.push_back({FUCStoredPath("ART/BOWLERS/MARYANNE/" + name), bytes});
        std::vector<u8> image;
        std::string error;
        ASSERT_TRUE(FUCWriteArchive(list, 9, &image, &error)) << error;
        std::ofstream out(dir / "GCNFUCS" / "MARYANNE.FUC", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.close();
        PCGetConfig().discDir = dir.string();
    }

    // The module's state, with the load counts since this test began.
    ReactionTestStatus Status()
    {
        ReactionTestStatus s;
        ReactionTestGetStatus(&s);
        s.loadsRequested -= base.loadsRequested;
        s.loadsDone -= base.loadsDone;
        return s;
    }

    // The reaction `type` asked for by the chooser and requested.
    void Request(int type)
    {
        ReactionTestSetChooser(Chooser);
        sChoice = type;
        ReactionDetermine(&figure);
    }

    RtAnimAnimation* Playing()
    {
        RpHAnimHierarchy* h = GetHierarchy(figure.clump);
        return h && h->currentAnim ? h->currentAnim->pCurrentAnim : nullptr;
    }

    static float DurationOf(const std::vector<u8>& bytes)
    {
        RwMemory memory = {const_cast<u8*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        float duration = -1;
        if (s && RwStreamFindChunk(s, rwID_HANIMANIMATION, nullptr, nullptr))
            if (RtAnimAnimation* a = RtAnimAnimationStreamRead(s)) {
                duration = a->duration;
                RtAnimAnimationDestroy(a);
            }
        if (s)
            RwStreamClose(s, nullptr);
        return duration;
    }

    // The archive and the file the loader used are closed, the engine's file functions back.
    void ExpectReaderFree()
    {
        EXPECT_EQ(pFUCTOC, nullptr);
        EXPECT_EQ(RwOsGetFileInterface()->rwfopen, dlFopen);
    }
};

// A chunk of another type (0x01) with `n` bytes of contents.
std::vector<u8> OtherChunk(u32 n)
{
    std::vector<u8> c(12 + n, 0x5A);
    const u32 header[3] = {1, n, 0x1803FFFF};
    for (int w = 0; w < 3; w++)
        for (int i = 0; i < 4; i++)
            c[w * 4 + i] = static_cast<u8>(header[w] >> (8 * i));
    return c;
}

TEST_F(Reactions, SetupThenCleanupPlaysTheFileAndGoesBackToTheApproach)
{
    const long before = bowlertest::LiveBlocks();
    Request(ANIM_BFLIP);
    ReactionTestStatus s = Status();
    EXPECT_EQ(s.next, ANIM_BFLIP);
    EXPECT_EQ(s.fileSize, DiscMembers()["BFLIP.ANM"].size());
    ASSERT_EQ(ReactionSetup(&figure), 1);
    ExpectReaderFree();
    s = Status();
    ASSERT_NE(s.animation, nullptr);
    EXPECT_EQ(figure.animation, ANIM_BFLIP);
    EXPECT_EQ(Playing(), s.animation);
    EXPECT_FLOAT_EQ(s.animation->duration, DurationOf(DiscMembers()["BFLIP.ANM"]));
    EXPECT_GT(s.animation->duration, 4.5f);  // the throw's cut-off shows
    EXPECT_FLOAT_EQ(GetHAnimProgress(figure.clump), 0.0f);
    // The reaction's pose: the table's position for BFLIP.
    const RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(figure.clump));
    EXPECT_NEAR(m->pos.z, -91.143646f, 1e-3f);

    ReactionCleanup(&figure);
    EXPECT_EQ(figure.animation, ANIM_APPROACH);
    EXPECT_EQ(Playing(), figure.animations[ANIM_APPROACH]);
    EXPECT_EQ(Status().animation, nullptr);
    EXPECT_EQ(bowlertest::LiveBlocks(), before);
    ReactionCleanup(&figure);  // nothing to clean up: nothing happens
    EXPECT_EQ(figure.animation, ANIM_APPROACH);
}

TEST_F(Reactions, ModesWithoutReactionsStartNoLoad)
{
    // Practice, the demo and the front end have no chooser; the modes whose choosers are not
    // built yet answer -1. None of them starts a load or leaves an archive open.
    for (int mode : {GM_PRACTICE, GM_DEMO, GM_MAINMENU, GM_SKINS, GM_CHALLENGE, GM_GOLF}) {
        GameMode = mode;
        const int requested = Status().loadsRequested;
        ReactionDetermine(&figure);
        EXPECT_EQ(Status().loadsRequested, requested) << "mode " << mode;
        EXPECT_EQ(Status().next, -1) << "mode " << mode;
        EXPECT_EQ(pFUCTOC, nullptr) << "mode " << mode;
        EXPECT_EQ(ReactionSetup(&figure), 0) << "mode " << mode;
    }
    GameMode = GM_OPENPLAY;
}

TEST_F(Reactions, ANoneFromTheChooserLeavesALoadInFlightUntouched)
{
    sHookDelayMs = 200;
    Request(ANIM_FISTPUMP);
    EXPECT_EQ(Status().loading, 1);
    const auto start = std::chrono::steady_clock::now();
    Request(-1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(150)) << "a throw without a reaction waited for the load";
    ReactionTestStatus s = Status();
    EXPECT_EQ(s.loading, 1);
    EXPECT_EQ(s.next, -1);
    EXPECT_EQ(s.loadsRequested, 1);
    EXPECT_EQ(ReactionSetup(&figure), 0);
    EXPECT_EQ(Status().loading, 1) << "setup without a reaction touched the load";
    ReactionWaitForLoad();
    EXPECT_EQ(Status().loadsDone, 1);
    ExpectReaderFree();
}

TEST_F(Reactions, ARequestDuringALoadWaitsForItThenLoadsItsOwnFile)
{
    sHookDelayMs = 150;
    Request(ANIM_FISTPUMP);
    EXPECT_EQ(Status().loading, 1);
    Request(ANIM_BOW);  // the earlier throw ended before its reaction was set up
    ReactionTestStatus s = Status();
    EXPECT_GE(s.loadsDone, 1) << "the second request did not wait for the first load";
    EXPECT_EQ(s.loadsRequested, 2);
    EXPECT_EQ(s.next, ANIM_BOW);
    EXPECT_EQ(s.fileSize, DiscMembers()["BOW.ANM"].size());
    ASSERT_EQ(ReactionSetup(&figure), 1);  // waits for the second load
    EXPECT_EQ(Status().loadsDone, 2);
    EXPECT_EQ(sHookCalls, 2);
    EXPECT_EQ(figure.animation, ANIM_BOW);
    EXPECT_FLOAT_EQ(Status().animation->duration, DurationOf(DiscMembers()["BOW.ANM"]));
    ExpectReaderFree();
}

TEST_F(Reactions, SetupWaitsForTheLoadAndTheReaderStaysLockedAcrossIt)
{
    sHookDelayMs = 150;
    Request(ANIM_WAVE);
    while (sHookCalls == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loader holds the reader from its read to the archive's close: a use of the reader on
    // this thread comes after all of it.
    EXPECT_EQ(FUCFindFile("WAVE.ANM"), -1);
    EXPECT_EQ(pFUCTOC, nullptr);
    ASSERT_EQ(ReactionSetup(&figure), 1);
    EXPECT_EQ(figure.animation, ANIM_WAVE);
    ExpectReaderFree();
}

TEST_F(Reactions, FilesLargerThanTheBufferAreRefusedAndTheBufferIsBoundedByTheFile)
{
    // Exactly the buffer's size loads; one byte more is refused with no load and the archive closed.
    const std::vector<u8>& fist = DiscMembers()["FISTPUMP.ANM"];
    std::vector<u8> full = fist, over;
    full.resize(REACTION_BUFFER_SIZE, 0);
    over = full;
    over.push_back(0);
    // A file whose length ends before an animation chunk that an earlier, longer file left in
    // the buffer: FISTSLAM is another chunk followed by an animation, WHYME the same chunk alone.
    std::vector<u8> slam = OtherChunk(4000), why = OtherChunk(4000);
    slam.insert(slam.end(), fist.begin(), fist.end());
    UseArchive({{"FISTPUMP.ANM", full}, {"BOW.ANM", over}, {"FISTSLAM.ANM", slam}, {"WHYME.ANM", why}});

    Request(ANIM_FISTPUMP);
    EXPECT_EQ(Status().loadsRequested, 1);
    ASSERT_EQ(ReactionSetup(&figure), 1);
    ReactionCleanup(&figure);

    Request(ANIM_BOW);
    EXPECT_EQ(Status().loadsRequested, 1) << "an oversize file was handed to the loader";
    EXPECT_EQ(Status().next, -1);
    ExpectReaderFree();
    EXPECT_EQ(ReactionSetup(&figure), 0);

    Request(ANIM_FISTSLAM);
    ASSERT_EQ(ReactionSetup(&figure), 1);
    ReactionCleanup(&figure);
    Request(ANIM_WHYME);
    EXPECT_EQ(Status().fileSize, why.size());
    EXPECT_EQ(ReactionSetup(&figure), 0) << "the stream ran past the file into the earlier one";
    EXPECT_EQ(Status().animation, nullptr);
    EXPECT_EQ(figure.animation, ANIM_APPROACH);
}

TEST_F(Reactions, MissingOrBadFilesGiveNoReaction)
{
    // A stream that is no animation, one whose animation chunk is cut short, a file missing from
    // the archive and a character whose archive is missing.
    std::vector<u8> cut = DiscMembers()["JUMP.ANM"];
    cut.resize(cut.size() / 2);
    UseArchive({{"PUMP.ANM", OtherChunk(64)}, {"JUMP.ANM", cut}});
    struct Case {
        int type;
        bool loads;
    } cases[] = {{ANIM_PUMP, true}, {ANIM_JUMP, true}, {ANIM_DROOP, false}};
    for (const Case& c : cases) {
        const int requested = Status().loadsRequested;
        Request(c.type);
        EXPECT_EQ(Status().loadsRequested - requested, c.loads ? 1 : 0) << c.type;
        EXPECT_EQ(ReactionSetup(&figure), 0) << c.type;
        ExpectReaderFree();
        EXPECT_EQ(Status().animation, nullptr) << c.type;
    }
    std::filesystem::remove(dir / "GCNFUCS" / "MARYANNE.FUC");
    const int requested = Status().loadsRequested;
    Request(ANIM_FISTPUMP);
    EXPECT_EQ(Status().loadsRequested, requested);
    EXPECT_EQ(ReactionSetup(&figure), 0);
    ExpectReaderFree();
}

TEST_F(Reactions, AShortReadOrABowlerThatCannotPlayItGivesNoReaction)
{
    // The disc gives nothing for the loader's read: the buffer is not parsed as if it were whole.
    Request(ANIM_BOW);
    ASSERT_EQ(ReactionSetup(&figure), 1);
    ReactionCleanup(&figure);
    sHookFailRead = 1;
    Request(ANIM_SHRUG);  // the archive's last member: its bytes come from the drive
    EXPECT_EQ(Status().loadsRequested, 2);
    EXPECT_EQ(ReactionSetup(&figure), 0);
    EXPECT_EQ(Status().animation, nullptr);
    sHookFailRead = 0;
    // No skeleton: the reaction would never end.
    _MYBOWLER bare = figure;
    bare.clump = nullptr;
    Request(ANIM_WAVE);
    EXPECT_EQ(ReactionSetup(&bare), 0);
    EXPECT_EQ(Status().animation, nullptr);
}

TEST_F(Reactions, CleanupLetsGoOfTheReactionWithoutAnApproachAnimation)
{
    figure.animations[ANIM_APPROACH] = nullptr;  // a character whose approach file was missing
    Request(ANIM_PUMP);
    ASSERT_EQ(ReactionSetup(&figure), 1);
    ReactionCleanup(&figure);
    EXPECT_EQ(Playing(), nullptr);
    EXPECT_EQ(UpdateBowlerAnimation(&figure, 0.5f), 0);
}

TEST_F(Reactions, TheLoaderSleepsWhileIdle)
{
    if (PCShuttingDown())
        GTEST_SKIP() << "the host is winding down: condition waits no longer block";
    Request(ANIM_SHRUG);
    ASSERT_EQ(ReactionSetup(&figure), 1);
    const int passes = Status().loaderPasses;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(Status().loaderPasses - passes, 1) << "the idle loader kept polling";
}

TEST_F(Reactions, ADiscWaitOnTheLoaderOnlyYields)
{
    // The last member of the character's archive lies past the disc window the table of contents
    // was read through, so the loader's read goes to the drive, which reports its cover open.
    sHookDriveWait = 40;
    const long frames = GCNDiskErrorFramesShown();
    const float time = totalTime;
    Request(ANIM_SHRUG);
    ASSERT_EQ(ReactionSetup(&figure), 1);
    EXPECT_EQ(GCNDiskErrorFramesShown(), frames);
    EXPECT_EQ(totalTime, time);
    EXPECT_EQ(figure.animation, ANIM_SHRUG);
    EXPECT_NE(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN) << "the loader's read never met the drive";
}

TEST_F(Reactions, EveryReactionOfEveryCharacterOnTheDiscFitsAndPlays)
{
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        const BowlerModelType model = static_cast<BowlerModelType>(m);
        if (!aBowlerModels[m].loaded)
            BowlerLoadModelFile(model);
        _MYBOWLER b;
        Attach(&b, model);
        ASSERT_NE(b.clump, nullptr) << aBowlerFiles[m].folder;
        for (int t = ANIM_FISTPUMP; t <= ANIM_SHRUG; t++) {
            const char* name = aBowlerFiles[m].animationFiles[t];
            ReactionTestSetChooser(Chooser);
            sChoice = t;
            ReactionDetermine(&b);
            const ReactionTestStatus s = Status();
            ASSERT_EQ(s.next, t) << aBowlerFiles[m].folder << " " << name << " was not loaded";
            EXPECT_LE(s.fileSize, static_cast<unsigned>(REACTION_BUFFER_SIZE));
            ASSERT_EQ(ReactionSetup(&b), 1) << aBowlerFiles[m].folder << " " << name;
            const RtAnimAnimation* a = Status().animation;
            EXPECT_EQ(static_cast<int>(RtAnimAnimationGetNumNodes(a)), GetHierarchy(b.clump)->numNodes) << name;
            if (t == ANIM_BFLIP)
                EXPECT_GT(a->duration, 4.5f) << aBowlerFiles[m].folder;
            else
                EXPECT_GT(a->duration, 1.0f) << aBowlerFiles[m].folder << " " << name;
            ReactionCleanup(&b);
        }
    }
    ExpectReaderFree();
}

TEST_F(Reactions, ShutdownFinishesALoadInFlightAndJoinsTheThread)
{
    sHookDelayMs = 150;
    Request(ANIM_DANCE1);
    EXPECT_EQ(Status().loading, 1);
    ReactionDestroy();
    ReactionTestStatus s = Status();
    EXPECT_EQ(s.threadRunning, 0);
    EXPECT_EQ(s.loading, 0);
    EXPECT_EQ(s.loadsDone, s.loadsRequested);
    EXPECT_EQ(s.buffer, nullptr);
    ExpectReaderFree();
    // Without the loader nothing is requested.
    Request(ANIM_DANCE1);
    EXPECT_EQ(Status().loadsRequested, s.loadsRequested);
    EXPECT_EQ(ReactionSetup(&figure), 0);
    EXPECT_EQ(pFUCTOC, nullptr);
    ReactionInitialize();
    EXPECT_EQ(Status().threadRunning, 1);
}

}  // namespace

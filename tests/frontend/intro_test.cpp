// The intro splash screens and the title, run frame by frame as the shell runs them (Handle
// skipped while the message box is up), on the recording backend with the generated disc's
// pictures, scripted controllers and the front-end sound bank.
#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "ax/ai.h"
#include "ax/ax.h"
#include "ax/sp.h"
#include "ax/spbank.h"
#include "engine/engine_fixture.h"
#include "frontend/companylogo.h"
#include "frontend/mainmenu.h"
#include "frontend/pinvale.h"
#include "frontend/renderware.h"
#include "frontend/talvo.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "os/os.h"
#include "pad/pad.h"
#include "rules/demo.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "standin/standin.h"
#include "support/fontload.h"
#include "text/font.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Screen {
    const char* name;
    void (*init)();
    int (*handle)();
    void (*render)();
    void (*destroy)();
};
const Screen kTalvo = {"publisher", TalvoInit, TalvoHandle, TalvoRender, TalvoDestroy};
const Screen kCompany = {"company", CompanyLogoInit, CompanyLogoHandle, CompanyLogoRender, CompanyLogoDestroy};
const Screen kRenderware = {"engine", RenderwareInit, RenderwareHandle, RenderwareRender, RenderwareDestroy};
const Screen kTitle = {"title", PinvaleInit, PinvaleHandle, PinvaleRender, PinvaleDestroy};

// What one frame drew.
struct Drawn {
    bool faded = false;            // the fade was fading out after the frame
    bool boxUp = false;            // the message box was up during the frame
    bool blackFirst = false;       // an opaque black full-screen quad came before the picture
    int rasterW = 0, rasterH = 0;  // the picture raster drawn, if any
    RwRect rect = {0, 0, 0, 0};
    bool logoQuad = false;  // the LOGO texture quad
    float logo[4] = {0, 0, 0, 0};
    int glyphs = 0;  // quads drawn with the font 1 atlas
    RwRGBA glyphColour = {0, 0, 0, 0};
    float countdown = 0;  // DemoCountdown after the frame
};

std::vector<std::string> sLog;

struct IntroTest : ::testing::Test {
    _BSPWorld world = {};

    void SetUp() override
    {
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(DolphinTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        world.camera = CameraCreate(640, 480, 1);
        ASSERT_NE(world.camera, nullptr);
        IntroWorld = world;
        TestMountDisc();
        FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1);
        Font_Load(FONT_ARIALBD);
        FUCClose();
        Font_SetLanguage(LANGUAGE_ENGLISH);
        AIHostSetOutputEnabled(FALSE);
        if (__OSCurrHeap < 0) {  // the sound table lives on the current heap
            void* lo = OSInitAlloc(OSGetArenaLo(), OSGetArenaHi(), 1);
            OSSetCurrentHeap(OSCreateHeap(lo, OSGetArenaHi()));
        }
        EffectVolume = 15;
        AudioInit();
        AudioLoadSFX(-1);
        ASSERT_NE(sp_table, nullptr);
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        GameErrorMenuDeactivate(0);
        FadeSetState(FADE_IDLE);
        FadeSetSpeed(30);
        InputBlocked = 0;
        GameMode = GM_TITLE;
        sLog.clear();
        DebugSetSink([](const char* line) { sLog.push_back(line); });
        Script("");
    }

    void TearDown() override
    {
        DebugSetSink(nullptr);
        FUCClose();
        PADShutdown();
        CleanupSound();
        Font_UnloadAll();
        TestUnmountDisc();
        CameraDestroy(world.camera);
        IntroWorld = {};
        StopEngine();
    }

    // Controller 1 follows `lines` ("FRAME STATE...", frames counted from the next one shown).
    void Script(const std::string& lines)
    {
        PADShutdown();
        const u32 base = VIGetPresentCount();
        std::string script = std::to_string(base) + " 0 -\n";
        size_t pos = 0;
        while (pos < lines.size()) {
            size_t nl = lines.find('\n', pos);
            const std::string line = lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? lines.size() : nl + 1;
            const size_t space = line.find(' ');
            if (space == std::string::npos)
                continue;
            script += std::to_string(base + std::stoul(line.substr(0, space))) + " 0" + line.substr(space) + "\n";
        }
        ASSERT_TRUE(PADLoadScript(script.c_str(), "intro"));
        PadInit();
    }

    // Runs the screen as the shell does, at most `limit` frames; `perFrame(n)` runs before frame n
    // (counted from 0). Returns what each frame drew.
    template <typename PerFrame> std::vector<Drawn> Run(const Screen& screen, int limit, PerFrame perFrame)
    {
        std::vector<Drawn> frames;
        screen.init();
        PlatformResetDeltaTime();
        int done = 0;
        while (!done && static_cast<int>(frames.size()) < limit) {
            perFrame(static_cast<int>(frames.size()));
            RwTraceClear();
            Drawn d;
            d.boxUp = GameErrorDisplay != 0;
            if (!GameErrorDisplay)
                done = screen.handle();
            screen.render();
            Observe(&d);
            d.faded = FadeGetState() == FADE_OUT;
            d.countdown = DemoCountdown;
            frames.push_back(d);
        }
        screen.destroy();
        return frames;
    }
    std::vector<Drawn> Run(const Screen& screen, int limit)
    {
        return Run(screen, limit, [](int) {});
    }

    static void Observe(Drawn* d)
    {
        RwInt32 n = 0;
        const RwTraceRecord* r = RwTraceGetRecords(&n);
        bool black = false;
        for (RwInt32 i = 0; i < n; i++) {
            const RwTraceRecord& t = r[i];
            if (t.kind == rwTRACEIM2D && t.numLogged >= 6 && !t.raster && t.rgba[0].red == 0 &&
                t.rgba[0].alpha == 255 && t.pos[0].x <= 0.0f && t.pos[0].y <= 0.0f && d->rasterW == 0)
                black = true;
            if (t.kind == rwTRACERASTER && t.raster) {
                d->rasterW = RwRasterGetWidth(t.raster);
                d->rasterH = RwRasterGetHeight(t.raster);
                d->rect = t.rect;
                d->blackFirst = black;
            }
            if (t.kind == rwTRACEIM2D && std::string(t.name) == "LOGO") {
                d->logoQuad = true;
                d->blackFirst = black;
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (int k = 0; k < 6 && k < t.numLogged; k++) {
                    x0 = std::min(x0, t.pos[k].x);
                    y0 = std::min(y0, t.pos[k].y);
                    x1 = std::max(x1, t.pos[k].x);
                    y1 = std::max(y1, t.pos[k].y);
                }
                d->logo[0] = x0, d->logo[1] = y0, d->logo[2] = x1, d->logo[3] = y1;
            }
            if (t.kind == rwTRACEIM2D && std::string(t.name) == "ARIALBD4") {
                d->glyphs += t.numVertices / 6;
                d->glyphColour = t.rgba[0];
            }
        }
    }

    // The first frame that was fading out, -1 when none.
    static int FirstFaded(const std::vector<Drawn>& frames)
    {
        for (size_t i = 0; i < frames.size(); i++)
            if (frames[i].faded)
                return static_cast<int>(i);
        return -1;
    }

    // Voices now playing sound `index` of the bank for caller `id`; their voices are stopped.
    static int TakeSound(int index, int id)
    {
        int n = 0;
        for (auto& slot : demo_voice)
            if (slot.voice && slot.id == id && slot.entry == SPGetSoundEntry(sp_table, static_cast<u32>(index))) {
                n++;
                AXSetVoiceState(slot.voice, AX_PB_STATE_STOP);
            }
        return n;
    }

    static bool LogHas(const std::string& part)
    {
        for (const std::string& l : sLog)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

// The title's count is never reset: the first visit, then the later ones, in one test.
TEST_F(IntroTest, TitleNoticeThenPressStartThenTheIdleCountdown)
{
    // First visit. Start before 420 does nothing; B restarts the countdown; with no input from
    // then on the demo starts 1800 frames later.
    Script("200 Start\n201 -\n700 B\n701 -\n");
    const std::vector<Drawn> first = Run(kTitle, 4000);
    ASSERT_GT(first.size(), 2500u);
    // The Handle counts before the frame is drawn: frame f shows the count f + 1.
    for (int f : {0, 100, 358}) {
        EXPECT_GT(first[f].glyphs, 20) << f;  // the notice, in white
        EXPECT_EQ(first[f].glyphColour.red, 255);
        EXPECT_EQ(first[f].glyphColour.blue, 255);
    }
    for (int f : {359, 400, 418})
        EXPECT_EQ(first[f].glyphs, 0) << f;
    for (int f : {419, 1000, 2000})
        EXPECT_EQ(first[f].glyphs, 11) << f;  // PRESS START, a quad per character
    for (int f = 0; f < 420; f++)
        ASSERT_EQ(first[f].countdown, 1800.0f) << f;
    EXPECT_LT(first[699].countdown, 1800.0f);
    EXPECT_EQ(first[700].countdown, 1800.0f);
    EXPECT_EQ(TakeSound(1, 3), 0);
    EXPECT_EQ(FirstFaded(first), 700 + 1800);
    EXPECT_EQ(GameMode, GM_DEMO);
    EXPECT_LE(first.size(), 2500u + 33u);

    // The next visit (after the demo): PRESS START at once and Start works at once, with sound 1.
    GameMode = GM_TITLE;
    Script("5 Start\n6 -\n");
    const std::vector<Drawn> next = Run(kTitle, 1000);
    EXPECT_EQ(next[0].glyphs, 11);
    EXPECT_EQ(FirstFaded(next), 5);
    EXPECT_EQ(TakeSound(1, 3), 1);
    EXPECT_EQ(GameMode, GM_TITLE);  // the shell goes on to the main menu
    EXPECT_LE(next.size(), 5u + 33u);

    // Idle from the first frame: the countdown runs at once. A box held up for 300 frames from
    // frame 1000 keeps it at 1800, and it starts again from 1800 when the box closes.
    const std::vector<Drawn> idle = Run(kTitle, 2000);
    EXPECT_LE(idle.size(), 1800u + 33u);
    EXPECT_EQ(idle[0].countdown, 1799.0f);
    EXPECT_EQ(GameMode, GM_DEMO);
    EXPECT_EQ(FirstFaded(idle), 1799);

    GameMode = GM_TITLE;
    const std::vector<Drawn> boxed = Run(kTitle, 4000, [](int frame) {
        if (frame == 1000) {
            GameErrorMenuCreate(u"Box", u"A message");
            GameErrorMenuActivate(300.0f);
        }
    });
    int up = 0, lastUp = -1;
    for (size_t i = 0; i < boxed.size(); i++)
        if (boxed[i].boxUp) {
            up++;
            lastUp = static_cast<int>(i);
            EXPECT_EQ(boxed[i].countdown, 1800.0f) << i;
        }
    ASSERT_GT(up, 290);
    EXPECT_EQ(boxed[static_cast<size_t>(lastUp) + 1].countdown, 1799.0f);
    EXPECT_EQ(FirstFaded(boxed), lastUp + 1800);
    EXPECT_EQ(GameMode, GM_DEMO);
}

TEST_F(IntroTest, LogosLast360FramesPlusTheFadeAndStartEndsThemAtOnce)
{
    for (const Screen* s : {&kTalvo, &kCompany, &kRenderware}) {
        SCOPED_TRACE(s->name);
        const std::vector<Drawn> idle = Run(*s, 1000);
        // The fade-out starts on the 360th frame; the screen ends the frame after it reaches black.
        EXPECT_EQ(FirstFaded(idle), 359);
        EXPECT_GE(idle.size(), 360u + 30u);
        EXPECT_LE(idle.size(), 360u + 33u);

        Script("100 Start\n101 -\n");
        const std::vector<Drawn> pressed = Run(*s, 1000);
        EXPECT_EQ(FirstFaded(pressed), 100);
        EXPECT_LE(pressed.size(), 100u + 33u);
    }
    EXPECT_FALSE(LogHas("cannot"));
}

TEST_F(IntroTest, PicturesFillTheScreenAndTheCompanyLogoIsSquare)
{
    for (const Screen* s : {&kTalvo, &kRenderware}) {
        SCOPED_TRACE(s->name);
        const std::vector<Drawn> frames = Run(*s, 3);
        ASSERT_EQ(frames.size(), 3u);
        for (const Drawn& d : frames) {
            EXPECT_GT(d.rasterW, 0);
            EXPECT_EQ(d.rect.x, 0);
            EXPECT_EQ(d.rect.y, 0);
            EXPECT_EQ(d.rect.w, 640);
            EXPECT_EQ(d.rect.h, 480);
        }
    }
    const std::vector<Drawn> company = Run(kCompany, 3);
    for (const Drawn& d : company) {
        ASSERT_TRUE(d.logoQuad);
        EXPECT_TRUE(d.blackFirst);
        EXPECT_NEAR(d.logo[0], 0.1625f * 640, 0.5f);
        EXPECT_NEAR(d.logo[1], 0.03f * 480, 0.5f);
        EXPECT_NEAR(d.logo[2], 0.8375f * 640, 0.5f);
        EXPECT_NEAR(d.logo[3], 0.93f * 480, 0.5f);
        EXPECT_NEAR(d.logo[2] - d.logo[0], d.logo[3] - d.logo[1], 0.5f);  // square on the 4:3 screen
    }
    // The title picture: 0.88 x 0.9 of the screen, centred, over black.
    const std::vector<Drawn> title = Run(kTitle, 2);
    for (const Drawn& d : title) {
        EXPECT_TRUE(d.blackFirst);
        EXPECT_NEAR(d.rect.w, 0.88f * 640, 1.0f);
        EXPECT_NEAR(d.rect.h, 0.9f * 480, 1.0f);
        EXPECT_NEAR(d.rect.x + d.rect.w / 2.0f, 320, 1.0f);
        EXPECT_NEAR(d.rect.y + d.rect.h / 2.0f, 240, 1.0f);
    }
    EXPECT_FALSE(LogHas("cannot"));
}

TEST_F(IntroTest, AMissingPictureLeavesTheScreenBlackAndTheChainGoesOn)
{
    FUCClose();
    FUCOpen(const_cast<char*>("GCNFUCS/STAGESEL.FUC"), 0, 0);  // holds none of the pictures
    for (const Screen* s : {&kTalvo, &kCompany, &kRenderware}) {
        SCOPED_TRACE(s->name);
        sLog.clear();
        const std::vector<Drawn> frames = Run(*s, 1000);
        EXPECT_LE(frames.size(), 360u + 33u);  // still ends
        for (const Drawn& d : frames) {
            EXPECT_EQ(d.rasterW, 0);
            EXPECT_FALSE(d.logoQuad);
        }
        EXPECT_TRUE(LogHas("cannot read")) << s->name;
    }
    sLog.clear();
    Script("430 Start\n431 -\n");
    const std::vector<Drawn> title = Run(kTitle, 1000);
    EXPECT_TRUE(LogHas("cannot read the picture ART\\INTRO\\TITLE.BMP"));
    for (const Drawn& d : title)
        EXPECT_EQ(d.rasterW, 0);
    EXPECT_LE(title.size(), 431u + 33u);
}

TEST_F(IntroTest, TheMessageBoxStopsTheTimeOutsAndHoldsTheCountdown)
{
    // A box up for 100 frames from frame 50: the logo's time-out stops meanwhile.
    auto box = [](int frame) {
        if (frame == 50) {
            GameErrorMenuCreate(u"Box", u"A message");
            GameErrorMenuActivate(100.0f);
        }
    };
    const std::vector<Drawn> logo = Run(kTalvo, 1000, box);
    int boxed = 0;
    for (const Drawn& d : logo)
        boxed += d.boxUp;
    EXPECT_GE(boxed, 99);
    EXPECT_LE(boxed, 101);
    EXPECT_EQ(FirstFaded(logo), 359 + boxed);
}

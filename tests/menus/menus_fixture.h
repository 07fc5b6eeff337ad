// Fixture for the menu tests: scripted controllers, displayed frames through the frame hub, and
// the interface sounds played (a scratch front-end bank whose entries are told apart by index).
#pragma once
#include "frontend/autosave.h"
#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "ax/ai.h"
#include "ax/ax.h"
#include "ax/sp.h"
#include "ax/spbank.h"
#include "engine/engine_fixture.h"
#include "os/os.h"
#include "pad/pad.h"
#include "pad/padscript.h"
#include "pc/pcconfig.h"
#include "menu/fade.h"
#include "shell/input.h"
#include "shell/main.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "shell/rware.h"
#include "menu/helpbar.h"
#include "shell/ortho.h"
#include "standin/standin.h"
#include "vi/vi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace menutest {

namespace fs = std::filesystem;

inline std::u16string Str(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// A 2-D quad as drawn, corners in normalised units: top-left, top-right, bottom-left, bottom-right.
struct DrawnQuad {
    float x[4], y[4];
    RwRGBA corner[4];
    const RwRaster* raster;
};

// The quads of the recording log (two triangles TL-BL-BR, TL-BR-TR each).
inline std::vector<DrawnQuad> Quads()
{
    std::vector<DrawnQuad> quads;
    for (const RwTraceRecord& r : TraceOf(rwTRACEIM2D)) {
        if (r.primType != rwPRIMTYPETRILIST || r.numLogged != 6)
            continue;
        const int idx[4] = {0, 5, 1, 2};
        DrawnQuad q{};
        for (int i = 0; i < 4; i++) {
            q.x[i] = r.pos[idx[i]].x / 640.0f;
            q.y[i] = r.pos[idx[i]].y / 480.0f;
            q.corner[i] = r.rgba[idx[i]];
        }
        q.raster = r.raster;
        quads.push_back(q);
    }
    return quads;
}

class MenuTest : public ::testing::Test {
protected:
    fs::path disc;

    RwCamera* camera = nullptr;

    void SetUp() override
    {
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        camera = TestCamera(640, 480);
        ASSERT_TRUE(RwCameraBeginUpdate(camera));
        disc = fs::temp_directory_path() / ("pinvale_menus_" + std::to_string(::getpid()));
        fs::remove_all(disc);
        WriteFrontEndBank();
        PCGetConfig().discDir = disc.string();
        AIHostSetOutputEnabled(FALSE);
        if (__OSCurrHeap < 0) {  // the sound table lives on the current heap
            void* lo = OSInitAlloc(OSGetArenaLo(), OSGetArenaHi(), 1);
            OSSetCurrentHeap(OSCreateHeap(lo, OSGetArenaHi()));
        }
        EffectVolume = 15;
        AudioInit();
        AudioLoadSFX(-1);
        ASSERT_NE(sp_table, nullptr);

        GameMode = GM_OPENPLAY;
        FadeSetState(FADE_IDLE);
        GameErrorMenuDeactivate(0);
        AutoSaveExit(0);
        PauseMenuActive = PauseSubMenuActive = 0;
        ScreenFunctionCallback = nullptr;
        MenuButtonHelpSelected = 0;
        HelpClearMessages();
        RwTraceClear();
        Hold("");
        InputBlocked = 0;
    }

    void TearDown() override
    {
        PADShutdown();
        CleanupSound();
        fs::remove_all(disc);
        RwCameraEndUpdate(camera);
        DestroyTestCamera(camera);
        StopEngine();
    }

    // Four short entries: 0 move, 1 accept, 2 cancel, 3 carousel.
    void WriteFrontEndBank()
    {
        std::vector<SPBankSound> bank(4);
        for (auto& s : bank)
            s.samples.assign(2205, 100);
        std::vector<u8> spt, spd;
        std::string err;
        ASSERT_TRUE(SPWriteBank(bank, &spt, &spd, &err)) << err;
        fs::create_directories(disc / "GCNSND2");
        std::ofstream(disc / "GCNSND2" / "frontend.spt", std::ios::binary)
            .write(reinterpret_cast<const char*>(spt.data()), static_cast<std::streamsize>(spt.size()));
        std::ofstream(disc / "GCNSND2" / "frontend.spd", std::ios::binary)
            .write(reinterpret_cast<const char*>(spd.data()), static_cast<std::streamsize>(spd.size()));
    }

    // The sound indices played since the last call, in order; their voices are freed.
    std::vector<int> TakeSounds()
    {
        std::vector<int> played;
        for (auto& slot : demo_voice) {
            if (!slot.voice)
                continue;
            for (int i = 0; i < 4; i++)
                if (SPGetSoundEntry(sp_table, static_cast<u32>(i)) == slot.entry)
                    played.push_back(i);
            AXSetVoiceState(slot.voice, AX_PB_STATE_STOP);
            slot.paused = 0;
        }
        ax_demo_callback();
        return played;
    }

    // From the next displayed frame on, the controllers hold these states: lines of
    // "PORT STATE..." (all four ports are plugged in; unnamed ports hold nothing).
    void Hold(const std::string& lines)
    {
        PADShutdown();
        const u32 next = VIGetPresentCount() + 1;
        std::string script;
        for (int port = 0; port < 4; port++)
            script += std::to_string(next - 1) + " " + std::to_string(port) + " -\n";
        size_t pos = 0;
        while (pos < lines.size()) {
            size_t nl = lines.find('\n', pos);
            std::string line = lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? lines.size() : nl + 1;
            if (!line.empty())
                script += std::to_string(next) + " " + line + "\n";
        }
        ASSERT_TRUE(PADLoadScript(script.c_str(), "menutest"));
        PadInit();
    }

    // One displayed frame through the frame hub (draws and runs the error box when it is up).
    void Frame() { RenderEnd(nullptr, 1); }

    // Presses for one frame: the state is held, a frame samples it.
    void Press(const std::string& lines)
    {
        Hold(lines);
        Frame();
    }
};

}  // namespace menutest

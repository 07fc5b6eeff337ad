// The live path: SDL game controllers (virtual joysticks), hot-plug and port order.
#include "GCN/pad.h"
#include "pad/pad.h"
#include "pc/pcevents.h"
#include "shell/input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// Drives the pad code end to end through SDL virtual joysticks, with no real hardware. Attach and
// Detach plug a controller in or out and run a frame themselves, while Button and Axis only change
// SDL's virtual state. Each test therefore sets its inputs, calls Frame, and then reads the result
// from the pad arrays or InputCheck. Within a frame the SDL events are pumped first, so the pad
// cycle that follows sees them.
class VirtualPads : public ::testing::Test {
protected:
    int attached[4] = {-1, -1, -1, -1};
    SDL_Joystick* joy[4] = {};

    void SetUp() override
    {
        PADShutdown();
        // SDL drops joystick events while no window of the program has focus, and these tests have
        // none. The hint is set before PadInit starts the controller subsystem.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        PadInit();
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
        InputBlocked = 0;
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; i++)
            Detach(i);
        PADShutdown();
    }
    // Plugs in virtual controller n (standard game-controller layout).
    void Attach(int n)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "pinvale test pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joy[n] = SDL_JoystickOpen(index);
        ASSERT_NE(joy[n], nullptr);
        // The instance ID stays with the device, whereas device indices shift as others come and
        // go, so Detach searches by this ID.
        attached[n] = SDL_JoystickInstanceID(joy[n]);
        Frame();
    }
    void Detach(int n)
    {
        // TearDown calls this for all four slots, so one that was not attached or is already
        // detached returns here.
        if (!joy[n])
            return;
        SDL_JoystickID id = attached[n];
        SDL_JoystickClose(joy[n]);
        joy[n] = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        attached[n] = -1;
        Frame();
    }
    void Button(int n, SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joy[n], b, down ? 1 : 0); }
    void Axis(int n, SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joy[n], a, v); }
    void Frame()
    {
        PCPumpEvents();
        PadCycle();
    }
};

TEST_F(VirtualPads, ControllersTakePortsInOrderOfConnection)
{
    Attach(0);
    Attach(1);
    EXPECT_EQ(PADHostControllerCount(), 2);
    Button(1, SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    ASSERT_NE(InputCheck(PADID_ALL, IM_MENUBUTTONACTIVATE, 1), nullptr);
    // Devices count from 1 here, so virtual pad 1, the second one attached, is device 2.
    EXPECT_EQ(InputLastDevice(), 2);
    EXPECT_EQ(InputLastButton(), PAD_A);
    // No frame has run since the last check, so the same press is not reported twice.
    EXPECT_EQ(InputCheck(PADID_ALL, IM_MENUBUTTONACTIVATE, 1), nullptr);

    // The first gamepad shares port 1 with the keyboard.
    Button(0, SDL_CONTROLLER_BUTTON_START, true);
    Axis(0, SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // C-stick down
    Axis(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Frame();
    EXPECT_EQ(LocalPads[0].current[PAD_START], 127);
    EXPECT_EQ(LocalPads[0].current[PAD_CSTICKY], 127);
    EXPECT_EQ(LocalPads[0].current[PAD_L], 127);
    // A full trigger pull reads 255 in the raw pad but 127 in LocalPads.
    EXPECT_EQ(GCNPads[0].triggerLeft, 255);
}

TEST_F(VirtualPads, StickUpPastHalfWayFiresOnce)
{
    Attach(0);
    // Samples 0 and 1 stay under half way; -20000, about 61%, fires at index 2. The two -32768
    // samples only hold the stick. -9000 lets it fall back, so index 6 fires again: two in all.
    const Sint16 y[] = {0, -8000, -20000, -32768, -32768, -9000, -32768};
    int fired = 0, at = -1;
    for (int i = 0; i < 7; i++) {
        Axis(0, SDL_CONTROLLER_AXIS_LEFTY, y[i]);
        Frame();
        if (InputCheck(PADID_ALL, IM_MENUSELECTIONUP, 1)) {
            fired++;
            if (at < 0)
                at = i;
        }
    }
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(at, 2);
    // The last sample is -32768, which reads -127 and not -128.
    EXPECT_EQ(LocalPads[0].current[PAD_STICKY], -127);
}

TEST_F(VirtualPads, AStickAtRestReadsZero)
{
    Attach(0);
    Axis(0, SDL_CONTROLLER_AXIS_LEFTX, 2500);  // drift inside the dead zone
    Axis(0, SDL_CONTROLLER_AXIS_LEFTY, -2000);
    Frame();
    EXPECT_EQ(LocalPads[0].current[PAD_STICKX], 0);
    EXPECT_EQ(LocalPads[0].current[PAD_STICKY], 0);
    Axis(0, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    EXPECT_EQ(LocalPads[0].current[PAD_STICKX], 127);
}

TEST_F(VirtualPads, UnpluggingClearsThePortAndFreesIt)
{
    Attach(0);
    Attach(1);
    Button(1, SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    EXPECT_TRUE(LocalPads[1].connected);
    EXPECT_EQ(LocalPads[1].current[PAD_B], 127);
    // B is still held when the pad goes, so the zero below comes from the unplugging and not from
    // a release.
    Detach(1);
    EXPECT_FALSE(LocalPads[1].connected);
    EXPECT_EQ(LocalPads[1].current[PAD_B], 0);
    // Port 1 keeps the keyboard when its gamepad goes; a new gamepad takes the free port 1.
    Detach(0);
    EXPECT_TRUE(LocalPads[0].connected);
    Attach(2);
    EXPECT_EQ(PADHostControllerCount(), 1);
    Button(2, SDL_CONTROLLER_BUTTON_X, true);
    Frame();
    EXPECT_EQ(LocalPads[0].current[PAD_X], 127);
    EXPECT_FALSE(LocalPads[1].connected);
}

}  // namespace

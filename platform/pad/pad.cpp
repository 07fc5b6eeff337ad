/*
 * Answers the game's controller reads from live SDL gamepads and the keyboard, or from an input
 * script. In live mode PadEventHandler keeps the open gamepads and held keys up to date, and
 * PADRead merges them into raw values for each port. Once a script is asked for, sScripted
 * switches events and devices off and PADRead takes its answers from the script. Dead zones are
 * not applied on reading; the caller passes the result through PADClamp. PADInit registers the
 * event handler and PADShutdown undoes it and forgets the script.
 */
#include "pad/pad.h"

#include "os/os.h"
#include "pc/pcconfig.h"
#include "pc/pcevents.h"
#include "pad/padscript.h"
#include "vi/vi.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstring>
#include <string>

// --- dead zone ------------------------------------------------------------------------------

// Raw |value| up to kDeadZone reads 0; kFullScale and beyond read 127; linear in between.
static const int kDeadZone = 12;
static const int kFullScale = 120;
static const int kTriggerDeadZone = 20;

// Works on the magnitude so both directions scale alike: 12 gives 0, 13 gives 1, 66 gives 54 * 127
// / 108 = 63 and 120 gives 127. A raw -128 would come to -136 and is held at -127.
s8 PADClampAxis(int raw)
{
    int mag = raw < 0 ? -raw : raw;
    if (mag <= kDeadZone)
        return 0;
    int out = (mag - kDeadZone) * 127 / (kFullScale - kDeadZone);
    if (out > 127)
        out = 127;
    return static_cast<s8>(raw < 0 ? -out : out);
}

// Scales 20..255 to 0..255: 21 gives 1, 137 gives 126, 255 gives 255.
static u8 ClampTrigger(int raw)
{
    if (raw <= kTriggerDeadZone)
        return 0;
    int out = (raw - kTriggerDeadZone) * 255 / (255 - kTriggerDeadZone);
    return static_cast<u8>(out > 255 ? 255 : out);
}

// Run it once per PADRead: a second pass would cut the dead zone out again, turning a raw 66 into
// 63 and then 59.
void PADClamp(PADStatus* status)
{
    for (int i = 0; i < PAD_MAX_CONTROLLERS; i++) {
        PADStatus& s = status[i];
        // Ports without a controller are left as they are.
        if (s.err != PAD_ERR_NONE)
            continue;
        s.stickX = PADClampAxis(s.stickX);
        s.stickY = PADClampAxis(s.stickY);
        s.substickX = PADClampAxis(s.substickX);
        s.substickY = PADClampAxis(s.substickY);
        s.triggerLeft = ClampTrigger(s.triggerLeft);
        s.triggerRight = ClampTrigger(s.triggerRight);
    }
}

// --- live devices -----------------------------------------------------------------------------

static bool sInitialised = false;
// Stays set even when a script fails to load, so a broken script gives no input rather than live
// input.
static bool sScripted = false;
static PadScript sScript;
// A null entry is a free port; the entry in sPadIds means something only beside an open one.
static SDL_GameController* sPads[PAD_MAX_CONTROLLERS];
// Instance ids, because SDL's device indices shift as devices come and go.
static SDL_JoystickID sPadIds[PAD_MAX_CONTROLLERS];
// Keys held down now, by scancode, as told by key events.
static bool sKeys[SDL_NUM_SCANCODES];

// Analog trigger level (0..255) from which the digital L/R bit is set.
static const int kTriggerClick = 200;

// Several keys may share a bit, as Return and Space do for A; ReadKeyboard ORs them together.
struct KeyBinding {
    SDL_Scancode key;
    u16 bit;
};

// Keyboard on port 0 (docs/controls.md).
static const KeyBinding kKeyButtons[] = {
    {SDL_SCANCODE_LEFT, PAD_BUTTON_LEFT},   {SDL_SCANCODE_RIGHT, PAD_BUTTON_RIGHT},
    {SDL_SCANCODE_DOWN, PAD_BUTTON_DOWN},   {SDL_SCANCODE_UP, PAD_BUTTON_UP},
    {SDL_SCANCODE_RETURN, PAD_BUTTON_A},    {SDL_SCANCODE_KP_ENTER, PAD_BUTTON_A},
    {SDL_SCANCODE_SPACE, PAD_BUTTON_A},     {SDL_SCANCODE_ESCAPE, PAD_BUTTON_B},
    {SDL_SCANCODE_BACKSPACE, PAD_BUTTON_B}, {SDL_SCANCODE_X, PAD_BUTTON_X},
    {SDL_SCANCODE_Y, PAD_BUTTON_Y},         {SDL_SCANCODE_P, PAD_BUTTON_START},
    {SDL_SCANCODE_TAB, PAD_BUTTON_START},   {SDL_SCANCODE_Z, PAD_TRIGGER_Z},
    {SDL_SCANCODE_Q, PAD_TRIGGER_L},        {SDL_SCANCODE_E, PAD_TRIGGER_R},
};

static const SDL_Scancode kResetKey = SDL_SCANCODE_F12;

static int FindPort(SDL_JoystickID id)
{
    for (int i = 0; i < PAD_MAX_CONTROLLERS; i++)
        if (sPads[i] && sPadIds[i] == id)
            return i;
    return -1;
}

// Takes a device index, not an instance id, and gives the controller the lowest free port.
static void OpenController(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also reports controllers present at start-up as added, and CloseController offers every
    // device again, so one that is already open must be skipped.
    if (id < 0 || FindPort(id) >= 0)
        return;
    int port = -1;
    for (int i = 0; i < PAD_MAX_CONTROLLERS && port < 0; i++)
        if (!sPads[i])
            port = i;
    if (port < 0)
        return;  // four ports taken: the fifth controller waits for a free one
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc)
        return;
    sPads[port] = gc;
    sPadIds[port] = id;
}

// Only the closed controller's port is freed; the others keep theirs, so players do not change
// places.
static void CloseController(SDL_JoystickID id)
{
    int port = FindPort(id);
    if (port < 0)
        return;
    SDL_GameControllerClose(sPads[port]);
    sPads[port] = nullptr;
    sPadIds[port] = -1;
    // A controller waiting for a port takes the freed one.
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        OpenController(i);
}

static void PadEventHandler(const SDL_Event* ev)
{
    if (sScripted)
        return;
    switch (ev->type) {
    case SDL_CONTROLLERDEVICEADDED:
        // SDL puts a device index in this field for an added controller but an instance id for a
        // removed one.
        OpenController(ev->cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(ev->cdevice.which);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Scancode sc = ev->key.keysym.scancode;
        bool down = ev->type == SDL_KEYDOWN;
        if (sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES)
            sKeys[sc] = down;
        if (sc == kResetKey)
            PCSetResetButtonState(down ? TRUE : FALSE);
        break;
    }
    case SDL_WINDOWEVENT:
        // Key-up events go elsewhere once the window loses focus, so held keys would otherwise
        // stay down.
        if (ev->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            std::memset(sKeys, 0, sizeof sKeys);
            PCSetResetButtonState(FALSE);
        }
        break;
    default:
        break;
    }
}

// Inverting -128 gives 128, which does not fit an s8, hence the cap at 127. Vertical axes are
// inverted because SDL counts down as positive and the pad status counts up.
static s8 AxisToRaw(Sint16 v, bool invert)
{
    int r = v / 256;  // -128..127
    if (invert)
        r = -r;
    if (r > 127)
        r = 127;
    return static_cast<s8>(r);
}

// Maps 0..32767 to 0..255; 16384 gives 127.
static u8 TriggerToRaw(Sint16 v) { return static_cast<u8>(v <= 0 ? 0 : v * 255 / 32767); }

// Buttons are ORed into s, so PADRead clears it first; sticks and triggers are overwritten.
static void ReadController(SDL_GameController* gc, PADStatus& s)
{
    static const struct {
        SDL_GameControllerButton b;
        u16 bit;
    } kMap[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_RIGHT},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
        {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
        {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_X},
        {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_Y},
        {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_START},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_TRIGGER_Z},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_TRIGGER_Z},
    };
    // Both shoulder buttons give Z, since L and R come from the analog triggers below.
    for (const auto& m : kMap)
        if (SDL_GameControllerGetButton(gc, m.b))
            s.button |= m.bit;
    s.stickX = AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX), false);
    s.stickY = AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY), true);
    s.substickX = AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTX), false);
    s.substickY = AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTY), true);
    s.triggerLeft = TriggerToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.triggerRight = TriggerToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // The digital bit follows the analog level: SDL's 25700 gives 200 and sets it, 25699 gives 199
    // and does not.
    if (s.triggerLeft >= kTriggerClick)
        s.button |= PAD_TRIGGER_L;
    if (s.triggerRight >= kTriggerClick)
        s.button |= PAD_TRIGGER_R;
}

// Opposite keys held together cancel out to 0.
static s8 KeyAxis(SDL_Scancode neg, SDL_Scancode pos)
{
    int v = (sKeys[pos] ? 127 : 0) - (sKeys[neg] ? 127 : 0);
    return static_cast<s8>(v);
}

// Must run after ReadController, whose sticks and triggers it replaces.
static void ReadKeyboard(PADStatus& s)
{
    for (const auto& k : kKeyButtons)
        if (sKeys[k.key])
            s.button |= k.bit;
    // Sticks: WASD main stick, IJKL C-stick; the keyboard wins over the gamepad while held.
    s8 x = KeyAxis(SDL_SCANCODE_A, SDL_SCANCODE_D);
    s8 y = KeyAxis(SDL_SCANCODE_S, SDL_SCANCODE_W);
    // Both axes are replaced together: holding only D also sets stickY to 0. With no net direction
    // from the keys, the gamepad's values stay.
    if (x || y) {
        s.stickX = x;
        s.stickY = y;
    }
    x = KeyAxis(SDL_SCANCODE_J, SDL_SCANCODE_L);
    y = KeyAxis(SDL_SCANCODE_K, SDL_SCANCODE_I);
    if (x || y) {
        s.substickX = x;
        s.substickY = y;
    }
    // The digital L and R bits were set through kKeyButtons; this adds the full analog press.
    if (sKeys[SDL_SCANCODE_Q])
        s.triggerLeft = 255;
    if (sKeys[SDL_SCANCODE_E])
        s.triggerRight = 255;
}

// --- the library ----------------------------------------------------------------------------

static void LoadScriptFile(const std::string& path)
{
    std::string error;
    PadScript script;
    // Set before loading, so that a failure leaves an empty script in charge.
    sScripted = true;
    if (!PadScriptLoadFile(path, &script, &error)) {
        std::fprintf(stderr, "pinvale: %s; running with no input\n", error.c_str());
        sScript = PadScript();
        return;
    }
    sScript = std::move(script);
}

// Calling it again does nothing until PADShutdown. It returns TRUE on every path, since a missing
// script or missing gamepad support is only reported.
BOOL PADInit()
{
    if (sInitialised)
        return TRUE;
    sInitialised = true;
    for (int i = 0; i < PAD_MAX_CONTROLLERS; i++) {
        sPads[i] = nullptr;
        sPadIds[i] = -1;
    }
    std::memset(sKeys, 0, sizeof sKeys);
    PCAddEventHandler(PadEventHandler);
    // A configured input file replaces a script loaded earlier through PADLoadScript.
    const std::string& file = PCGetConfig().inputFile;
    if (!file.empty()) {
        LoadScriptFile(file);
        return TRUE;
    }
    if (sScripted)
        return TRUE;  // a script loaded by a test before PADInit
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "pinvale: no game controller support (%s); keyboard only\n", SDL_GetError());
        return TRUE;
    }
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        OpenController(i);
    return TRUE;
}

void PADShutdown()
{
    // The subsystem is not started here in scripted mode, hence the test. Controllers are closed
    // before it quits, while their handles are still valid.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (int i = 0; i < PAD_MAX_CONTROLLERS; i++)
            if (sPads[i])
                SDL_GameControllerClose(sPads[i]);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    for (int i = 0; i < PAD_MAX_CONTROLLERS; i++) {
        sPads[i] = nullptr;
        sPadIds[i] = -1;
    }
    PCRemoveEventHandler(PadEventHandler);
    std::memset(sKeys, 0, sizeof sKeys);
    sScript = PadScript();
    sScripted = false;
    sInitialised = false;
}

// Works before or after PADInit. Text that does not parse also drops the previous script.
BOOL PADLoadScript(const char* text, const char* name)
{
    std::string error;
    PadScript script;
    sScripted = true;
    if (!PadScriptParse(text, &script, &error)) {
        std::fprintf(stderr, "%s:%s\n", name ? name : "input", error.c_str());
        sScript = PadScript();
        return FALSE;
    }
    sScript = std::move(script);
    return TRUE;
}

// Counts open gamepads only; the keyboard on port 0 is not included.
int PADHostControllerCount()
{
    int n = 0;
    for (auto* p : sPads)
        n += p != nullptr;
    return n;
}

// Fills PAD_MAX_CONTROLLERS entries, so status must have room for them. The result has one bit per
// answering port, counted downwards from PAD_CHAN0_BIT: ports 0 and 2 give PAD_CHAN0_BIT |
// PAD_CHAN0_BIT >> 2.
u32 PADRead(PADStatus* status)
{
    std::memset(status, 0, sizeof(PADStatus) * PAD_MAX_CONTROLLERS);
    u32 answered = 0;
    if (sScripted) {
        for (int i = 0; i < PAD_MAX_CONTROLLERS; i++) {
            // Scripts are looked up by the count of presented frames, not by the clock, so a slow
            // run does not shift the input.
            PadScriptState(sScript, VIGetPresentCount(), i, &status[i]);
            if (status[i].err == PAD_ERR_NONE)
                answered |= PAD_CHAN0_BIT >> i;
        }
        return answered;
    }
    // Refreshes SDL's controller state before the buttons and axes are polled.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerUpdate();
    for (int i = 0; i < PAD_MAX_CONTROLLERS; i++) {
        PADStatus& s = status[i];
        // A controller that has been unplugged is closed here rather than read.
        if (sPads[i] && !SDL_GameControllerGetAttached(sPads[i])) {
            SDL_GameControllerClose(sPads[i]);
            sPads[i] = nullptr;
            sPadIds[i] = -1;
        }
        if (sPads[i])
            ReadController(sPads[i], s);
        if (i == 0)
            ReadKeyboard(s);  // the keyboard keeps port 0 present
        if (i == 0 || sPads[i]) {
            s.err = PAD_ERR_NONE;
            answered |= PAD_CHAN0_BIT >> i;
        } else {
            std::memset(&s, 0, sizeof s);
            s.err = PAD_ERR_NO_CONTROLLER;
        }
    }
    return answered;
}

// There is no hardware to reset, so it just reports success.
BOOL PADReset(u32 mask)
{
    (void)mask;
    return TRUE;
}

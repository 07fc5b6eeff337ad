// The shot meters: the two-click power and accuracy meter run during the approach, the spin
// setting adjusted while aiming, their drawing, and the shot values they give.
#pragma once

struct RpAtomic;
struct _MYBOWLER;

// Lines are capped here; a phase that ends without a click sets its line here.
enum { METER_LINE_CAP = 245, METER_FULL = 250, METER_ACCURACY_TARGET = 216, METER_MAX_SPIN_ATOMICS = 2 };

// Clears the phase, both bars and both lines.
void InitMeter();
// One approach frame of the two-click meter (nothing while paused).
void HandleMeter(_MYBOWLER* bowler);
// The shot's aim x, speed and spin from the lines (mode 0) or for the aim-line preview (mode
// nonzero: fixed power, no accuracy error).
void SetMeterValues(_MYBOWLER* bowler, int mode, float* aimX, float* speed, float* spin);
// The two-click meter as 2-D quads.
void RenderMeter();
// Collects the spin icon's atomics, restores its start pose and loads the bowler's spin setting.
void InitSpinMeter(_MYBOWLER* bowler);
// One aiming frame of spin adjustment (written back to the bowler) and icon rotation.
void HandleSpinMeter(_MYBOWLER* bowler);
// The spin icon, the current ball and the percentage, in the camera the aiming view set up;
// slide is that camera's horizontal offset (35 hidden, 0 fully in).
void RenderSpinMeter(_MYBOWLER* bowler, float slide);
// An untextured rectangle x..x+w, y..y+h (normalised) in one colour.
void MeterDrawSquare(float x, float y, float w, float h, int r, int g, int b, int a);
// Atomic walk over the spin icon: keeps the first two atomics.
RpAtomic* GetSpinAtomics(RpAtomic* atomic, void* data);

// Tests: the module state.
struct MeterState {
    int status;  // 0 power phase, 1 accuracy phase, 2 done
    float powerProgress;
    float accuracyProgress;
    int powerLine;  // 0 = no line yet
    int accuracyLine;
    float spinProgress;
    int spinAtomics;
    RpAtomic* spinAtomic[METER_MAX_SPIN_ATOMICS];
};
MeterState MeterGetState();

// Minimal video interface until the window and GL context land.
#include "vi/vi.h"

#include "pc/pcconfig.h"
#include "pc/pcevents.h"

static u32 sRetraces = 0;
static u32 sPresents = 0;

void VIInit() {}
void VIConfigure(const void*) {}
void VIFlush() {}
void VISetBlack(BOOL) {}
void VIWaitForRetrace()
{
    sRetraces++;
    PCPumpEvents();
}
u32 VIGetRetraceCount() { return sRetraces; }
u32 VIGetTvFormat() { return VI_NTSC; }
u32 VIGetDTVStatus() { return 0; }
u32 VIGetPresentCount() { return sPresents; }

void VIFramePresented(VIReadPixelsFunc)
{
    sPresents++;
    PCPumpEvents();
    long limit = PCGetConfig().frames;
    if (limit > 0 && static_cast<long>(sPresents) >= limit)
        PCRequestQuit(0);
}

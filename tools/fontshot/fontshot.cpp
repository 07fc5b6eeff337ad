// fontshot [out.png]: draws a test screen with every font through the game's font module on the
// OpenGL backend (headless) and writes the presented picture. Exit status 1 when the video or a
// font atlas is missing.
#include <cstdio>
#include <vector>

#include "GCN/dlfs.h"
#include "dvd/dvd.h"
#include "pc/pcconfig.h"
#include "rwcore.h"
#include "rwhost.h"
#include "text/font.h"
#include "archive/fucuse.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "text/widestr.h"
#include "support/fontload.h"
#include "vi/vi.h"

namespace {

// Renders a single picture that exercises the fonts and saves it as a PNG. The main function
// brings up headless video and the engine, loads the fonts, and opens a camera update around
// DrawScreen, which works down the screen with a running y. The text is flushed before that update
// closes; the camera is then presented, and only the presented picture is read back and written
// out.
void DrawScreen(RwCamera* camera)
{
    // Indexed by font number, so the order here has to follow the font constants.
    static const char* const kNames[FONT_COUNT] = {"GCFONT",  "ARIALBD4", "ARIALNARROW", "AMGRAF",  "CLOI",  "DIGITAL",
                                                   "FRESCPT", "JAPANFNT", "LUCIDA",      "PAPYRUS", "SIGGY", "WESTFNT"};
    float y = 0.06f;
    // The button pictures, then a line of font 1 with pictures inside it.
    Font_SetSize(FONT_GCFONT, 16);
    Font_SetRGBA(FONT_GCFONT, 255, 255, 255, 255);
    Font_DrawStrFloat(u"ABCDEFGHIJKLMNO", FONT_GCFONT, camera, 0.03f, y);
    Font_DrawStrFloat(u"PQRSTUVWXYZ[\\]", FONT_GCFONT, camera, 0.03f, y + 0.07f);
    y += 0.15f;
    Font_SetSize(FONT_GCFONT, 24);
    Font_SetRGBA(FONT_ARIALBD, 255, 255, 0, 255);
    Font_SetDropShadow(FONT_ARIALBD, 0.003f, 0.005f, 1.0f);
    // Code 8 marks the next character as a button picture. The literal is split before the D
    // because D is a hex digit: written together, \x08D would be read as one escape.
    Font_DrawStrFloat(u"Press \x08V to continue, \x08] to go back, \x08R to turn \x08"
                      u"D",
                      FONT_ARIALBD, camera, 0.03f, y);
    y += 0.055f;
    Font_SetRGBA(FONT_ARIALBD, 255, 255, 255, 255);
    Font_DrawStrFloat(u"\u00A1Hola! Gr\u00FC\u00DFe, \u00C0 bient\u00F4t, Se\u00F1or \u20AC 100 \u00A9 \u00AE",
                      FONT_ARIALBD, camera, 0.03f, y);
    y += 0.05f;
    Font_SetRGBA(FONT_ARIALNARROW, 200, 230, 255, 255);
    Font_DrawStrFloat(u"ARIALNARROW: The quick brown fox jumps over the lazy dog.", FONT_ARIALNARROW, camera, 0.03f, y);
    y += 0.02f;
    for (int f = FONT_AMGRAF; f < FONT_COUNT; ++f) {
        Font_SetSize(f, 24);
        // Advances by the height of the font about to be drawn, so rows of different fonts get
        // different spacing.
        y += Font_GetHeightFloat(f);
        char16_t line[96];
        char16_t name[16];
        // Widens the name for the 16-bit formatter. At most 15 characters are copied, so the
        // terminator lands no further than name[15].
        for (int i = 0; i < 15 && kNames[f][i]; ++i)
            name[i] = static_cast<char16_t>(kNames[f][i]), name[i + 1] = 0;
        swprintf(line, u"%d %s: Strike! Spare? 7-10 (300)", f, name);
        // Shifts the tint from row to row while staying within a byte: font 3 gets green 190 and
        // blue 150, font 11 gets 110 and 230.
        Font_SetRGBA(f, 255, 220 - 10 * f, 120 + 10 * f, 255);
        Font_SetDropShadow(f, 0.002f, 0.003f, 1.0f);
        Font_DrawStrFloat(line, f, camera, 0.03f, y);
    }
    y -= 0.01f;
    Font_SetSize(FONT_AMGRAF, 18);
    Font_SetRGBA(FONT_AMGRAF, 160, 255, 160, 255);
    Font_WrapStrFloat(u"Word wrap, centred between 0.62 and 0.97.", FONT_AMGRAF, 1, camera, 0.62f, 0.97f, y);
    // Draws any text still held in the buffer, which has to happen while the caller's camera
    // update is open.
    Font_RenderBuffer(1);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "fontshot.png";
    PCConfig& cfg = PCGetConfig();
    cfg.headless = true;
    cfg.discDir = PINVALE_DEFAULT_DISC;
    VIInit();
    // The order matters: the engine is started only once video is ready, and the backend is
    // checked last, since any other than GL would give no picture to read back.
    if (!VIHostVideoReady() || !RsRwInitialize() || RwEngineGetBackend() != rwBACKENDGL) {
        std::fprintf(stderr, "fontshot: no OpenGL video (%s)\n", VIHostVideoError() ? VIHostVideoError() : "");
        return 1;
    }
    DVDTestSetSynchronous(TRUE);
    Font_SetLanguage(LANGUAGE_ENGLISH);
    if (!TestLoadFonts()) {
        std::fprintf(stderr, "fontshot: a font atlas is missing\n");
        return 1;
    }

    RwCamera* camera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
    RwRGBA background = {40, 44, 60, 255};
    RwCameraClear(camera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(camera);
    DrawScreen(camera);
    RwCameraEndUpdate(camera);
    RwCameraShowRaster(camera, nullptr, 0);

    std::vector<u8> rgba(640 * 480 * 4);
    // Reads the picture that RwCameraShowRaster has just presented, as 640 x 480 pixels of four
    // bytes. A failed read skips the PNG and gives the same message as a failed write.
    if (!RwEngineReadPresented(rgba.data(), 640, 480) || !VIWritePNG(out, rgba.data(), 640, 480)) {
        std::fprintf(stderr, "fontshot: cannot write %s\n", out);
        return 1;
    }
    std::printf("fontshot: %s\n", out);
    return 0;
}

// Deferred text: the cost of recording a frame's text and replaying it (12 font passes), and of
// measuring and wrapping. Prints one `name: value` line per figure.
#include <chrono>
#include <cstdio>

#include "text/font.h"

int main()
{
    RwCamera* camera = reinterpret_cast<RwCamera*>(0x10);  // only its presence counts while buffering
    Font_SetLanguage(0);
    Font_SetBuffering(1);
    const char16_t* line = u"Frame 10, 1st shot:  3 skins worth $3000 in the pot.";
    constexpr int kFrames = 2000, kLines = 60;

    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int i = 0; i < kLines; ++i) {
            const int font = i % FONT_COUNT;
            Font_SetRGBA(font, 255, 255, 255, 255);
            Font_DrawStrFloat(line, font, camera, 0.1f, 0.1f + 0.01f * static_cast<float>(i));
        }
        Font_RenderBuffer(1);
    }
    auto end = std::chrono::steady_clock::now();
    const double frameUs = std::chrono::duration<double, std::micro>(end - start).count() / kFrames;
    std::printf("font_buffer_frame_60_lines_us: %.2f\n", frameUs);

    start = std::chrono::steady_clock::now();
    float sink = 0;
    for (int i = 0; i < 20000; ++i)
        sink += Font_WrapStrFloat(line, FONT_ARIALBD, 1, nullptr, 0.3f, 0.7f, 0.1f);
    end = std::chrono::steady_clock::now();
    std::printf("font_wrap_measure_us: %.3f\n", std::chrono::duration<double, std::micro>(end - start).count() / 20000);
    return sink > 0 ? 0 : 1;
}

// The image kit: shapes and paints by their pixels, labels by where their ink lands, drawing
// scripts against the same direct calls, and DDS/BMP output read back by the engine's readers.
#include "imagekit.h"
#include "rtbmp.h"
#include "rtdds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// Draws small pictures with the kit and checks them by reading pixels back as red, green, blue and
// alpha bytes. Alpha, InkOf and Same reduce a picture to something a test can assert on: one alpha
// byte, the bounds of the ink, or equality byte for byte. Shape and label tests start from a clear
// picture, so with opaque paint alpha alone tells how much of a pixel was covered. The script test
// draws one picture twice, by text and by calls, and wants no difference. The last picture test
// encodes, reads back through the engine and compares with the source.
static int Alpha(const MkImage& im, int x, int y)
{
    RwUInt8 b[4];
    im.Bytes(x, y, b);
    return b[3];
}

// The ink's bounds (alpha above half).
struct Box {
    // The bounds start inside out, so the first inked pixel replaces all four. With no ink x1
    // stays -1, which the label test reads as nothing drawn.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
static Box InkOf(const MkImage& im)
{
    Box b;
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++)
            if (Alpha(im, x, y) > 127) {
                // The low sides are inclusive and the high sides exclusive: ink in column 5 alone
                // gives 5..6, so x1 - x0 is the width and the midpoint 5.5 is the pixel's centre.
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

static const MkColour kWhite = {1, 1, 1, 1};
static const MkColour kRed = {1, 0, 0, 1};
static const MkColour kBlue = {0, 0, 1, 1};

TEST(ImageKit, ShapesCoverInsideLeaveOutsideAndSoftenTheirEdges)
{
    struct Case {
        const char* name;
        void (*draw)(MkImage&);
        int insideX, insideY, outsideX, outsideY, edgeX, edgeY;  // edge -1: the shape has exact edges there
    };
    // Pixel x covers x to x + 1, so a rectangle from 4 to 12 fills columns 4 to 11 and leaves 12
    // clear. The line is 5 wide about y 16 and spans 13.5 to 18.5, which half covers row 18. The
    // ring's radius 12 is its outer edge and its band runs inwards to 8, so its centre stays
    // empty.
    const Case cases[] = {
        {"rect on pixel edges", [](MkImage& im) { MkRect(im, 4, 4, 12, 12, MkSolid(kWhite)); }, 4, 11, 12, 4, -1, -1},
        {"rect on half pixels", [](MkImage& im) { MkRect(im, 4.5f, 4, 12, 12, MkSolid(kWhite)); }, 5, 5, 3, 5, 4, 5},
        {"disc", [](MkImage& im) { MkDisc(im, 16, 16, 10, MkSolid(kWhite)); }, 16, 16, 16, 3, 16, 25},
        {"ring", [](MkImage& im) { MkRing(im, 16, 16, 12, 4, MkSolid(kWhite)); }, 16, 5, 16, 16, 16, 27},
        {"round rect corner", [](MkImage& im) { MkRoundRect(im, 2, 2, 30, 30, 8, MkSolid(kWhite)); }, 16, 4, 2, 2, 4,
         4},
        {"line", [](MkImage& im) { MkLine(im, 4, 16, 28, 16, 5, MkSolid(kWhite)); }, 16, 15, 16, 20, 16, 18},
        {"polygon",
         [](MkImage& im) {
             // The long side is x + y = 32. Pixel (15, 16) has corner sums from 31 to 33, so the
             // side cuts through it.
             MkPolygon(im, {{4, 4}, {28, 4}, {4, 28}}, MkSolid(kWhite));
         },
         6, 6, 26, 26, 15, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own clear picture, so no earlier shape can supply the expected alpha.
        MkImage im(32, 32);
        c.draw(im);
        EXPECT_EQ(Alpha(im, c.insideX, c.insideY), 255);
        EXPECT_EQ(Alpha(im, c.outsideX, c.outsideY), 0);
        if (c.edgeX >= 0) {
            EXPECT_GT(Alpha(im, c.edgeX, c.edgeY), 0);
            EXPECT_LT(Alpha(im, c.edgeX, c.edgeY), 255);
        }
    }
    // The half-pixel edge is half covered.
    MkImage half(16, 16);
    MkRect(half, 4.5f, 4, 12, 12, MkSolid(kWhite));
    // Column 4 is covered from 4.5 to 5: 0.5 * 255 is 127.5, and the tolerance accepts either
    // rounding.
    EXPECT_NEAR(Alpha(half, 4, 5), 128, 1);

    // A soft disc fades from the middle outwards.
    MkImage soft(64, 64);
    MkSoftDisc(soft, 32, 32, 24, 16, MkSolid(kWhite));
    EXPECT_EQ(Alpha(soft, 32, 32), 255);
    // Starting at 256 lets the first sample pass even at full alpha. Each later sample, two pixels
    // further out, must then be strictly lower than the one before.
    int last = 256;
    for (int x = 40; x < 57; x += 2) {
        EXPECT_LT(Alpha(soft, x, 32), last) << x;
        last = Alpha(soft, x, 32);
    }
    EXPECT_EQ(Alpha(soft, 57, 32), 0);

    // Shapes past the picture's edge (or absurdly far) draw what is inside and nothing else.
    MkImage clip(8, 8);
    MkDisc(clip, 0, 0, 4, MkSolid(kWhite));
    // These bounds don't fit in an int, and converting such a float is undefined in C++, so they
    // have to be limited to the picture before they become pixel indices. Only rows 6 and 7 may
    // fill, which leaves (7, 0) clear of both the rectangle and the disc.
    MkRect(clip, -1e30f, 6, 1e30f, 1e30f, MkSolid(kWhite));
    EXPECT_EQ(Alpha(clip, 0, 0), 255);
    EXPECT_EQ(Alpha(clip, 7, 7), 255);
    EXPECT_EQ(Alpha(clip, 7, 0), 0);
}

TEST(ImageKit, CompositingIsOverWithPaintAlpha)
{
    MkImage im(4, 1, kBlue);
    // Half red over opaque blue gives 0.5 of each, about 128, while alpha is 0.5 + 1 * (1 - 0.5) =
    // 1.
    MkRect(im, 0, 0, 2, 1, MkSolid({1, 0, 0, 0.5f}));
    RwUInt8 b[4];
    im.Bytes(0, 0, b);
    EXPECT_NEAR(b[0], 128, 1);
    EXPECT_NEAR(b[2], 128, 1);
    EXPECT_EQ(b[3], 255);
    // Over a clear pixel the colour stays the paint's, the alpha is the paint's.
    MkImage clear(1, 1);
    // Alpha is 0.25 * 255 = 63.75, rounded to 64. Red must stay 255: colour is read back
    // unmultiplied, where a premultiplied result would show 64.
    MkFill(clear, MkSolid({1, 0, 0, 0.25f}));
    clear.Bytes(0, 0, b);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[3], 64);
}

TEST(ImageKit, PaintsRunBetweenTheirColours)
{
    // Only the position along the line counts, so (50, 99) is halfway in spite of its y.
    const MkPaint linear = MkLinear(0, 0, 100, 0, kRed, kBlue);
    EXPECT_FLOAT_EQ(linear(-10, 5).r, 1.0f);  // clamped before the start
    EXPECT_FLOAT_EQ(linear(50, 99).r, 0.5f);
    EXPECT_FLOAT_EQ(linear(200, 0).b, 1.0f);
    // Stops are fractions of the line. y 80 is exactly on the white stop, and y 90 is halfway from
    // 0.8 to 1, where blue is still 1 and green has dropped to 0.5.
    const MkPaint stops = MkLinear(0, 0, 0, 100, {{0, kRed}, {0.8f, kWhite}, {1, kBlue}});
    EXPECT_FLOAT_EQ(stops(0, 80).g, 1.0f);
    EXPECT_FLOAT_EQ(stops(0, 90).b, 1.0f);
    EXPECT_FLOAT_EQ(stops(0, 90).g, 0.5f);
    // (30, 10) is 20 from the centre, twice the radius, and keeps the outer colour.
    const MkPaint radial = MkRadial(10, 10, 10, kWhite, kRed);
    EXPECT_FLOAT_EQ(radial(10, 10).g, 1.0f);
    EXPECT_FLOAT_EQ(radial(30, 10).g, 0.0f);

    // The 10 is a whole period, both bands together: red from 0 to 5, blue from 5 to 10. 12.5
    // wraps round to 2.5 and is red again.
    const MkPaint stripes = MkStripes(kRed, kBlue, 10);
    EXPECT_FLOAT_EQ(stripes(2.5f, 0).r, 1.0f);
    EXPECT_FLOAT_EQ(stripes(7.5f, 0).b, 1.0f);
    EXPECT_FLOAT_EQ(stripes(12.5f, 40).r, 1.0f);  // bands across x: y does not matter at angle 0
    const MkPaint across = MkStripes(kRed, kBlue, 10, 90);
    EXPECT_FLOAT_EQ(across(7.5f, 2.5f).r, 1.0f);
    EXPECT_FLOAT_EQ(across(2.5f, 7.5f).b, 1.0f);
    // The colour follows the parity of the two cell indices added: (9, 9) is cell 1 + 1, even, so
    // red. -1 has to round down to cell -1, since cutting it to 0 would give red where blue is
    // expected.
    const MkPaint checker = MkChecker(kRed, kBlue, 8);
    EXPECT_FLOAT_EQ(checker(1, 1).r, 1.0f);
    EXPECT_FLOAT_EQ(checker(9, 1).b, 1.0f);
    EXPECT_FLOAT_EQ(checker(9, 9).r, 1.0f);
    EXPECT_FLOAT_EQ(checker(-1, 1).b, 1.0f);

    // Noise and wood: between their colours, not flat, the same for the same seed.
    for (const MkPaint& p : {MkNoise(kRed, kBlue, 8, 3), MkWood(kRed, kBlue, 6, 3)}) {
        float lo = 1, hi = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                const MkColour c = p(x + 0.5f, y + 0.5f);
                ASSERT_GE(c.b, 0.0f);
                ASSERT_LE(c.b, 1.0f);
                // Each paint mixes pure red and pure blue, so the two shares add up to 1 and blue
                // alone tells how far the mix has gone.
                EXPECT_FLOAT_EQ(c.r + c.b, 1.0f);
                lo = std::min(lo, c.b);
                hi = std::max(hi, c.b);
            }
        EXPECT_GT(hi - lo, 0.3f);
    }
    // The result may depend on the arguments alone, so the comparison is exact. Changing just the
    // seed must change it.
    EXPECT_EQ(MkNoiseValue(3.5f, 7.25f, 8, 11), MkNoiseValue(3.5f, 7.25f, 8, 11));
    EXPECT_NE(MkNoiseValue(3.5f, 7.25f, 8, 11), MkNoiseValue(3.5f, 7.25f, 8, 12));
}

TEST(ImageKit, LabelsLandWhereTheirAlignmentPutsThem)
{
    MkLabelStyle style;
    const float width = MkLabelWidth("PINVALE", 40, style);
    ASSERT_GT(width, 100.0f);
    EXPECT_GT(MkLabelWidth("PINVALE BOWLING", 40, style), width);

    for (MkAlign align : {MKALIGN_LEFT, MKALIGN_CENTRE, MKALIGN_RIGHT}) {
        SCOPED_TRACE(align);
        // The anchor x 210 is the middle of the picture, which leaves equal room for the text to
        // run left, right or both ways.
        MkImage im(420, 100);
        style.align = align;
        ASSERT_TRUE(MkLabel(im, "PINVALE", 210, 50, 40, MkSolid(kWhite), style));
        const Box ink = InkOf(im);
        // Without ink the bounds below would be meaningless, so stop here.
        ASSERT_GE(ink.x1, 0);
        const float mid = (ink.x0 + ink.x1) / 2.0f;
        if (align == MKALIGN_LEFT)
            EXPECT_NEAR(ink.x0, 210, 4);
        else if (align == MKALIGN_RIGHT)
            EXPECT_NEAR(ink.x1, 210, 4);
        else
            EXPECT_NEAR(mid, 210, 3);
        // Capitals only: their middle is y.
        EXPECT_NEAR((ink.y0 + ink.y1) / 2.0f, 50, 2);
        // MkLabelWidth measures the text and the box measures its visible ink. These differ
        // slightly at the ends, hence the tolerance.
        EXPECT_NEAR(ink.x1 - ink.x0, width, 8);
    }

    // An outline rings the letters in its colour; a shadow lands offset.
    MkImage im(200, 80);
    // The style still holds the loop's last alignment, right, and has to be set back.
    style.align = MKALIGN_CENTRE;
    style.outline = 3;
    style.outlineColour = kBlue;
    style.shadowX = 6;
    style.shadowY = 6;
    style.shadowColour = kRed;
    ASSERT_TRUE(MkLabel(im, "I", 100, 40, 48, MkSolid(kWhite), style));
    // The ink now includes outline and shadow. The shadow moves 6 right and down while the outline
    // reaches 3, so the left edge belongs to the outline and the lower right corner to the shadow.
    // The samples step in a little to miss the softened rim.
    const Box ink = InkOf(im);
    RwUInt8 b[4];
    im.Bytes(100, 40, b);
    EXPECT_EQ(b[1], 255);  // the letter is white
    im.Bytes(ink.x0 + 1, 40, b);
    EXPECT_GT(b[2], 200);  // blue at its left edge
    im.Bytes(ink.x1 - 2, ink.y1 - 2, b);
    EXPECT_GT(b[0], 200);  // red below right
    EXPECT_LT(b[2], 60);

    // Font 0 is button pictures and font 12 does not exist: no face, nothing drawn.
    MkImage none(32, 32);
    MkLabelStyle picture;
    picture.font = 0;
    EXPECT_FALSE(MkLabel(none, "A", 16, 16, 20, MkSolid(kWhite), picture));
    picture.font = 12;
    EXPECT_FALSE(MkLabel(none, "A", 16, 16, 20, MkSolid(kWhite), picture));
    EXPECT_EQ(InkOf(none).x1, -1);
}

static bool Same(const MkImage& a, const MkImage& b)
{
    // Sizes come first, so that the loop, bounded by a, asks b for no pixel it lacks.
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            RwUInt8 pa[4], pb[4];
            a.Bytes(x, y, pa);
            b.Bytes(x, y, pb);
            if (std::memcmp(pa, pb, 4) != 0)
                return false;
        }
    return true;
}

TEST(ImageKit, ScriptsDrawWhatTheCallsDraw)
{
    MkImage script(128, 64);
    std::string error;
    ASSERT_TRUE(MkDrawScript(script,
                             "fill linear(0,0,0,100%,#000000,#102040); rect 10% 10 50% 20 checker(4,#ff0000,#0000ff);"
                             "disc 64 32 10 #ffffff80 ; ring 64 32 20 3 radial(64,32,20,#ffffff,#000000);"
                             "softdisc 20 40 10 4 #00ff00; line 0 63 127 0 2 stripes(6,45,#ffff00,#00ffff,0.25);"
                             "roundrect 90 40 120 60 5 noise(8,7,#202020,#e0e0e0); "
                             "text 50% 32 20 1 centre 'It''s 7' #ffffff outline 2 #000000 shadow 2 2 #00000080;"
                             "grain 0.1 5",
                             &error))
        << error;
    MkImage direct(128, 64);
    // A percentage is taken of the picture's side on that axis: 100% as a y is 64 here, and 10% as
    // an x is 12.8.
    MkFill(direct, MkLinear(0, 0, 0, 64, MkRGB(0, 0, 0), MkRGB(0x10, 0x20, 0x40)));
    MkRect(direct, 12.8f, 10, 64, 20, MkChecker(MkRGB(255, 0, 0), MkRGB(0, 0, 255), 4));
    MkDisc(direct, 64, 32, 10, MkSolid(MkRGB(255, 255, 255, 0x80)));
    MkRing(direct, 64, 32, 20, 3, MkRadial(64, 32, 20, MkRGB(255, 255, 255), MkRGB(0, 0, 0)));
    MkSoftDisc(direct, 20, 40, 10, 4, MkSolid(MkRGB(0, 255, 0)));
    // Scripts put a paint's sizes before its colours, the calls put them after. The share 0.25
    // comes last in both.
    MkLine(direct, 0, 63, 127, 0, 2, MkStripes(MkRGB(255, 255, 0), MkRGB(0, 255, 255), 6, 45, 0.25f));
    MkRoundRect(direct, 90, 40, 120, 60, 5, MkNoise(MkRGB(0x20, 0x20, 0x20), MkRGB(0xe0, 0xe0, 0xe0), 8, 7));
    MkLabelStyle style;
    style.outline = 2;
    style.outlineColour = MkRGB(0, 0, 0);
    style.shadowX = style.shadowY = 2;
    style.shadowColour = MkRGB(0, 0, 0, 0x80);
    // A doubled quote in the script stands for one. The style's font and alignment are left at
    // their defaults, so the pictures match only while those mean font 1 and centred.
    ASSERT_TRUE(MkLabel(direct, "It's 7", 64, 32, 20, MkSolid(MkRGB(255, 255, 255)), style));
    // Grain alters what is already drawn, so it must come last here too, with the script's
    // strength and seed.
    MkGrain(direct, 0.1f, 5);
    EXPECT_TRUE(Same(script, direct));

    // A wrong kind of argument and an absent one give different messages. "nan" has a row of its
    // own because common number parsers accept it.
    const struct {
        const char* script;
        const char* message;  // part of the error
    } bad[] = {
        {"splat 1 2", "unknown command \"splat\""},
        {"disc 1 2 #ffffff", "disc: \"#ffffff\" is not a number"},
        {"disc 1 2 3", "disc: missing argument"},
        {"disc 1 2 3 #fffff", "not a colour"},
        {"disc 1 2 3 #ffffff 4", "too many arguments"},
        {"disc x 2 3 #ffffff", "\"x\" is not a number"},
        {"disc nan 2 3 #ffffff", "is not a number"},
        {"fill linear(0,0,1,1,#ffffff)", "wrong number of arguments"},
        {"fill swirl(1,2)", "unknown paint"},
        {"fill red", "not a paint"},
        {"text 1 1 10 1 middle 'a' #ffffff", "alignment"},
        {"text 1 1 10 1 left 'a #ffffff", "unterminated quote"},
        {"text 1 1 10 1 left 'a' #ffffff glow 3", "unknown option"},
        {"text 1 1 10 0 left 'a' #ffffff", "no face for font 0"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.script);
        MkImage im(16, 16);
        // A message left by the previous row must not satisfy this one.
        error.clear();
        EXPECT_FALSE(MkDrawScript(im, b.script, &error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

static std::filesystem::path TempFile(const char* name)
{
    // The process id keeps test processes running side by side off each other's files.
    return std::filesystem::temp_directory_path() / ("imagekit_test_" + std::to_string(::getpid()) + name);
}

TEST(ImageKit, DdsAndBmpReadBackThroughTheEngine)
{
    MkImage im(37, 21);  // odd sizes: no row padding hides behind a power of two
    // Alpha runs from 0 to 255 across the picture, so a format that dropped or fixed it would fail
    // the comparison.
    MkFill(im, MkLinear(0, 0, 37, 21, MkRGB(10, 200, 30, 0), MkRGB(250, 20, 140, 255)));
    MkDisc(im, 18, 10, 6, MkSolid(MkRGB(255, 255, 255, 100)));

    std::vector<RwUInt8> dds, bmp;
    std::string error;
    ASSERT_TRUE(MkEncodeDDS(im, &dds, &error)) << error;
    ASSERT_TRUE(MkEncodeBMP(im, &bmp, &error)) << error;
    // A DDS file starts with a 4-byte mark and a 124-byte header. The pixels add 37 * 21 * 4 =
    // 3108 bytes, with no row padding or smaller levels.
    EXPECT_EQ(dds.size(), 128u + 37 * 21 * 4);
    EXPECT_EQ(std::memcmp(dds.data(), "DDS ", 4), 0);
    EXPECT_EQ(bmp[0], 'B');

    RwImage* fromDds = RtDDSImageReadMemory(dds.data(), static_cast<RwUInt32>(dds.size()));
    const std::filesystem::path file = TempFile(".bmp");
    {
        // The inner block closes the stream, so all bytes are written out before the reader opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    }
    RwImage* fromBmp = RtBMPImageRead(file.string().c_str());
    std::filesystem::remove(file);
    for (RwImage* back : {fromDds, fromBmp}) {
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(RwImageGetWidth(back), 37);
        ASSERT_EQ(RwImageGetHeight(back), 21);
        for (int y = 0; y < 21; y++)
            for (int x = 0; x < 37; x++) {
                RwUInt8 want[4];
                im.Bytes(x, y, want);
                // BMP normally stores rows bottom up and blue first, so equality also proves that
                // row and channel order come back right. Rows are found by the reader's own
                // stride.
                ASSERT_EQ(std::memcmp(RwImageGetPixels(back) + y * RwImageGetStride(back) + x * 4, want, 4), 0)
                    << x << "," << y;
            }
        RwImageDestroy(back);
    }
    // Alpha goes through both (the comparison above covers it): the corner is nearly clear.
    EXPECT_LT(Alpha(im, 0, 0), 8);

    // The same picture gives the same bytes; an empty or oversize picture is refused.
    std::vector<RwUInt8> again;
    ASSERT_TRUE(MkEncodeDDS(im, &again, &error));
    EXPECT_EQ(again, dds);
    // again still holds the good encoding, so finding it empty shows that a refused picture also
    // clears the output.
    EXPECT_FALSE(MkEncodeDDS(MkImage(), &again, &error));
    EXPECT_TRUE(again.empty());
    EXPECT_FALSE(MkEncodeBMP(MkImage(5000, 1), &again, &error));
    EXPECT_NE(error.find("4096"), std::string::npos);

    MkColour c;
    EXPECT_TRUE(MkParseColour("#ff8000", &c));
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_TRUE(MkParseColour("#ff800040", &c));
    EXPECT_FLOAT_EQ(c.a, 64.0f / 255.0f);
    // Only # with six or eight hex digits is a colour. These lack the #, have four or seven
    // digits, hold a non-hex letter, or are empty.
    for (const char* badColour : {"ff8000", "#ff80", "#ff80zz", "#ff8000a", ""})
        EXPECT_FALSE(MkParseColour(badColour, &c)) << badColour;
}

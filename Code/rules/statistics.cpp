#include "rules/statistics.h"

#include "GCN/audio.h"
#include "bowler/bowler.h"
#include "menu/helpbar.h"
#include "menu/pausemenu.h"
#include "rules/scorebar.h"
#include "shell/input.h"
#include "shell/rware.h"
#include "text/font.h"
#include "text/textstring.h"

int StatisticsPageNumber = 0;

enum {
    kTextOK = 33,
    kTextMore = 72,
    kTextCancel = 74,
    kTextStatistics = 254,
    kTextPageOf = 255,
    kTextNotAvailable = 257,
};

enum { kTextUnits = 128, kMaxRows = 6 };

static constexpr float kHeadlineY = 0.1771f;
static constexpr float kPageY = 0.25f;
static constexpr float kFirstRowY = 0.3542f;
static constexpr float kRowStep = 0.0729f;
static constexpr float kLabelX = 0.2f;
static constexpr float kValueRight = 0.8f;

// How a row's value is shown.
enum RowKind {
    ROW_COUNT,     // "%d"
    ROW_OPTIONAL,  // "%d", "N/A" for STAT_NONE
    ROW_AVERAGE,   // pin total / games averaged, "N/A" without games
    ROW_STRIKES,   // strikes x 100 / first balls, "%.2f", "N/A" without first balls
    ROW_SPARES,    // spares x 100 / second balls, likewise
};

struct StatisticsRow {
    int label;  // text index
    RowKind kind;
    int stat;  // BowlerStatisticID
};

// The rows of pages 1, 3, 4 and 5; page 2 depends on whether a tournament was won.
static const StatisticsRow kPage1[] = {
    {256, ROW_AVERAGE, STAT_PIN_TOTAL}, {258, ROW_OPTIONAL, STAT_HIGH_GAME}, {259, ROW_OPTIONAL, STAT_LOW_GAME},
    {260, ROW_STRIKES, STAT_STRIKES},   {261, ROW_SPARES, STAT_SPARES},      {262, ROW_COUNT, STAT_GAMES_PLAYED},
};
static const StatisticsRow kPage3[] = {
    {266, ROW_OPTIONAL, STAT_BEST_CHALLENGE}, {267, ROW_OPTIONAL, STAT_WORST_CHALLENGE},
    {268, ROW_COUNT, STAT_CHALLENGES_WON},    {269, ROW_OPTIONAL, STAT_FEWEST_SHOTS_FOR_WIN},
    {270, ROW_COUNT, STAT_CHALLENGE_GAMES},
};
static const StatisticsRow kPage4[] = {
    {271, ROW_COUNT, STAT_HOLE_IN_ONES},
    {272, ROW_OPTIONAL, STAT_BEST_GOLF},
    {273, ROW_OPTIONAL, STAT_WORST_GOLF},
    {274, ROW_COUNT, STAT_GOLF_GAMES},
};
static const StatisticsRow kPage5[] = {
    {275, ROW_COUNT, STAT_SKINS_MONEY},
    {276, ROW_COUNT, STAT_LARGEST_SKIN},
    {277, ROW_COUNT, STAT_SKINS_GAMES},
};
static const StatisticsRow kTournamentsWon = {263, ROW_COUNT, STAT_TOURNAMENTS_WON};
static const StatisticsRow kBestFinish = {264, ROW_OPTIONAL, STAT_BEST_TOURNAMENT_FINISH};
static const StatisticsRow kTournamentsPlayed = {265, ROW_COUNT, STAT_TOURNAMENTS_PLAYED};

static const char16_t* Text(int index)
{
    const char16_t* text = TextGetString(index);
    return text ? text : u"";
}

// A percentage of two counters with two decimals, "N/A" without attempts.
static void Percentage(char16_t (&out)[kTextUnits], s32 made, s32 attempts)
{
    if (attempts <= 0)
        wcscpy(out, Text(kTextNotAvailable));
    else
        swprintf(out, u"%.2f", static_cast<double>(made) * 100.0 / static_cast<double>(attempts));
}

static void RowValue(const StatisticsRow& row, const BowlerStatistics& stats, char16_t (&out)[kTextUnits])
{
    const s32* c = stats.counter;
    const s32 value = c[row.stat];
    switch (row.kind) {
    case ROW_OPTIONAL:
        if (value == STAT_NONE) {
            wcscpy(out, Text(kTextNotAvailable));
            return;
        }
        break;
    case ROW_AVERAGE:
        if (c[STAT_GAMES_AVERAGED] <= 0)
            wcscpy(out, Text(kTextNotAvailable));
        else
            swprintf(out, u"%d", c[STAT_PIN_TOTAL] / c[STAT_GAMES_AVERAGED]);
        return;
    case ROW_STRIKES:
        Percentage(out, c[STAT_STRIKES], c[STAT_FIRST_BALLS]);
        return;
    case ROW_SPARES:
        Percentage(out, c[STAT_SPARES], c[STAT_SECOND_BALLS]);
        return;
    case ROW_COUNT:
        break;
    }
    swprintf(out, u"%d", value);
}

// The rows of a page 0..4 into rows[]; returns their number.
static int PageRows(int page, const BowlerStatistics& stats, const StatisticsRow* (&rows)[kMaxRows])
{
    const StatisticsRow* table = nullptr;
    int count = 0;
    switch (page) {
    case 0:
        table = kPage1;
        count = static_cast<int>(sizeof kPage1 / sizeof kPage1[0]);
        break;
    case 1:
        rows[0] = stats.counter[STAT_TOURNAMENTS_WON] != 0 ? &kTournamentsWon : &kBestFinish;
        rows[1] = &kTournamentsPlayed;
        return 2;
    case 2:
        table = kPage3;
        count = static_cast<int>(sizeof kPage3 / sizeof kPage3[0]);
        break;
    case 3:
        table = kPage4;
        count = static_cast<int>(sizeof kPage4 / sizeof kPage4[0]);
        break;
    case 4:
        table = kPage5;
        count = static_cast<int>(sizeof kPage5 / sizeof kPage5[0]);
        break;
    default:
        return 0;
    }
    for (int i = 0; i < count; i++)
        rows[i] = &table[i];
    return count;
}

static void TurnPage(int step)
{
    StatisticsPageNumber = ((StatisticsPageNumber + step) % STATISTICS_PAGES + STATISTICS_PAGES) % STATISTICS_PAGES;
    PlaySFX(0, 3, 0x1000, 1.0f, 1.0f);
}

static void DrawPage(_MYBOWLER* bowler)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    char16_t text[kTextUnits];

    // The headline: the name and "Statistics", the other way round in Spanish.
    char16_t name[BOWLER_NAME_LENGTH + 1] = {};  // the record's name may lack its terminator
    for (int i = 0; i < BOWLER_NAME_LENGTH && bowler->name[i] != 0; i++)
        name[i] = bowler->name[i];
    if (Font_GetLanguage() == LANGUAGE_SPANISH)
        swprintf(text, u"%s %s", Text(kTextStatistics), name);
    else
        swprintf(text, u"%s %s", name, Text(kTextStatistics));
    const MenuTextStyle& headline = PauseMenuStyle.headline;
    Font_SetSize(ScoreHeadlineFont, ScoreHeadlineFS);
    Font_SetRGBA(ScoreHeadlineFont, headline.red, headline.green, headline.blue, headline.alpha);
    Font_DrawStrFloat(text, ScoreHeadlineFont, camera, 0.5f - Font_GetWidthFloat(text, ScoreHeadlineFont) / 2.0f,
                      kHeadlineY);

    // The body.
    const MenuTextStyle& items = PauseMenuStyle.items;
    const int font = ScoreNameFont;
    Font_SetSize(font, ScoreNumberFS + 4);
    Font_SetRGBA(font, items.red, items.green, items.blue, items.alpha);
    Font_SetRGBA(ScoreNumberFont, items.red, items.green, items.blue, items.alpha);
    swprintf(text, Text(kTextPageOf), StatisticsPageNumber + 1, static_cast<int>(STATISTICS_PAGES));
    Font_DrawStrFloat(text, font, camera, 0.5f - Font_GetWidthFloat(text, font) / 2.0f, kPageY);

    const StatisticsRow* rows[kMaxRows] = {};
    const int count = PageRows(StatisticsPageNumber, bowler->stats, rows);
    for (int i = 0; i < count; i++) {
        const float y = kFirstRowY + static_cast<float>(i) * kRowStep;
        Font_DrawStrFloat(Text(rows[i]->label), font, camera, kLabelX, y);
        RowValue(*rows[i], bowler->stats, text);
        Font_DrawStrFloat(text, font, camera, kValueRight - Font_GetWidthFloat(text, font), y);
    }
}

void ScoreShowStatistics(_MYBOWLER* bowler)
{
    if (StatisticsPageNumber < 0 || StatisticsPageNumber >= STATISTICS_PAGES)
        StatisticsPageNumber = 0;
    PauseTranslucentBackground();
    ScoreDrawCard(1);

    HelpClearMessages();
    if (bowler != nullptr)
        HelpAddMessage(nullptr, u"\x08%c %s", InputGetButtonFontIndex(IM_BALLSELECTPREVIOUS, 1), Text(kTextMore));
    HelpAddMessage(PauseScreenComplete, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0), Text(kTextOK));
    if (bowler != nullptr)
        HelpAddMessage(PauseScreenCancel, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUCANCEL, 0), Text(kTextCancel));
    HelpDrawText(1);

    if (bowler != nullptr) {
        DrawPage(bowler);
        const PadID own = bowler->pad;
        if (InputCheck(own, IM_MENUCANCEL, 1)) {
            PauseScreenCancel(0);
            return;
        }
        if (InputCheck(own, IM_MENUSELECTIONRIGHT, 1))
            TurnPage(1);
        else if (InputCheck(own, IM_MENUSELECTIONLEFT, 1))
            TurnPage(-1);
    }
    if (InputCheck(bowler != nullptr ? PausePad : CurrentPad, IM_MENUBUTTONACTIVATE, 1))
        PauseScreenComplete(0);
}

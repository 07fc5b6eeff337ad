// Stand-in for the language tables: the English entries the rules and bowlers show.
#include "standin/standin.h"

// One table entry, pairing a text number with its string. The pointer refers to a string literal,
// so it stays valid for the whole run and nobody has to free it.
struct StandinText {
    int index;
    const char16_t* text;
};

// The numbers have gaps (402 and 406 to 416, for example), so an entry's place in the array is not
// its index and a lookup has to compare the index field. New entries may go anywhere, but a
// repeated index would hide the later one.
static const StandinText kTexts[] = {
    {76, u"Player"},
    {77, u"CPU"},
    {79, u"Continue"},
    {376, u"Score at least 180 in a Tournament game to unlock this stage."},
    {377, u"You've unlocked the \"Alien Bowl\" stage!"},
    {378, u"Score 4 strikes in a row in Open Play or a Tournament to unlock this stage."},
    {379, u"You've unlocked the \"Night Ship\" stage!"},
    {380, u"Bowl 2 or more under par in Golf Mode to unlock this stage."},
    {381, u"You've unlocked the \"Tropical Night\" stage!"},
    {382, u"Complete 17 challenges in Challenge Mode to unlock this stage."},
    {383, u"You've unlocked the \"Egyptian Night\" stage!"},
    {384, u"Win a Tournament to unlock this stage."},
    {385, u"You've unlocked the \"Medieval Night\" stage!"},
    {386, u"Earn at least 6 skins in a Skins match against a \"Difficult\" or \"Expert\" CPU to unlock this stage."},
    {387, u"You've unlocked the \"Martian Base\" stage!"},
    {388, u"Accumulate at least $100,000 in Skins earnings to open this stage."},
    {389, u"You've unlocked the \"Western Night\"!"},
    {390, u"Score a Hole-in-One on Hole 1 in Golf mode to unlock this stage."},
    {391, u"You've unlocked the \"Asian Night\"!"},
    {392, u"Close every frame in an Open Play game to unlock this bowler."},
    {393, u"You've unlocked Newton!"},
    {394, u"Pick up a 7-10 split in Practice to unlock this bowler."},
    {395, u"You've unlocked 7-10!"},
    {396, u"Score a Hole-in-One on Hole 13 in Golf mode to unlock this bowler."},
    {397, u"You've unlocked Bones!"},
    {398, u"Open all the other unlockables to unlock \"Big Head Mode\"."},
    {399, u"You've unlocked the \"Big Head Mode\" game option!"},
    {400, u"You've opened all levels."},
    {401, u"You've opened all bowlers."},
    {403, u"LOCKED"},
    {404, u"Congratulations"},
    {405, u"Cheat Enabled"},
    {417, u"Autostrike enabled.  Press left shoulder during ball roll to score all pins."},
};

// Scans the table from the top and returns the first match: 393 gives Newton's line. The caller
// gets the table's own string, not a copy.
const char16_t* TextGetString(int index)
{
    for (const StandinText& t : kTexts)
        if (t.index == index)
            return t.text;
    // Any number without an entry, 402 or a negative one included, ends here, so callers must be
    // ready for null.
    return nullptr;
}

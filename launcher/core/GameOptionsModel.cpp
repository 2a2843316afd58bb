#include "GameOptionsModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "GameType.h"

// strtoll reads the blanks, the sign and the digits, and saturates at the 64-bit limits on
// longer runs; the clamp brings that to 32 bits.
int ParseOptionNumber(const char* text)
{
    if (text == nullptr)
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void GameOptionsModel::EnableForGameType(int gameType)
{
    if (!IsPlayableGameType(gameType))
        return;
    fragLimitEnabled = gameType != GAME_TYPE_ARTEFACTHUNT;
    friendlyFireEnabled = gameType != GAME_TYPE_DEATHMATCH;
    artefactEnabled = gameType == GAME_TYPE_ARTEFACTHUNT;
}

void GameOptionsModel::SetFriendlyFire(int position)
{
    if (position < FRIENDLY_FIRE_MIN)
        position = FRIENDLY_FIRE_MIN;
    if (position > FRIENDLY_FIRE_MAX)
        position = FRIENDLY_FIRE_MAX;
    friendlyFire = position;
    char label[16];
    std::snprintf(label, sizeof label, "%d%c", position, '%');
    friendlyFireLabel = label;
}

// True when the text starts with what ParseOptionNumber reads as a number: optional white
// space and sign, then at least one digit.
static bool StartsWithNumber(const char* text)
{
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return end != text;
}

int GameOptionsModel::ArtefactCount() const
{
    const bool entrySelected = artefactCountSelection >= 0 && artefactCountSelection < ARTEFACT_COUNT_ENTRIES;
    if (entrySelected && artefactCountText == ArtefactCountEntryText(artefactCountSelection))
        return ArtefactCountEntryValue(artefactCountSelection);
    if (StartsWithNumber(artefactCountText.c_str()))
        return ParseOptionNumber(artefactCountText.c_str());
    return -1;
}

std::string GameOptionsModel::ArtefactCountEntryText(int entry)
{
    char text[16];
    std::snprintf(text, sizeof text, "%2d", ArtefactCountEntryValue(entry));
    return text;
}

int GameOptionsModel::ArtefactCountEntryValue(int entry)
{
    return 5 * (entry + 1);
}

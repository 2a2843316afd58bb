/*
 * Range-checks every game type number before storing it or indexing with it, so callers may pass
 * any int.
 */
#include "GameTypePageModel.h"

bool GameTypePageModel::PickGameType(int gameType) const
{
    return IsChoiceEnabled(gameType) && gameType != chosenGameType;
}

void GameTypePageModel::CheckGameType(int gameType)
{
    if (IsPlayableGameType(gameType))
        chosenGameType = gameType;
}

void GameTypePageModel::EnableChoice(int gameType, bool enabled)
{
    if (IsPlayableGameType(gameType))
        choiceEnabled[gameType - 1] = enabled;
}

bool GameTypePageModel::IsChoiceEnabled(int gameType) const
{
    // The range test comes first: 0 would index choiceEnabled[-1].
    return IsPlayableGameType(gameType) && choiceEnabled[gameType - 1];
}

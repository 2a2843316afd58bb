// State of the "Game Type" sub-page: which game type is chosen, which choices can be picked,
// and the "Dedicated" flag.
#pragma once

#include "GameType.h"

class GameTypePageModel {
public:
    int chosenGameType = GAME_TYPE_DEATHMATCH;                 // exactly one of 1..3
    bool choiceEnabled[GAME_TYPE_COUNT] = {true, true, true};  // [gameType - 1]
    bool dedicated = false;

    // The player clicked the choice of gameType. True when the owner (the server page) must
    // make it current with its SetGameType, which comes back here through CheckGameType; false
    // for a disabled choice, the choice already set, or a number outside 1..3.
    bool PickGameType(int gameType) const;
    // Makes gameType the chosen one; numbers outside 1..3 change nothing.
    void CheckGameType(int gameType);
    void EnableChoice(int gameType, bool enabled);
    bool IsChoiceEnabled(int gameType) const;
};

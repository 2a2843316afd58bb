// State of the "Game Options" sub-page: the match options with their defaults and which of
// them can be edited for the current game type.
#pragma once

#include <string>

constexpr int FRIENDLY_FIRE_MIN = 0;
constexpr int FRIENDLY_FIRE_MAX = 200;
constexpr int FRIENDLY_FIRE_PAGE = 25;
inline constexpr int FRIENDLY_FIRE_TICKS[] = {0, 50, 100, 150, 200};

constexpr int ARTEFACT_COUNT_ENTRIES = 8;  // 5, 10, ..., 40

// An option box's text as a number: optional leading white space and sign, then the leading
// decimal digits; 0 when no digit follows. Values beyond 32 bits are clamped to INT32_MIN or
// INT32_MAX.
int ParseOptionNumber(const char* text);

class GameOptionsModel {
public:
    std::string fragLimitText = "0";
    std::string timeLimitText = "0";
    int friendlyFire = 100;
    std::string friendlyFireLabel = "100%";
    int artefactCountSelection = 1;        // entry index 0..7, -1 when none is selected
    std::string artefactCountText = "10";  // what the box's edit field shows
    std::string artefactDelayText = "0";
    std::string artefactStayText = "5";

    // Deathmatch's enabling until the server page applies its game type. The time limit is
    // always enabled.
    bool fragLimitEnabled = true;      // the frag limit
    bool friendlyFireEnabled = false;  // the friendly-fire slider and its value
    bool artefactEnabled = false;      // the artefact count, delay and stay

    // The enabling table: 1 frag limit; 2 frag limit and friendly fire; 3 friendly fire and
    // the artefact options. Other numbers change nothing; no value changes.
    void EnableForGameType(int gameType);
    // Slider position (clamped to 0..200) and its label, the position followed by "%".
    void SetFriendlyFire(int position);
    // The artefact count the engine gets. The box has an edit field, and a number typed into
    // it counts as an edit box's number would (ParseOptionNumber), rather than as -1 "none
    // chosen": the number stored with the selected entry while the field shows that entry,
    // else the field's number when it starts with one, else -1.
    int ArtefactCount() const;

    // The entries of the artefact-count box in insertion order: text "%2d" of the number, so
    // " 5" sorts before "10" and a sorted box keeps numeric order.
    static std::string ArtefactCountEntryText(int entry);
    static int ArtefactCountEntryValue(int entry);  // 5 * (entry + 1)
};

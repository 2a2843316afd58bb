#include "GameOptionsModel.h"

#include <cstdint>
#include <cstdio>

#include "GameType.h"

int ParseOptionNumber(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Saturate one step beyond INT32_MAX, so that "-2147483648" still comes out exact and any
  // longer run of digits clamps instead of wrapping.
  const int64_t limit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) value = limit;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int>(value);
}

void GameOptionsModel::EnableForGameType(int gameType) {
  if (!IsPlayableGameType(gameType)) return;
  fragLimitEnabled = gameType != GAME_TYPE_ARTEFACTHUNT;
  friendlyFireEnabled = gameType != GAME_TYPE_DEATHMATCH;
  artefactEnabled = gameType == GAME_TYPE_ARTEFACTHUNT;
}

void GameOptionsModel::SetFriendlyFire(int position) {
  if (position < FRIENDLY_FIRE_MIN) position = FRIENDLY_FIRE_MIN;
  if (position > FRIENDLY_FIRE_MAX) position = FRIENDLY_FIRE_MAX;
  friendlyFire = position;
  char label[16];
  std::snprintf(label, sizeof label, "%d%c", position, '%');
  friendlyFireLabel = label;
}

int GameOptionsModel::ArtefactCount() const {
  if (artefactCountSelection < 0 || artefactCountSelection >= ARTEFACT_COUNT_ENTRIES) return -1;
  return ArtefactCountEntryValue(artefactCountSelection);
}

std::string GameOptionsModel::ArtefactCountEntryText(int entry) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", ArtefactCountEntryValue(entry));
  return text;
}

int GameOptionsModel::ArtefactCountEntryValue(int entry) { return 5 * (entry + 1); }

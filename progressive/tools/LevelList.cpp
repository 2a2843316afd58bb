/*
 * Parses the level list into requests, then turns requests into vertex counts for a given mesh.
 * Distances need a step between the two, since ResolveLevels cannot measure them.
 */
#include "LevelList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

bool ParseLevelList(const std::string& text, std::vector<LevelRequest>* levels, std::string* error)
{
    levels->clear();
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        LevelRequest request;
        // A lone "e" is not taken as a distance; it stays in `number` and fails below.
        request.distance = item.size() > 1 && item[0] == 'e';
        request.percent = !item.empty() && item.back() == '%';
        // The flags count as 0 or 1 here: "e1%" gives substr(1, 1), which is "1".
        const std::string number = item.substr(request.distance, item.size() - request.distance - request.percent);
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success.
        errno = 0;
        request.value = std::strtod(number.c_str(), &end);
        const bool whole = !request.percent && number.find_first_not_of("0123456789") == std::string::npos;
        if (number.empty() || errno || *end || !std::isfinite(request.value) || request.value < 0 ||
            (request.percent && request.value > 100) || (!request.percent && !whole) ||
            (request.distance && !request.percent)) {
            *error = "--levels: \"" + item +
                "\" is neither a vertex count, a percentage (0% to 100%) nor a distance (such as e1%)";
            return false;
        }
        levels->push_back(request);
    }
    // getline yields no empty item after a final comma, so that is checked here; the emptiness
    // test comes first because back() needs a character.
    if (levels->empty() || text.back() == ',') {
        *error = "--levels needs a list such as 100%,25%,1000";
        return false;
    }
    return true;
}

std::vector<uint32_t> ResolveLevels(const std::vector<LevelRequest>& levels, uint32_t coarsest, uint32_t vertex_count)
{
    std::vector<uint32_t> counts;
    for (const LevelRequest& request : levels) {
        const double wanted = request.distance ? vertex_count
            : request.percent                  ? std::round(vertex_count * request.value / 100.0)
                                               : request.value;
        // Clamping before the cast keeps huge counts within uint32_t; `coarsest` must not exceed
        // `vertex_count`. 25% of 1001 is 250.25, so 250.
        const uint32_t k = (uint32_t)std::clamp(wanted, (double)coarsest, (double)vertex_count);
        // Compared after clamping, so different requests can merge and the result can be shorter
        // than the list.
        if (std::find(counts.begin(), counts.end(), k) == counts.end())
            counts.push_back(k);
    }
    return counts;
}

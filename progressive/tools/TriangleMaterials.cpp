/*
 * Matches triangles by their corners: the input's are renumbered, packed into integer keys and
 * sorted, then each triangle of the full buffer looks up its key and claims one entry. A claimed
 * entry is not given out again, so duplicates each keep their own material.
 */
#include "TriangleMaterials.h"

#include <algorithm>
#include <cassert>

namespace {

// Corners must fit in 16 bits, or the fields would overlap. Their order counts: (1, 2, 3) and (2,
// 3, 1) give different keys.
uint64_t Key(uint32_t a, uint32_t b, uint32_t c)
{
    return (uint64_t)a << 32 | (uint64_t)b << 16 | c;
}

}  // namespace

bool FollowTriangleMaterials(const std::vector<uint32_t>& input_indices, const std::vector<uint32_t>& input_materials,
                             const std::vector<uint16_t>& permutation, const std::vector<uint16_t>& full,
                             std::vector<uint32_t>* materials)
{
    assert(input_materials.size() == input_indices.size() / 3);
    const size_t count = input_indices.size() / 3;
    // Sized and zeroed before any check, so after a failure the caller finds zeros or a partly
    // filled table.
    materials->assign(full.size() / 3, 0);
    if (full.size() / 3 != count)
        return false;
    // (renumbered corners, input triangle), sorted: a stable order hands equal triangles out
    // in input order.
    std::vector<std::pair<uint64_t, uint32_t>> known(count);
    for (size_t t = 0; t < count; ++t) {
        const uint32_t* c = &input_indices[3 * t];
        if (c[0] >= permutation.size() || c[1] >= permutation.size() || c[2] >= permutation.size())
            return false;
        known[t] = {Key(permutation[c[0]], permutation[c[1]], permutation[c[2]]), (uint32_t)t};
    }
    std::sort(known.begin(), known.end());
    std::vector<bool> taken(count, false);
    for (size_t t = 0; t < count; ++t) {
        const uint64_t key = Key(full[3 * t], full[3 * t + 1], full[3 * t + 2]);
        // Input number 0 is the smallest partner, so the search lands on the first entry with this
        // key.
        auto it = std::lower_bound(known.begin(), known.end(), std::make_pair(key, 0u));
        while (it != known.end() && it->first == key && taken[it - known.begin()])
            ++it;
        if (it == known.end() || it->first != key)
            return false;
        taken[it - known.begin()] = true;
        (*materials)[t] = input_materials[it->second];
    }
    return true;
}

/* Uses both installed libraries through their installed headers: a small curved sheet made
 * progressive by qxProgressive, the coarse hemisphere from qxHemisphere. Prints what each
 * returned and exits 0 when both answered as their headers promise. */
#include <stdint.h>
#include <stdio.h>

#include "qxHemisphere.h"
#include "qxProgressive.h"

#define SIDE 7 /* vertices per side: 6 x 6 quads, 72 triangles, 216 indices */

typedef struct Directions {
    int count;
    double weight;
} Directions;

/* Runs once per direction; userData carries the address of main's Directions, so the totals need
   no global state. */
static void QX_HEMISPHERE_CALL OnDirection(float x, float y, float z, float weight, uintptr_t userData)
{
    Directions* seen = (Directions*)userData;
    (void)x, (void)y, (void)z;
    seen->count += 1;
    seen->weight += weight;
}

static int MakeProgressive(void)
{
    uint16_t indices[6 * (SIDE - 1) * (SIDE - 1)];
    uint32_t count = 0;
    PM_Result result;
    int32_t coarse;
    int x, y;

    /* Must come before the vertices, since it empties the mesh. A keep ratio of 1 means locked
       border vertices can never cause a refusal. */
    PM_Init(0, 0, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f);
    /* Row by row, because PM_CreateVertex refuses an index that is not the creation position: x =
       2, y = 1 gives 9, the tenth vertex. */
    for (y = 0; y < SIDE; ++y)
        for (x = 0; x < SIDE; ++x)
            if (PM_CreateVertex((float)x, (float)y, 0.05f * (float)(x * x + y * y), y * SIDE + x, NULL) == NULL)
                return 0;
    for (y = 0; y + 1 < SIDE; ++y) {
        for (x = 0; x + 1 < SIDE; ++x) {
            const uint16_t v = (uint16_t)(y * SIDE + x);
            /* Two triangles sharing the diagonal from v + 1 to v + SIDE; for v = 0 they are 0, 1,
               7 and 1, 8, 7. */
            const uint16_t quad[6] = {v,
                                      (uint16_t)(v + 1),
                                      (uint16_t)(v + SIDE),
                                      (uint16_t)(v + 1),
                                      (uint16_t)(v + SIDE + 1),
                                      (uint16_t)(v + SIDE)};
            int i;
            for (i = 0; i < 6; ++i)
                indices[count++] = quad[i];
        }
    }
    /* Reorders indices in place. A refusal returns -1 with result zeroed, so the printf below
       still reads defined values. */
    coarse = PM_Convert(indices, count, &result);
    printf("qxProgressive: %d vertices, %d at the coarsest level (%d indices), %d splits\n",
           (int)result.permutation_count, (int)result.min_vertices, (int)coarse, (int)result.split_count);
    /* Each vertex beyond the coarsest level returns through exactly one split, so the two counts
       add up to 49. */
    return coarse > 0 && (uint32_t)coarse < count && result.permutation_count == SIDE * SIDE &&
        result.min_vertices + result.split_count == result.permutation_count;
}

int main(void)
{
    Directions seen = {0, 0.0};
    /* Kept rather than returned on, so the hemisphere is exercised and printed even when this
       fails. */
    int progressive = MakeProgressive();

    qxHemisphereBuild(1, 0, 2.0f, 1.0f, OnDirection, (uintptr_t)&seen);
    printf("qxHemisphere: %d directions, weights adding up to %.6f\n", seen.count, seen.weight);
    return progressive && seen.count == 26 && seen.weight > 0.999 && seen.weight < 1.001 ? 0 : 1;
}

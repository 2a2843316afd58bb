/* The public header is plain C: the records and the three functions, seen from C. */
#include "qxProgressive.h"

#include <stddef.h>

size_t CSizeOfResult(void)
{
    return sizeof(PM_Result);
}

size_t COffsetOfMinVertices(void)
{
    return offsetof(PM_Result, min_vertices);
}

int CConvertRefusesTooFewIndices(void)
{
    uint16_t indices[3] = {0, 1, 2};
    PM_Result result;
    PM_Init(0, 0, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f);
    return PM_Convert(indices, 3, &result) == -1 && result.permutation == NULL;
}

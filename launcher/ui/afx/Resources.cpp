/*
 * Looks up dialog templates, strings and icons by id with a linear scan of the program's resource
 * table, where the first match wins and an unknown id or an empty table gives nullptr.
 */
#include "Resources.h"

const AfxDialogTemplate* AfxFindDialogTemplate(UINT id)
{
    const AfxResourceTable& table = AfxGetResourceTable();
    for (int i = 0; i < table.dialogCount; ++i)
        if (table.dialogs[i].id == id)
            return &table.dialogs[i];
    return nullptr;
}

// The pointer returned is the table's own text, not a copy.
const char* AfxFindString(UINT id)
{
    const AfxResourceTable& table = AfxGetResourceTable();
    for (int i = 0; i < table.stringCount; ++i)
        if (table.strings[i].id == id)
            return table.strings[i].text;
    return nullptr;
}

const AfxIconImage* AfxFindIcon(UINT id)
{
    const AfxResourceTable& table = AfxGetResourceTable();
    for (int i = 0; i < table.iconCount; ++i)
        if (table.icons[i].id == id)
            return &table.icons[i];
    return nullptr;
}

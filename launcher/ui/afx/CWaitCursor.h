// Marks a stretch in which the user-interface thread is busy and handles no input: the wait
// cursor shows while the object lives, and input given meanwhile is dropped when it ends,
// instead of being handled once the work is over.
#pragma once

#include "AfxBackend.h"

class CWaitCursor {
public:
    CWaitCursor() { AfxBackend::BeginWaitCursor(); }
    ~CWaitCursor() { AfxBackend::EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

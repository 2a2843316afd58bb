// The type of g_HostListLock: a Win32 critical section on Windows, where the DirectPlay
// handler threads and the user-interface thread meet on it; a standard mutex elsewhere. Both
// lock and unlock in the standard way, so std::lock_guard serves on every platform.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Made when the program starts, before any window exists, and deleted when it ends.
class HostListLock {
public:
    HostListLock() { InitializeCriticalSection(&m_section); }
    ~HostListLock() { DeleteCriticalSection(&m_section); }
    HostListLock(const HostListLock&) = delete;
    HostListLock& operator=(const HostListLock&) = delete;

    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};
#else
#include <mutex>
typedef std::mutex HostListLock;
#endif

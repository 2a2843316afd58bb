/*
 * Answers run-time class questions by walking linked CRuntimeClass records, and sends both forms
 * of operator new through one function that a test hook can make fail.
 */
#include "CObject.h"

#include <cstdlib>

#include "AfxTestHooks.h"

const CRuntimeClass CObject::classCObject = {"CObject", nullptr};

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Records are compared by address, not by name. For a CDialog asked about CWnd, p visits
    // CDialog's record, then matches CWnd's.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void* CObject::operator new(std::size_t size)
{
    // Using the nothrow form lets the test hook act here too.
    void* p = operator new(size, std::nothrow);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* CObject::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (afxTestHooks.objectAllocationFails != nullptr && afxTestHooks.objectAllocationFails(size))
        return nullptr;
    return ::operator new(size, std::nothrow);
}

void CObject::operator delete(void* p) noexcept
{
    ::operator delete(p);
}

void CObject::operator delete(void* p, const std::nothrow_t&) noexcept
{
    ::operator delete(p);
}

// The records' members as a Windows caller built with the platform's own compiler reaches
// them: looked up in qxProgressive.dll by their decorated names and called as thiscall
// functions, `this` in ECX and the one argument pushed on the stack. The calls are made in
// assembly, so that the test sees what such a caller relies on: the callee removes its
// argument, returns a reference in EAX and the distance on the x87 stack.
#include "qxProgressive.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace {

void* Member(const char* decoratedName)
{
    HMODULE dll = LoadLibraryA("qxProgressive.dll");
    return dll ? reinterpret_cast<void*>(GetProcAddress(dll, decoratedName)) : nullptr;
}

// Calls a thiscall member returning a reference; `leftOnStack` receives the bytes the
// callee did not remove (0 when it keeps the convention; the stack is put right either way).
void* CallReturningReference(void* member, void* self, const void* argument, unsigned& leftOnStack)
{
    void* result;
    __asm__ volatile("movl %%esp, %%esi\n\t"
                     "pushl %[argument]\n\t"
                     "call *%[member]\n\t"
                     "subl %%esp, %%esi\n\t"
                     "addl %%esi, %%esp\n\t"
                     : "=a"(result), "=&S"(leftOnStack), "+c"(self), [argument] "+d"(argument)
                     : [member] "D"(member)
                     : "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    return result;
}

// The same for a member returning a float on the x87 stack.
float CallReturningFloat(void* member, void* self, void* argument, unsigned& leftOnStack)
{
    float result;
    __asm__ volatile("movl %%esp, %%esi\n\t"
                     "pushl %[argument]\n\t"
                     "call *%[member]\n\t"
                     "subl %%esp, %%esi\n\t"
                     "addl %%esi, %%esp\n\t"
                     : "=t"(result), "=&S"(leftOnStack), "+c"(self), [argument] "+d"(argument)
                     : [member] "D"(member)
                     : "eax", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    return result;
}

TEST(RecordMembers, DistThroughTheDllIsTheEuclideanDistance)
{
    void* dist = Member("?dist@P_UV@@QAEMAAV1@@Z");
    ASSERT_NE(dist, nullptr);
    struct Case {
        P_UV a, b;
        float expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {3.0f, 4.0f}, 5.0f},
        {{3.0f, 4.0f}, {0.0f, 0.0f}, 5.0f},
        {{1.5f, -2.0f}, {1.5f, -2.0f}, 0.0f},
        {{0.0f, 0.0f}, {1e-30f, 0.0f}, 1e-30f},  // formed in double: float squares would be 0
    };
    for (const Case& c : cases) {
        P_UV a = c.a, b = c.b;
        unsigned leftOnStack = 1;
        EXPECT_EQ(CallReturningFloat(dist, &a, &b, leftOnStack), c.expected) << c.a.u << "," << c.a.v;
        EXPECT_EQ(leftOnStack, 0u);
    }
}

TEST(RecordMembers, EachAssignmentThroughTheDllCopiesItsBytesAndReturnsItsLeftSide)
{
    struct Case {
        const char* decoratedName;
        size_t size;
    };
    const Case cases[] = {
        {"??4P_UV@@QAEAAV0@ABV0@@Z", sizeof(P_UV)},
        {"??4Vsplit@@QAEAAU0@ABU0@@Z", sizeof(Vsplit)},
        {"??4PM_Result@@QAEAAU0@ABU0@@Z", sizeof(PM_Result)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decoratedName);
        void* assign = Member(c.decoratedName);
        ASSERT_NE(assign, nullptr);
        alignas(8) unsigned char source[sizeof(PM_Result) + 4], target[sizeof(PM_Result) + 4];
        for (size_t i = 0; i < sizeof source; ++i)
            source[i] = (unsigned char)(i * 37 + 1);
        std::memset(target, 0xEE, sizeof target);
        unsigned leftOnStack = 1;
        EXPECT_EQ(CallReturningReference(assign, target, source, leftOnStack), target);
        EXPECT_EQ(leftOnStack, 0u);
        EXPECT_EQ(std::memcmp(target, source, c.size), 0);
        for (size_t i = c.size; i < sizeof target; ++i)
            EXPECT_EQ(target[i], 0xEE) << "byte " << i;
    }
}

}  // namespace

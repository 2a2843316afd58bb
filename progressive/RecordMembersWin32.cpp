// The records' member functions as the DLL exports them.
//
// A Windows caller built with the platform's own compiler, against a header that imports
// P_UV, Vsplit and PM_Result from the DLL, calls their members through the DLL: by that
// compiler's decorated names, as thiscall functions (`this` in ECX, the argument on the
// stack and removed by the callee, a reference returned in EAX, the float of `dist` on the
// x87 stack). qxProgressive.def gives the definitions below those names. Our own header
// keeps the members inline, so this project's callers never come here.
#include "qxProgressive.h"

#define QX_THISCALL __attribute__((thiscall))

extern "C" {

QX_THISCALL P_UV* P_UV_Assign(P_UV* self, const P_UV* other)
{
    *self = *other;
    return self;
}

QX_THISCALL float P_UV_Dist(P_UV* self, P_UV* other)
{
    return self->dist(*other);
}

QX_THISCALL Vsplit* Vsplit_Assign(Vsplit* self, const Vsplit* other)
{
    *self = *other;
    return self;
}

QX_THISCALL PM_Result* PM_Result_Assign(PM_Result* self, const PM_Result* other)
{
    *self = *other;
    return self;
}
}

// The math library's functions that ICU's linked-in code refers to, loading the
// library on the first call.
//
// ICU's code names a few functions of the math library (in number formatting and
// the line breaker's neural model), none of which ordering or decoding lines
// calls; the program's own one call takes a square root of a positive number,
// which the compiler does inline. Taking them from the math library at link time
// would have the loader open, map and bind that library at every start, a
// twentieth of a short run. Defined here, they send the first call on to the
// library, opened then.
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The named function of the math library; the process ends if the system has none.
void* MathFunction(const char* name) {
    static void* const library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    void* function = library == nullptr ? nullptr : dlsym(library, name);
    if (function == nullptr)
        _exit(127);
    return function;
}

template <typename Function> Function* Resolved(const char* name) {
    return reinterpret_cast<Function*>(MathFunction(name));
}

} // namespace

// Each function's own static pointer, found on its first call.
#define QUORLE_ON_DEMAND(result, name, parameters, arguments)                                      \
    extern "C" result name parameters noexcept {                                                   \
        static auto* const function = Resolved<result parameters>(#name);                          \
        return function arguments;                                                                 \
    }

QUORLE_ON_DEMAND(double, sqrt, (double x), (x))
QUORLE_ON_DEMAND(double, log, (double x), (x))
QUORLE_ON_DEMAND(double, pow, (double x, double y), (x, y))
QUORLE_ON_DEMAND(double, fmod, (double x, double y), (x, y))
QUORLE_ON_DEMAND(double, modf, (double x, double* whole), (x, whole))
QUORLE_ON_DEMAND(float, expf, (float x), (x))
QUORLE_ON_DEMAND(float, tanhf, (float x), (x))

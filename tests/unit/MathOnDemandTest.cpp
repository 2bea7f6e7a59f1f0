// The math functions the program defines for ICU's linked-in code: each is the
// program's own and gives what the math library's function of that name gives.
#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>

namespace {

void* MathLibrary() {
    static void* const library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    return library;
}

template <typename Function> Function* LibraryOwn(const char* name) {
    return reinterpret_cast<Function*>(dlsym(MathLibrary(), name));
}

// Arguments through volatile, so that the compiler cannot work the result out
// itself and each call reaches the function.
TEST(MathOnDemand, EachCallReachesTheLibrarysFunction) {
    ASSERT_NE(MathLibrary(), nullptr);
    const double arguments[][2] = {{2.0, 10.0}, {7.5, -2.0}, {0.3, 0.7}, {1e300, 1e-300}};
    for (const auto& pair : arguments) {
        volatile double x = pair[0], y = pair[1];
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(::sqrt(x), LibraryOwn<double(double)>("sqrt")(x));
        EXPECT_EQ(::log(x), LibraryOwn<double(double)>("log")(x));
        EXPECT_EQ(::pow(x, y), LibraryOwn<double(double, double)>("pow")(x, y));
        EXPECT_EQ(::fmod(x, y), LibraryOwn<double(double, double)>("fmod")(x, y));
        double whole = 0, libraryWhole = 0;
        EXPECT_EQ(::modf(x * y, &whole),
                  LibraryOwn<double(double, double*)>("modf")(x * y, &libraryWhole));
        EXPECT_EQ(whole, libraryWhole);
        volatile float f = float(pair[0] * pair[1] / 100);
        EXPECT_EQ(::expf(f), LibraryOwn<float(float)>("expf")(f));
        EXPECT_EQ(::tanhf(f), LibraryOwn<float(float)>("tanhf")(f));
    }
    // The program's own definitions, not the library's reached through the loader.
    EXPECT_NE(reinterpret_cast<void*>(&::pow), dlsym(MathLibrary(), "pow"));
    EXPECT_NE(reinterpret_cast<void*>(&::tanhf), dlsym(MathLibrary(), "tanhf"));
}

} // namespace

// A float cast to int out of the int's range, for the sanitizer check to report: the value comes
// from the command line so that no compiler can fold the cast away.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const float value = argc > 1 ? std::strtof(argv[1], nullptr) : 1e20f;
    const int cast = static_cast<int>(value);
    std::printf("float_cast_canary: %g became %d\n", static_cast<double>(value), cast);
    return 0;
}

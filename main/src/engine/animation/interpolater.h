// Shapes a motion's linear progress: linear passes it through, bounce lands with three
// decreasing rebounds. `Interpolater` holds the one its type names.
#pragma once

#include <cstdint>
#include <memory>

namespace ae {

class InterpolaterBase {
public:
    virtual ~InterpolaterBase() = default;
    virtual float interpolate(float in) = 0;
};

class LinearInterpolater : public InterpolaterBase {
public:
    float interpolate(float in) override { return in; }
};

class BounceInterpolater : public InterpolaterBase {
public:
    float interpolate(float in) override;
};

class Interpolater {
public:
    static constexpr int32_t k_linear = 0;
    static constexpr int32_t k_bounce = 1;

    // Other types hold none, and then the progress passes unchanged.
    explicit Interpolater(int32_t type);
    float interpolate(float in) const { return _held ? _held->interpolate(in) : in; }

private:
    std::unique_ptr<InterpolaterBase> _held;
};

}  // namespace ae

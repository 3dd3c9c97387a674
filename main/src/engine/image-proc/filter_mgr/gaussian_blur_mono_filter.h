// One pass of the separable Gaussian blur, horizontal or vertical. Its shaders are generated from
// a radius and a sigma; neighbouring kernel taps are merged in pairs into one bilinear sample
// between them, so a pass reads about half as many texels as the kernel has taps.
#pragma once

#include <mutex>
#include <string>

#include "engine/filter_framework/filter.h"

namespace ae {

class GaussianBlurMonoFilter : public Filter {
public:
    enum Direction : int { HORIZONTAL = 0, VERTICAL = 1 };

    // Null when the allocation fails or the program does not build.
    static GaussianBlurMonoFilter* create(int direction, int radius, float sigma);
    bool init();

    // A change rebuilds the program at once where a GL context is current; elsewhere (a property
    // set from a thread without one) the pass rebuilds at its next frame, on the render thread.
    // Without a working program the pass hands its input on unchanged.
    void set_radius(int radius);
    // Rounded to a whole number; the radius follows from it.
    void set_sigma(float sigma);
    int get_radius() const;
    float get_sigma() const;

    void update(long long pts) override;
    void draw() override;

    // Shader texts for (radius, sigma); a radius below 1 or a sigma not above 0 gives a plain copy.
    // Programs are built from the paired texts; the standard ones take one sample per tap.
    virtual std::string standard_blur_vertex_shader(int radius, float sigma);
    virtual std::string standard_blur_fragment_shader(int radius, float sigma);
    virtual std::string paired_blur_vertex_shader(int radius, float sigma);
    virtual std::string paired_blur_fragment_shader(int radius, float sigma);

protected:
    // For passes that generate their shaders otherwise; init() builds the program.
    GaussianBlurMonoFilter(int direction, int radius, float sigma)
        : _direction(direction), _radius(radius), _sigma(sigma) {}

private:
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);


    // Records the new kernel and rebuilds now or at the next frame.
    void _change_kernel(int radius, float sigma);
    bool _build_program(int radius, float sigma);

    const int _direction;
    mutable std::mutex _kernel_lock;  // the setters may run on any thread
    int _radius;
    float _sigma;
    bool _rebuild_pending = false;
};

}  // namespace ae

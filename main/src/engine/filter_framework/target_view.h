// The drawing core of an output: draws input 0 onto the bound framebuffer, fitted by a fill mode
// and turned by an output rotation.
#pragma once

#include "engine/filter_framework/fill_mode.h"
#include "engine/filter_framework/target.h"
#include "engine/math/vector2.h"

namespace ae {

class GLProgram;

// Filled by callers of the watermark operations.
struct WatermarkTexInfo {
    int texture_id = -1;  // GL name of a 2D texture
    float rect[4] = {0, 0, 0, 0};
};

// Receives a window output's snapshot on the render thread. The pixels are the surface's own
// buffer, RGBA rows bottom-up, valid until the next snapshot or the surface's destruction.
class OnSnapShotFinishCallback {
public:
    virtual ~OnSnapShotFinishCallback() = default;
    virtual void on_snap_shot_finished(unsigned char* pixels, int width, int height, long long pts) = 0;
};

class TargetView : public Target {
public:
    // Builds its program: must run on the render thread.
    explicit TargetView(FillMode fill_mode);
    ~TargetView() override;

    void set_input_texture_object(TextureObject* texture, RotationMode rotation, int index) override;
    using Target::set_input_texture_object;
    void on_size_changed(int width, int height) override;
    void update(long long pts) override;

    // A window output takes a snapshot at its next frame; other views ignore the request.
    virtual void read_pixel(OnSnapShotFinishCallback* callback) {}
    virtual void prepare_framebuffer();

    void set_fill_mode(FillMode mode);
    void set_output_rotation(RotationMode rotation);
    void set_clear_color(float r, float g, float b, float a);
    // A null `info` only switches the watermark, keeping the previous texture and rectangle.
    void set_watermark_tex(bool enable, const WatermarkTexInfo* info);

    FillMode get_fill_mode() const { return _fill_mode; }
    RotationMode get_output_rotation() const { return _rotation; }
    const Vector2& get_pos_scale() const { return _pos_scale; }
    bool is_display_dirty() const { return _display_dirty; }
    bool is_watermark_used() const { return _use_watermark; }
    int get_watermark_texture_id() const { return _watermark_texture_id; }
    const float* get_watermark_rect() const { return _watermark_rect; }

    static const float* _get_vertex_coordinate(RotationMode rotation);
    static const float* _get_texture_coordinate(RotationMode rotation);

protected:
    void init();
    void _update_display_matrix();

    FillMode _fill_mode;
    GLProgram* _program = nullptr;
    int _position_location = -1;
    int _tex_coord_location = -1;
    int _color_map_location = -1;
    int _use_watermark_location = -1;
    int _watermark_map_location = -1;
    int _tex_rect_location = -1;
    int _pos_scale_location = -1;
    int _watermark_texture_id = -1;
    Vector2 _pos_scale{1.0f, 1.0f};
    RotationMode _rotation = ROTATION_NONE;
    bool _use_watermark = false;
    float _watermark_rect[4] = {0, 0, 0, 0};
    float _clear_color[4] = {0, 0, 0, 0};
    bool _display_dirty = true;
};

}  // namespace ae

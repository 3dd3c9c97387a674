// One makeup layer: a shader program drawn over one region of the dense face mesh, straight into
// the framebuffer the makeup filter has made current. The layer reads a second copy of the frame
// (the background, sampled under the pixel being drawn) so that each layer chooses its own blend.
// The base holds what every layer has: program, buffers, the background and material textures,
// the opacity and an optional image sequence paced by processor time, and it fixes the order of a
// draw. Render thread only.
#pragma once

#include <string>
#include <vector>

namespace ae {

class GLProgram;
class TextureObject;

class BaseMakeUp {
public:
    enum PlayState : int {
        kStopped = 0,
        kRestart = 1,
        kFinished = 2,
        kPlaying = 3,
    };
    static constexpr unsigned k_no_buffer = static_cast<unsigned>(-1);

    BaseMakeUp() = default;
    virtual ~BaseMakeUp();
    BaseMakeUp(const BaseMakeUp&) = delete;
    BaseMakeUp& operator=(const BaseMakeUp&) = delete;

    virtual void init_program() = 0;
    // Draws with the layer's program current (the filter makes it so) into the bound framebuffer.
    // A layer that is stopped, or has no program, draws nothing.
    void draw();

    virtual void set_vertex_buffer(unsigned buffer) { _vertex_buffer = buffer; }
    void set_index_buffer(unsigned buffer, int index_count);
    virtual void set_texcoord_buffer(unsigned buffer) { _texcoord_buffer = buffer; }
    virtual void set_background_texture(TextureObject* texture) { _background = texture; }
    void set_opacity(float opacity) { _opacity = opacity; }
    float get_opacity() const { return _opacity; }
    // Takes ownership; the caller has already dealt with the previous texture.
    void set_material_texture(TextureObject* texture) { _material = texture; }
    TextureObject* get_material_texture() const { return _material; }
    GLProgram* get_program() const { return _program; }

    // Both (re)start playing and give every frame held so far back to the pool. The frame index
    // is kept: the frame choice restarts at 0 when it no longer lies in the list.
    void set_animation_frames(std::vector<TextureObject*> frames);
    void clear_animation_frames();
    const std::vector<TextureObject*>& get_animation_frames() const { return _frames; }
    TextureObject* current_animation_frame();
    // Tells the scripts that a finite sequence has played out.
    static void notify_play_finished();

    int get_play_state() const { return _play_state; }
    void set_play_state(int state) { _play_state = state; }
    int get_frame_interval() const { return _frame_interval; }
    void set_frame_interval(int ticks) { _frame_interval = ticks; }
    int get_frame_count() const { return _frame_count; }
    void set_frame_count(int count) { _frame_count = count; }
    int get_repeat_count() const { return _repeat_count; }
    void set_repeat_count(int count) { _repeat_count = count; }

protected:
    virtual bool bind_textures() = 0;
    virtual bool bind_buffers();
    virtual bool set_uniforms() = 0;
    virtual bool apply_blend() = 0;
    // The animation frame to show, else the material texture, on unit 1 as "material_texture".
    bool bind_layer_texture();

    // Builds the program and looks up "position" and "texcoord"; false when there is no program.
    bool _build_program(const std::string& vertex, const std::string& fragment);
    // Binds the texture on the unit with its own target and points the sampler at the unit.
    void _bind_texture(TextureObject* texture, int unit, const char* sampler);
    // The background on unit 0 as "camera_background"; false when none is set.
    bool _bind_background();
    // Blending stays on with the layer's factors; the filter restores its own state after all layers.
    static void _blend(unsigned source, unsigned destination);
    static void _blend_separate(unsigned source, unsigned destination, unsigned source_alpha,
                                unsigned destination_alpha);
    static void _release_texture(TextureObject*& texture);

    GLProgram* _program = nullptr;
    unsigned _vertex_buffer = k_no_buffer;
    unsigned _index_buffer = k_no_buffer;
    unsigned _texcoord_buffer = k_no_buffer;
    int _position_location = -1;
    int _texcoord_location = -1;
    // A layer's own third attribute, disabled with the other two after the draw.
    int _extra_location = -1;
    TextureObject* _background = nullptr;
    TextureObject* _material = nullptr;
    float _opacity = 1.0f;
    int _index_count = 0;

private:
    void _release_frames();
    void _disable_attributes();
    // The frame at the index of the list held now; an index the list no longer reaches (a
    // handler of the end message may have swapped the list) restarts the sequence at frame 0.
    TextureObject* _frame_at_index();

    int _frame_index = -1;
    int _frame_interval = 60;
    int _frame_count = 4;
    long _last_frame_time = 0;
    int _repeat_count = -1;
    int _play_state = kPlaying;
    int _repeats_played = 0;
    std::vector<TextureObject*> _frames;
};

}  // namespace ae

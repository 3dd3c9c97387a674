// Paints virtual makeup onto one tracked face of the frame: eight layers (blush, eyebrow, eye
// shadow, eyeliner, lips, highlight, eyeball lenses and a face cover) drawn in place over input 0,
// each blending against input 1 as its background. The face's dense points go into one vertex
// buffer that every layer shares; each region's mesh is uploaded once. Configured only through its
// named properties (beauty_makeup_properties.cpp). Render thread only, like every filter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/filter_framework/filter.h"

class MakeUpDebugDrawer;

namespace ae {

class BaseMakeUp;

class BeautyMakeupFilter : public Filter {
public:
    enum LayerKey : int {
        kCheeks = 0,
        kEyebrow = 1,
        kEyeshadow = 2,
        kEyeliner = 3,
        kLips = 4,
        kHighlight = 5,
        kEyeball = 6,
        kCover = 7,
    };
    static constexpr int kLayerCount = 8;
    static constexpr int kMeshSlotCount = 5;
    // Most frames of one image sequence ("/sequence_count"): ten seconds at 30 frames a second,
    // each frame a file opened and a texture held.
    static constexpr int kMaxSequenceFrames = 300;
    static const char* const k_layer_names[kLayerCount];

    // Null when the filter cannot be allocated. The render context must be current.
    static Filter* create();
    ~BeautyMakeupFilter() override;

    bool init();
    void update(long long pts) override;
    void prepare_framebuffer() override;
    void prepare_textures() override {}
    void prepare_vertices() override {}
    void draw() override;

    BaseMakeUp* get_layer(int key) const;
    bool is_layer_enabled(int key) const { return (_enable_bits >> key) & 1u; }
    void set_layer_enabled(int key, int value);
    void set_layer_opacity(int key, float value);
    void set_layer_texture_path(int key, const std::string& path);
    // Frames named path + "/%.5d.png" for 0 to the layer's frame count - 1; failures left out.
    void load_layer_sequence(int key, const std::string& path);
    // Frames named path + "%.5d.png" for the blush sequence count, appended.
    void load_cheeks_sequence(const std::string& path);
    void set_debug_draw_mode(int mode);
    MakeUpDebugDrawer* get_debug_drawer() const { return _debug_drawer.get(); }

    // Decodes the image as RGBA into `old` when the size matches, otherwise into a new pooled
    // texture (giving `old` back to its pool). An undecodable path returns `old` unchanged.
    static TextureObject* load_texture(TextureObject* old, const std::string& path);

private:
    BeautyMakeupFilter() = default;

    void register_int_property_callback();
    void register_float_property_callback();
    void register_string_property_callback();
    void register_vector_property_callback();
    void build_layer_meshes();
    void draw_layer(int key, TextureObject* background);
    void upload_face_points();
    const char* instance_name() const;

    std::map<int, std::unique_ptr<BaseMakeUp>> _layers;
    unsigned _vertex_buffer = 0;
    std::vector<unsigned> _texcoord_buffers;
    std::vector<unsigned> _index_buffers;
    std::vector<float> _face_points;
    unsigned _enable_bits = 0;
    std::vector<int> _index_counts;
    int _face_node_index = 0;
    bool _multi_face = false;
    std::unique_ptr<MakeUpDebugDrawer> _debug_drawer;
    bool _vertex_storage_allocated = false;
};

}  // namespace ae

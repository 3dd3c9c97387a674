/*
 * Paints makeup layers onto the frame in place. init creates all eight layers, gives them one
 * shared vertex buffer, and binds each to the index and texcoord buffers of one of five mesh
 * slots. Each frame, update passes the timestamp to the landmark store, and prepare_framebuffer
 * targets input 0's own texture. draw then uploads the chosen face's dense points and draws each
 * enabled layer in a fixed order against input 1. The setters below, reached through the property
 * callbacks registered in init, change the enable bits, opacities, textures and image sequences.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_filter.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/filter_framework/blend_state.h"
#include "engine/filter_framework/pooled_framebuffer.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_debug.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/cheeks_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eye_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeball_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyebrow_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/face_cover.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/highlight_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"
#include "engine/log/log.h"
#include "engine/log/str_format.h"

namespace ae {

// Indexed by LayerKey.
const char* const BeautyMakeupFilter::k_layer_names[kLayerCount] = {
    "cheeks", "eyebrow", "eyeshadow", "eyeliner", "lips", "highlight", "eyeball", "cover"};

namespace {

// The base frame loop draws only filters that hold a program; the layers bring their own, so the
// filter's is a pass-through that never draws.
const char* const kUnusedFragment =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";

// Cover first so that every other layer lies over it; the lenses before the blush and shadow; the
// lips last.
constexpr int kDrawOrder[BeautyMakeupFilter::kLayerCount] = {7, 5, 6, 0, 2, 3, 1, 4};

// The store's mesh of each slot; slots 3 and 4 hold mesh types 4 and 3.
bool slot_mesh(LandMark& store, int slot, std::vector<int>& indices, std::vector<float>& texcoords) {
    // The slot number here is not the store's mesh type: slots 3 and 4 are swapped.
    switch (slot) {
        case 0: return store.get_mesh_type0(indices, texcoords);
        case 1: return store.get_mesh_type1(indices, texcoords);
        case 2: return store.get_mesh_type2(indices, texcoords);
        case 3: return store.get_mesh_type4(indices, texcoords);
        default: return store.get_mesh_type3(indices, texcoords);
    }
}

// Which layers draw with each slot's mesh.
const std::vector<int>& slot_layers(int slot) {
    // Built on first use; slot must lie in 0 to 4.
    static const std::vector<int> layers[BeautyMakeupFilter::kMeshSlotCount] = {
        {BeautyMakeupFilter::kCheeks, BeautyMakeupFilter::kHighlight, BeautyMakeupFilter::kCover},
        {BeautyMakeupFilter::kEyeshadow, BeautyMakeupFilter::kEyeliner},
        {BeautyMakeupFilter::kLips},
        {BeautyMakeupFilter::kEyeball},
        {BeautyMakeupFilter::kEyebrow}};
    return layers[slot];
}

std::unique_ptr<BaseMakeUp> make_layer(int key) {
    // Eyeshadow and eyeliner share a class; every other key, including kCover, falls to FaceCover.
    switch (key) {
        case BeautyMakeupFilter::kCheeks: return std::make_unique<CheeksMakeUp>();
        case BeautyMakeupFilter::kEyebrow: return std::make_unique<EyebrowMakeUp>();
        case BeautyMakeupFilter::kEyeshadow:
        case BeautyMakeupFilter::kEyeliner: return std::make_unique<EyeMakeUp>();
        case BeautyMakeupFilter::kLips: return std::make_unique<LipsMakeUp>();
        case BeautyMakeupFilter::kHighlight: return std::make_unique<HighLightMakeUp>();
        case BeautyMakeupFilter::kEyeball: return std::make_unique<EyeBallMakeUp>();
        default: return std::make_unique<FaceCover>();
    }
}

}  // namespace

Filter* BeautyMakeupFilter::create() {
    // init runs only when allocation succeeded.
    BeautyMakeupFilter* filter = new (std::nothrow) BeautyMakeupFilter();
    if (filter) filter->init();
    return filter;
}

bool BeautyMakeupFilter::init() {
    // These vectors are sized before build_layer_meshes indexes them by slot.
    _texcoord_buffers.assign(kMeshSlotCount, 0);
    _index_buffers.assign(kMeshSlotCount, 0);
    _index_counts.assign(kMeshSlotCount, 0);
    // Enables all eight layers: (1 << 8) - 1 = 255.
    _enable_bits = (1u << kLayerCount) - 1;
    _vertex_storage_allocated = false;
    // Gives the base filter a pass-through program, which the base frame loop needs before it will
    // draw the filter.
    init_with_fragment_shader_string(kUnusedFragment, 2);
    glGenBuffers(1, &_vertex_buffer);
    // Every key must hold a layer before build_layer_meshes dereferences _layers[key].
    for (int key = 0; key < kLayerCount; ++key) {
        std::unique_ptr<BaseMakeUp> layer = make_layer(key);
        layer->init_program();
        layer->set_vertex_buffer(_vertex_buffer);
        _layers[key] = std::move(layer);
    }
    register_int_property_callback();
    register_float_property_callback();
    register_string_property_callback();
    register_vector_property_callback();
    build_layer_meshes();
    _is_enable = true;
    return true;
}

BeautyMakeupFilter::~BeautyMakeupFilter() {
    if (_vertex_buffer != 0) glDeleteBuffers(1, &_vertex_buffer);
    for (size_t slot = 0; slot < _index_buffers.size(); ++slot) {
        if (_texcoord_buffers[slot] != 0) glDeleteBuffers(1, &_texcoord_buffers[slot]);
        if (_index_buffers[slot] != 0) glDeleteBuffers(1, &_index_buffers[slot]);
    }
    _layers.clear();
    _debug_drawer.reset();
}

void BeautyMakeupFilter::build_layer_meshes() {
    LandMark* store = LandMark::get_instance();
    if (!store) return;
    // Each of the five slots is filled exactly once.
    for (int slot : {0, 4, 1, 3, 2}) {
        std::vector<int> indices;
        std::vector<float> texcoords;
        slot_mesh(*store, slot, indices, texcoords);
        // Widened to 32-bit indices for the element buffer.
        const std::vector<uint32_t> wide(indices.begin(), indices.end());
        const size_t at = static_cast<size_t>(slot);
        // The count is recorded even if buffer generation fails.
        _index_counts[at] = static_cast<int>(wide.size());
        glGenBuffers(1, &_index_buffers[at]);
        glGenBuffers(1, &_texcoord_buffers[at]);
        if (_index_buffers[at] != 0) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _index_buffers[at]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(wide.size() * sizeof(uint32_t)), wide.data(),
                         GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        if (_texcoord_buffers[at] != 0) {
            const auto bytes = static_cast<GLsizeiptr>(texcoords.size() * sizeof(float));
            glBindBuffer(GL_ARRAY_BUFFER, _texcoord_buffers[at]);
            // Allocates the storage and then fills it; empty texcoords leave an empty buffer.
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
            if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, texcoords.data());
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        // Every layer in a slot shares that slot's buffers; for example, slot 0 feeds cheeks,
        // highlight and cover.
        for (int key : slot_layers(slot)) {
            BaseMakeUp& layer = *_layers[key];
            layer.set_index_buffer(_index_buffers[at], _index_counts[at]);
            layer.set_texcoord_buffer(_texcoord_buffers[at]);
        }
    }
}

BaseMakeUp* BeautyMakeupFilter::get_layer(int key) const {
    const auto found = _layers.find(key);
    // Null for a key that has no layer.
    return found == _layers.end() ? nullptr : found->second.get();
}

const char* BeautyMakeupFilter::instance_name() const { return _filter_name.c_str(); }

void BeautyMakeupFilter::update(long long pts) {
    // The store takes the timestamp before the base update runs.
    if (LandMark* store = LandMark::get_instance()) store->set_current_time_stamp(pts);
    Filter::update(pts);
}

void BeautyMakeupFilter::prepare_framebuffer() {
    if (_input_textures.empty()) return;
    // Takes the input with the lowest key in map order.
    TextureObject* input = _input_textures.begin()->second.texture;
    if (!input) return;
    // In place: the layers paint over the frame itself, so nothing is cleared.
    input->retain();
    _texture_object = input;
    _framebuffer = fetch_pooled_framebuffer(input);
}

void BeautyMakeupFilter::upload_face_points() {
    const auto bytes = static_cast<GLsizeiptr>(_face_points.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, _vertex_buffer);
    // Storage is sized by the first upload only; later uploads overwrite it from offset 0.
    if (!_vertex_storage_allocated) {
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        _vertex_storage_allocated = true;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, _face_points.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void BeautyMakeupFilter::draw() {
    LandMark* store = LandMark::get_instance();
    // With no face, or with every layer disabled, nothing is drawn, including the debug wireframe.
    if (!store || !store->has_face() || _enable_bits == 0) return;
    bool drawn = false;
    {
        const CullingOffGuard culling;
        // All four factors: the layers set their own, and later filters expect theirs back.
        const BlendStateGuard blending;
        // With several faces, the node index is mapped to the store's face index.
        const int face = _multi_face ? store->map_face_index(_face_node_index) : _face_node_index;
        if (face >= 0 && store->is_face_valid(face)) {
            std::vector<float> fetched;
            if (store->get_dense_face_points(fetched, face)) {
                _face_points.swap(fetched);
                upload_face_points();
            }
            // Without points this frame the layers reuse the last ones uploaded, if any.
            if (_vertex_storage_allocated) {
                const auto input = _input_textures.find(1);
                // A missing input 1 passes a null background to every layer.
                TextureObject* background = input == _input_textures.end() ? nullptr : input->second.texture;
                // The order runs cover, highlight, eyeball, cheeks, eyeshadow, eyeliner, eyebrow,
                // lips.
                for (int key : kDrawOrder) draw_layer(key, background);
                drawn = true;
            }
        }
    }
    // Drawn after the guards have restored state; it uses this frame's points, including any
    // eyeshadow and eyebrow changes.
    if (drawn && _debug_drawer) _debug_drawer->draw(_face_points);
}

void BeautyMakeupFilter::draw_layer(int key, TextureObject* background) {
    if (!is_layer_enabled(key)) return;
    BaseMakeUp& layer = *_layers[key];
    Context* context = Context::get_instance();
    // The eyeball layer skips BaseMakeUp::draw: it updates eye openness, clears the eye region,
    // and then draws with its eye mask.
    if (key == kEyeball) {
        auto& eyeball = static_cast<EyeBallMakeUp&>(layer);
        eyeball.set_background_texture(background);
        eyeball.update_eye_open(_face_points);
        eyeball.clear_eye_region();
        context->set_active_shader_program(eyeball.get_program());
        eyeball.draw_with_eye_mask();
        return;
    }
    // BaseMakeUp::draw expects the layer's program to be current already.
    context->set_active_shader_program(layer.get_program());
    layer.set_background_texture(background);
    if (key == kEyeshadow) {
        // The widened eye region stays in the points, so the eyeliner, brows and lips drawn after
        // it this frame follow it too.
        if (static_cast<EyeMakeUp&>(layer).extend_eye_region(_face_points)) upload_face_points();
    } else if (key == kEyebrow) {
        static_cast<EyebrowMakeUp&>(layer).update_thin_positions(_face_points);
        // The eyebrow step always re-uploads, because it may move points that later layers read.
        upload_face_points();
    }
    layer.draw();
}

void BeautyMakeupFilter::set_layer_enabled(int key, int value) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "make up: %s index %d enable value %d\n", instance_name(), key, value);
    // Any nonzero value enables the layer; for example, disabling key 4 turns 255 into 239.
    if (value != 0) {
        _enable_bits |= 1u << key;
    } else {
        _enable_bits &= ~(1u << key);
    }
}

void BeautyMakeupFilter::set_layer_opacity(int key, float value) {
    // fmax(NaN, 0) would yield 0; returning here keeps the previous opacity instead.
    if (std::isnan(value)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "make up: %s index %d opacity value is nan\n", instance_name(), key);
        return;
    }
    // Clamped to 0 to 10: 12.5 becomes 10 and -1 becomes 0.
    _layers[key]->set_opacity(std::fmin(std::fmax(value, 0.0f), 10.0f));
}

void BeautyMakeupFilter::set_layer_texture_path(int key, const std::string& path) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "make up: %s index %d texture path %s\n", instance_name(), key, path.c_str());
    BaseMakeUp& layer = *_layers[key];
    // Passing the current texture lets load_texture reuse it or give it back to its pool.
    layer.set_material_texture(load_texture(layer.get_material_texture(), path));
}

TextureObject* BeautyMakeupFilter::load_texture(TextureObject* old, const std::string& path) {
    // A file that cannot be decoded leaves the old texture, without a log line: a sequence simply
    // leaves out its missing frames.
    const DecodedRgbaImage image = decode_rgba_image(path);
    TextureObject* slot = old;
    // slot stays as old unless the image decodes and is uploaded.
    if (image.pixels) upload_rgba_texture(image.pixels.get(), image.width, image.height, slot);
    return slot;
}

void BeautyMakeupFilter::load_layer_sequence(int key, const std::string& path) {
    BaseMakeUp& layer = *_layers[key];
    std::vector<TextureObject*> frames;
    // A frame count of 4 loads path/00000.png through path/00003.png.
    for (int i = 0; i < layer.get_frame_count(); ++i) {
        TextureObject* frame = load_texture(nullptr, path + str_format("/%.5d.png", i));
        // A null result means the file could not be decoded, since no old texture was passed in.
        if (frame) frames.push_back(frame);
    }
    // Replacing the list restarts playback and releases the previous frames.
    layer.set_animation_frames(std::move(frames));
}

void BeautyMakeupFilter::load_cheeks_sequence(const std::string& path) {
    auto& cheeks = static_cast<CheeksMakeUp&>(*_layers[kCheeks]);
    // Appends to the existing frames; note there is no separator between path and number here.
    for (int i = 0; i < cheeks.get_sequence_count(); ++i) {
        // Built whole, however long the path: a fixed buffer would cut long names short.
        cheeks.add_sequence_frame(load_texture(nullptr, path + str_format("%.5d.png", i)));
    }
}

void BeautyMakeupFilter::set_debug_draw_mode(int mode) { MakeUpDebugDrawer::apply_mode(_debug_drawer, mode); }

}  // namespace ae

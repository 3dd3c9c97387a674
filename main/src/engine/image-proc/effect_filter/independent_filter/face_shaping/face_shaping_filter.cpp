/*
 * Reshapes faces on GLES2 by drawing the input through a fixed grid whose texture coordinates the
 * vertex shader moves. init picks a shader variant from the renderer name, compiles it, looks up
 * its uniforms, uploads the grid into two buffers and registers the script properties. The
 * property callbacks then fill the sliders, the custom values, the face count and the per-face
 * slot points. Each frame, prepare_textures and prepare_vertices bind the input and the grid
 * attributes and choose the front-face winding from the rotation. draw then uploads that state in
 * the variant's uniform layout, under the mutex that set_landmarks and set_custom_landmark_index
 * also take, and issues one strip draw.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_filter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>

#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_grid.h"
#include "engine/image-proc/effect_filter/makeup_common/gpu_renderer_name.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/log/log.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector4.h"

namespace ae {

namespace {

// Slider defaults in Slider order: one-sided sliders rest at 0 and centred sliders at 0.5. The
// shader skips an effect whose value is at or below 0.001, or equals exactly 0.5 for centred ones,
// so these defaults switch every effect off.
constexpr float kDefaultSliders[FaceShapingFilter::kSliderCount] = {0, 0, 0.5f, 0, 0, 0, 0.5f, 0.5f,
                                                                   0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0};
// Property key and description for each slider, in the order of the Slider enum and of the
// shader's intensities[0..7] defines.
constexpr const char* kSliderKeys[FaceShapingFilter::kSliderCount][2] = {
    {"eyeScale", "eye scale"},
    {"faceThin", "face thin"},
    {"chinHeight", "chin height"},
    {"chinWidth", "chin width"},
    {"faceWidth", "face width"},
    {"jawEdgeWidth", "jaw angle width"},
    {"eyeDistance", "eye distance"},
    {"eyeAngle", "eye angle"},
    {"eyebrowDistance", "eyebrow distance"},
    {"mouthWidth", "mouth width"},
    {"faceLength", "face length"},
    {"upperCountHeight", "up count"},
    {"middleCountHeight", "middle count"},
    {"lowerCountHeight", "down count"},
    {"noseWingWidth", "nose wing"},
    {"noseBridgeWidth", "nose bridge"},
};
// Face-thin set first, then the face-width set, in the order the custom properties are listed.
constexpr float kDefaultCustom[FaceShapingFilter::kCustomCount] = {0.96f, 0.9f, 0.95f, 0.9f, 1.5f, 1.2f,
                                                                  1.2f,  1.0f, 0.9f,  0.9f, 0.9f, 0.85f,
                                                                  0.85f, 0.7f, 0.7f,  0.7f, 0.7f, 0.7f};
// Same order as kDefaultCustom. Index 7 (faceThinLRRadius) sits among the face-thin keys here but
// is moved to the last slot when the intensities are packed.
constexpr const char* kCustomKeys[FaceShapingFilter::kCustomCount] = {
    "faceThinLR",      "faceThinC",       "faceThinLRC",      "faceThinLRCU",     "faceThinCRadius",
    "faceThinCCloseRadius", "faceThinCUpRadius", "faceThinLRRadius", "faceWidthRatio", "faceWidth1Ratio",
    "faceWidth2Ratio", "faceWidthCURatio", "faceWidthCRatio",  "faceWidthRadius",  "faceWidth1Radius",
    "faceWidth2Radius", "faceWidthCURadius", "faceWidthCRadius"};
// The face-thin values (faceThinLR .. faceThinCUpRadius) tuned for streamed video.
constexpr float kStreamSet[7] = {0.99f, 0.9f, 0.95f, 0.85f, 1.5f, 1.2f, 1.2f};

// Grouped as the seven warping-table uniforms, the seven eye-thin-table uniforms and the two
// screen sizes, which is why _upload_tables passes bases 0 and 7 and then uses indices 14 and 15.
constexpr const char* kTableUniforms[16] = {
    "intensities_warping", "origin_warping",        "target_warping",        "radius_radio_warping",
    "target_radio_warping", "effect_radio_warping", "effect_type",           "intensities_eye_thin",
    "origin_eye_thin",     "target_eye_thin",       "radius_radio_eye_thin", "target_radio_eye_thin",
    "effect_radio_eye_thin", "effect_eye_thin",     "screen_width",          "screen_height"};

// Indices into _sliders; a slider's property type is its index plus 3.
enum Slider { EYE_SCALE, FACE_THIN, CHIN_HEIGHT, CHIN_WIDTH, FACE_WIDTH, JAW, EYE_DISTANCE, EYE_ANGLE,
              EYEBROW_DISTANCE, MOUTH_WIDTH, FACE_LENGTH, UPPER, MIDDLE, LOWER, NOSE_WING, NOSE_BRIDGE };

// A preset's sliders per unit of its value; every slider it does not name returns to its default.
struct Preset {
    // chin_height_shift is added to the centred 0.5 chin height rather than scaling it.
    float eye_scale, face_thin, chin_height_shift, chin_width, nose_wing, nose_bridge;
};
// Negative chin shift: at v = 1 the chin height becomes 0.3, below centre, while the web-celebrity
// preset raises it to 0.7.
constexpr Preset kBabyFace = {0.45f, 0.45f, -0.2f, 0.4f, 0.05f, 0.1f};
constexpr Preset kCyberstarFace = {0.35f, 0.7f, 0.2f, 0.55f, 0.05f, 0.1f};
constexpr Preset kNaturalFace = {0.35f, 0.4f, 0, 0, 0, 0};

// Starts from the defaults, so a preset discards any earlier slider settings. For example, baby
// face at v = 0.5 gives eye scale 0.225, face thin 0.225, chin height 0.4, chin width 0.2, nose
// wing 0.025 and nose bridge 0.05, with the rest at their defaults.
void apply_preset(std::array<float, FaceShapingFilter::kSliderCount>& sliders, const Preset& preset, float v) {
    std::copy(std::begin(kDefaultSliders), std::end(kDefaultSliders), sliders.begin());
    sliders[EYE_SCALE] = preset.eye_scale * v;
    sliders[FACE_THIN] = preset.face_thin * v;
    sliders[CHIN_HEIGHT] = 0.5f + preset.chin_height_shift * v;
    sliders[CHIN_WIDTH] = preset.chin_width * v;
    sliders[NOSE_WING] = preset.nose_wing * v;
    sliders[NOSE_BRIDGE] = preset.nose_bridge * v;
}

// 51 * 51 = 2601 grid vertices.
constexpr int kGridVertices = FaceShapingFilter::kGridSide * FaceShapingFilter::kGridSide;
// 2601 * 2 * 4 = 20808 bytes, the start of the texture coordinates in the array buffer; this
// matches `half` in _build_grid, where the positions fill the first half.
constexpr intptr_t kTexCoordOffset = kGridVertices * 2 * sizeof(float);

// A NaN input comes out as 0, because std::max returns its first argument when the comparison
// fails.
float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// Exact, case-sensitive match on the renderer string: one name gets the table variant, three get
// low precision, and every other name gets the default variant.
FaceShapingVariant variant_for_gpu(const std::string& name) {
    if (name == "ARM Mali-450 MP") return FaceShapingVariant::TABLE;
    if (name == "Qualcomm Adreno (TM) 306" || name == "Qualcomm Adreno (TM) 330" ||
        name == "Qualcomm Adreno (TM) 405") {
        return FaceShapingVariant::LOW_PRECISION;
    }
    return FaceShapingVariant::DEFAULT;
}

// The output's orientation for each input rotation, built once for every filter.
const Matrix4* rotation_matrix(RotationMode mode) {
    // Function-local static, so the eight matrices are built on the first call and shared by every
    // filter afterwards. Entries follow the integer values 0..7 of RotationMode.
    static const Matrix4 matrices[8] = {
        Matrix4(),
        Matrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),    // -90 degrees about z
        Matrix4(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),    // +90 degrees about z
        Matrix4(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),    // mirror in y
        Matrix4(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),    // mirror in x
        Matrix4(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1),    // half turn about (1, 1, 0)
        Matrix4(0, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1),  // half turn about (-1, 1, 0)
        Matrix4(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),   // half turn about z
    };
    // Any mode outside 0..7 yields null, and prepare_vertices then keeps whatever _mvp_matrix it
    // already had.
    const int index = static_cast<int>(mode);
    return index >= 0 && index < 8 ? &matrices[index] : nullptr;
}

}  // namespace

// Returns the filter only when its initialisation succeeds.
FaceShapingFilter* FaceShapingFilter::create() { return create_initialised_filter<FaceShapingFilter>(); }

// Sliders and custom values start at the shaping defaults. Table locations start at -1, which GL
// ignores in glUniform calls, so uploads made before the lookup have no effect.
FaceShapingFilter::FaceShapingFilter() {
    std::copy(std::begin(kDefaultSliders), std::end(kDefaultSliders), _sliders.begin());
    std::copy(std::begin(kDefaultCustom), std::end(kDefaultCustom), _custom.begin());
    _table_locations.fill(-1);
}

// Only buffer names that glGenBuffers actually produced (non-zero) are deleted.
FaceShapingFilter::~FaceShapingFilter() {
    if (_array_buffer) glDeleteBuffers(1, &_array_buffer);
    if (_element_buffer) glDeleteBuffers(1, &_element_buffer);
}

// The variant must be fixed before compiling, because it selects the vertex shader text and, for
// the table variant, switches _uniform_mode so the lookup and draw use the per-effect tables. The
// grid and properties are set up only after the program is built.
bool FaceShapingFilter::init() {
    _variant = variant_for_gpu(gpu_renderer_name());
    if (_variant == FaceShapingVariant::TABLE) _uniform_mode = kTableMode;
    if (!init_with_shader_string(face_shaping_vertex_shader(_variant), face_shaping_fragment_shader())) return false;
    _look_up_uniforms();
    _build_grid();
    _register_properties();
    return true;
}

// Reads the four uniforms common to both layouts, then either the single intensities array or the
// 16 table uniforms, never both; locations the program lacks come back -1.
void FaceShapingFilter::_look_up_uniforms() {
    if (!_program) return;
    _locations_location = _program->get_uniform_location("locations");
    _face_count_location = _program->get_uniform_location("face_count");
    _detail_location = _program->get_uniform_location("enable_detail_beauty");
    _global_scale_location = _program->get_uniform_location("global_scale_value");
    if (_uniform_mode == kIntensitiesMode) {
        _intensities_location = _program->get_uniform_location("intensities");
        return;
    }
    for (size_t i = 0; i < _table_locations.size(); ++i) {
        _table_locations[i] = _program->get_uniform_location(kTableUniforms[i]);
    }
}

// One array buffer holds every position followed by every texture coordinate, each half being
// positions.size() floats. The attribute pointers later use offset 0 and kTexCoordOffset with an
// 8-byte stride.
void FaceShapingFilter::_build_grid() {
    const FaceShapingGrid grid = build_face_shaping_grid();
    const auto half = static_cast<GLsizeiptr>(grid.positions.size() * sizeof(float));
    glGenBuffers(1, &_array_buffer);
    // A zero name from glGenBuffers leaves that buffer unfilled, and the destructor then skips it.
    if (_array_buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, _array_buffer);
        glBufferData(GL_ARRAY_BUFFER, 2 * half, nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, half, grid.positions.data());
        glBufferSubData(GL_ARRAY_BUFFER, half, half, grid.tex_coords.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glGenBuffers(1, &_element_buffer);
    if (_element_buffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _element_buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.indices.size() * sizeof(uint16_t)),
                     grid.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Slider i is routed to set_shaping_value type i + 3 and the three presets to types 0..2, so every
// slider or preset change also clears _clear_mode. The landmark and custom-index callbacks take
// their float count from the property helper.
void FaceShapingFilter::_register_properties() {
    for (int i = 0; i < kSliderCount; ++i) {
        register_property(kSliderKeys[i][0], kDefaultSliders[i], kSliderKeys[i][1],
                          [this, i](float& value) { set_shaping_value(i + 3, value); });
    }
    register_property("babyFace", 0.0f, "baby face", [this](float& value) { set_shaping_value(0, value); });
    register_property("cyberstarFace", 0.0f, "web celebrity face",
                      [this](float& value) { set_shaping_value(1, value); });
    register_property("naturalFace", 0.0f, "normal face", [this](float& value) { set_shaping_value(2, value); });
    register_property("clearAllKnead", 0, "clear all knead", [this](int& value) { _clear_mode = value; });
    register_property("useStreamType", 0, "use stream type", [this](int& value) { apply_stream_type(value); });
    register_property<float*>("landmarks", nullptr, "The facial landmarks parameter.", [this](float*& points) {
        set_landmarks(points, _property_helper->copied_length("landmarks", points));
    });
    register_property("faceCount", 0, "how many faces has been detected",
                      [this](int& value) { set_face_count(value); });
    register_property("globalScaleValue", 0.0f, "global scale radio",
                      [this](float& value) { _global_scale = value; });
    for (int i = 0; i < kCustomCount; ++i) {
        // Indices 0..7 are the face-thin custom values and 8..17 the face-width ones.
        register_property(kCustomKeys[i], kDefaultCustom[i], i < 8 ? "face thin custom" : "face width custom",
                          [this, i](float& value) { _custom[i] = value; });
    }
    register_property<float*>("customLandmarkIndex", nullptr, "The custom landmarks index parameter.",
                              [this](float*& indices) {
                                  set_custom_landmark_index(
                                      indices, _property_helper->copied_length("customLandmarkIndex", indices));
                              });
}

// Clamps to 0..kFaceShapingMaxFaces: -3 becomes 0 and 7 becomes the maximum. set_landmarks sizes
// its check and its copy by this count, so the count is set before the points.
void FaceShapingFilter::set_face_count(int count) {
    _face_count = std::min(kFaceShapingMaxFaces, std::max(0, count));
}

// Null only drops the face flag, without the lock. Otherwise the lock is taken before the length
// check, which needs _face_count * 150 * 2 floats: two faces need 600.
bool FaceShapingFilter::set_landmarks(const float* points, size_t count) {
    if (!points) {
        _has_face = false;
        return true;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    const size_t needed = static_cast<size_t>(_face_count) * kFaceShapingPointsPerFace * 2;
    if (count < needed) {
        print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                  "FaceShapingFilter: refused %zu landmark floats for %d faces (%zu needed)\n", count, _face_count,
                  needed);
        return false;
    }
    int slot_points[kFaceShapingSlots];
    // Starts from the default slot-to-point map; when a custom index has been set, each in-range
    // entry (0..149) replaces the point for its slot, given by kFaceShapingCustomSlotOrder, and
    // out-of-range entries leave the default.
    std::copy(std::begin(kFaceShapingSlotPoints), std::end(kFaceShapingSlotPoints), slot_points);
    if (_has_custom_index) {
        for (int k = 0; k < kFaceShapingCustomSlots; ++k) {
            const int index = static_cast<int>(_custom_index[k]);
            if (index >= 0 && index < kFaceShapingPointsPerFace) slot_points[kFaceShapingCustomSlotOrder[k]] = index;
        }
    }
    // Packs only the selected points, each face's slots laid end to end, which is the layout the
    // shader reads with face_base = landmark_counts * i. For example, face 1 slot 2 lands at
    // floats 2 * (kFaceShapingSlots + 2) and the next one.
    for (int i = 0; i < _face_count; ++i) {
        for (int j = 0; j < kFaceShapingSlots; ++j) {
            const size_t index = static_cast<size_t>(kFaceShapingPointsPerFace * i + slot_points[j]);
            _locations[2 * (kFaceShapingSlots * i + j)] = points[2 * index];
            _locations[2 * (kFaceShapingSlots * i + j) + 1] = points[2 * index + 1];
        }
    }
    _has_face = true;
    return true;
}

// Needs at least kFaceShapingCustomSlots floats, and copies only that many. The indices are stored
// as floats and cast to int in set_landmarks, so they take effect at the next landmark intake.
bool FaceShapingFilter::set_custom_landmark_index(const float* indices, size_t count) {
    if (!indices || count < kFaceShapingCustomSlots) {
        print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                  "FaceShapingFilter: refused %zu custom landmark indices (%d needed)\n", indices ? count : 0,
                  kFaceShapingCustomSlots);
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    std::copy(indices, indices + kFaceShapingCustomSlots, _custom_index.begin());
    _has_custom_index = true;
    return true;
}

// Clamps the value to [0, 1]. Types 3 and 4 (eye scale and face thin) leave _detail_flag alone;
// every other type, presets included, sets it to 1, so the shader runs its detail steps from then
// on. Types outside 0..18 change only the flags.
void FaceShapingFilter::set_shaping_value(int type, float value) {
    value = clamp01(value);
    _clear_mode = 0;
    // Eye scale and face thin act without the detail steps; everything else needs them.
    if (type != 3 && type != 4) _detail_flag = 1;
    if (type == 0) apply_baby_face(value);
    if (type == 1) apply_cyberstar_face(value);
    if (type == 2) apply_natural_face(value);
    if (type >= 3 && type < 3 + kSliderCount) _sliders[type - 3] = value;
}

void FaceShapingFilter::apply_baby_face(float v) { apply_preset(_sliders, kBabyFace, v); }
void FaceShapingFilter::apply_cyberstar_face(float v) { apply_preset(_sliders, kCyberstarFace, v); }
void FaceShapingFilter::apply_natural_face(float v) { apply_preset(_sliders, kNaturalFace, v); }

// Restores only the sliders; the custom values, flags and points stay as they are.
void FaceShapingFilter::reset_shaping_values() {
    std::copy(std::begin(kDefaultSliders), std::end(kDefaultSliders), _sliders.begin());
}

void FaceShapingFilter::apply_stream_type(int type) {
    // Overwrites only the first seven custom values (faceThinLR through faceThinCUpRadius);
    // faceThinLRRadius and the face-width set keep their values.
    if (type == 1) std::copy(std::begin(kStreamSet), std::end(kStreamSet), _custom.begin());
}

void FaceShapingFilter::clear_eye_and_thin() { _sliders[EYE_SCALE] = _sliders[FACE_THIN] = 0; }

void FaceShapingFilter::reset_detail_values() {
    // Resets every slider from CHIN_HEIGHT on, keeping eye scale and face thin.
    std::copy(std::begin(kDefaultSliders) + CHIN_HEIGHT, std::end(kDefaultSliders), _sliders.begin() + CHIN_HEIGHT);
}

void FaceShapingFilter::set_shaping_suppressed(bool suppressed) {
    _shaping_suppressed = suppressed;
    _property_helper->set_property("is_enable", suppressed ? 0 : 1);
}

void FaceShapingFilter::set_detail_suppressed(bool suppressed) {
    _detail_suppressed = suppressed;
    _property_helper->set_property("is_enable", _shaping_suppressed ? 0 : 1);
}

// Does nothing without a texture on input 0. The texture-coordinate attribute reads the second
// half of the array buffer at kTexCoordOffset, two floats per vertex.
void FaceShapingFilter::prepare_textures() {
    const auto first = _input_textures.find(0);
    if (first == _input_textures.end() || !first->second.texture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(first->second.texture->attributes().target, first->second.texture->get_texture());
    _program->set_uniform_value("color_map", 0);
    const int location = _program->get_attrib_location("tex_coord");
    if (location == -1) return;
    glBindBuffer(GL_ARRAY_BUFFER, _array_buffer);
    glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(kTexCoordOffset));
    glEnableVertexAttribArray(location);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void FaceShapingFilter::prepare_vertices() {
    // A missing first input is read as unrotated.
    const Matrix4* matrix = rotation_matrix(_input_textures[0].rotation);
    // The determinant of the matrix's 2D part tells whether it mirrors. For "mirror in y", x maps
    // to (1, 0) and y to (0, -1), giving -1, so the strip is drawn clockwise-front. The half turn
    // about (1, 1, 0) also gives -1, while the ±90 degree turns give +1.
    if (matrix) _mvp_matrix = *matrix;
    // A mirroring matrix turns the grid's counter-clockwise triangles clockwise; culling them as
    // back faces would leave the frame empty, so the front side follows the matrix. Folded
    // triangles still face away and are still dropped.
    const Vector4 x_axis = _mvp_matrix.multiply(Vector4(1, 0, 0, 0));
    const Vector4 y_axis = _mvp_matrix.multiply(Vector4(0, 1, 0, 0));
    _mirrored = x_axis.x * y_axis.y - x_axis.y * y_axis.x < 0;
    _program->set_uniform_value(_mvp_matrix_location, _mvp_matrix);
    if (_position_location == -1) return;
    glBindBuffer(GL_ARRAY_BUFFER, _array_buffer);
    // Positions start at offset 0 of the same buffer, two floats per vertex.
    glVertexAttribPointer(_position_location, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(_position_location);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Packs 36 floats as 18 vec2 values: sliders in 0..7, the screen width and height as
// intensities[8], and the custom values from intensities[9]. When shaping is off, the default
// sliders go up instead, so every shader effect is skipped.
void FaceShapingFilter::_upload_intensities(bool shaping, float width, float height) {
    float packed[kSliderCount + 2 + kCustomCount];
    for (int i = 0; i < kSliderCount; ++i) packed[i] = shaping ? _sliders[i] : kDefaultSliders[i];
    packed[kSliderCount] = width;
    packed[kSliderCount + 1] = height;
    // faceThinLRRadius goes last, after the face-width set.
    float* custom = packed + kSliderCount + 2;
    // Custom values 0..6 stay in place and 8..17 shift down by one, which leaves the last float
    // free for faceThinLRRadius, read as intensities[17].y.
    std::copy(_custom.begin(), _custom.begin() + 7, custom);
    std::copy(_custom.begin() + 8, _custom.end(), custom + 7);
    custom[kCustomCount - 1] = _custom[7];
    glUniform2fv(_intensities_location, (kSliderCount + 2 + kCustomCount) / 2, packed);
}

// Each row spreads one intensity over a range of warping slots. Centred sliders become signed
// strengths, so the default 0.5 gives 2 * 0.5 - 1 = 0; chin height and eye distance use 1 - 2s, so
// 0.4 gives +0.2. With shaping off, both arrays stay all zero and every table step blends by 0.
void FaceShapingFilter::_upload_tables(bool shaping, float width, float height) {
    const auto& s = _sliders;
    float warping[kFaceShapingWarpingSlots] = {};
    float eye_thin[kFaceShapingEyeThinSlots] = {};
    if (shaping) {
        const float two_sided[][3] = {
            // first slot, last slot, intensity
            {0, 0, 1 - 2 * s[CHIN_HEIGHT]},          {1, 2, s[CHIN_WIDTH]},
            {3, 4, 1 - 2 * s[EYE_DISTANCE]},         {5, 6, s[JAW]},
            {7, 10, s[FACE_WIDTH]},                  {11, 12, s[NOSE_WING]},
            {13, 18, s[NOSE_BRIDGE]},                {19, 20, 2 * s[EYEBROW_DISTANCE] - 1},
            {21, 21, 2 * s[LOWER] - 1},              {22, 22, 2 * s[MOUTH_WIDTH] - 1},
            {23, 24, 2 * s[EYE_ANGLE] - 1},          {25, 25, 2 * s[UPPER] - 1},
            {26, 27, 2 * s[MIDDLE] - 1},             {28, 31, 2 * s[FACE_LENGTH] - 1},
        };
        for (const auto& range : two_sided) {
            for (int j = static_cast<int>(range[0]); j <= static_cast<int>(range[1]); ++j) warping[j] = range[2];
        }
        // The first two eye-thin slots carry eye scale and the remaining ones face thin.
        for (int j = 0; j < kFaceShapingEyeThinSlots; ++j) eye_thin[j] = j < 2 ? s[EYE_SCALE] : s[FACE_THIN];
    }
    // `first` is the base into kTableUniforms: intensities, origin, target, radius ratio, target
    // ratio, effect ratio and type, in that order.
    const auto upload = [this](int first, int count, const float* intensities, const auto& table) {
        glUniform1fv(_table_locations[first], count, intensities);
        glUniform1iv(_table_locations[first + 1], count, table.origin);
        glUniform1iv(_table_locations[first + 2], count, table.target);
        glUniform1fv(_table_locations[first + 3], count, table.radius_ratio);
        glUniform1fv(_table_locations[first + 4], count, table.target_ratio);
        glUniform1fv(_table_locations[first + 5], count, table.effect_ratio);
        glUniform1iv(_table_locations[first + 6], count, table.type);
    };
    upload(0, kFaceShapingWarpingSlots, warping, kFaceShapingWarpingTable);
    upload(7, kFaceShapingEyeThinSlots, eye_thin, kFaceShapingEyeThinTable);
    glUniform1f(_table_locations[14], width);
    glUniform1f(_table_locations[15], height);
}

void FaceShapingFilter::draw() {
    // Both suppressions write into _sliders itself, so the zeroed or reset values persist after
    // suppression ends until sliders are set again.
    if (_shaping_suppressed) clear_eye_and_thin();
    if (_detail_suppressed) reset_detail_values();
    {
        // The lock covers all uniform uploads, so the points and flags of one landmark intake
        // never mix with another's.
        std::lock_guard<std::mutex> lock(_mutex);
        glUniform1i(_face_count_location, _face_count);
        glUniform1i(_detail_location, _detail_flag);
        glUniform1f(_global_scale_location, _global_scale);
        // Shaping needs a face and any clear mode other than 1; otherwise neutral values are
        // uploaded and the grid draws the input unchanged.
        const bool shaping = _has_face && _clear_mode != 1;
        const float width = _texture_object ? static_cast<float>(_texture_object->_width) : 0.0f;
        const float height = _texture_object ? static_cast<float>(_texture_object->_height) : 0.0f;
        if (_uniform_mode == kIntensitiesMode) {
            _upload_intensities(shaping, width, height);
        } else {
            _upload_tables(shaping, width, height);
        }
        // Uploads two floats per slot for each counted face only, never more than set_landmarks
        // filled.
        if (_has_face && _face_count > 0) glUniform2fv(_locations_location, _face_count * kFaceShapingSlots, _locations.data());
    }
    // Culling drops triangles the warp folded over, since they now face away, and the front-face
    // winding follows _mirrored. Both culling and winding are reset afterwards so later filters
    // see the GL defaults.
    glEnable(GL_CULL_FACE);
    glFrontFace(_mirrored ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _element_buffer);
    // One strip of 5100 indices covers all 50 bands of the grid.
    glDrawElements(GL_TRIANGLE_STRIP, kIndexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

}  // namespace ae

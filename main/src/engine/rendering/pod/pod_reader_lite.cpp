/*
 * Reads a POD file into a PODModel as a stream of blocks, each a header of identifier and length,
 * closed by its identifier with the end bit set. read_next_asset skips top-level blocks until it
 * reaches the scene, and refuses a version block whose text differs. SceneReader then walks the
 * scene's sub-blocks: a count block sizes one record array, the record blocks after it fill that
 * array in order, and field tables route the remaining identifiers to members. The whole model is
 * checked before its world matrix cache is built, and a cancel flag is polled at every top-level
 * and scene block.
 */
#include "engine/rendering/pod/pod_reader_lite.h"

#include <cstring>

#include "engine/log/log.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/rendering/pod/pod_block_reader.h"
#include "engine/rendering/pod/pod_data_type.h"
#include "engine/rendering/pod/pod_field_table.h"
#include "engine/rendering/pod/pod_model_check.h"

namespace pvr::assets {

namespace {

// Identifiers handled by code rather than by the field tables below.
enum BlockId : uint32_t {
    k_version = 1000,
    k_scene = 1001,
    k_mesh_faces = 6003,
    k_mesh_interleaved = 6014,
    k_attribute_type = 9000,
    k_attribute_width = 9001,
    k_attribute_stride = 9002,
    k_attribute_data = 9003,
    k_texture_name = 4000,
    k_static_position = 5004,
    k_static_rotation = 5005,
    k_static_scale = 5006,
    k_static_matrix = 5010,
};

constexpr char k_version_text[] = "AB.POD.2.0";  // with its NUL, the 11 bytes of the version block

// Each table maps a sub-block identifier to the member it fills; an identifier found in no table
// is skipped.
const PODFieldEntry<PODModel> k_scene_fields[] = {
    {2000, &PODModel::clear_colour}, {2001, &PODModel::ambient_colour}, {2006, &PODModel::num_mesh_nodes},
    {2009, &PODModel::num_frames},   {2016, &PODModel::flags},          {2017, &PODModel::fps},
    {2018, &PODModel::user_data},    {2019, &PODModel::units},
};

const PODFieldEntry<PODLight> k_light_fields[] = {
    {7000, &PODLight::target_index},          {7001, &PODLight::colour},
    {7002, &PODLight::type},                  {7003, &PODLight::constant_attenuation},
    {7004, &PODLight::linear_attenuation},    {7005, &PODLight::quadratic_attenuation},
    {7006, &PODLight::falloff_angle},         {7007, &PODLight::falloff_exponent},
};

const PODFieldEntry<PODMaterial> k_material_fields[] = {
    {3000, &PODMaterial::name},
    {3001, &PODMaterial::diffuse_texture},
    {3002, &PODMaterial::opacity},
    {3003, &PODMaterial::ambient},
    {3004, &PODMaterial::diffuse},
    {3005, &PODMaterial::specular},
    {3006, &PODMaterial::shininess},
    {3007, &PODMaterial::effect_file},
    {3008, &PODMaterial::effect_name},
    {3009, &PODMaterial::ambient_texture},
    {3010, &PODMaterial::specular_colour_texture},
    {3011, &PODMaterial::specular_level_texture},
    {3012, &PODMaterial::bump_texture},
    {3013, &PODMaterial::emissive_texture},
    {3014, &PODMaterial::glossiness_texture},
    {3015, &PODMaterial::opacity_texture},
    {3016, &PODMaterial::reflection_texture},
    {3017, &PODMaterial::refraction_texture},
    {3018, &PODMaterial::blend_src_rgb},
    {3019, &PODMaterial::blend_src_alpha},
    {3020, &PODMaterial::blend_dst_rgb},
    {3021, &PODMaterial::blend_dst_alpha},
    {3022, &PODMaterial::blend_op_rgb},
    {3023, &PODMaterial::blend_op_alpha},
    {3024, &PODMaterial::blend_colour},
    {3025, &PODMaterial::blend_factor},
    {3026, &PODMaterial::flags},
    {3027, &PODMaterial::user_data},
};

const PODFieldEntry<PODNode> k_node_fields[] = {
    {5000, &PODNode::object_index}, {5001, &PODNode::name},      {5002, &PODNode::material_index},
    {5003, &PODNode::parent_index}, {5017, &PODNode::user_data},
};

// The third value is the floats per key, used to count frames from a block's length: 120 bytes of
// positions is 30 floats, or 10 keys. An index table has one word per frame.
const PODFieldEntry<PODNodeAnimation> k_animation_fields[] = {
    {5007, &PODNodeAnimation::positions, PODNodeAnimation::k_position_floats},
    {5008, &PODNodeAnimation::rotations, PODNodeAnimation::k_rotation_floats},
    {5009, &PODNodeAnimation::scales, PODNodeAnimation::k_scale_floats},
    {5011, &PODNodeAnimation::matrices, PODNodeAnimation::k_matrix_floats},
    {5012, &PODNodeAnimation::flags},
    {5013, &PODNodeAnimation::position_indices, 1},
    {5014, &PODNodeAnimation::rotation_indices, 1},
    {5015, &PODNodeAnimation::scale_indices, 1},
    {5016, &PODNodeAnimation::matrix_indices, 1},
};

const PODFieldEntry<PODMesh> k_mesh_fields[] = {
    {6000, &PODMesh::num_vertices},          {6001, &PODMesh::num_faces},
    {6004, &PODMesh::strip_lengths},         {6015, &PODMesh::bone_batches},
    {6016, &PODMesh::bone_batch_bone_counts}, {6017, &PODMesh::bone_batch_offsets},
    {6018, &PODMesh::max_bones_per_batch},   {6020, &PODMesh::unpack_matrix},
};

// Vertex attribute blocks and their semantics; texture coordinates are numbered per mesh.
struct AttributeBlock {
    uint32_t id;
    const char* semantic;
};
// Each UV block adds the next set, named UV0, UV1 and so on within the mesh.
constexpr uint32_t k_uv_block = 6010;
constexpr AttributeBlock k_attribute_blocks[] = {
    {6006, "POSITION"}, {6007, "NORMAL"},      {6008, "TANGENT"},   {6009, "BINORMAL"},
    {6010, "UV"},       {6011, "VERTEXCOLOR"}, {6012, "BONEINDEX"}, {6013, "BONEWEIGHT"},
};

// The five record arrays of a scene: the block that declares each count and the block of one record.
enum RecordKind { k_lights, k_meshes, k_nodes, k_textures, k_materials, k_record_kinds };
struct RecordBlocks {
    uint32_t count_id;
    uint32_t record_id;
    const char* name;
};
// The count block and record block identifiers of each kind, in RecordKind order; the name goes
// into log lines.
constexpr RecordBlocks k_record_blocks[k_record_kinds] = {
    {2003, 2011, "light"}, {2004, 2012, "mesh"}, {2005, 2013, "node"}, {2007, 2014, "texture"}, {2008, 2015, "material"},
};

bool cancelled() {
    // The shared flag is polled, not waited on; a set flag ends the read with an info line rather
    // than an error.
    if (!ae::g_model_load_cancelled.load(std::memory_order_relaxed)) return false;
    AE_LOG(LEVEL_INFO, MODULE_DEFAULT, "POD read cancelled\n");
    return true;
}

// Reads the sub-blocks of one block up to its end marker, handing each to `handle`
// (identifier, length), which reads or skips the content.
template <class Handle>
bool read_sub_blocks(PODBlockReader& in, uint32_t block_id, Handle handle) {
    for (;;) {
        uint32_t id = 0;
        uint32_t length = 0;
        if (!in.read_header(id, length)) return false;
        // Each handler must consume exactly its length, by reading or skipping, so the next header
        // starts where this content ends; any failure ends the whole block.
        if (id == (block_id | PODBlockReader::k_end_bit)) return true;
        if (!handle(id, length)) return false;
    }
}

template <class Record, size_t N>
bool read_record(PODBlockReader& in, uint32_t block_id, Record& record, const PODFieldEntry<Record> (&table)[N]) {
    // Identifiers in the table are read into the record and any other is skipped, so an unknown
    // sub-block never fails a record.
    return read_sub_blocks(in, block_id, [&](uint32_t id, uint32_t length) {
        const PODFieldEntry<Record>* entry = find_pod_field(table, id);
        return entry ? read_pod_field(in, id, length, record, entry->field) : in.skip(length);
    });
}

class SceneReader {
public:
    SceneReader(PODBlockReader& in, PODModel& model) : _in(in), _model(model) {}

    bool read();

private:
    size_t record_count(RecordKind kind) const;
    bool resize_records(RecordKind kind, uint32_t id, uint32_t length);
    bool read_record_block(RecordKind kind);
    bool read_node(PODNode& node);
    bool read_mesh(PODMesh& mesh);
    bool read_attribute(PODMesh& mesh, uint32_t block_id, const HashedString& semantic, int64_t interleaved);
    bool read_faces(PODMesh& mesh);

    PODBlockReader& _in;
    PODModel& _model;
    // The record blocks of each kind read so far, which is also the slot the next one fills.
    size_t _ordinals[k_record_kinds] = {};
};

size_t SceneReader::record_count(RecordKind kind) const {
    switch (kind) {
        case k_lights: return _model.lights.size();
        case k_meshes: return _model.meshes.size();
        case k_nodes: return _model.nodes.size();
        case k_textures: return _model.textures.size();
        default: return _model.materials.size();
    }
}

bool SceneReader::resize_records(RecordKind kind, uint32_t id, uint32_t length) {
    uint32_t count = 0;
    if (!_in.read_value(id, length, &count, sizeof(count))) return false;
    // Every record is a block of its own, so the bytes left bound the count before anything is made.
    if (count > _in.bytes_left() / PODBlockReader::k_min_record_bytes) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file declares %u %s records in %llu bytes\n", count,
               k_record_blocks[kind].name, static_cast<unsigned long long>(_in.bytes_left()));
        return false;
    }
    switch (kind) {
        case k_lights:
            _model.lights.resize(count);
            // The declared light count also sets num_light_nodes.
            _model.num_light_nodes = count;
            break;
        case k_meshes: _model.meshes.resize(count); break;
        case k_nodes: _model.nodes.resize(count); break;
        case k_textures: _model.textures.resize(count); break;
        default: _model.materials.resize(count); break;
    }
    return true;
}

bool SceneReader::read_record_block(RecordKind kind) {
    const size_t i = _ordinals[kind]++;
    // A record block that arrives before its count block meets zero slots and is refused, as is
    // one past the declared count.
    if (i >= record_count(kind)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file holds more %s blocks than the %zu it declares\n",
               k_record_blocks[kind].name, record_count(kind));
        return false;
    }
    const uint32_t id = k_record_blocks[kind].record_id;
    switch (kind) {
        case k_lights: return read_record(_in, id, _model.lights[i], k_light_fields);
        case k_meshes: return read_mesh(_model.meshes[i]);
        case k_nodes: return read_node(_model.nodes[i]);
        case k_textures:
            return read_sub_blocks(_in, id, [&](uint32_t sub, uint32_t length) {
                // Only the name sub-block of a texture is kept, read as the texture's string.
                return sub == k_texture_name ? _in.read_string(length, _model.textures[i]) : _in.skip(length);
            });
        default: return read_record(_in, id, _model.materials[i], k_material_fields);
    }
}

bool SceneReader::read() {
    for (;;) {
        uint32_t id = 0;
        uint32_t length = 0;
        // Cancellation is checked once per scene sub-block, so a record already under way finishes
        // before the read stops.
        if (!_in.read_header(id, length) || cancelled()) return false;
        if (id == (k_scene | PODBlockReader::k_end_bit)) break;
        bool handled = false;
        // Each identifier is matched against both blocks of every kind, stopping at the first
        // match.
        for (int kind = 0; kind < k_record_kinds && !handled; ++kind) {
            if (id == k_record_blocks[kind].count_id) {
                if (!resize_records(RecordKind(kind), id, length)) return false;
                handled = true;
            } else if (id == k_record_blocks[kind].record_id) {
                if (!read_record_block(RecordKind(kind))) return false;
                handled = true;
            }
        }
        if (handled) continue;
        const PODFieldEntry<PODModel>* entry = find_pod_field(k_scene_fields, id);
        // Scene fields such as the colours, counts and fps are read in place; anything else is
        // skipped.
        if (!(entry ? read_pod_field(_in, id, length, _model, entry->field) : _in.skip(length))) return false;
    }
    // Lights are not counted: a scene may declare more lights than it holds.
    for (int kind = k_meshes; kind < k_record_kinds; ++kind) {
        // Meshes, nodes, textures and materials must each hold exactly as many record blocks as
        // declared: 3 declared and 2 read fails here.
        if (_ordinals[kind] != record_count(RecordKind(kind))) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file declares %zu %s records and holds %zu\n",
                   record_count(RecordKind(kind)), k_record_blocks[kind].name, _ordinals[kind]);
            return false;
        }
    }
    return true;
}

bool SceneReader::read_node(PODNode& node) {
    PODNodeAnimation& animation = node.animation;
    // Static transform blocks go into these locals, which keep their defaults for any block
    // absent: zero position, zero rotation, unit scale, identity matrix.
    bool has_static = false;
    glm::vec3 position(0.0f);
    glm::vec4 rotation(0.0f);
    glm::vec3 scale(1.0f);
    glm::mat4 matrix(1.0f);
    const auto read_static = [&](uint32_t id, uint32_t length, void* value, uint32_t size) {
        has_static = true;
        return _in.read_value(id, length, value, size);
    };
    // 2013 is the node record's identifier, whose end marker this walk waits for.
    const bool read = read_sub_blocks(_in, 2013, [&](uint32_t id, uint32_t length) {
        switch (id) {
            case k_static_position: return read_static(id, length, &position, sizeof(position));
            case k_static_rotation: return read_static(id, length, &rotation, sizeof(rotation));
            case k_static_scale: return read_static(id, length, &scale, sizeof(scale));
            case k_static_matrix: return read_static(id, length, &matrix, sizeof(matrix));
            default: break;
        }
        if (const PODFieldEntry<PODNodeAnimation>* entry = find_pod_field(k_animation_fields, id)) {
            if (!read_pod_field(_in, id, length, animation, entry->field)) return false;
            if (entry->key_words) {
                // The frame count is the longest key array or index table: 160 bytes of rotations
                // is 40 floats, or 10 keys at four floats each. Fields with no key width do not
                // count.
                const uint32_t keys = (length / 4) / entry->key_words;
                if (keys > animation.num_frames) animation.num_frames = keys;
            }
            return true;
        }
        const PODFieldEntry<PODNode>* entry = find_pod_field(k_node_fields, id);
        return entry ? read_pod_field(_in, id, length, node, entry->field) : _in.skip(length);
    });
    // Without static blocks the node keeps only what the file gave, flags included.
    if (!read || !has_static) return read;
    // Static values stand in for absent keys; present keys mean the node is animated in that channel.
    const auto keep = [&](std::vector<float>& keys, const float* value, size_t floats, uint32_t flag) {
        if (keys.empty()) {
            keys.assign(value, value + floats);
        } else {
            animation.flags |= flag;
        }
    };
    // The static scale fills a whole seven-float scale key: the three scale values followed by
    // zeros.
    const float scale_key[PODNodeAnimation::k_scale_floats] = {scale.x, scale.y, scale.z, 0, 0, 0, 0};
    keep(animation.positions, &position.x, 3, PODNodeAnimation::k_position);
    keep(animation.rotations, &rotation.x, 4, PODNodeAnimation::k_rotation);
    keep(animation.scales, scale_key, PODNodeAnimation::k_scale_floats, PODNodeAnimation::k_scale);
    // glm stores the matrix column by column, so its 16 floats are copied from the first column
    // on.
    keep(animation.matrices, &matrix[0][0], 16, PODNodeAnimation::k_matrix);
    // A node with static values has at least one frame.
    if (animation.num_frames < 1) animation.num_frames = 1;
    return true;
}

bool SceneReader::read_mesh(PODMesh& mesh) {
    // Holds the data block of the mesh's interleaved vertex bytes once they are read, else -1;
    // attributes read after that take their data from it.
    int64_t interleaved = -1;
    uint32_t uv_count = 0;
    const bool read = read_sub_blocks(_in, 2012, [&](uint32_t id, uint32_t length) {
        if (id == k_mesh_faces) return read_faces(mesh);
        if (id == k_mesh_interleaved) {
            std::vector<uint8_t> bytes;
            if (!_in.read_bytes(length, bytes)) return false;
            // The stride is left at zero here and is set by each attribute that points into the
            // block.
            interleaved = mesh.add_data_block(std::move(bytes), 0);
            return true;
        }
        for (const AttributeBlock& block : k_attribute_blocks) {
            if (block.id != id) continue;
            if (id != k_uv_block) return read_attribute(mesh, id, block.semantic, interleaved);
            const std::string semantic = block.semantic + std::to_string(uv_count);
            if (!read_attribute(mesh, id, semantic, interleaved)) return false;
            ++uv_count;
            return true;
        }
        const PODFieldEntry<PODMesh>* entry = find_pod_field(k_mesh_fields, id);
        return entry ? read_pod_field(_in, id, length, mesh, entry->field) : _in.skip(length);
    });
    if (!read) return false;
    // A mesh is indexed when its faces block gave index bytes, and is drawn as strips when it gave
    // strip lengths.
    mesh.is_indexed = !mesh.get_face_data().empty();
    mesh.primitive_type = mesh.strip_lengths.empty() ? PODMesh::k_triangle_list : PODMesh::k_triangle_strips;
    return true;
}

bool SceneReader::read_attribute(PODMesh& mesh, uint32_t block_id, const HashedString& semantic, int64_t interleaved) {
    uint32_t type = 0;
    uint32_t width = 0;
    uint32_t stride = 0;
    uint32_t offset = 0;
    // An attribute starts on the interleaved block, if one was read, and gets a block of its own
    // only when it carries data itself.
    int64_t data_block = interleaved;
    const bool read = read_sub_blocks(_in, block_id, [&](uint32_t id, uint32_t length) {
        switch (id) {
            case k_attribute_type: return _in.read_value(id, length, &type, 4);
            case k_attribute_width: return _in.read_value(id, length, &width, 4);
            case k_attribute_stride: return _in.read_value(id, length, &stride, 4);
            case k_attribute_data: break;
            default: return _in.skip(length);
        }
        // With an interleaved block present, the data sub-block holds only the attribute's 4-byte
        // offset into it.
        if (interleaved >= 0) return _in.read_value(id, length, &offset, 4);
        const uint32_t element = pod_data_type_width(type);
        if (element == 0) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Unknown error reading POD file - data type width >4\n");
            return false;
        }
        std::vector<uint8_t> bytes;
        // The bytes are read in units of the element width of the type read so far, so the type
        // block must come before the data for that width to be known.
        if (!_in.read_bytes(length, bytes, element)) return false;
        data_block = mesh.add_data_block(std::move(bytes), static_cast<uint16_t>(stride));
        return true;
    });
    // A width of zero adds no attribute and is not an error.
    if (!read || width == 0) return read;
    if (data_block < 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD vertex attribute %s has no data\n", semantic.str().c_str());
        return false;
    }
    // The stride is set on the block afterwards, which is also how the interleaved block, added
    // with stride zero, gets its stride.
    mesh.set_data_block_stride(static_cast<uint32_t>(data_block), static_cast<uint16_t>(stride));
    if (mesh.add_vertex_attribute(semantic, type, static_cast<uint8_t>(width), static_cast<uint16_t>(offset),
                                  static_cast<uint16_t>(data_block), false) < 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD mesh has a second %s attribute\n", semantic.str().c_str());
        return false;
    }
    // Either bone channel marks the mesh skinned, which PodPose uses to choose per-bone matrices.
    if (semantic == HashedString("BONEINDEX") || semantic == HashedString("BONEWEIGHT")) mesh.is_skinned = true;
    return true;
}

bool SceneReader::read_faces(PODMesh& mesh) {
    // Indices default to 16 bits; a type block names 16 or 32 bits, and any other type leaves the
    // last choice in place.
    uint32_t index_type = k_type_unsigned_short;
    std::vector<uint8_t> bytes;
    const bool read = read_sub_blocks(_in, k_mesh_faces, [&](uint32_t id, uint32_t length) {
        if (id == k_attribute_type) {
            uint32_t type = 0;
            if (!_in.read_value(id, length, &type, 4)) return false;
            if (type == k_type_unsigned_short || type == k_type_unsigned_int) index_type = type;
            return true;
        }
        // The data is read in units of the index type seen so far, so a 32-bit type block must
        // come first.
        if (id == k_attribute_data) return _in.read_bytes(length, bytes, index_type == k_type_unsigned_int ? 4 : 2);
        return _in.skip(length);
    });
    // Faces are set even when no data block came, which leaves an empty index list and an
    // unindexed mesh.
    if (read) mesh.set_faces(std::move(bytes), index_type);
    return read;
}

bool read_version(PODBlockReader& in, uint32_t length, bool& matches) {
    char text[sizeof(k_version_text)];
    // Only an 11-byte version block can match; any other length is not read and reports no match,
    // so both callers stop.
    matches = length == sizeof(text);
    if (!matches) return true;
    if (!in.read_value(k_version, length, text, sizeof(text))) return false;
    // The comparison includes the terminating NUL.
    matches = std::memcmp(text, k_version_text, sizeof(text)) == 0;
    return true;
}

}  // namespace

bool PODReaderLite::read_next_asset(PODModel& model) {
    // A fresh block reader over the stream on each call; a file without a version block is still
    // read.
    PODBlockReader in(*_stream);
    for (;;) {
        uint32_t id = 0;
        uint32_t length = 0;
        if (!in.read_header(id, length) || cancelled()) return false;
        if (id == k_scene) {
            // The model is checked before its world matrix cache is built, so the cache is built
            // from parent indices that have already been checked.
            if (!SceneReader(in, model).read() || !check_pod_model(model)) return false;
            model.init_world_matrix_cache();
            return true;
        }
        if (id == k_version) {
            bool matches = false;
            if (!read_version(in, length, matches)) return false;
            if (!matches) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file is not of version %s\n", k_version_text);
                return false;
            }
            continue;
        }
        // Blocks before the scene, other than the version block, are skipped whole.
        if (!in.skip(length)) return false;
    }
}

bool PODReaderLite::is_supported_file(Stream& stream) {
    // Scans headers until the version block and answers with whether it matches; a file that ends
    // first, or a skip that fails, counts as unsupported.
    if (!stream.is_open()) return false;
    PODBlockReader in(stream);
    for (;;) {
        uint32_t id = 0;
        uint32_t length = 0;
        if (!in.read_header(id, length)) return false;
        if (id == k_version) {
            bool matches = false;
            return read_version(in, length, matches) && matches;
        }
        if (!in.skip(length)) return false;
    }
}

}  // namespace pvr::assets

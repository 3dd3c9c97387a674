// A GL program of the direct-GL renderer, built from a vertex and a fragment source. Attributes
// get fixed locations by vertex format, so any mesh of that format draws with it without asking
// the program; uniform locations are cached by name; materials register descriptors of their
// own fields that the render system uploads at every bind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/rendering/resource-manager/resource.h"

namespace ae {

class Asset;

// A uniform the render system fills at every bind; `code` says from where (its upload table),
// `value` points at the registering owner's field.
struct UniformDescriptor {
    std::string name;
    int code = 0;
    const void* value = nullptr;
};

class Shader : public Resource {
public:
    // Both assets already hold their data (read from files or given as text).
    Shader(std::shared_ptr<Asset> vertex, std::shared_ptr<Asset> fragment, int vertex_type);
    // A non-empty list turns the automatic attribute binding off.
    Shader(std::shared_ptr<Asset> vertex, std::shared_ptr<Asset> fragment, std::vector<std::string> attributes);
    // Deletes the program: runs with a GL context current.
    ~Shader() override;

    // A fresh program from the kept sources; the old one is deleted and what was learnt of it
    // (locations, active uniforms) forgotten. The descriptors stay: their owners still live.
    void reload() override;

    void use() const;
    static void unuse();
    uint32_t get_program() const { return _program; }
    int get_vertex_type() const { return _vertex_type; }

    // Makes the program current; cached, -1 included, so a missing name asks GL once.
    int get_uniform_location(const std::string& name);
    int get_attrib_location(const std::string& name) const;
    // Takes effect at the next link.
    void bind_attrib_location(const std::string& name, int index);

    // Each makes the program current and looks the location up by name; matrices untransposed.
    void set_int(const std::string& name, const int* value);
    void set_float(const std::string& name, float value);
    void set_float_array(const std::string& name, int count, const float* values);
    void set_vec2(const std::string& name, const float* values);
    void set_vec3(const std::string& name, const float* values);
    void set_vec3_array(const std::string& name, int count, const float* values);
    void set_vec4(const std::string& name, const float* values);
    void set_vec4_array(const std::string& name, int count, const float* values);
    void set_mat4(const std::string& name, const float* values);
    void set_mat4_array(const std::string& name, int count, const float* values);
    void set_mat3_array(const std::string& name, int count, const float* values);
    // On a known location, in whatever program is current.
    static void set_uniform_int_at(int location, int value);

    // 1 when kept: the program declares the name and no descriptor of it is registered yet.
    int add_uniform_descriptor(const UniformDescriptor& descriptor);
    // Drops every descriptor pointing into [begin, end): an owner going away takes its fields
    // with it, and a shared shader must not upload through them afterwards.
    void remove_uniform_descriptors(const void* begin, const void* end);
    const std::vector<UniformDescriptor>& get_uniform_descriptors() const { return _descriptors; }
    const std::vector<std::string>& get_active_uniforms() const { return _active_uniforms; }

private:
    void _build();
    void _delete_program();
    bool _compile_stage(const char* source, int stage);
    void _record_info();
    void _bind_attributes_and_link();
    bool _link();
    void _read_active_uniforms();

    int _vertex_type = 0;
    std::vector<std::string> _attribute_list;
    uint32_t _program = 0;
    bool _link_status = false;
    std::unordered_map<std::string, int> _locations;
    std::vector<UniformDescriptor> _descriptors;
    std::shared_ptr<Asset> _vertex_source;
    std::shared_ptr<Asset> _fragment_source;
    std::vector<std::string> _active_uniforms;
};

}  // namespace ae

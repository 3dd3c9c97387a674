// The showcase case taken apart: each part of its frame as a case of its own, written into a
// temporary folder as copies of the showcase with the scene file and script replaced by the part
// alone, so that every part loads and plays through the same harness as the whole. The folder goes
// with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace ae::bench {

struct ShowcasePart {
    std::string name;
    // The case's folder.
    std::string path;
};

class ShowcaseParts {
public:
    // `showcase` is the showcase case's folder, `beauty` the beauty case's (the chain alone).
    ShowcaseParts(const std::string& showcase, const std::string& beauty) {
        std::string pattern = (std::filesystem::temp_directory_path() / "showcase_parts_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        _root = pattern;
        _parts.push_back({"beauty", beauty});
        const bool written = write("hat", showcase, scene({k_lights, k_hat}), k_prelude + k_engine_over) &&
                             write("particles", showcase, scene({k_sparkle}), k_prelude + k_engine) &&
                             write("physics", showcase, scene({k_lights, k_ground, k_box}),
                                   k_prelude + k_engine + k_physics) &&
                             write("face_data", showcase, scene({k_anchor}), k_prelude + k_engine + k_face_data);
        if (!written) _parts.clear();
    }
    ~ShowcaseParts() {
        std::error_code ignored;
        if (!_root.empty()) std::filesystem::remove_all(_root, ignored);
    }
    ShowcaseParts(const ShowcaseParts&) = delete;
    ShowcaseParts& operator=(const ShowcaseParts&) = delete;

    // Empty when a part could not be written.
    const std::vector<ShowcasePart>& parts() const { return _parts; }

private:
    static std::string scene(const std::vector<const char*>& nodes) {
        std::string list;
        for (const char* node : nodes) list += (list.empty() ? "" : ",\n") + std::string(node);
        return "{\"name\": \"showcase\", \"showImmediately\": 1, \"nodeList\": [\n" + list + "\n]}\n";
    }

    bool write(const std::string& name, const std::string& showcase, const std::string& scene_json,
               const std::string& script) {
        const std::filesystem::path folder = std::filesystem::path(_root) / name;
        std::error_code error;
        std::filesystem::copy(showcase, folder, std::filesystem::copy_options::recursive, error);
        if (error) return false;
        std::ofstream(folder / "scene.json", std::ios::trunc) << scene_json;
        std::ofstream(folder / "default.lua", std::ios::trunc) << script;
        _parts.push_back({name, folder.string()});
        return std::ifstream(folder / "default.lua").peek() != EOF;
    }

    // The nodes as the showcase's scene file has them; the hat and the sparkles stand where the head
    // pose puts the anchor, on the plane the camera sees the face in.
    static constexpr const char* k_lights =
        R"({"type": "directLight", "name": "front", "lightNodeSuppl": {"direction": "0, 0, -1", "intensity": 0.7}},
{"type": "ambientLight", "name": "ambient", "lightNodeSuppl": {"intensity": 0.5}})";
    static constexpr const char* k_hat = R"({"type": "gltf", "name": "hat", "meshFileName": "res/hat.gltf"})";
    static constexpr const char* k_sparkle =
        R"({"type": "particle", "name": "sparkle", "position": "0, 620, 0",
 "particleSystemSuppl": {"particlePath": "res/particles/sparkle.json"}})";
    static constexpr const char* k_ground =
        R"({"type": "gltf", "name": "ground", "position": "0, -960, 0", "meshFileName": "res/ground.gltf"})";
    static constexpr const char* k_box =
        R"({"type": "gltf", "name": "box", "position": "-340, 700, 0", "meshFileName": "res/box.gltf"})";
    // The anchor alone, so that the face messages move and show it as the whole's do.
    static constexpr const char* k_anchor = R"({"type": "group", "name": "hat_anchor"})";

    inline static const std::string k_prelude =
        "local app = ae.ARApplicationController:shared_instance():add_application_with_name('showcase')\n"
        "app:add_scene_from_json('scene.json', 'showcase')\n"
        "app:active_scene_by_name('showcase')\n"
        "local fm = ae.FilterManager:get_instance()\n"
        "local engine = fm:create_filter('EngineFilter', 'globalEngineFilter', true)\n";
    inline static const std::string k_engine =
        "fm:connect_filter_to_camera(engine)\n"
        "fm:connect_filter_to_output(engine)\n";
    // The whole's last stage, which lays the world over the frame, goes with the hat.
    inline static const std::string k_engine_over =
        "local over = fm:create_filter_by_fragment_shader('Over', 'showcase_over', 'over.frag', 2)\n"
        "fm:connect_filter_to_camera(engine)\n"
        "fm:connect_filter_to_camera(over)\n"
        "fm:connect_filters_by_id(engine, over)\n"
        "fm:connect_filter_to_output(over)\n";
    inline static const std::string k_physics =
        "app:set_script_loading_finish_handler(function()\n"
        "  local scene = app:get_current_scene()\n"
        "  scene:create_physics_world(ae.ARVec3(0, -12000, 0))\n"
        "  scene:node_with_name('ground'):create_physics_body(0, 0, 0.8, 'static', 'box')\n"
        "  scene:node_with_name('box'):create_physics_body(1, 0, 0.8, 'dynamic', 'box')\n"
        "end)\n";
    // The whole's handler of the face messages, word for word.
    inline static const std::string k_face_data =
        "app:get_face_data_handler()\n"
        "function on_face_data(message)\n"
        "  if message.event_name ~= 'entire_face_data' then return end\n"
        "  local scene = app:get_current_scene()\n"
        "  local anchor = scene and scene:node_with_name('hat_anchor')\n"
        "  if not anchor then return end\n"
        "  local track = message.on_face_track_state_change\n"
        "  if track and track.state == 0 then anchor:set_visible(false) return end\n"
        "  local head = message.face_headpose\n"
        "  if head and head.head_pose_num > 0 then\n"
        "    anchor:set_property_mat44('world_transform', head.head_pose_array[0])\n"
        "    anchor:set_visible(true)\n"
        "  end\n"
        "end\n"
        "app:get_lua_handler():register_lua_sdk_bridge('on_face_data')\n";

    std::string _root;
    std::vector<ShowcasePart> _parts;
};

}  // namespace ae::bench

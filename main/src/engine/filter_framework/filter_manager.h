// The process-wide owner of the frame pipeline: one input source, the filter graph, the output
// targets and the pixel readers. The GL runtime holds the input, the outputs and the frame; the
// engine library adds filter creation, wiring by name and the readers on the same object.
#pragma once

#include <android/native_window.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/filter_framework/fill_mode.h"
#include "engine/filter_framework/rotation_mode.h"
#include "engine/filter_framework/source_type.h"

struct cJSON;

namespace ae {

class BasePixelReader;
class Filter;
class OnPixelReadFinishCallback;
class OnSnapShotFinishCallback;
class PixelInfo;
class Source;
class ArrayData;
class ARMat33;
class ARMat44;
class ARVec2;
class ARVec3;
class ARVec4;
class Target;
class TextureObject;
struct WatermarkTexInfo;

// Called at the start of every frame, before the input source proceeds.
class OnAlgoCacheDataReadyCallback {
public:
    virtual ~OnAlgoCacheDataReadyCallback() = default;
    virtual void on_algo_cache_data_ready() = 0;
};

// The registry through which the engine adds its filter classes.
class onEffectFilterRegisterCallback {
public:
    virtual ~onEffectFilterRegisterCallback() = default;
    // Registers the engine's filter classes; asked once the built-in classes are registered.
    virtual void notify_effect_filter_register() = 0;
    // Registers the shader-built class of that name, if the engine has one.
    virtual void notify_filter_register_by_classname(const std::string& class_name, const std::string& vertex,
                                                     const std::string& fragment) = 0;
};

class MapData;

class FilterManager {
public:
    // Null only when the allocation failed.
    static FilterManager* get_instance();

    bool create_input_source(SourceType type, RotationMode rotation, InternalTexType tex_type);
    Source* get_input_source() const { return _input_source; }
    SourceType get_source_type() const { return _source_type; }
    // Runs on the render thread (a texture source also empties its cache).
    void set_input_source_rotation(RotationMode rotation);
    void set_source_sync_property(bool on);
    bool destroy_input_source();

    // Output targets are known by the decimal text of their address; an empty id means none.
    std::string create_output_target(ANativeWindow* window, int width, int height, RotationMode rotation,
                                     FillMode fill_mode);
    std::string create_output_target(TextureObject* texture, RotationMode rotation, FillMode fill_mode);
    void set_output_target_size_by_addr(const std::string& id, int width, int height);
    void set_output_target_rotate_by_addr(const std::string& id, RotationMode rotation);
    // Feeds the outputs straight from the input source, unless an output filter feeds them.
    void connect_camera_with_targets();
    bool remove_output_target_by_id(const std::string& id);
    bool release_output_targets();
    // The lowest-addressed output takes a snapshot at its next frame, if it is a window.
    void get_snap_shot_pic(OnSnapShotFinishCallback* callback);
    void set_watermark_tex(bool enable, const std::string& id, const WatermarkTexInfo* info);
    // A copy of the current outputs, for inspection.
    std::set<Target*> get_output_targets();
    Target* find_output_target(const std::string& id);

    // Set and cleared on the thread that owns the algorithm data, read by the render thread.
    void set_algo_data_ready_callback(OnAlgoCacheDataReadyCallback* callback) { _algo_data_ready_callback = callback; }
    // Installs the engine's register object (null withdraws it). One installed after the built-in
    // classes were registered is asked for the engine's classes at once.
    static void set_effect_filter_register(onEffectFilterRegisterCallback* registry);
    static onEffectFilterRegisterCallback* get_effect_filter_register() { return _effect_filter_register.load(); }
    static long long get_current_time();

    // One frame, run synchronously on the render thread; a negative `pts` means now.
    void render(long long pts);

    static std::string target_id(const Target* target);

    // Called on the render thread inside a frame (a filter's update, a frame script), the job waits
    // until the frame has finished: it may rewire or release what the frame is still walking, and
    // the sources hold their own mutex while they hand the frame on. Anywhere else it runs at once.
    static void run_outside_frame(std::function<void()> job);
    // Runs the job on the render context after any frame in progress (run_outside_frame there);
    // the caller waits unless it is that frame itself. Engine library.
    static void run_on_render_context_outside_frame(std::function<void()> job);

    // ---- filter registry and creation (engine library)
    // Ids are "<type>.<name>.<address>"; an empty id means failure.
    static void register_filter_class();
    std::string create_filter(const std::string& filter_type, const std::string& filter_name, bool reuse);
    std::string create_filter_by_internal_filter(const std::string& filter_type, const std::string& filter_name,
                                                 const std::string& vertex, const std::string& fragment, bool reuse);
    // `shader` names a file under the case's "res/shader/" folder, or is the shader text itself.
    // `input_count` is 0 to kMaxShaderInputs (each input a texture unit and a varying); beyond,
    // the empty id with a log line.
    static constexpr int kMaxShaderInputs = 8;
    std::string create_filter_by_fragment_shader(const std::string& filter_type, const std::string& filter_name,
                                                 const std::string& shader, int input_count, bool reuse);
    std::string create_filter_by_shader(const std::string& filter_type, const std::string& filter_name,
                                        const std::string& vertex_shader, const std::string& fragment_shader,
                                        bool reuse);
    // Takes over the caller's reference to `filter`.
    std::string add_filter_to_list(Filter* filter, bool reuse);
    static std::string get_filter_id(const Filter* filter);
    Filter* get_filter_by_id(const std::string& filter_id);
    std::string get_filter_id_by_type_and_name(const std::string& filter_type, const std::string& filter_name,
                                               bool reuse);
    std::string get_filter_id_by_name(const std::string& filter_name, bool reuse);
    static void send_filter_statistics(const std::string& type, const std::string& filter_action_id);

    // ---- properties by filter id (engine library)
    // Every registration and write runs on the render context with the filter looked up there
    // under the pipeline lock, so the draw never reads a value half-written by another thread and
    // a filter released meanwhile is simply not found. True when the property was registered or
    // set; a write needs a property of that name and type. Some writes first report the user's
    // beauty, colour-lookup and split choices as statistics events, whether or not the write works.
    bool register_property_int(const std::string& filter_id, const std::string& name, int value,
                               const std::string& comment);
    bool register_property_float(const std::string& filter_id, const std::string& name, float value,
                                 const std::string& comment);
    bool register_property_string(const std::string& filter_id, const std::string& name, const std::string& value,
                                  const std::string& comment);
    // The value is a path below the running case's resource folder and is stored resolved.
    bool register_property_path(const std::string& filter_id, const std::string& name, const std::string& value,
                                const std::string& comment);
    bool register_property_vec2(const std::string& filter_id, const std::string& name, const ARVec2& value,
                                const std::string& comment);
    bool register_property_vec3(const std::string& filter_id, const std::string& name, const ARVec3& value,
                                const std::string& comment);
    bool register_property_vec4(const std::string& filter_id, const std::string& name, const ARVec4& value,
                                const std::string& comment);
    bool register_property_mat33(const std::string& filter_id, const std::string& name, const ARMat33& value,
                                 const std::string& comment);
    bool register_property_mat44(const std::string& filter_id, const std::string& name, const ARMat44& value,
                                 const std::string& comment);
    // Arrays travel with their length; the property keeps its own copy.
    bool register_property_float_array(const std::string& filter_id, const std::string& name, const float* data,
                                       int count, const std::string& comment);
    bool update_property_int(const std::string& filter_id, const std::string& name, int value);
    bool update_property_float(const std::string& filter_id, const std::string& name, float value);
    bool update_property_float_array(const std::string& filter_id, const std::string& name, const float* data,
                                     int count);
    bool update_property_byte_array(const std::string& filter_id, const std::string& name,
                                    const unsigned char* data, int count);
    bool update_property_string(const std::string& filter_id, const std::string& name, const std::string& value);
    bool update_property_path(const std::string& filter_id, const std::string& name, const std::string& value);
    bool update_property_vec2(const std::string& filter_id, const std::string& name, const ARVec2& value);
    bool update_property_vec3(const std::string& filter_id, const std::string& name, const ARVec3& value);
    bool update_property_vec4(const std::string& filter_id, const std::string& name, const ARVec4& value);
    bool update_property_mat33(const std::string& filter_id, const std::string& name, const ARMat33& value);
    bool update_property_mat44(const std::string& filter_id, const std::string& name, const ARMat44& value);
    // ---- configuration files (engine library)
    // A JSON file names reusable pipeline filters, values to apply to them at once
    // ("defaultUniformList") and the properties the user may adjust ("adjustUniformList"); member
    // names match in any letter case. The result lists the adjustable properties as formatted
    // JSON; it is empty for an empty argument or a file that is missing or not JSON.
    std::string update_property_by_json_path(const std::string& path);
    // The file "property_list.json" of the case folder; "path" values are joined to the folder.
    std::string update_property_by_case_path(const std::string& case_path);
    // The file's lines, each ending in "\n"; empty when it cannot be read.
    static std::string read_text_file(const std::string& path);
    bool update_default_property(const ::cJSON* tree, const std::string& folder, bool use_raw_path);
    bool update_property_by_json_item(const ::cJSON* items, const std::string& folder, const std::string& filter_name,
                                      bool use_raw_path);
    static std::string build_adjust_uniform_list(const ::cJSON* tree);
    // ---- GL-side properties by filter id (engine library)
    // Like the writes above they run on the render context with the filter looked up there under
    // the pipeline lock, and are true exactly when the work ran. Texture and float-data values are
    // handle texts, which are only ever resolved through the handle registry.
    bool register_property_texture(const std::string& filter_id, const std::string& name, const std::string& value,
                                   const std::string& comment);
    bool update_property_texture(const std::string& filter_id, const std::string& name, const std::string& value);
    bool update_property_texture_handle(const std::string& filter_id, const std::string& name,
                                        const std::string& value);
    bool register_property_matrix(const std::string& filter_id, const std::string& name, const std::string& value,
                                  const std::string& comment);
    bool update_property_matrix(const std::string& filter_id, const std::string& name, const std::string& value);
    bool update_property_float_data_handle(const std::string& filter_id, const std::string& name,
                                           const std::string& value);
    // Numbered lists: the entries "0" to "n-1" of the main map, two-component vectors for
    // vertices and points, floats (truncated) for indices. A list with a gap, another value type
    // or an index outside 16 bits is refused with a log line.
    bool update_property_attribute(const std::string& filter_id, const std::string& name, const MapData& data);
    bool update_property_indices(const std::string& filter_id, const MapData& data);
    // The points' 2n floats, with their count, become the "float*" property's own copy.
    bool update_property_point_mapdata(const std::string& filter_id, const std::string& name, const MapData& data);
    // 0 triangles (a strip without indices), 1 points, 2 lines, anything else draws nothing.
    bool update_property_draw_mode(const std::string& filter_id, int mode);
    // Blends at once in the render context's current state, until something changes it again.
    bool update_filter_blend_func(const std::string& filter_id, int src, int dst);
    // Stored in the filter, which blends its every later draw with them and restores the state after.
    bool update_filter_blend_func_separate(const std::string& filter_id, int src_rgb, int dst_rgb, int src_alpha,
                                           int dst_alpha);
    // Runs `job` on the render context with the filter of that id, looked up there under the
    // pipeline lock; false, without running it, when there is no such filter.
    bool with_filter_on_render_context(const std::string& filter_id, const std::function<bool(Filter*)>& job);

    // ---- filter graph and teardown (engine library)
    bool connect_filter_to_camera(const std::string& filter_id);
    bool connect_filter_to_output(const std::string& filter_id);
    bool connect_filters_by_id(const std::string& source_filter_id, const std::string& target_filter_id);
    bool disconnect_filters_by_id(const std::string& source_filter_id, const std::string& target_filter_id);
    // The names of the pipeline filters that feed something, in id order.
    ArrayData get_filter_name_list();
    std::vector<std::string> get_connected_filter_ids();
    // Releases the case filters; the filters created with reuse stay but are disconnected.
    void reset_pipeline();
    void release_filters(bool reuse);
    void disconnect_all_filters();
    bool release_filter(Filter* filter);
    // The whole pipeline goes; only the first call does anything.
    void reset_filter_manager();
    // Resets and frees the singleton; the next get_instance makes an empty manager.
    static void release_instance();
    // How many managers have been freed so far. A holder of a manager pointer that outlives calls
    // (a script) compares it with the count it saw when it took the pointer: the manager may be
    // gone, and a new one may sit at the same address.
    static unsigned long long get_release_count() { return _s_release_count.load(); }
    void update_source_data(const void* data, const void* data2, int width, int height, RotationMode rotation);
    void update_source_texture(unsigned texture_y, unsigned texture_uv, int width, int height, RotationMode rotation);
    void update_source_texture(unsigned texture, int width, int height, RotationMode rotation);
    void set_output_target_texture_by_addr(const std::string& id, TextureObject* texture);

    // ---- pixel readers (engine library)
    // A reader hangs behind the point its request names: "" or "camera" the input source, "target"
    // the filter feeding the outputs, anything else a filter id. Creation and both releases run on
    // the render thread and wait for it; a reader whose point does not exist yet is listed and
    // starts delivering once a reconnection finds it. A format no reader takes, or a size that
    // does not pack whole in its format, makes no reader (the latter logged).
    void create_pixel_reader(PixelInfo* info, OnPixelReadFinishCallback* callback);
    void set_pixel_reader_rotation(RotationMode rotation);
    // Turns the first reader matching the request (its rotation aside).
    void set_pixel_reader_rotation_by_pixel_info(PixelInfo* info, RotationMode rotation);
    // Drops the first reader matching the request.
    void release_pixel_read_target_list(PixelInfo* info);
    void release_pixel_read_target_list();
    // Attaches every reader to its point again, as the pipeline now stands.
    void reconnect_pixel_readers();
    // Same size, format and texture type, name and tag; the rotation does not count.
    static bool is_same_pixel_reader(BasePixelReader* reader, PixelInfo* info);
    // A copy of the list, in creation order, for inspection.
    std::vector<BasePixelReader*> get_pixel_readers();
    // The source a reader of that name hangs behind; null when there is none.
    Source* get_pixel_reader_pre_filter(const std::string& name);

private:
    // Render thread: unhooks the readers from every source holding them, then drops them.
    void _detach_and_release_pixel_readers(const std::vector<BasePixelReader*>& readers);

protected:
    FilterManager() = default;

    // Lock order when both are held: `_output_targets_lock`, then a source's own mutex.
    static FilterManager* _instance;
    static std::mutex _instance_lock;
    static std::recursive_mutex _pipeline_lock;
    static std::mutex _output_targets_lock;
    static std::mutex _pixel_readers_lock;
    static std::atomic<onEffectFilterRegisterCallback*> _effect_filter_register;
    static std::atomic<unsigned long long> _s_release_count;
    // Set once the built-in filter classes are registered; never cleared.
    static std::atomic<bool> _s_filter_classes_registered;

    bool _reset_done = false;
    std::list<BasePixelReader*> _pixel_readers;
    Source* _input_source = nullptr;
    std::set<Target*> _output_targets;
    Filter* _camera_filter = nullptr;
    Filter* _output_filter = nullptr;
    // Filter id to its reuse flag and the filter, in id order. The filter is kept beside its id
    // rather than parsed back from it, so an id that cannot be split still releases its filter.
    struct PipelineEntry {
        bool reuse = false;
        Filter* filter = nullptr;
    };
    std::map<std::string, PipelineEntry> _pipeline_filters;
    SourceType _source_type = SOURCE_TYPE_TEXTURE;
    std::atomic<OnAlgoCacheDataReadyCallback*> _algo_data_ready_callback{nullptr};

private:
    // Where the frame's own thread sits inside render; jobs it defers run when the frame ends.
    static thread_local int _s_frame_depth;
    static thread_local std::vector<std::function<void()>>* _s_after_frame;
    std::string _register_output_target(Target* target);
    Target* _find_output_target_locked(const std::string& id) const;
    void _drop_input_source();
    void _drop_output_target(Target* target);
    // The value of a "float" property, 0 when the filter or the property is missing.
    float _get_property_float(const std::string& filter_id, const std::string& name);
    template <typename T>
    bool _register_property(const std::string& filter_id, const std::string& name, T value,
                            const std::string& comment);
    template <typename T>
    bool _update_property(const std::string& filter_id, const std::string& name, T value, const char* type_name);
};

}  // namespace ae

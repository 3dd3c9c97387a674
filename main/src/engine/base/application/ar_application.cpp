/*
 * The application the scripts see. On construction it registers bridge handlers for orientation,
 * foreground and tracking messages, and the destructor removes them. Only the current application
 * acts on a message, calling the Lua handles that the setters stored. Script properties are
 * declared by name and read or written by switching on their hash. The face and data handlers are
 * made on first request.
 */
#include "engine/base/application/ar_application.h"

#include <cstdio>

#include "engine/base/application/application_host.h"
#include "engine/base/application/call_if_set.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/ar_data_handler.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/utils/fnv_hash.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// The keys are hashed at compile time so that the property accessors can switch on fnv1a_64 of the
// key.
constexpr uint64_t k_name = fnv1a_64("name");
constexpr uint64_t k_platform_name = fnv1a_64("platform_name");
constexpr uint64_t k_version_string = fnv1a_64("version_string");
constexpr uint64_t k_screen_size = fnv1a_64("screen_size");
constexpr uint64_t k_device_orientation = fnv1a_64("device_orientation");
constexpr uint64_t k_foreground = fnv1a_64("foreground");
constexpr uint64_t k_backface_culling = fnv1a_64("backface_culling");

struct Orientation {
    const char* name;
    uint64_t hash;
    int code;
};

// The codes double as keys of _orientation_handlers.
constexpr Orientation k_orientations[] = {
    {"landscape_left", fnv1a_64("landscape_left"), ORIENTATION_LANDSCAPE_LEFT},
    {"landscape_right", fnv1a_64("landscape_right"), ORIENTATION_LANDSCAPE_RIGHT},
    {"portrait", fnv1a_64("portrait"), ORIENTATION_PORTRAIT},
    {"portrait_upsidedown", fnv1a_64("portrait_upsidedown"), ORIENTATION_PORTRAIT_UPSIDEDOWN},
};

// -1 for a text that names no orientation. The text is compared after the hash matched, so that a
// colliding text cannot pass for an orientation.
int orientation_code(const std::string& text) {
    uint64_t hash = fnv1a_64(text);
    for (const Orientation& orientation : k_orientations) {
        if (orientation.hash == hash && text == orientation.name) return orientation.code;
    }
    return -1;
}

// Tells the platform through the bridge that a script handler is set, by sending the key with the
// value 1.
void announce_handler(int type, const char* key) {
    MapData data;
    data.put_int(key, 1);
    ArBridge::get_instance()->send_message(type, data);
}

}  // namespace

// The properties are declared before any handler can arrive.
ARApplication::ARApplication() {
    declare_properties();
    ArBridge* bridge = ArBridge::get_instance();
    // Every application registers, but only the current one reacts, so that a message reaches the
    // scripts once however many applications (a case and a template) are alive. Being current
    // also vouches that the application is still alive when the message arrives.
    auto device = [this](int type, int, const MapData& data) {
        if (application_host_current() == this) _on_device_message(type, data);
    };
    // Both device messages share one lambda; _on_device_message tells them apart by type.
    _orientation_handler_id = bridge->register_msg_handler(AR_MSG_SCREEN_ORIENTATION, device);
    _foreground_handler_id = bridge->register_msg_handler(AR_MSG_FOREGROUND_STATE, device);
    register_face_callbacks();
    register_arapp_scene_callbacks();
    auto tracking = [this](int type, int, const MapData&) {
        if (application_host_current() == this) _on_tracking_message(type);
    };
    _tracking_found_handler_id = bridge->register_msg_handler(AR_MSG_TRACKING_FOUND, tracking);
    _tracking_lost_handler_id = bridge->register_msg_handler(AR_MSG_TRACKING_LOST, tracking);
}

// The handlers capture this, so they are removed before the object's members go.
ARApplication::~ARApplication() {
    ArBridge* bridge = ArBridge::get_instance();
    bridge->remove_msg_handler(_tracking_found_handler_id);
    bridge->remove_msg_handler(_tracking_lost_handler_id);
    bridge->remove_msg_handler(_orientation_handler_id);
    bridge->remove_msg_handler(_foreground_handler_id);
    // The face handler goes back through its deleter. The data handler is owned here and deleted
    // directly.
    if (_face_data_handler) call_if_set(_face_callbacks.deleter, _face_data_handler);
    _face_data_handler = nullptr;
    delete _data_handler;
}

// Falls back to making a new application under the default name; null when no host is installed.
ARApplication* ARApplication::shared_application() {
    if (ARApplication* current = application_host_current()) return current;
    return application_host_add(Constants::low_version_def_app_name);
}

void ARApplication::print_lua_error(const std::string& text) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Lua error::%s\n", text.c_str());
}

void ARApplication::set_on_tracking_found_handler(int handle) {
    // _on_tracking_message reads slot 0 for a found message; a lost message goes to the scene's
    // on_tracking_lost instead.
    _tracking_handlers[0] = handle;
    announce_handler(AR_MSG_SET_TRACKING_FOUND_HANDLER, "set_tracking_found_handler");
}

void ARApplication::set_on_tracking_lost_handler(int handle) {
    _tracking_handlers[1] = handle;
    announce_handler(AR_MSG_SET_TRACKING_LOST_HANDLER, "set_tracking_lost_handler");
}

void ARApplication::set_on_landscape_left_handler(int handle) {
    _orientation_handlers[ORIENTATION_LANDSCAPE_LEFT] = handle;
}

void ARApplication::set_on_landscape_right_handler(int handle) {
    _orientation_handlers[ORIENTATION_LANDSCAPE_RIGHT] = handle;
}

void ARApplication::set_on_portrait_handler(int handle) { _orientation_handlers[ORIENTATION_PORTRAIT] = handle; }

void ARApplication::set_show_offscreen_button_handler(int handle) {
    call_if_set(_arapp_scene_callbacks.set_show_button_handler, handle);
}

void ARApplication::set_hide_offscreen_button_handler(int handle) {
    call_if_set(_arapp_scene_callbacks.set_hide_button_handler, handle);
}

void ARApplication::call_touch_handler(const TouchEvent* event) {
    LuaHandler* handler = get_lua_handler();
    // Only handles above 0 are called; reset sets them to -1.
    if (handler && _touch_handler > 0) {
        handler->invoke_lua_callback(_touch_handler, "<ae::TouchEvent>",
                                     static_cast<void*>(const_cast<TouchEvent*>(event)));
    }
}

void ARApplication::call_gesture_handler(const GestureEvent* event) {
    LuaHandler* handler = get_lua_handler();
    if (handler && _gesture_handler > 0) {
        handler->invoke_lua_callback(_gesture_handler, "<ae::GestureEvent>",
                                     static_cast<void*>(const_cast<GestureEvent*>(event)));
    }
}

ARVec2 ARApplication::get_screen_size() const {
    return ARVec2(static_cast<float>(get_screen_width()), static_cast<float>(get_screen_height()));
}

// The base handlers are reset first, then the maps are cleared and the touch and gesture handles
// set to -1.
void ARApplication::reset_script_handlers() {
    ARBaseApplication::reset_script_handlers();
    _tracking_handlers.clear();
    _orientation_handlers.clear();
    _touch_handler = -1;
    _gesture_handler = -1;
}

ARFaceDataHandler* ARApplication::get_face_data_handler() {
    // Without a factory the handler stays null, and each call tries again.
    if (!_face_data_handler && _face_callbacks.factory) _face_data_handler = _face_callbacks.factory();
    return _face_data_handler;
}

ARDataHandler* ARApplication::get_data_handler() {
    if (!_data_handler) _data_handler = new ARDataHandler();
    return _data_handler;
}

void ARApplication::_invoke_handle(const std::map<int, int>& handlers, int key) {
    auto found = handlers.find(key);
    // A missing key or a handle of -1 means no handler.
    if (found == handlers.end() || found->second == -1) return;
    if (LuaHandler* handler = get_lua_handler()) handler->invoke_handle(found->second);
}

void ARApplication::_on_tracking_message(int type) {
    if (type == AR_MSG_TRACKING_LOST) {
        call_if_set(_arapp_scene_callbacks.on_tracking_lost);
    } else if (type == AR_MSG_TRACKING_FOUND) {
        std::puts("handler_tracking_found");
        _invoke_handle(_tracking_handlers, 0);
    }
}

void ARApplication::_on_device_message(int type, const MapData& data) {
    if (type == AR_MSG_FOREGROUND_STATE) {
        // A message without is_foreground keeps the current value.
        _foreground = data.get_int_or("is_foreground", _foreground ? 1 : 0) != 0;
    } else if (type == AR_MSG_SCREEN_ORIENTATION) {
        _on_orientation(data.get_string("orient"));
    }
}

void ARApplication::_on_orientation(const std::string& orientation) {
    // A repeated orientation is ignored. An unknown name, or no current scene, skips the handler,
    // but the name is still recorded so the next message compares against it.
    if (orientation == _device_orientation) return;
    int code = orientation_code(orientation);
    if (code != -1 && get_current_scene()) _invoke_handle(_orientation_handlers, code);
    _device_orientation = orientation;
}

void ARApplication::declare_properties() {
    declare_property("name", typeid(std::string));
    declare_property("platform_name", typeid(std::string));
    declare_property("version_string", typeid(std::string));
    declare_property("screen_size", typeid(ARVec2));
    declare_property("device_orientation", typeid(std::string));
    declare_property("foreground", typeid(bool));
    declare_property("backface_culling", typeid(bool));
}

void ARApplication::on_set_property(const std::string& key, const std::string&, const std::string&,
                                    const void* value) {
    // Only name and backface_culling can be written; other keys are ignored here.
    switch (fnv1a_64(key)) {
        case k_name: set_name(*static_cast<const std::string*>(value)); break;
        case k_backface_culling: set_gl_cull_face(*static_cast<const bool*>(value)); break;
        default: break;
    }
}

void ARApplication::on_get_property(const std::string& key, const std::string&, const std::string&, void* out) {
    switch (fnv1a_64(key)) {
        case k_name: *static_cast<std::string*>(out) = get_name(); break;
        case k_platform_name: *static_cast<std::string*>(out) = get_platform_name(); break;
        // The version is the constant, not a stored value.
        case k_version_string: *static_cast<std::string*>(out) = Constants::version; break;
        case k_screen_size: *static_cast<ARVec2*>(out) = get_screen_size(); break;
        case k_device_orientation: *static_cast<std::string*>(out) = _device_orientation; break;
        case k_foreground: *static_cast<bool*>(out) = _foreground; break;
        case k_backface_culling:
            *static_cast<bool*>(out) = _arapp_scene_callbacks.get_cull_face && _arapp_scene_callbacks.get_cull_face();
            break;
        default: break;
    }
}

}  // namespace ae

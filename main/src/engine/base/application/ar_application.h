// The application scripts hold: key-value properties, handlers for tracking, orientation, touch,
// gesture and the offscreen guidance, and the face and algorithm data handlers. It listens to the
// platform's tracking (101, 102), orientation (4001) and foreground (1090) messages.
#pragma once

#include <map>
#include <string>

#include "engine/base/application/application_callbacks.h"
#include "engine/base/application/ar_base_application.h"
#include "engine/base/utils/kvc.h"

namespace ae {

class ARDataHandler;
class ARVec2;
class ARFaceDataHandler;
class GestureEvent;
class MapData;
class TouchEvent;

enum DeviceOrientationCode : int {
    ORIENTATION_LANDSCAPE_LEFT = 11,
    ORIENTATION_LANDSCAPE_RIGHT = 12,
    ORIENTATION_PORTRAIT = 13,
    ORIENTATION_PORTRAIT_UPSIDEDOWN = 14,
};

class ARApplication : public KVC, public ARBaseApplication {
public:
    ARApplication();
    ~ARApplication() override;

    // The controller's current application, or a new default one it makes and registers. Null
    // only when no controller is installed.
    static ARApplication* shared_application();
    // Logs a script binding's error; uses nothing of any application.
    static void print_lua_error(const std::string& text);

    // Handle numbers of the script VM the application was made in; -1 switches a handler off.
    // Setting a tracking handler tells the platform that the script takes over the reaction.
    void set_on_tracking_found_handler(int handle);
    void set_on_tracking_lost_handler(int handle);
    void set_on_landscape_left_handler(int handle);
    void set_on_landscape_right_handler(int handle);
    void set_on_portrait_handler(int handle);
    void set_show_offscreen_button_handler(int handle);
    void set_hide_offscreen_button_handler(int handle);

    // Kept script function numbers; only numbers above 0 are called.
    void set_touch_handler(int number) { _touch_handler = number; }
    void set_gesture_handler(int number) { _gesture_handler = number; }
    void call_touch_handler(const TouchEvent* event);
    void call_gesture_handler(const GestureEvent* event);

    // Made on first use; null when the 3D side installed no factory.
    ARFaceDataHandler* get_face_data_handler();
    ARDataHandler* get_data_handler();

    // Key 0 tracking found, 1 tracking lost; a missing key means the script set no handler.
    const std::map<int, int>& get_tracking_handlers() const { return _tracking_handlers; }
    const std::string& get_device_orientation() const { return _device_orientation; }
    // Width and height as the engine keeps them; (0, 0) before any size was stored.
    ARVec2 get_screen_size() const;
    bool is_foreground() const { return _foreground; }

    ARAppSceneCallbacks& arapp_scene_callbacks() { return _arapp_scene_callbacks; }
    FaceCallbacks& face_callbacks() { return _face_callbacks; }

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

protected:
    void reset_script_handlers() override;
    void register_face_callbacks();
    void register_arapp_scene_callbacks();

private:
    void _on_tracking_message(int type);
    void _on_device_message(int type, const MapData& data);
    void _on_orientation(const std::string& orientation);
    void _invoke_handle(const std::map<int, int>& handlers, int key);

    int _tracking_found_handler_id = -1;
    int _tracking_lost_handler_id = -1;
    std::map<int, int> _tracking_handlers;
    int _orientation_handler_id = -1;
    int _foreground_handler_id = -1;
    int _touch_handler = -1;
    int _gesture_handler = -1;
    std::string _device_orientation = "portrait";
    bool _foreground = true;
    std::map<int, int> _orientation_handlers;
    ARFaceDataHandler* _face_data_handler = nullptr;
    ARDataHandler* _data_handler = nullptr;
    FaceCallbacks _face_callbacks;
    ARAppSceneCallbacks _arapp_scene_callbacks;
};

}  // namespace ae

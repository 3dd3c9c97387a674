// The unit a case runs in: a run state the controller consults before every engine frame, and the
// lifecycle operations that reach the 3D engine and the current scene through ApplicationFunctions.
#pragma once

#include <functional>
#include <string>

#include "engine/base/application/application_callbacks.h"

namespace ae {

class ARSceneManager;
class Scene;

enum ApplicationRunState : int {
    APP_STATE_STOPPED = 0,
    APP_STATE_RUNNING = 1,
    APP_STATE_PAUSED = 2,
};

class Application {
public:
    Application();
    // Hands the scene manager to destroy_scene_manager, which owns its deletion.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void update(std::function<void()> before = {}, std::function<void()> during = {},
                        std::function<void()> after = {});
    virtual void start();
    // Only a running application pauses and only a paused one resumes; other calls are refused
    // (logged) and run nothing. `force` is kept by the subclasses.
    virtual void pause(bool force = false);
    virtual void resume(bool force = false);
    // Runs the application again from any state; the engine is reset before the scene.
    virtual void reset();
    virtual void stop();
    virtual void clear_screen();
    // Marks the application as being torn down; the mark is never cleared.
    virtual void interrupt();

    int get_run_state() const { return _run_state; }
    bool is_interrupted() const { return _interrupted; }

    // Stores the process-wide screen size, 0 standing for 1080 wide and 1920 high, and resizes the
    // current scene to it.
    void set_screen_size(int width, int height);
    // Stores the size as given, for the controller's start, which has no application yet.
    static void store_screen_size(int width, int height);
    // 0 until a size is first stored.
    static int get_screen_width();
    static int get_screen_height();

    // The scene manager: world scenes by name and the current one.
    bool add_scene(const std::string& name, Scene* scene);
    void set_current_scene_by_name(const std::string& name);
    void remove_scene_by_name(const std::string& name);
    // Every scene leaves the manager (none is deleted) and none is current.
    void clear_scenes();
    std::string current_scene_name() const;
    Scene* current_scene() const;
    Scene* find_scene(const std::string& name) const;
    int scene_count() const;

    // The record filled at construction; the 3D side and tests may replace its members.
    ApplicationFunctions& functions() { return _functions; }

protected:
    // Makes the scene manager when there is none and fills the record.
    void register_functions();

    ApplicationFunctions _functions;
    ARSceneManager* _scene_manager = nullptr;

private:
    int _run_state = APP_STATE_STOPPED;
    bool _interrupted = false;
};

}  // namespace ae

// A scene of the world as the application runtime sees it: its entities can be paused, resumed
// and put back to their initial state, and it takes the screen size. The entity tree itself is
// the world's business; the runtime only drives it through these operations.
#pragma once

namespace ae {

class Scene {
public:
    Scene() = default;
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void pause() { _paused = true; }
    virtual void resume() { _paused = false; }
    // Back to the state the scene was loaded in, running.
    virtual void reset() { _paused = false; }
    virtual void resize(int width, int height) {
        _width = width;
        _height = height;
    }

    bool is_paused() const { return _paused; }
    int get_width() const { return _width; }
    int get_height() const { return _height; }

private:
    bool _paused = false;
    int _width = 0;
    int _height = 0;
};

}  // namespace ae

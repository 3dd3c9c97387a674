// The world scene holding a scene's top-level entities, and the three per-frame passes the engine
// runs over them with the frame's rate (1 / milliseconds).
#pragma once

namespace ae {

class WorldScene {
public:
    WorldScene() = default;
    virtual ~WorldScene() = default;
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    virtual void first_pass(float x) { _last_rate = x; }
    virtual void second_pass(float x) { _last_rate = x; }
    virtual void third_pass(float x) { _last_rate = x; }

    float get_last_rate() const { return _last_rate; }

private:
    float _last_rate = 0.0f;
};

}  // namespace ae

// Video played by the platform into an external GL texture named "<node>_video_texture": 1021
// play, 1023 pause, 1025 resume, 1027 stop; the platform reports a changed source (1022, 1026),
// the end (1028 to 1030) and play information (1031). Every frame while it runs the executor
// shows that texture on its entity's mesh and asks the platform for the next video frame.
#pragma once

#include <string>

#include "engine/animation/media_executor.h"

namespace ae {

class Entity;

class PlayVideoExecutor : public MediaExecutor {
public:
    static constexpr Messages k_messages = {1021, 1023, 1025, 1027, 1021, 1031};

    PlayVideoExecutor() : MediaExecutor(k_messages) {}

    uint32_t setup(std::unique_ptr<ExecutorParam> param) override;
    void run(uint32_t id) override;
    void update(uint32_t id, uint32_t elapsed_ms) override;

protected:
    void on_report(uint32_t id, int type, const MapData& data) override;

private:
    std::string _texture_name() const;
    // Points the entity's mesh material at the video texture and asks the platform for a frame
    // of `url` into it; nothing without the texture.
    void _show_on(Entity* entity, const std::string& url) const;
};

}  // namespace ae

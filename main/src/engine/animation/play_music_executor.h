// Music played by the platform: 1001 play, 1003 pause, 1005 resume, 1007 stop, 1012 reset; the
// platform reports the end (1008 to 1010) and play information (1011).
#pragma once

#include "engine/animation/media_executor.h"

namespace ae {

class PlayMusicExecutor : public MediaExecutor {
public:
    static constexpr Messages k_messages = {1001, 1003, 1005, 1007, 1001, 1011};

    PlayMusicExecutor() : MediaExecutor(k_messages) {}

    uint32_t setup(std::unique_ptr<ExecutorParam> param) override;
    void run(uint32_t id) override;
    void reset(uint32_t id) override;

protected:
    void on_report(uint32_t id, int type, const MapData& data) override;
};

}  // namespace ae

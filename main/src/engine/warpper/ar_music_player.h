// The background music of a case. The platform owns the audio player; the engine asks it to play,
// pause, resume and stop one track (messages 1001, 1003, 1005, 1007), sending the request of the
// current track with every command. The script and the application lifecycle pause the music
// independently; it plays again only when neither still holds it.
#pragma once

#include <optional>
#include <string>

#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/singleton.h"

namespace ae {

class ARMusicPlayer : public Singleton<ARMusicPlayer> {
public:
    // `params`: "repeat_count" (1), "delay" (0), "from_time" (0), "is_remote" (0),
    // "media_use_cache" (0); a local path is resolved against the case folder. Without a table
    // nothing is sent.
    void play_music(const std::string& path, const MapData* params);
    // Commands without a current track are ignored.
    void pause(bool by_script);
    void resume(bool by_script);
    void stop();

    // Stops the current track.
    ~ARMusicPlayer() override;

private:
    friend class Singleton<ARMusicPlayer>;
    ARMusicPlayer() = default;

    // Empty while no track is current.
    std::optional<MapData> _request;
    bool _paused_by_script = false;
    bool _paused_by_app = false;
};

}  // namespace ae

// Media sessions and the controller every script node owns for them: audio played by the
// platform, video into the node's video texture, an image sequence frame by frame. A session
// reads back the platform's play information through its key-value properties, announces audio
// sources to the platform at creation (message 1014) and, on the mesh-less nodes the scene makes
// for media, exposes the image-sequence texture's id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/bridge/map_data.h"
#include "engine/warpper/ar_base_action_session.h"
#include "engine/warpper/session_capacity.h"

namespace ae {

class ARMediaSession : public ARBaseActionSession {
public:
    ARMediaSession();

    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;
    // Moves an image sequence to a frame within its range; other media ignore it.
    void jump(unsigned int frame) override;

    // "audio", "video" or "image_sequence"; false (no executor) for an empty path or an unknown
    // type (both logged) and for a video without its texture.
    bool set_up(const std::string& host_name, const std::string& media_type, const std::string& path,
                const MapData& params, const EndCallback& end_callback);
    void set_texture_only_host(bool texture_only) { _texture_only_host = texture_only; }
    const std::string& get_media_type() const { return _media_type; }

private:
    bool set_up_playback(const std::string& path, const MapData& params, int forward, int backward);
    void set_up_image_sequence(const std::string& path, const MapData& params, int forward, int backward);
    // The platform's play information while an audio or video executor runs, else the initial
    // status.
    MapData status_source() const;

    std::string _media_type;
    MapData _status;
    bool _texture_only_host = false;
    int _texture_id = -1;
};

class ARMediaController {
public:
    ARMediaController();
    ~ARMediaController();
    ARMediaController(const ARMediaController&) = delete;
    ARMediaController& operator=(const ARMediaController&) = delete;

    // Null (logged) without parameters, when the set-up refuses, or when the controller is full
    // (session_capacity.h).
    ARMediaSession* create_media_session(const std::string& media_type, const std::string& path,
                                         const MapData* params);
    // Id 0 addresses no session.
    ARMediaSession* find_session(unsigned int id) const;
    static void on_session_end(unsigned int id, InsRunResult result);
    static size_t live_session_count();

    void set_name(const std::string& name) { _name = name; }
    const std::string& get_name() const { return _name; }
    void set_texture_only_host(bool texture_only) { _texture_only_host = texture_only; }
    bool is_texture_only_host() const { return _texture_only_host; }
    const std::vector<std::unique_ptr<ARMediaSession>>& get_sessions() const { return _sessions; }

private:
    std::string _name;
    bool _texture_only_host = false;
    SessionCapacity _capacity;
    std::vector<std::unique_ptr<ARMediaSession>> _sessions;
};

}  // namespace ae

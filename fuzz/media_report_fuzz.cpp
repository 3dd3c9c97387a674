// Turns bytes into platform reports about media playback and dispatches them through the message
// hub while two music and two video executors live on four entities of the current scene (and a
// motion on a fifth shares their ids' space). Each report takes a message type, an "id", a
// "target" (either one of the live ones or raw bytes), maybe a "url" and maybe play information.
// Nothing may crash, and only well-formed reports may act: an executor ends exactly when some
// report of one of its kind's ending types named its own id in decimal digits and its own entity.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/animation/fade_motion.h"
#include "engine/animation/media_play_param.h"
#include "engine/animation/play_music_executor.h"
#include "engine/animation/play_video_executor.h"
#include "engine/animation/play_video_param.h"
#include "engine/animation/rigid_animation_executor.h"
#include "engine/animation/rigid_animation_param.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/standalone_world_host.h"

namespace {

struct Live {
    uint32_t id;
    const char* node;
    bool video = false;
};
constexpr Live k_media[] = {{7, "left"}, {8, "right"}, {10, "front", true}, {11, "back", true}};
constexpr size_t k_media_count = sizeof(k_media) / sizeof(k_media[0]);
constexpr Live k_motion = {9, "third"};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool empty() const { return _at >= _size; }
    uint8_t byte() { return _at < _size ? _data[_at++] : 0; }
    // A known text (chosen by the byte) or up to 15 raw bytes.
    std::string text(const char* const* known, size_t count) {
        const uint8_t head = byte();
        if (head & 1) return known[(head >> 1) % count];
        std::string raw;
        for (int n = (head >> 1) % 16; n > 0 && !empty(); --n) raw.push_back(char(byte()));
        return raw;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

uint32_t launch_media(const Live& live) {
    std::unique_ptr<ae::ExecutorParam> param;
    std::unique_ptr<ae::BaseExecutor> executor;
    if (live.video) {
        param = std::make_unique<ae::PlayVideoParam>("a.mp4", 0, 0, 0, 0.0f);
        param->action_info.action_type = ae::k_action_video;
        executor = std::make_unique<ae::PlayVideoExecutor>();
    } else {
        param = std::make_unique<ae::MediaPlayParam>("a.mp3", 0, 0, 0, 0, 0.0f);
        param->action_info.action_type = ae::k_action_music;
        executor = std::make_unique<ae::PlayMusicExecutor>();
    }
    param->id = live.id;
    param->action_info.node_name = live.node;
    return ae::launch_executor(std::move(executor), std::move(param));
}

bool ends(const Live& live, int type) { return live.video ? type >= 1028 && type <= 1030 : type >= 1008 && type <= 1010; }

uint32_t launch_motion() {
    auto motion = std::make_unique<ae::FadeMotion>(0.0f, 1.0f);
    motion->get_motion_param().action_info = {ae::k_action_fade, 0, 0, 0, k_motion.node, 0};
    motion->get_motion_param().repeat_count = -1;
    auto param = std::make_unique<ae::RigidAnimationParam>(std::move(motion));
    param->id = k_motion.id;
    return ae::launch_executor(std::make_unique<ae::RigidAnimationExecutor>(), std::move(param));
}

// Decimal digits naming exactly `id` (leading zeros allowed).
bool names(const std::string& text, uint32_t id) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return std::stoull(text) == id;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "media_report_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    static const char* const k_ids[] = {"7", "8", "9", "10", "11", "07", "0", "4294967303"};
    static const char* const k_targets[] = {"left", "right", "front", "back", "third", "nobody", ""};
    static const char* const k_urls[] = {"b.mp4", ""};

    bool ended[k_media_count] = {};
    {
        ae::Scene scene;
        host.set_current_scene(&scene);
        for (const char* name : {"left", "right", "front", "back", "third"}) scene.add_entity(new ae::Entity(name));
        for (const Live& live : k_media) {
            if (launch_media(live) != live.id) fail("a media action did not start");
        }
        if (launch_motion() != k_motion.id) fail("the motion did not start");

        Reader reader(data, size);
        while (!reader.empty()) {
            const uint8_t selector = reader.byte();
            const int type = selector < 64 ? 1001 + selector % 32 : 1000 + int(reader.byte()) * 4;
            const std::string id = reader.text(k_ids, 8);
            const std::string target = reader.text(k_targets, 7);
            ae::MapData report;
            if (selector & 0x80) report.put_int("id", 7);  // a number, not its text
            else report.put_string("id", id);
            report.put_string("target", target);
            const uint8_t extras = reader.byte();
            if (extras & 2) report.put_string("url", reader.text(k_urls, 2));
            if (extras & 1) {
                ae::MapData info;
                info.put_string("state", id);
                report.put_map_data("msg_data", info);
            }
            ae::ArBridge::get_instance()->dispatch_message(type, 0, report, -1);
            for (size_t i = 0; i < k_media_count; ++i) {
                const bool well_formed = !(selector & 0x80) && ends(k_media[i], type) &&
                                         names(id, k_media[i].id) && target == k_media[i].node;
                ended[i] = ended[i] || well_formed;
            }
        }
        for (size_t i = 0; i < k_media_count; ++i) {
            ae::BaseExecutor* media = scene.find_entity_by_name(k_media[i].node)->get_executor(k_media[i].id);
            if (!media) fail("a media executor went without a pass");
            const bool finished = media->get_state() == ae::BaseExecutor::k_finished;
            if (finished != ended[i]) fail(finished ? "a malformed report ended a playback" : "a report was lost");
        }
        ae::BaseExecutor* motion = scene.find_entity_by_name(k_motion.node)->get_executor(k_motion.id);
        if (!motion || motion->get_state() != ae::BaseExecutor::k_running) fail("a media report reached a motion");
        host.set_current_scene(nullptr);
    }
    ae::TimerManager::get_instance()->update();
    return 0;
}

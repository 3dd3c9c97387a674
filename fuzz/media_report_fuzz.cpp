// Turns bytes into platform reports about media playback and dispatches them through the message
// hub while two music executors live on two entities of the current scene (and a motion on a third
// shares their ids' space). Each report takes a message type, an "id" and a "target" (either one
// of the live ones or raw bytes) and maybe play information. Nothing may crash, and only
// well-formed reports may act: an executor ends exactly when some report of an ending type named
// its own id in decimal digits and its own entity.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/animation/fade_motion.h"
#include "engine/animation/media_play_param.h"
#include "engine/animation/play_music_executor.h"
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
};
constexpr Live k_music[] = {{7, "left"}, {8, "right"}};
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

uint32_t launch_music(const Live& live) {
    auto param = std::make_unique<ae::MediaPlayParam>("a.mp3", 0, 0, 0, 0, 0.0f);
    param->id = live.id;
    param->action_info.action_type = ae::k_action_music;
    param->action_info.node_name = live.node;
    return ae::launch_executor(std::make_unique<ae::PlayMusicExecutor>(), std::move(param));
}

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
    static const char* const k_ids[] = {"7", "8", "9", "07", "0", "4294967303"};
    static const char* const k_targets[] = {"left", "right", "third", "nobody", ""};

    bool ended[2] = {false, false};
    {
        ae::Scene scene;
        host.set_current_scene(&scene);
        for (const char* name : {"left", "right", "third"}) scene.add_entity(new ae::Entity(name));
        for (const Live& live : k_music) {
            if (launch_music(live) != live.id) fail("a music action did not start");
        }
        if (launch_motion() != k_motion.id) fail("the motion did not start");

        Reader reader(data, size);
        while (!reader.empty()) {
            const uint8_t selector = reader.byte();
            const int type = selector < 64 ? 1001 + selector % 32 : 1000 + int(reader.byte()) * 4;
            const std::string id = reader.text(k_ids, 6);
            const std::string target = reader.text(k_targets, 5);
            ae::MapData report;
            if (selector & 0x80) report.put_int("id", 7);  // a number, not its text
            else report.put_string("id", id);
            report.put_string("target", target);
            if (reader.byte() & 1) {
                ae::MapData info;
                info.put_string("state", id);
                report.put_map_data("msg_data", info);
            }
            ae::ArBridge::get_instance()->dispatch_message(type, 0, report, -1);
            for (size_t i = 0; i < 2; ++i) {
                const bool well_formed = !(selector & 0x80) && type >= 1008 && type <= 1010 &&
                                         names(id, k_music[i].id) && target == k_music[i].node;
                ended[i] = ended[i] || well_formed;
            }
        }
        for (size_t i = 0; i < 2; ++i) {
            ae::BaseExecutor* music = scene.find_entity_by_name(k_music[i].node)->get_executor(k_music[i].id);
            if (!music) fail("a music executor went without a pass");
            const bool finished = music->get_state() == ae::BaseExecutor::k_finished;
            if (finished != ended[i]) fail(finished ? "a malformed report ended a playback" : "a report was lost");
        }
        ae::BaseExecutor* motion = scene.find_entity_by_name(k_motion.node)->get_executor(k_motion.id);
        if (!motion || motion->get_state() != ae::BaseExecutor::k_running) fail("a media report reached a motion");
        host.set_current_scene(nullptr);
    }
    ae::TimerManager::get_instance()->update();
    return 0;
}

#include "support/engine_state.h"

#include "engine/base/application/application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/data/algo_data_cache.h"
#include "engine/base/data/landmark.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/utils/clock.h"
#include "engine/base/utils/download_request.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/image-proc/effect_filter/makeup_common/gpu_renderer_name.h"
#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "engine/loader/material_loader.h"
#include "engine/log/constants.h"
#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/entity_interaction_info.h"
#include "engine/system/world/frame_cache.h"
#include "engine/warpper/ar_music_player.h"
#include "engine/warpper/native_scene_api.h"
#include "host/system_properties.h"

namespace ae::test {

void reset_engine_state() {
    // The controller first: it leaves messages on the bridge and the algorithm cache as it goes.
    ARApplicationController::destroy_instance();
    ARMusicPlayer::destroy_instance();
    TimerManager::destroy_instance();
    LandMark::destroy_instance();
    AlgoDataCache::destroy_instance();
    AREngineConfigs::destroy_instance();
    EntityInteractionInfo::destroy_instance();
    FrameCache::reset_prefetch_stats();
    // Pending downloads go with the bridge their reply handlers are registered on.
    clear_download_requests();
    ArBridge::destroy_instance();
    // The render system releases the shared targets as it goes; without one they are released here.
    RenderSystem::destroy_instance();
    release_render_targets(*get_shared_render_targets());
    // The dispatcher's IO context shares the render context, so it goes before it.
    if (Context* render = Context::peek_instance()) render->purge();
    ContextDispatcher::release_instance();
    Context::release_instance();

    // Tests drop the GL resources they cached while their context lived; what is left goes here.
    ResourceManager::destroy_instance();
    ResourceManager* resources = ResourceManager::get_instance();
    resources->set_base_path("");
    resources->set_template_path("");
    resources->set_extra_path("");
    resources->set_platform("");
    resources->set_engine_resource_path("");
    ParticleSystem::reset_shared_state();
    g_model_load_cancelled.store(false);
    g_common_shader_map.clear();
    set_engine_framebuffer_id(-1);
    set_engine_camera_texture_id(-1);
    Application::store_screen_size(0, 0);
    Constants::compatible_version = Constants::version;
    set_engine_preview_size(720, 1280);
    set_wall_clock_source(nullptr);
    restart_clock();
    set_script_instruction_budget(ScriptRun::load, kLoadInstructionBudget);
    set_script_instruction_budget(ScriptRun::call, kCallInstructionBudget);
    set_script_memory_limit(kScriptMemoryLimit);
    host::clear_system_properties();
    clear_gpu_renderer_name_override();
    register_defalut_log_module();
    ar_application_release_scene_camera();
}

void enable_log_levels(std::initializer_list<LOG_LEVEL> levels) {
    for (LOG_LEVEL level : levels) g_log_level_switch[level] = 1;
}

void enable_all_log_levels() { enable_log_levels({LEVEL_INFO, LEVEL_DEBUG, LEVEL_WARN, LEVEL_ERROR}); }

}  // namespace ae::test

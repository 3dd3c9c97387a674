// The renderer's native that runs a script string from the application. An application runs its
// set-up scripts this way before it loads content, and the engine's effect filter classes become
// creatable by name from then on: the register of effect filters is made here, before the script
// is posted.
#include <jni.h>

#include <string>

#include "egl_backend/java_string.h"
#include "egl_backend/jni_version_guard.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/context/context_dispatcher.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/log/log.h"

extern "C" JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_core_renderer_LMVRenderer_nativeRunLuaScriptStr(
    JNIEnv* env, jobject, jstring script) {
    AE_JNI_VERSION_GUARD();
    if (!script) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeRunLuaScriptStr: the script is null, skipped\n");
        return;
    }
    std::string text = ae::java_string_to_utf8(env, script);
    ae::EffectFilterRegisterHelper::get_instance();
    // Scripts run on the IO context, as content loads do; the application hears when it is done.
    ae::ContextDispatcher::get_instance()->run_async(
        [text = std::move(text)] {
            ae::ar_application_run_lua_string(text);
            ae::MapData done;
            ae::ar_application_send_message(ae::AR_MSG_SCRIPT_TEXT_RUN, &done);
        },
        [] {}, ae::CONTEXT_IO, false);
}

/*
 * Forwards the engine's bridge and preference calls one to one to the ArBridge_JNI_* callbacks,
 * which reach Java on the calling thread. The two execute methods instead wrap the runnable in a
 * lambda and post it, to the IO context through ContextDispatcher or to the main Context's queue.
 */
#include "ar_bridge_android_impl.h"

#include "ar_bridge_jni_callbacks.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"

namespace ae {

void ArBridgeAndroidImpl::send_message(int type, int msg_id, const MapData& data, int response_id) {
    ArBridge_JNI_SendMessageToJava(type, msg_id, data, response_id);
}

void ArBridgeAndroidImpl::update_video_frame(const std::string& path, int frame, const std::string& key,
                                             const std::string& extra) {
    ArBridge_JNI_UpdateVideoFrame(path, frame, key, extra);
}

void ArBridgeAndroidImpl::update_webview_frame(int texture, int frame) { ArBridge_JNI_UpdateWebViewFrame(texture, frame); }

void ArBridgeAndroidImpl::on_interaction_finish(float x, float y, float z) { ArBridge_JNI_OnInteractionFinish(x, y, z); }

void ArBridgeAndroidImpl::execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) {
    if (!runnable) return;
    // A null runnable is dropped before posting, since the job would call run on it.
    ContextDispatcher::get_instance()->run_async([runnable] { runnable->run(); }, [] {}, CONTEXT_IO, false);
}

void ArBridgeAndroidImpl::execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable) {
    if (!runnable) return;
    Context* context = Context::get_instance();
    // With no Context instance the runnable is dropped without running and without a log.
    if (context) context->run_async([runnable] { runnable->run(); });
}

void ARPreferenceAndroidImpl::set_value(int scope, const std::string& key, const std::string& value) {
    ArBridge_JNI_SetValue(scope, key, value);
}

std::string ARPreferenceAndroidImpl::get_value(int scope, const std::string& key) {
    return ArBridge_JNI_GetValue(scope, key);
}

}  // namespace ae

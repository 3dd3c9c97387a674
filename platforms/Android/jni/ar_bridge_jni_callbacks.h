// The calls from engine threads into the static Java methods of LMVDataInteraction and LMVMessage.
// Each attaches the calling thread on first use and does nothing (returning its neutral result)
// until the Java side has handed over the object they pass along.
#pragma once

#include <jni.h>

#include <string>

namespace ae {
class MapData;
}

extern "C" void ArBridge_JNI_SendMessageToJava(int type, int msg_id, const ae::MapData& data, int response_id);

void ArBridge_JNI_SetValue(int type, const std::string& key, const std::string& value);
// Empty when Java returns null or no call is made.
std::string ArBridge_JNI_GetValue(int type, const std::string& key);
void ArBridge_JNI_UpdateVideoFrame(const std::string& path, int frame, const std::string& key, const std::string& extra);
// True when no call is made.
bool ArBridge_JNI_UpdateWebViewFrame(int texture, int frame);
void ArBridge_JNI_OnInteractionFinish(float x, float y, float z);

// The objects passed as first argument of the callbacks (global references, null until set up).
extern jobject g_interaction_object;
extern jobject g_message_object;

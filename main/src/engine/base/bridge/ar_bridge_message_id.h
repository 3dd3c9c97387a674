// Message numbers of the bridge. The numbers are shared with the Java side and with case scripts,
// so they never change.
#pragma once

namespace ae {

enum ArBridgeMessageId : int {
    // Registration only: a handler for type 0 receives every message.
    AR_MSG_ANY = 0,

    // Engine to platform.
    AR_MSG_ENGINE_STARTED = 6,
    AR_MSG_CONTROLLER_DESTROYED = 7,
    AR_MSG_CASE_LOADED = 8,
    AR_MSG_TEMPLETE_UNLOADED = 9,
    AR_MSG_INTERACTION_SWITCHES = 11,
    AR_MSG_SCRIPT_TEXT_RUN = 12,
    AR_MSG_TEMPLETE_LOADED = 13,
    AR_MSG_CASE_UNLOADED = 14,
    AR_MSG_FILTER_NAME_LIST = 50,
    AR_MSG_SET_TRACKING_FOUND_HANDLER = 103,
    AR_MSG_SET_TRACKING_LOST_HANDLER = 104,
    AR_MSG_MODEL_SHOWN = 201,
    AR_MSG_MODEL_HIDDEN = 202,
    AR_MSG_OPEN_IMU_SERVICE = 301,
    AR_MSG_CLOSE_IMU_SERVICE = 303,
    AR_MSG_RESET_IMU_LOCATION = 305,
    AR_MSG_MIRRORED_INPUT = 306,
    AR_MSG_APP_TYPE = 401,
    AR_MSG_MEDIA_SESSION_STATE = 1014,
    AR_MSG_OPEN_URL = 1301,
    AR_MSG_PLACE_CALL = 1401,
    AR_MSG_VIBRATE = 1501,
    AR_MSG_EVENT = 1801,
    AR_MSG_SCRIPT_TO_PLATFORM = 1901,
    AR_MSG_SCRIPT_CALL_ERROR = 1903,
    AR_MSG_DOWNLOAD_REQUEST = 5001,
    // {"progress": percent} of the first scene's load.
    AR_MSG_SCENE_LOAD_PROGRESS = 6001,

    // Platform to engine.
    AR_MSG_TRACKING_FOUND = 101,
    AR_MSG_TRACKING_LOST = 102,
    AR_MSG_FOREGROUND_STATE = 1090,
    AR_MSG_PLATFORM_TO_SCRIPT = 1902,
    AR_MSG_RUN_SCRIPT = 2001,
    AR_MSG_DELAYED_SCRIPT_CALL = 3001,
    AR_MSG_SCREEN_ORIENTATION = 4001,
    AR_MSG_DOWNLOAD_PROGRESS = 5002,
    AR_MSG_DOWNLOAD_RESULT = 5003,
};

}  // namespace ae

#include "engine/system/world/ar_world.h"

#include "engine/log/log.h"

namespace ae {

bool ARWorld::load(const std::vector<char>& data, int flag) {
    AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "world data not read (%zu bytes, flag %d): no world codec\n",
           data.size(), flag);
    return false;
}

}  // namespace ae

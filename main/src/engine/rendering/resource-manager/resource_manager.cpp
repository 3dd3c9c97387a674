#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

ResourceManager* ResourceManager::get_instance() {
    static ResourceManager instance;
    return &instance;
}

}  // namespace ae

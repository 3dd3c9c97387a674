#include "engine/image-proc/filter_mgr/filter_pipeline_access.h"

#include <mutex>

namespace ae {

namespace {

// Installed on one thread and read by loads on the IO thread and by platform calls.
std::mutex& access_mutex() {
    static std::mutex mutex;
    return mutex;
}

FilterPipelineAccess& access_slot() {
    static FilterPipelineAccess access;
    return access;
}

}  // namespace

void set_filter_pipeline_access(FilterPipelineAccess access) {
    std::lock_guard<std::mutex> lock(access_mutex());
    access_slot() = std::move(access);
}

FilterPipelineAccess get_filter_pipeline_access() {
    std::lock_guard<std::mutex> lock(access_mutex());
    return access_slot();
}

}  // namespace ae

#include "engine/base/application/application_host.h"

#include <mutex>
#include <utility>

namespace ae {

namespace {

struct HostSlot {
    std::mutex mutex;
    ApplicationHost host;
};

// Made on first use, because the controller installs the host from a static initialiser of its
// own, which may run before this file's; never destroyed, because applications and the controller
// may still ask during the exit-time destruction of singletons.
HostSlot& slot() {
    static HostSlot* instance = new HostSlot();
    return *instance;
}

ApplicationHost current_host() {
    std::lock_guard<std::mutex> lock(slot().mutex);
    return slot().host;
}

}  // namespace

ApplicationHost set_application_host(ApplicationHost host) {
    std::lock_guard<std::mutex> lock(slot().mutex);
    std::swap(slot().host, host);
    return host;
}

ARApplication* application_host_current() {
    ApplicationHost host = current_host();
    return host.current_application ? host.current_application() : nullptr;
}

ARApplication* application_host_add(const std::string& name) {
    ApplicationHost host = current_host();
    return host.add_application_with_name ? host.add_application_with_name(name) : nullptr;
}

}  // namespace ae

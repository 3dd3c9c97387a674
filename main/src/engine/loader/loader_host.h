// What the loaders need of the application runtime above them: the controller's shared
// environment and the current scene's load. The runtime installs a host when the library loads;
// without one (a test, a fuzz run) there is no environment and nothing is ever cancelled.
#pragma once

#include <string>

namespace ae {

class LoaderHost {
public:
    virtual ~LoaderHost() = default;
    // The current scene's loader was cancelled: texture lists stop at their next entry.
    virtual bool current_load_cancelled() = 0;
    // Stores {"compatible_version": version} under "caseinfo" in the controller's environment.
    virtual void set_case_info(const std::string& compatible_version) = 0;
};

// The installed host, or null. The caller keeps ownership and removes the host before it dies.
LoaderHost* get_loader_host();
void set_loader_host(LoaderHost* host);
bool current_load_cancelled();

}  // namespace ae

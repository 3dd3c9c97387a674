// What the application objects need of the application controller: the current application and
// the making of the default one. The controller sits above the applications (it creates and
// drives them), so it installs these lookups instead of being included from here; it does so
// when the library loads, so that the lookups can make the controller on first use.
#pragma once

#include <functional>
#include <string>

namespace ae {

class ARApplication;

struct ApplicationHost {
    std::function<ARApplication*()> current_application;
    // Makes, registers and makes current a new application of that name.
    std::function<ARApplication*(const std::string& name)> add_application_with_name;
};

// Replaces the installed lookups and returns the ones replaced, so that whoever stands in for the
// controller for a while can put it back; an empty host removes them.
ApplicationHost set_application_host(ApplicationHost host);

// Null when there is no current application or no host.
ARApplication* application_host_current();
// Null when no host is installed.
ARApplication* application_host_add(const std::string& name);

}  // namespace ae

// The engine's answer to the filter framework's register callback: it registers the engine's
// effect filter classes by name. Installed when it is made; the framework asks it once the
// built-in classes are registered, or at once when they already are.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/filter_framework/filter_manager.h"

namespace ae {

class EffectFilterRegisterHelper : public onEffectFilterRegisterCallback {
public:
    // Made and installed on first use; destroyed at process exit.
    static EffectFilterRegisterHelper* get_instance();
    // Withdraws the instance from the framework and deletes it; nothing when there is none.
    static void destroy_instance();

    // Once per instance.
    void notify_effect_filter_register() override;
    void notify_filter_register_by_classname(const std::string& class_name, const std::string& vertex,
                                             const std::string& fragment) override;

private:
    EffectFilterRegisterHelper();

    std::atomic<bool> _registered{false};

    static std::atomic<EffectFilterRegisterHelper*> _s_instance;
    static std::mutex _s_instance_mutex;
};

}  // namespace ae

/*
 * Makes an empty settings message whose root record exists from the start, so readers find every
 * field at its default.
 */
#include "engine/rendering/render/render_settings_message.h"

#include <capnp/message.h>

#include "engine/system/world/schema/setting_manager_data.cpb.h"

namespace ae {

std::unique_ptr<capnp::MallocMessageBuilder> make_render_settings_message() {
    auto message = std::make_unique<capnp::MallocMessageBuilder>(1024);
    message->initRoot<cproto::SettingManagerData>();
    return message;
}

}  // namespace ae

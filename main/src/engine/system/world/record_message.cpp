/*
 * Wraps capnp's MallocMessageBuilder in a unique_ptr, so holders own the message without including
 * the capnp headers.
 */
#include "engine/system/world/record_message.h"

#include <capnp/message.h>

namespace ae {

std::unique_ptr<capnp::MallocMessageBuilder> make_record_message(unsigned first_segment_words) {
    return std::make_unique<capnp::MallocMessageBuilder>(first_segment_words,
                                                         capnp::AllocationStrategy::GROW_HEURISTICALLY);
}

}  // namespace ae

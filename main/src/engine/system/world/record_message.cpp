#include "engine/system/world/record_message.h"

#include <capnp/message.h>

namespace ae {

namespace {
constexpr unsigned k_record_first_segment_words = 1024;
}

std::unique_ptr<capnp::MallocMessageBuilder> make_record_message() {
    return std::make_unique<capnp::MallocMessageBuilder>(k_record_first_segment_words,
                                                         capnp::AllocationStrategy::GROW_HEURISTICALLY);
}

}  // namespace ae

// The message that holds one record of the world: each component, each entity, a world being loaded
// or saved. Kept apart from the record types so that holders need not see the schema.
#pragma once

#include <memory>

namespace capnp {
class MallocMessageBuilder;
}

namespace ae {

// The first segment of a world or entity message: later ones are sized by the library's growth
// heuristic, so a record grows in few steps.
constexpr unsigned k_record_first_segment_words = 1024;
// The first segment of a component made without a record: its fields fit, and a record that
// outgrows it (a binding's children) grows as above. Components are many, so they start small.
constexpr unsigned k_component_first_segment_words = 32;

std::unique_ptr<capnp::MallocMessageBuilder> make_record_message(
    unsigned first_segment_words = k_record_first_segment_words);

}  // namespace ae

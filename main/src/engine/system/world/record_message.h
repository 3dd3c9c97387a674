// The message that holds one record of the world: each component, each entity, a world being loaded
// or saved. Kept apart from the record types so that holders need not see the schema.
#pragma once

#include <memory>

namespace capnp {
class MallocMessageBuilder;
}

namespace ae {

// A message whose first segment is `first_segment_words` long, later ones sized by the library's
// growth heuristic. The default fits a whole world's records, so most world messages never
// allocate twice.
constexpr unsigned k_record_first_segment_words = 1024;
std::unique_ptr<capnp::MallocMessageBuilder> make_record_message(
    unsigned first_segment_words = k_record_first_segment_words);

// The first segment of one component's record: a component's record is a few words, and every
// component of every entity holds one, so a large first segment would spread the entities the
// passes walk over far more memory than they use.
constexpr unsigned k_component_record_first_segment_words = 64;

}  // namespace ae

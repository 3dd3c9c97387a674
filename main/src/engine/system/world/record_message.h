// The message that holds one record of the world: each component, each entity, a world being loaded
// or saved. Kept apart from the record types so that holders need not see the schema.
#pragma once

#include <memory>

namespace capnp {
class MallocMessageBuilder;
}

namespace ae {

// A message whose first segment is 1024 words, later ones sized by the library's growth heuristic:
// one segment fits any single component, so most holders never allocate twice.
std::unique_ptr<capnp::MallocMessageBuilder> make_record_message();

}  // namespace ae

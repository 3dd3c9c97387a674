// Tables from a block identifier to the record field it fills, so that each record's layout in the
// file is one table rather than a switch per record.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/rendering/pod/hashed_string.h"
#include "engine/rendering/pod/pod_block_reader.h"

namespace pvr::assets {

template <class Record>
using PODField = std::variant<int32_t Record::*, uint32_t Record::*, float Record::*, glm::vec3 Record::*,
                              glm::vec4 Record::*, glm::mat4 Record::*, HashedString Record::*,
                              std::vector<uint8_t> Record::*, std::vector<uint32_t> Record::*,
                              std::vector<float> Record::*>;

template <class Record>
struct PODFieldEntry {
    uint32_t id;
    PODField<Record> field;
    // For key arrays and index tables: the words one key takes, so that the frame count can follow.
    uint32_t key_words = 0;
};

template <class Record, size_t N>
const PODFieldEntry<Record>* find_pod_field(const PODFieldEntry<Record> (&table)[N], uint32_t id) {
    for (const PODFieldEntry<Record>& entry : table) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

template <class Record>
bool read_pod_field(PODBlockReader& in, uint32_t id, uint32_t length, Record& record, const PODField<Record>& field) {
    return std::visit(
        [&](auto member) {
            auto& value = record.*member;
            using Value = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, HashedString>) {
                return in.read_string(length, value);
            } else if constexpr (std::is_same_v<Value, std::vector<uint8_t>>) {
                return in.read_bytes(length, value);
            } else if constexpr (std::is_same_v<Value, std::vector<uint32_t>> || std::is_same_v<Value, std::vector<float>>) {
                return in.read_words(length, value);
            } else {
                static_assert(std::is_trivially_copyable_v<Value>);
                return in.read_value(id, length, &value, sizeof(Value));
            }
        },
        field);
}

}  // namespace pvr::assets

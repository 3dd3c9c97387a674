/*
 * Keeps a process-wide map from each mock record's address to the objects it owns. Making a record
 * creates or rewrites an entry, setting a pose adds an id and pose to an existing entry, and
 * destroying frees it. Each call takes the registry entry out before touching the record and,
 * except destroy, adds it back once the record is whole. The map has no lock of its own, so
 * callers hold algo_record_mutex().
 */
#include "mock_face_records.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "engine/base/data/algo_handle.h"
#include "engine/base/data/algo_handle_registry.h"
#include "engine/base/data/face_result.h"
#include "engine/log/log.h"

namespace ae {

namespace {

constexpr int32_t kMockFrameWidth = 720;
constexpr int32_t kMockFrameHeight = 1280;
constexpr int32_t kFaceResultValid = 200;

// Owns everything a mock address stands for: the handle's face_result and the face's poses point
// into the other two members, so all three are freed together.
struct MockRecord {
    std::unique_ptr<AlgoHandle> handle;
    std::unique_ptr<FaceResult> face;
    // The head pose the face points to, once one was given.
    std::unique_ptr<FacePoseRecord> pose;
};

// Keyed by the address Java holds. Records live until Java destroys them: Java may pass an
// address on to other natives at any time.
std::unordered_map<const AlgoHandle*, MockRecord>& mock_records() {
    // Allocated once and never deleted, so the map is never destroyed at process exit.
    static auto* records = new std::unordered_map<const AlgoHandle*, MockRecord>();
    return *records;
}

const AlgoHandle* to_record(int64_t address) {
    return reinterpret_cast<const AlgoHandle*>(static_cast<intptr_t>(address));
}

}  // namespace

std::mutex& algo_record_mutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

int64_t make_mock_face_record(int64_t address, const float* points, int count) {
    auto& records = mock_records();
    MockRecord* record = nullptr;
    if (address <= 0) {
        auto handle = std::make_unique<AlgoHandle>();
        handle->is_engine_copy = 1;
        const AlgoHandle* key = handle.get();
        // operator[] inserts an empty record under the handle's own address, which is also what is
        // returned, so Java's address and the key stay equal.
        record = &records[key];
        record->handle = std::move(handle);
    } else {
        auto found = records.find(to_record(address));
        if (found == records.end()) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                   "nativeMockFaceAlgoHandle: %lld is not a mock face record, nothing made\n",
                   static_cast<long long>(address));
            return 0;
        }
        record = &found->second;
        // Withdrawn while rewritten: the registry hands the record's parts out by their addresses.
        AlgoHandleRegistry::instance().remove(record->handle.get());
    }
    auto face = std::make_unique<FaceResult>();
    face->status = kFaceResultValid;
    std::vector<FacePoint3> landmarks;
    // Points pair up while i + 1 < count: count 5 gives i = 0 and 2, so two points, with the fifth
    // value dropped.
    for (int i = 0; points && i + 1 < count; i += 2) landmarks.push_back({points[i], points[i + 1], 0.0f});
    face->landmarks.push_back(std::move(landmarks));

    AlgoHandle& handle = *record->handle;
    handle.type = kAlgoTypeFace;
    handle.width = kMockFrameWidth;
    handle.height = kMockFrameHeight;
    handle.face_result = face.get();
    // Reassigning frees the face a rewritten record held before; face_result already points at the
    // new one.
    record->face = std::move(face);
    AlgoHandleRegistry::instance().add(&handle);
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(&handle));
}

bool set_mock_face_pose(int64_t address, int64_t face_id, const float (&head_pose)[16]) {
    auto& records = mock_records();
    auto found = address > 0 ? records.find(to_record(address)) : records.end();
    if (found == records.end() || !found->second.face) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "set_mock_face_pose: %lld is not a mock face record, no pose given\n",
               static_cast<long long>(address));
        return false;
    }
    MockRecord& record = found->second;
    // Withdrawn while rewritten, as in make_mock_face_record.
    AlgoHandleRegistry::instance().remove(record.handle.get());
    // Made once and reused, so the pointer stored in poses stays the same across calls.
    if (!record.pose) record.pose = std::make_unique<FacePoseRecord>();
    std::copy(std::begin(head_pose), std::end(head_pose), record.pose->head_pose);
    record.face->face_ids = {face_id};
    record.face->poses = {record.pose.get()};
    AlgoHandleRegistry::instance().add(record.handle.get());
    return true;
}

void destroy_mock_face_record(int64_t address) {
    auto& records = mock_records();
    auto found = address > 0 ? records.find(to_record(address)) : records.end();
    if (found == records.end()) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
               "nativeDestoryMockFaceAlgoHandle: %lld is not a mock face record, nothing freed\n",
               static_cast<long long>(address));
        return;
    }
    // Taken out of the registry before the erase frees the handle that this key points to.
    AlgoHandleRegistry::instance().remove(found->first);
    records.erase(found);
}

}  // namespace ae

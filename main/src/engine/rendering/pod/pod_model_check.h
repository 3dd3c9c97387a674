// The checks a read model passes before anyone follows its indices: every parent, object, material,
// texture, light target and bone names a record that exists, parents form a forest, key index
// tables stay inside their keys, faces name existing vertices, and vertex data covers every vertex
// of every attribute. Refuses with one log line naming the first fault.
#pragma once

namespace pvr::assets {

class PODModel;

bool check_pod_model(const PODModel& model);

}  // namespace pvr::assets

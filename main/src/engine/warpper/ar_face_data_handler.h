// The face data handler of an application: made on the application's first request through its
// face callbacks and deleted with it. Each rendered frame it takes the newest face results.
#pragma once

namespace ae {

class ARFaceDataHandler {
public:
    ARFaceDataHandler() = default;
    virtual ~ARFaceDataHandler() = default;
    ARFaceDataHandler(const ARFaceDataHandler&) = delete;
    ARFaceDataHandler& operator=(const ARFaceDataHandler&) = delete;

    // No scene node takes face results yet; the frames are only counted.
    virtual void update_face_data() { ++_updates; }
    int get_update_count() const { return _updates; }

private:
    int _updates = 0;
};

}  // namespace ae

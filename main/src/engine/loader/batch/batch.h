// The deferred nodes of one batch number of a scene: built later, on the script's request, after
// the platform has downloaded what they need ("batch<N>"). Three threads meet here: the start runs
// on the script's thread, the download replies on the thread that dispatches platform messages,
// the building on the IO thread; the progress, the attaching to the scene and the last reports run
// on the render thread. The scene owns its batches; a running load, its queued jobs and its
// download callbacks share or watch the batch, so it outlives whichever of them still runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ae {

class Entity;
class NodeInitialData;
class SceneLoadTarget;
class SceneLoader;

enum BatchState : int {
    BATCH_UNSTARTED = 0,
    BATCH_DOWNLOADING = 1,
    BATCH_DOWNLOADED = 2,
    BATCH_LOADING = 3,
    BATCH_FINISHED = 4,
};

struct BatchNode {
    // From the process-wide timer-id counter when the node was added.
    int order = 0;
    // The entity the built node hangs under; empty for a top-level node.
    std::string parent_name;
    std::shared_ptr<NodeInitialData> node;
};

class Batch : public std::enable_shared_from_this<Batch> {
public:
    explicit Batch(uint32_t id);
    // Withdraws its own download request and deletes what it built but never attached.
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // While the scene loads, before any start.
    void add_node(const std::string& parent_name, const std::shared_ptr<NodeInitialData>& node);

    // Only from state 0 (unstarted, or after a failed download): asks the platform for
    // "batch<id>", then builds the nodes into `scene` with its loader. `on_result` gets 0, a
    // download failure code, or -1 when the scene has no loader; `on_progress` 0 to 100. Neither
    // is called once the batch is cancelled. The batch must be held by a std::shared_ptr.
    void load_to_scene(SceneLoadTarget* scene, std::function<void(int)> on_result, std::function<void(int)> on_progress);
    // The building, on the IO thread.
    void load_entities();

    // The batch's id when the predicate holds for one of its nodes (tried in order), else -1.
    int find_node(const std::function<bool(const BatchNode&)>& predicate) const;

    // For good: no callback is called any more, the loading stops at its next check, and the
    // scene's loader and the model reader are cancelled. Returns once a running load has let go
    // of the scene, which may then be destroyed.
    void cancel();

    uint32_t get_id() const { return _id; }
    int get_state() const { return _state.load(); }
    float get_progress() const { return _progress.load(); }
    std::string get_status() const;
    bool is_cancelled() const { return _cancelled.load(); }
    const std::vector<BatchNode>& get_nodes() const { return _nodes; }

private:
    void _on_download_progress(int percent);
    void _on_download_result(int code);
    void _apply_load_progress(int percent);
    // Attaches the built entities to the scene, on the render thread that draws it.
    void _finish();
    void _set_status(const char* status);
    // Calls the result or the progress callback unless the batch is cancelled.
    void _deliver(std::function<void(int)> Batch::*callback, int value);

    const uint32_t _id;
    std::atomic<int> _state{BATCH_UNSTARTED};
    std::atomic<float> _progress{0.0f};
    std::atomic<bool> _cancelled{false};
    std::atomic<uint64_t> _download_ticket{0};
    std::vector<BatchNode> _nodes;

    mutable std::mutex _status_mutex;
    std::string _status = "unstarted";

    // The callbacks are copied out under the lock and called outside it, so a callback may start,
    // cancel or drop the batch. The loader to cancel sits here too: cancel reaches it without
    // waiting for a running load, which it is to stop.
    mutable std::mutex _callback_mutex;
    std::function<void(int)> _on_result;
    std::function<void(int)> _on_progress;
    std::weak_ptr<SceneLoader> _loader;

    // Held while the scene is used (building, attaching); cancel waits for it.
    std::mutex _load_mutex;
    SceneLoadTarget* _scene = nullptr;
    // Built but not yet attached, in node order (null where a builder gave nothing).
    std::vector<Entity*> _built;
};

}  // namespace ae

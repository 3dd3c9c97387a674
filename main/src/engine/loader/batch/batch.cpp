/*
 * Drives one batch through a state machine held in an atomic: unstarted, downloading, downloaded,
 * loading, finished, with a failed download going back to unstarted. load_to_scene asks for the
 * download, and its replies arrive through weak pointers. A good reply queues a LoadNodeRunnable,
 * whose load_entities builds each node with the scene's loader and posts progress and then _finish
 * to the render thread, which attaches the entities. Every report goes through _deliver, which
 * checks the cancel flag. cancel sets that flag, takes the callbacks away, and waits on
 * _load_mutex, which both building and attaching hold while they use the scene.
 */
#include "engine/loader/batch/batch.h"

#include <utility>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/utils/download_request.h"
#include "engine/base/utils/timer.h"
#include "engine/loader/batch/load_node_runnable.h"
#include "engine/loader/scene_load_target.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"

namespace ae {

namespace {

// Wraps the job in a runnable for the GL main thread, the render thread on which progress updates
// and attaching run.
void post_to_render_thread(std::function<void()> job) {
    ArBridge::get_instance()->execute_on_gl_main_thread(std::make_shared<FunctionRunnable>(std::move(job)));
}

}  // namespace

Batch::Batch(uint32_t id) : _id(id) {}

Batch::~Batch() {
    // Only its own request: other batches and scripts wait for theirs.
    if (const uint64_t ticket = _download_ticket.load()) withdraw_download_request(ticket);
    // Only entities left in _built are deleted here: ones built but never attached, for instance
    // because the load was cancelled.
    for (Entity* entity : _built) delete entity;
}

void Batch::add_node(const std::string& parent_name, const std::shared_ptr<NodeInitialData>& node) {
    // The order comes from the process-wide timer id counter. It grows across all batches, so it
    // is not an index into this batch.
    _nodes.push_back({Timer::next_id(), parent_name, node});
}

std::string Batch::get_status() const {
    std::lock_guard<std::mutex> lock(_status_mutex);
    return _status;
}

void Batch::_set_status(const char* status) {
    std::lock_guard<std::mutex> lock(_status_mutex);
    _status = status;
}

void Batch::_deliver(std::function<void(int)> Batch::*callback, int value) {
    std::function<void(int)> call;
    {
        std::lock_guard<std::mutex> lock(_callback_mutex);
        // The check and the copy happen under the same lock that cancel takes to move the
        // callbacks out. The call then runs unlocked, so a callback that cancels the batch does
        // not deadlock on this mutex.
        if (_cancelled.load()) return;
        call = this->*callback;
    }
    if (call) call(value);
}

void Batch::load_to_scene(SceneLoadTarget* scene, std::function<void(int)> on_result,
                          std::function<void(int)> on_progress) {
    // Only one caller can start from unstarted. A second start, or one made during loading,
    // returns without storing its callbacks.
    int expected = BATCH_UNSTARTED;
    if (!_state.compare_exchange_strong(expected, BATCH_DOWNLOADING)) return;
    {
        std::lock_guard<std::mutex> lock(_load_mutex);
        _scene = scene;
    }
    {
        std::lock_guard<std::mutex> lock(_callback_mutex);
        _on_result = std::move(on_result);
        _on_progress = std::move(on_progress);
        // The loader is kept weakly, so cancel can reach it even before the building starts.
        if (scene) _loader = scene->get_loader_reference();
    }
    _set_status("downloading");
    // The replies may come after the batch is gone: they watch it instead of keeping it.
    const std::weak_ptr<Batch> self = weak_from_this();
    // The ticket lets the destructor withdraw a request still running; it is reset to 0 once the
    // result arrives.
    _download_ticket.store(start_download_request_with_id(
        "batch" + std::to_string(_id),
        [self](int code) {
            if (auto batch = self.lock()) batch->_on_download_result(code);
        },
        [self](int percent) {
            if (auto batch = self.lock()) batch->_on_download_progress(percent);
        }));
}

void Batch::_on_download_progress(int percent) {
    // The download covers the first half.
    const float progress = float(percent) * 0.5f;
    _progress.store(progress);
    _deliver(&Batch::_on_progress, int(progress));
}

void Batch::_on_download_result(int code) {
    int expected = BATCH_DOWNLOADING;
    // Only the first result of a download counts; a second reply fails the exchange and is
    // ignored.
    if (!_state.compare_exchange_strong(expected, BATCH_DOWNLOADED)) return;
    _download_ticket.store(0);
    if (code != 0) {
        _set_status("download failed");
        // Startable again before the result is told, so the result's receiver may retry at once.
        _state.store(BATCH_UNSTARTED);
        _deliver(&Batch::_on_result, code);
        return;
    }
    _set_status("download finish");
    // DOWNLOADED is passed through at once; get_state can only see it between the exchange and
    // this store.
    _state.store(BATCH_LOADING);
    _set_status("loading");
    // Made once: the batch never returns to downloading from here.
    if (_cancelled.load()) return;
    // The job shares the batch, so the batch lives until load_entities has run even if the scene
    // drops it meanwhile.
    ArBridge::get_instance()->execute_on_gl_resload_thread(std::make_shared<LoadNodeRunnable>(shared_from_this()));
}

void Batch::load_entities() {
    bool no_loader = false;
    {
        // The lock is held for the whole building, so cancel, which takes it last, returns only
        // after this load has stopped using the scene.
        std::lock_guard<std::mutex> lock(_load_mutex);
        if (_cancelled.load()) return;
        SceneLoadTarget* scene = _scene;
        // Shared for the load: a scene that drops its loader meanwhile leaves it to this load.
        std::shared_ptr<SceneLoader> loader = scene ? scene->get_loader_reference() : nullptr;
        no_loader = !loader;
        if (loader) {
            {
                std::lock_guard<std::mutex> guard(_callback_mutex);
                _loader = loader;
            }
            // One more than the nodes weigh, so the building ends below 100.
            int64_t total = 1;
            for (const BatchNode& node : _nodes) total += SceneLoader::subtree_weight(node.node);
            if (_cancelled.load()) return;
            int64_t built = 0;
            const std::weak_ptr<Batch> self = weak_from_this();
            // Each built weight adds to the count. With nodes weighing 3 and 6 the total is 10,
            // and building all of them reaches 90 percent, shown as 95 overall. The lambda
            // captures built by reference, which is why it is removed right after the loop, before
            // built leaves scope.
            loader->set_status_callback([&built, total, self](LoadingStatus, int weight) {
                built += weight;
                const int percent = int(built * 100 / total);
                post_to_render_thread([self, percent] {
                    if (auto batch = self.lock()) batch->_apply_load_progress(percent);
                });
            });
            // One slot per node, in node order, so _finish can pair each entity with its node's
            // parent name. Slots still null after a cancel are skipped there.
            _built.assign(_nodes.size(), nullptr);
            for (size_t i = 0; i < _nodes.size() && !_cancelled.load(); ++i) {
                _built[i] = loader->build_node(_nodes[i].node, *scene);
            }
            loader->set_status_callback(nullptr);
            // A cancelled load leaves what it built in _built, and the destructor deletes it.
            if (_cancelled.load()) return;
            post_to_render_thread([self] {
                if (auto batch = self.lock()) batch->_finish();
            });
        }
    }
    // The failure is reported after the lock is released, because _deliver may run a callback that
    // cancels the batch, and cancel takes _load_mutex.
    if (no_loader) {
        _set_status("loading failed");
        _deliver(&Batch::_on_result, -1);
    }
}

void Batch::_apply_load_progress(int percent) {
    // Building percent 90 gives 50 + 45 = 95.
    const float progress = 50.0f + float(percent) * 0.5f;
    _progress.store(progress);
    _deliver(&Batch::_on_progress, int(progress));
}

void Batch::_finish() {
    {
        std::lock_guard<std::mutex> lock(_load_mutex);
        // Cancelled with its scene gone: what was built goes with the batch.
        if (!_scene) return;
        Scene& world = _scene->get_world();
        for (size_t i = 0; i < _built.size(); ++i) {
            // Each entity is taken out of _built as it is attached, so the destructor never
            // deletes an attached one.
            Entity* entity = std::exchange(_built[i], nullptr);
            if (!entity) continue;
            // A parent name that finds no entity, or a parent without a binding, puts the node at
            // the top level of the world.
            Entity* parent = _nodes[i].parent_name.empty() ? nullptr : world.find_entity_by_name(_nodes[i].parent_name);
            BindingComponent* binding = parent ? parent->ensure_binding() : nullptr;
            if (binding) {
                binding->add_child(entity);
            } else {
                world.add_entity(entity);
            }
        }
        _built.clear();
        if (Entity* root = world.get_root_entity()) {
            // update_transform(0.0f) runs on every child of the root, not only on the newly
            // attached entities.
            for (Entity* entity : root->get_children()) entity->update_transform(0.0f);
        }
        _scene->update_guidance_target_from_batch();
    }
    // Finished before the last reports, so that their receivers see it so.
    const bool cancelled = _cancelled.load();
    if (!cancelled) {
        _progress.store(100.0f);
        _set_status("loding finish");
    }
    _state.store(BATCH_FINISHED);
    if (cancelled) return;
    _deliver(&Batch::_on_progress, 100);
    _deliver(&Batch::_on_result, 0);
}

int Batch::find_node(const std::function<bool(const BatchNode&)>& predicate) const {
    if (!predicate) return -1;
    for (const BatchNode& node : _nodes) {
        // The batch's id is returned, not the node's position, so the caller learns which batch
        // holds the matching node.
        if (predicate(node)) return int(_id);
    }
    return -1;
}

void Batch::cancel() {
    // The flag is set before any lock, so _deliver and the building loop see it at their next
    // check.
    _cancelled.store(true);
    std::function<void(int)> dropped[2];
    std::shared_ptr<SceneLoader> loader;
    {
        std::lock_guard<std::mutex> lock(_callback_mutex);
        // The callbacks are moved out under the lock. They are destroyed when cancel returns,
        // after both locks have been released.
        dropped[0] = std::move(_on_result);
        dropped[1] = std::move(_on_progress);
        loader = _loader.lock();
    }
    // Before waiting: the builders and the model reader poll these, so a running load stops soon.
    if (loader) {
        loader->cancelled = true;
        g_model_load_cancelled.store(true);
    }
    // Waits for a running build or attach to let go of the scene. Afterwards _finish finds no
    // scene and attaches nothing.
    std::lock_guard<std::mutex> lock(_load_mutex);
    _scene = nullptr;
}

}  // namespace ae

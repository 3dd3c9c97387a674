/*
 * Runs the batch's building unless cancelled first and marks itself done either way; cancelling it
 * cancels the batch too.
 */
#include "engine/loader/batch/load_node_runnable.h"

#include "engine/loader/batch/batch.h"

namespace ae {

void LoadNodeRunnable::run() {
    if (!_cancelled.load()) _batch->load_entities();
    _done.store(true);
}

void LoadNodeRunnable::cancel() {
    _cancelled.store(true);
    _batch->cancel();
}

}  // namespace ae

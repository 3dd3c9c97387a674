// The IO-thread job that builds one batch's nodes. It shares the batch, so the batch lives until
// the job has run, whoever drops it meanwhile.
#pragma once

#include <atomic>
#include <memory>

#include "engine/base/bridge/runnable.h"

namespace ae {

class Batch;

class LoadNodeRunnable : public Runnable {
public:
    explicit LoadNodeRunnable(std::shared_ptr<Batch> batch) : _batch(std::move(batch)) {}

    void run() override;
    // Cancels the batch as well.
    void cancel() override;
    bool is_done() const { return _done.load(); }

private:
    std::shared_ptr<Batch> _batch;
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _done{false};
};

}  // namespace ae

// A recording platform port whose IO thread is real: jobs posted to it run one by one on a thread
// of their own, as the platform's resource-loading thread runs them.
#pragma once

#include <memory>

#include "support/job_thread.h"
#include "support/recording_port.h"

namespace ae::test {

class IoWorkerPort : public RecordingPort {
public:
    void execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) override { io.post(std::move(runnable)); }

    JobThread io;
};

}  // namespace ae::test

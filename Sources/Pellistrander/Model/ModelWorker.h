#pragma once

#include <CancellationToken.h>

#include <functional>
#include <thread>

namespace Pellistrander {

// The one background thread of one kind of the model's work (a scan, the duplicate search, a move, a
// journal read), owned by the model, so that none outlives it. Used from the main thread only.
//
// start() waits for the previous run first: by the time its busy flag allows a new start, that run has
// handed its result back and is only leaving its thread. requestStop() triggers the run's stop token;
// the destructor requests the stop and waits for the run, so work that ignores its token (a move to
// the Trash) is waited for to its end.
class ModelWorker {
public:
    using Work = std::function<void(const CleanCore::StopToken &stop)>;

    ModelWorker() = default;
    ~ModelWorker();
    ModelWorker(const ModelWorker &) = delete;
    ModelWorker &operator=(const ModelWorker &) = delete;

    // The returned source stops this run (as requestStop() does while it is the current one).
    CleanCore::StopSource start(Work work);
    void requestStop();
    // Waits for the current run, if any, to leave its thread.
    void join();

private:
    CleanCore::StopSource m_stop;
    std::thread m_thread;
};

} // namespace Pellistrander

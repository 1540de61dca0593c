/*
 * Runs work on a thread of its own, joining the old thread first, since assigning over a joinable
 * std::thread terminates the program.
 */
#include "Model/ModelWorker.h"

namespace Pellistrander {

ModelWorker::~ModelWorker()
{
    requestStop();
    join();
}

CleanCore::StopSource ModelWorker::start(Work work)
{
    join();
    // A fresh source, so that a stop requested of the previous run does not reach this one.
    m_stop = CleanCore::StopSource();
    m_thread = std::thread([work = std::move(work), token = m_stop.token()] { work(token); });
    return m_stop;
}

void ModelWorker::requestStop()
{
    m_stop.requestStop();
}

void ModelWorker::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace Pellistrander

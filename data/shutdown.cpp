#include "data/shutdown.h"

#include <firebird/Interface.h>

#include <atomic>

namespace tcese::data {

namespace {
std::atomic<bool> gUsed{false};
}  // namespace

void noteEngineUsed() noexcept { gUsed = true; }

void shutdownEngine() noexcept {
    static std::atomic<bool> done{false};
    if (!gUsed || done.exchange(true)) return;
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::IStatus* status = master->getStatus();
    Firebird::CheckStatusWrapper st(status);
    Firebird::IProvider* dispatcher = master->getDispatcher();
    // Attachments still open are ended; wait for the engine's threads at most 10 s.
    dispatcher->shutdown(&st, 10000, fb_shutrsn_app_stopped);
    dispatcher->release();
    status->dispose();
}

}  // namespace tcese::data

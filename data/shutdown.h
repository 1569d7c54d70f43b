#pragma once
// Ending the Firebird client and its embedded engine before the program's static
// objects go. The engine's threads otherwise still run while the library unloads
// at exit, which now and then ends a finished program with a crash.

namespace tcese::data {

// Stops every attachment and the engine's threads; afterwards no database can be
// opened in this process. Does nothing where the client library was never used
// (starting it only to stop it would bring up the very threads at exit). Safe to
// call more than once.
void shutdownEngine() noexcept;

// Called by the data layer the first time it reaches the client library.
void noteEngineUsed() noexcept;

// Calls shutdownEngine when main's scope ends: declare it first in main.
class EngineShutdown {
public:
    EngineShutdown() = default;
    EngineShutdown(const EngineShutdown&) = delete;
    EngineShutdown& operator=(const EngineShutdown&) = delete;
    ~EngineShutdown() { shutdownEngine(); }
};

}  // namespace tcese::data

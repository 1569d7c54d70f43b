// Every test program ends the database engine after its last test, before its
// static objects go (the engine's threads would otherwise race the unloading).
#include <gtest/gtest.h>

#include "data/shutdown.h"

namespace {

class EngineShutdownEnvironment : public ::testing::Environment {
public:
    void TearDown() override { tcese::data::shutdownEngine(); }
};

[[maybe_unused]] const ::testing::Environment* const kEngineShutdown =
    ::testing::AddGlobalTestEnvironment(new EngineShutdownEnvironment);

}  // namespace

#pragma once
// The main window reaches the message boxes under its own names.
#include "ui/messagesink.h"

namespace tcese::app {
using ui::EngineText;
using ui::MessageSink;
using ui::messageText;
using ui::splitEngineText;
}  // namespace tcese::app

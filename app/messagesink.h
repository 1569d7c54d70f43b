#pragma once
// The main window reaches the message boxes under its own names.
#include "ui/messagesink.h"

namespace tcese::app {
using ui::MessageSink;
using ui::messageText;
}  // namespace tcese::app

// How long a test waits for an event it needs (a page load, a web process, a window, a
// script's answer, a child process) before it fails: long enough for a loaded machine, and
// as much longer as the environment variable TESSARON_DEADLINE_SCALE says (a busy machine
// or CI may raise it).
#pragma once

#include <chrono>

namespace testenv {

// 60 seconds times TESSARON_DEADLINE_SCALE, read once (1 when it is unset or no positive
// number).
std::chrono::milliseconds Deadline();

// Deadline() in whole seconds, for messages.
long DeadlineSeconds();

}  // namespace testenv

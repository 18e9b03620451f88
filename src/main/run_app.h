#pragma once
// src/main: start-up and the application state (run_app, setup, AppState and the other
// shared records, settings).
//
// Start-up: the smoke-test switch, the application context on its own thread, the shell with
// the setup step and the dispatcher, then the event loop.
#include <functional>
#include <span>
#include <string_view>

#include "main/setup.h"
#include "platform/bridge.h"

namespace mirabont {

// True when any argument, the program's own path included, is exactly "--smoke-test".
bool smoke_flag(std::span<const char* const> args);

// What a program built on the same start-up may add (the benchmark probes use it; the
// program itself adds nothing).
struct StartHooks {
  std::function<void(SetupOptions&)> adjust_setup;
  std::function<void(platform::AppHandle&)> after_setup;
  // Sees every call before the dispatcher; answers whether the call was taken, as the
  // dispatcher does. `dispatch` is the real dispatcher.
  std::function<bool(platform::BridgeCall&, const std::function<bool(platform::BridgeCall&)>& dispatch)> on_call;
};

// Runs the program until its event loop ends, then ends the process with the loop's exit
// code (101 for a failed start, with the reason on standard error). It does not return
// after the loop ran: worker tasks may still hold the shared records.
int start_program(bool smoke, const StartHooks& hooks = {});

// The process entry: answers the exit code.
int run_app(int argc, char** argv);

}  // namespace mirabont

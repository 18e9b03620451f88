#pragma once
// src/backend: the backend bridge: the action table, `request`, uploads with progress,
// logout, usage reporting, the session record and the keychain entry.
//
// `request`: the one command through which the page reaches the backend (its body is in
// commands/account_commands.cpp). It checks the page's account against the session, maps the
// action to its request (see backend_actions.h), sends it with the session's bearer token and
// answers the backend's JSON or an error code. The sign-in actions also replace the session,
// "logout" clears it. It runs on a task of its own (commands/account_commands.cpp), which
// also runs the browser sign-in.
#include <optional>
#include <string>

#include "commands/dispatcher.h"
#include "platform/bridge.h"

namespace mirabont {

struct RequestInput {
  std::string action;
  std::string owner;
  platform::Json body;
  std::optional<std::string> progress;
};

struct RequestOutcome {
  std::optional<platform::Json> value;  // the answer for the page
  std::string error;                    // the code when there is no answer
};

RequestOutcome run_request(const CommandContext& context, RequestInput input);

}  // namespace mirabont

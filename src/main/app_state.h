#pragma once
// The records every command shares, registered once by setup and kept for the life of the
// process. Lock order: a thread holding `db_lock` may take `session_lock`, never the reverse;
// `session_lock` is held only to copy or replace the session.
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "audio/record_microphone.h"
#include "backend/bridge_timings.h"
#include "backend/session.h"
#include "main/settings.h"
#include "platform/audio_input.h"
#include "platform/credential_store.h"
#include "platform/http_client.h"

namespace mirabont {

struct AppState {
  std::shared_ptr<platform::HttpClient> client;
  std::mutex db_lock;
  sqlite3* db = nullptr;  // opened once, closed only when the process ends
  std::mutex session_lock;
  std::optional<Session> session;
  bool smoke = false;
  std::shared_ptr<platform::CredentialStore> credentials;
  Settings settings;
  BridgeTimings timings;

  ~AppState();
};

// A slot for one long-running operation: the cancel (or stop) flag of the one in progress.
struct CancelSlot {
  std::mutex lock;
  std::shared_ptr<std::atomic<bool>> flag;
};
// The capture slot also holds the microphone layer that recordings use, and their clock and
// limit (tests replace them).
struct MicCapture : CancelSlot {
  std::shared_ptr<platform::AudioInput> input;
  audio::RecordTiming timing;
};
struct BrowserLogin : CancelSlot {};

std::optional<Session> current_session(AppState& state);
std::string current_owner(AppState& state);

}  // namespace mirabont

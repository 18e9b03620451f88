#pragma once
// The one-time setup: opens the store, restores the session, builds the HTTP client and
// registers the shared records. In smoke-test mode the store is in memory, nothing is
// restored and a watchdog ends the process after a while.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "main/app_state.h"
#include "platform/credential_store.h"
#include "platform/http_client.h"

namespace mirabont {

inline constexpr const char* kAppIdentifier = "com.mirabont.desktop";
inline constexpr const char* kSetupBatch =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;\n"
    "      CREATE TABLE IF NOT EXISTS calendars(owner TEXT PRIMARY KEY, version INTEGER NOT NULL, payload TEXT NOT "
    "NULL);\n"
    "      CREATE TABLE IF NOT EXISTS preferences(name TEXT PRIMARY KEY, value TEXT);";
inline constexpr int kOpenFlags = 0x8046;  // read-write, create, URI names, no per-connection mutex

struct SetupOptions {
  bool smoke = false;
  std::optional<std::string> data_dir;  // replaces the platform's data directory (tests)
  std::chrono::milliseconds watchdog{45'000};
  std::shared_ptr<platform::CredentialStore> credentials;  // none: a store that holds nothing
  std::shared_ptr<platform::AudioInput> audio_input;       // none: the PulseAudio microphone
  platform::HttpSettings http;
  Settings settings;
  BridgeTimings timings;
};

struct SharedRecords {
  AppState state;
  MicCapture mic;
  BrowserLogin login;
};

struct SetupResult {
  std::unique_ptr<SharedRecords> records;  // null on failure
  std::string error;
};

SetupResult setup_app(const SetupOptions& options);

// The data directory: the platform's user data directory joined with the identifier.
std::string default_data_dir();

// The session that the keychain holds when the `vault` preference reads exactly "yes".
std::optional<Session> restore_session(sqlite3* db, platform::CredentialStore& credentials);

}  // namespace mirabont

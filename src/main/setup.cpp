/*
 * Builds the shared records step by step: options copied in, SQLite store opened and given its
 * tables, saved session restored, HTTP client created. The session step needs both the prepared
 * database and the credential store, so it follows them. A failed step returns only an error text;
 * the records are then destroyed, and the AppState destructor closes the database.
 */
#include "main/setup.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/folders.h"
#include "platform/pulse_audio_input.h"

namespace mirabont {

std::string default_data_dir() { return platform::user_data_dir() + "/" + kAppIdentifier; }

std::optional<Session> restore_session(sqlite3* db, platform::CredentialStore& credentials) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE name='vault'", -1, &select, nullptr) != SQLITE_OK)
    return std::nullopt;
  bool vault = false;
  if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_type(select, 0) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    // Using the byte count keeps an embedded NUL in the comparison, so "yes" followed by a NUL and
    // more text does not match.
    vault = std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, 0))) == "yes";
  }
  sqlite3_finalize(select);
  // A missing row, another type or another value returns here, before the keychain is touched.
  if (!vault) return std::nullopt;
  auto secret = credentials.read_password(kAppIdentifier, "account");
  if (!secret) return std::nullopt;
  return read_session_json(*secret);
}

SetupResult setup_app(const SetupOptions& options) {
  SetupResult result;
  auto records = std::make_unique<SharedRecords>();
  AppState& state = records->state;
  state.smoke = options.smoke;
  state.settings = options.settings;
  state.timings = options.timings;
  state.credentials = options.credentials ? options.credentials : std::make_shared<platform::NoCredentialStore>();
  records->mic.input = options.audio_input ? options.audio_input : std::make_shared<platform::PulseAudioInput>();

  std::string path = ":memory:";
  if (!options.smoke) {
    std::string dir = options.data_dir.value_or(default_data_dir());
    std::string reason;
    if (dir.empty()) {
      result.error = "the application data directory cannot be resolved";
      return result;
    }
    if (!platform::create_dir_all(dir, reason)) {
      result.error = "cannot create the data directory " + dir + ": " + reason;
      return result;
    }
    // Done before the database is opened, so the WAL and shared-memory files that SQLite puts
    // beside it are covered from the start.
    if (!platform::set_mode(dir, 0700, reason)) {
      result.error = "cannot restrict the data directory " + dir + ": " + reason;
      return result;
    }
    path = dir + "/calendar.sqlite";
  }
  // SQLite usually hands back a handle even when opening fails; it supplies the message here and
  // still has to be closed.
  if (sqlite3_open_v2(path.c_str(), &state.db, kOpenFlags, nullptr) != SQLITE_OK) {
    result.error = "cannot open " + path + ": " + (state.db ? sqlite3_errmsg(state.db) : "out of memory");
    return result;
  }
  if (sqlite3_busy_timeout(state.db, 4000) != SQLITE_OK) {
    result.error = std::string("cannot set the busy timeout: ") + sqlite3_errmsg(state.db);
    return result;
  }
  char* message = nullptr;
  if (sqlite3_exec(state.db, kSetupBatch, nullptr, nullptr, &message) != SQLITE_OK) {
    result.error = "cannot prepare " + path + ": " + (message ? message : sqlite3_errmsg(state.db));
    sqlite3_free(message);
    return result;
  }
  // Comes after the batch, which creates the preferences table that the lookup reads.
  if (!options.smoke) state.session = restore_session(state.db, *state.credentials);

  std::string client_error;
  state.client = platform::HttpClient::create(options.http, client_error);
  if (!state.client) {
    result.error = "cannot build the HTTP client: " + client_error;
    return result;
  }

  if (options.smoke) {
    // The limit is copied because the detached thread outlives this call and its options. _exit
    // does not flush stdio, hence the two explicit flushes.
    std::thread([limit = options.watchdog] {
      std::this_thread::sleep_for(limit);
      std::fflush(stdout);
      std::fflush(stderr);
      _exit(3);
    }).detach();
  }
  result.records = std::move(records);
  return result;
}

}  // namespace mirabont

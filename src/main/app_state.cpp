/*
 * Copies the session under its lock, so callers work on a snapshot; with nobody signed in the
 * owner is "local".
 */
#include "main/app_state.h"

namespace mirabont {

AppState::~AppState() {
  if (db) sqlite3_close_v2(db);
}

std::optional<Session> current_session(AppState& state) {
  std::lock_guard guard(state.session_lock);
  return state.session;
}

std::string current_owner(AppState& state) {
  auto session = current_session(state);
  return session ? session->owner : std::string("local");
}

}  // namespace mirabont

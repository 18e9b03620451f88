#pragma once
// The table of backend actions that `request` carries: what session each needs, its method
// and path under the backend base URL, its deadline and headers, and what happens to the
// body and the answer. Names match byte for byte only.
#include <optional>
#include <string_view>

namespace mirabont {

enum class SessionNeed { required, none, any };

enum class ActionKind {
  plain,        // the backend's JSON goes back to the page
  upload,       // streamed with progress when a channel is given; the answer's `id` is checked
  file_read,    // the path carries the body's `id` as a UUID
  email_login,  // "verify": the answer becomes the new session
  browser_login,  // "apple", "google": browser sign-in first, then the exchange
  logout,       // no request of its own
};

struct BackendAction {
  std::string_view name;
  SessionNeed need;
  std::string_view method;  // "GET" or "POST"
  std::string_view path;
  bool short_deadline;      // the 12-second deadline instead of the client's
  bool bearer;              // Authorization when a session is held
  bool idempotency_key;     // `Idempotency-Key` from the body's `requestId`
  ActionKind kind;
};

std::optional<BackendAction> find_action(std::string_view name);

}  // namespace mirabont

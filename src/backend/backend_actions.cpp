/*
 * Maps an action name from the page to the fixed facts about its backend request. `run_request`
 * looks the name up after the owner check, and the row it gets back then decides the session
 * check, the URL, the headers and how the answer is handled. The table is a compile-time constant,
 * so lookups share no mutable state.
 */
#include "backend/backend_actions.h"

#include <array>

namespace mirabont {
namespace {

using K = ActionKind;
using N = SessionNeed;

// The three booleans go by position: short deadline, bearer, idempotency key; swapping two still
// compiles. So `wallet` (true, true, false) gets the short deadline and the token but no key. The
// names `apple` and `google` are also passed to `sign_in` as the provider.
constexpr std::array kActions{
    BackendAction{"sync", N::required, "POST", "/sync/v1/exchange", false, true, false, K::plain},
    BackendAction{"sync_full", N::required, "POST", "/sync/v2/exchange", false, true, false, K::plain},
    BackendAction{"sync_rich", N::required, "POST", "/sync/v3/exchange", false, true, false, K::plain},
    BackendAction{"wallet", N::required, "GET", "/wallet", true, true, false, K::plain},
    BackendAction{"catalog", N::any, "GET", "/catalog?periods=all", true, false, false, K::plain},
    BackendAction{"note_file_upload", N::required, "POST", "/notes/files", false, true, false, K::upload},
    BackendAction{"note_file_read", N::required, "GET", "/notes/files/", false, true, false, K::file_read},
    BackendAction{"note_pdf_access", N::required, "GET", "/notes/pdf-email", false, true, false, K::plain},
    BackendAction{"note_pdf_email", N::required, "POST", "/notes/pdf-email", false, true, true, K::plain},
    BackendAction{"planner_export_email", N::required, "POST", "/planner/export-email", false, true, true, K::plain},
    BackendAction{"transcribe", N::required, "POST", "/transcribe", false, true, true, K::plain},
    BackendAction{"assistant", N::required, "POST", "/assistant", false, true, true, K::plain},
    BackendAction{"begin", N::none, "POST", "/auth/email/start", false, false, false, K::plain},
    BackendAction{"verify", N::none, "POST", "/auth/email/verify", false, false, false, K::email_login},
    BackendAction{"apple", N::none, "POST", "/auth/exchange", false, false, false, K::browser_login},
    BackendAction{"google", N::none, "POST", "/auth/exchange", false, false, false, K::browser_login},
    BackendAction{"logout", N::any, "", "", false, false, false, K::logout},
};

}  // namespace

// The returned copy stays valid for the whole run, since its string views point at literals.
std::optional<BackendAction> find_action(std::string_view name) {
  for (const auto& action : kActions)
    if (action.name == name) return action;
  return std::nullopt;
}

}  // namespace mirabont

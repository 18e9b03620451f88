#include "backend/backend_request.h"

#include <mutex>

#include "auth/sign_in.h"
#include "backend/backend_actions.h"
#include "backend/keychain.h"
#include "backend/logout.h"
#include "backend/uploads.h"
#include "codecs/strict_json.h"
#include "codecs/uuid_text.h"

namespace mirabont {
namespace {

using platform::Json;

RequestOutcome fail(std::string code) { return {std::nullopt, std::move(code)}; }

// The text member `key` of an object read as a UUID, in the lowercase hyphenated form.
std::optional<std::string> uuid_member(const Json& body, const char* key) {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return canonical_uuid(it->get_ref<const std::string&>());
}

// Holds the sign-in slot for one attempt and runs `sign_in` on this task's own thread, which
// waits on nothing else meanwhile.
RequestOutcome browser_sign_in(const CommandContext& context, const std::string& provider) {
  AppState& state = context.records.state;
  BrowserLogin& slot = context.records.login;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard guard(slot.lock);
    if (slot.flag) return fail("login_pending");
    slot.flag = flag;
  }
  auth::SignInOptions options{state.settings.backend_base_url, state.timings.sign_in, {}, {}};
  std::optional<auth::SignInOutcome> outcome;
  try {
    outcome = auth::sign_in(provider, flag, options);
  } catch (...) {
    // the sign-in ended without a result
  }
  {
    std::lock_guard guard(slot.lock);
    slot.flag.reset();
  }
  if (flag->load()) return fail("login_cancelled");
  if (!outcome) return fail("callback_unavailable");
  if (!outcome->result) return fail(outcome->error);
  return {outcome->result, ""};
}

// A sign-in answer becomes the new session; the page learns only whether it was kept.
RequestOutcome finish_sign_in(AppState& state, const Json& answer) {
  auto token = answer.is_object() ? answer.find("token") : answer.end();
  if (!answer.is_object() || token == answer.end() || !token->is_string()) return fail("login_failed");
  auto wallet = answer.find("wallet");
  if (wallet == answer.end() || !wallet->is_object()) return fail("login_failed");
  auto id = wallet->find("id");
  if (id == wallet->end() || !id->is_string()) return fail("login_failed");
  Session session{id->get<std::string>(), token->get<std::string>(), std::nullopt};
  if (auto email = wallet->find("email"); email != wallet->end() && email->is_string())
    session.email = email->get<std::string>();
  bool persistent = store_session(state, session);
  return {Json{{"persistent", persistent}}, ""};
}

}  // namespace

RequestOutcome run_request(const CommandContext& context, RequestInput input) {
  AppState& state = context.records.state;
  if (state.smoke) return fail("account_changed");
  // One copy serves the owner check, the session need and the bearer token.
  auto session = current_session(state);
  if (input.owner != (session ? session->owner : std::string("local"))) return fail("account_changed");

  auto action = find_action(input.action);
  if (!action) return fail("unauthorized");
  if ((action->need == SessionNeed::required && !session) || (action->need == SessionNeed::none && session))
    return fail("unauthorized");

  if (action->kind == ActionKind::logout) {
    store_session(state, std::nullopt);
    if (session) {
      context.tasks.spawn_blocking([client = state.client, base = state.settings.backend_base_url, token = session->token] {
        logout_backend(client, base, token);
      });
    }
    return {Json::object(), ""};
  }

  Json body = std::move(input.body);
  if (action->kind == ActionKind::browser_login) {
    auto signed_in = browser_sign_in(context, std::string(action->name));
    if (!signed_in.value) return signed_in;
    body = std::move(*signed_in.value);
  }

  const std::string& base = state.settings.backend_base_url;
  platform::HttpRequest request;
  request.method = std::string(action->method);
  request.url = base + std::string(action->path);
  if (action->kind == ActionKind::file_read) {
    auto id = uuid_member(body, "id");
    if (!id) return fail("invalid_request");
    request.url = base + "/notes/files/" + *id + "?encoding=base64";
  }
  if (action->short_deadline) request.deadline = state.timings.short_deadline;
  if (session && action->bearer) request.headers.emplace_back("Authorization", "Bearer " + session->token);
  if (action->idempotency_key) {
    auto key = uuid_member(body, "requestId");
    if (!key) return fail("invalid_request");
    request.headers.emplace_back("Idempotency-Key", *key);
    body.erase("requestId");
  }
  if (request.method == "POST") {
    // The JSON value writes its members in ascending byte order, whatever order the page used.
    if (action->kind == ActionKind::upload && input.progress) {
      if (!platform::is_channel_id(*input.progress)) return fail("invalid_request");
      stream_upload(request, write_json(body), context.app, *input.progress);
    } else {
      request.headers.emplace_back("Content-Type", "application/json");
      request.body = write_json(body);
    }
  }
  request.on_head = [](const platform::HttpResponse& head) { return head.status != 402; };

  auto result = state.client->perform(request);
  if (!result.ok()) return fail(result.head_status ? "invalid_response" : "offline");
  long status = result.response->status;
  if (status == 402) return fail("insufficient_tokens");
  // Any server the client trusts may send this; an answer nested past the reader's limit is
  // refused like any other that is not JSON, and so is one holding a zero byte, where the
  // library's reader would stop and take what came before for the whole.
  const std::string& text = result.response->body;
  if (text.find('\0') != std::string::npos) return fail("invalid_response");
  auto read = read_json(text);
  if (!read.ok()) return fail("invalid_response");
  Json& answer = read.value;
  if (status < 200 || status > 299) {
    if (answer.is_object()) {
      auto error = answer.find("error");
      if (error != answer.end() && error->is_string()) return fail(error->get<std::string>());
    }
    return fail("server_error");
  }
  if (action->kind == ActionKind::upload) {
    auto sent = body.is_object() ? body.find("id") : body.end();
    auto got = answer.is_object() ? answer.find("id") : answer.end();
    if (!answer.is_object() || got == answer.end() || !got->is_string() || !body.is_object() || sent == body.end() ||
        *got != *sent)
      return fail("invalid_response");
  }
  if (current_owner(state) != input.owner) return fail("account_changed");
  if (action->kind == ActionKind::email_login || action->kind == ActionKind::browser_login)
    return finish_sign_in(state, answer);
  return {std::move(answer), ""};
}

}  // namespace mirabont

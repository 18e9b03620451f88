#include "platform/secret_service_store.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace mirabont::platform {
namespace {

const SecretSchema* schema() {
  static const SecretSchema generic = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
  };
  return &generic;
}

// One asynchronous step's outcome. Shared with the callback, which may come after the waiter
// gave up (it then only drops its share).
struct Pending {
  bool done = false;
  GAsyncResult* result = nullptr;
  ~Pending() {
    if (result) g_object_unref(result);
  }
};

void on_ready(GObject*, GAsyncResult* result, gpointer user) {
  auto* share = static_cast<std::shared_ptr<Pending>*>(user);
  (*share)->result = G_ASYNC_RESULT(g_object_ref(result));
  (*share)->done = true;
  delete share;
}

// A private main context for one operation, pushed as this thread's default so that every
// answer of libsecret comes back here, and a time limit shared by all of the operation's steps.
class Session {
 public:
  explicit Session(std::chrono::milliseconds limit)
      : context_(g_main_context_new()), cancel_(g_cancellable_new()),
        deadline_(g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(limit).count()) {
    g_main_context_push_thread_default(context_);
  }
  ~Session() {
    held_.reset();  // results keep the service alive; drop them first
    if (service_) g_object_unref(service_);
    // Dropping the service's D-Bus subscriptions finishes with callbacks on this context:
    // run what is ready so that nothing is left behind with it.
    for (int i = 0; i < 100 && g_main_context_iteration(context_, FALSE); ++i) {
    }
    g_main_context_pop_thread_default(context_);
    g_object_unref(cancel_);
    g_main_context_unref(context_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts a step with (cancellable, callback, user data) and waits for its result; null when
  // the limit passed first (the step is then cancelled).
  GAsyncResult* wait(const std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>& start) {
    auto pending = std::make_shared<Pending>();
    start(cancel_, on_ready, new std::shared_ptr<Pending>(pending));
    while (!pending->done) {
      gint64 left = deadline_ - g_get_monotonic_time();
      if (left <= 0) {
        g_cancellable_cancel(cancel_);
        // A cancelled step still reports; give it a moment, never wait unbounded.
        gint64 grace = g_get_monotonic_time() + 500'000;
        while (!pending->done && g_get_monotonic_time() < grace) pump(grace - g_get_monotonic_time());
        return nullptr;
      }
      pump(left);
    }
    held_ = pending;
    return pending->result;
  }

  SecretService* open_service() {
    GAsyncResult* result = wait([](GCancellable* c, GAsyncReadyCallback cb, gpointer user) {
      secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, c, cb, user);
    });
    if (!result) return nullptr;
    GError* error = nullptr;
    service_ = secret_service_open_finish(result, &error);
    g_clear_error(&error);
    return service_;
  }

 private:
  // Runs the context until something happens or `micros` pass.
  void pump(gint64 micros) {
    GSource* timer = g_timeout_source_new(static_cast<guint>(std::max<gint64>(1, micros / 1000)));
    g_source_set_callback(timer, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timer, context_);
    g_main_context_iteration(context_, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
  }

  GMainContext* context_;
  GCancellable* cancel_;
  gint64 deadline_;
  SecretService* service_ = nullptr;
  std::shared_ptr<Pending> held_;
};

GHashTable* attributes(const std::string& service, const std::string& account) {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  return table;
}

}  // namespace

std::optional<std::string> SecretServiceStore::read_password(const std::string& service, const std::string& account) {
  Session session(read_limit_);
  SecretService* secrets = session.open_service();
  if (!secrets) return std::nullopt;
  GHashTable* attrs = attributes(service, account);
  GAsyncResult* result = session.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer user) {
    secret_service_lookup(secrets, schema(), attrs, c, cb, user);
  });
  g_hash_table_unref(attrs);
  if (!result) return std::nullopt;
  GError* error = nullptr;
  SecretValue* value = secret_service_lookup_finish(secrets, result, &error);
  g_clear_error(&error);
  if (!value) return std::nullopt;  // no item, or a locked keyring
  gsize length = 0;
  const gchar* data = secret_value_get(value, &length);
  std::optional<std::string> text;
  if (g_utf8_validate(data, static_cast<gssize>(length), nullptr)) text.emplace(data, length);
  secret_value_unref(value);
  return text;
}

bool SecretServiceStore::write_password(const std::string& service, const std::string& account,
                                        const std::string& secret) {
  Session session(limit_);
  SecretService* secrets = session.open_service();
  if (!secrets) return false;
  GHashTable* attrs = attributes(service, account);
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  std::string label = service + " (" + account + ")";
  GAsyncResult* result = session.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer user) {
    secret_service_store(secrets, schema(), attrs, SECRET_COLLECTION_DEFAULT, label.c_str(), value, c, cb, user);
  });
  secret_value_unref(value);
  g_hash_table_unref(attrs);
  if (!result) return false;
  GError* error = nullptr;
  bool stored = secret_service_store_finish(secrets, result, &error);
  g_clear_error(&error);
  return stored;
}

bool SecretServiceStore::delete_item(const std::string& service, const std::string& account) {
  Session session(limit_);
  SecretService* secrets = session.open_service();
  if (!secrets) return false;
  GHashTable* attrs = attributes(service, account);
  GAsyncResult* result = session.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer user) {
    secret_service_clear(secrets, schema(), attrs, c, cb, user);
  });
  g_hash_table_unref(attrs);
  if (!result) return false;
  GError* error = nullptr;
  bool removed = secret_service_clear_finish(secrets, result, &error);  // false also when nothing matched
  g_clear_error(&error);
  return removed;
}

}  // namespace mirabont::platform

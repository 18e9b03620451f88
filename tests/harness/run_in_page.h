#pragma once
// For programs built on the program's own start-up (end-to-end harnesses, bench probes): runs
// a script in the window's page as the body of an async function, with named arguments, and
// hands back what it returned as text.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/bridge.h"

namespace mirabont::harness {

inline GtkWidget* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* c = children; c && !found; c = c->next) found = find_web_view(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

using PageResult = std::function<void(std::optional<std::string> text)>;

// `done` gets nothing when there is no web view or the script failed; `who` then names the
// program in the reason printed on standard error. `args` may be null.
inline void run_in_page(const char* who, const std::string& script, GVariant* args, PageResult done) {
  GtkWidget* view = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w && !view; w = w->next) view = find_web_view(GTK_WIDGET(w->data));
  g_list_free(windows);
  if (!view) {
    std::fprintf(stderr, "%s: no web view\n", who);
    if (args) g_variant_unref(g_variant_ref_sink(args));
    return done(std::nullopt);
  }
  struct Pending {
    const char* who;
    PageResult done;
  };
  auto finished = [](GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::optional<std::string> text;
    if (value) {
      char* chars = jsc_value_to_string(value);
      text = chars;
      g_free(chars);
      g_object_unref(value);
    } else {
      std::fprintf(stderr, "%s: the script failed: %s\n", pending->who, error ? error->message : "?");
      g_clear_error(&error);
    }
    auto done = std::move(pending->done);
    delete pending;
    done(std::move(text));
  };
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), script.c_str(), -1, args, nullptr, nullptr,
                                                 nullptr, finished, new Pending{who, std::move(done)});
}

// A call hook (StartHooks::on_call) that hands every call to the dispatcher and, when the page's
// first `load` arrives, starts `begin` on the main loop `delay_ms` later, once the page has
// booted and painted.
inline auto after_first_load(guint delay_ms, GSourceFunc begin, gpointer data) {
  return [first = true, delay_ms, begin, data](platform::BridgeCall& call,
                                               const std::function<bool(platform::BridgeCall&)>& dispatch) mutable {
    if (call.name == "load" && first) {
      first = false;
      g_timeout_add(delay_ms, begin, data);
    }
    return dispatch(call);
  };
}

}  // namespace mirabont::harness

// The real program (its start-up, shell, setup and dispatcher, on the user's folders) with one
// addition for end-to-end tests: a second after the page's first `load` was answered, a script
// read from a file runs in the page as the body of an async function. What it returns is
// printed on standard output and the program ends with 0, or with 1 when the script failed.
//
// page-script SCRIPT_FILE
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "main/run_app.h"

using namespace mirabont;

namespace {

struct Run {
  std::string script;
  platform::AppHandle* app = nullptr;
};

GtkWidget* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* c = children; c && !found; c = c->next) found = find_web_view(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

void finished(GObject* view, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<Run*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::fprintf(stderr, "page-script: the script failed: %s\n", error ? error->message : "?");
    g_clear_error(&error);
    return run->app->request_exit(1);
  }
  char* text = jsc_value_to_string(value);
  std::printf("%s\n", text);
  std::fflush(stdout);
  g_free(text);
  g_object_unref(value);
  run->app->request_exit(0);
}

gboolean start_script(gpointer data) {
  auto* run = static_cast<Run*>(data);
  GtkWidget* view = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w && !view; w = w->next) view = find_web_view(GTK_WIDGET(w->data));
  g_list_free(windows);
  if (!view) {
    std::fprintf(stderr, "page-script: no web view\n");
    run->app->request_exit(1);
    return G_SOURCE_REMOVE;
  }
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), run->script.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, finished, run);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page-script SCRIPT_FILE\n");
    return 64;
  }
  static Run run;
  std::ifstream file(argv[1]);
  if (!file) return 64;
  run.script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());

  bool first_load = true;
  StartHooks hooks;
  hooks.after_setup = [](platform::AppHandle& app) { run.app = &app; };
  hooks.on_call = [&](platform::BridgeCall& call, const std::function<bool(platform::BridgeCall&)>& dispatch) {
    if (call.name == "load" && first_load) {
      first_load = false;
      g_timeout_add(1000, start_script, &run);
    }
    return dispatch(call);
  };
  return start_program(false, hooks);
}

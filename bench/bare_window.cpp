// The yardstick for start-up and memory: a bare GTK window of the same size with a WebKitGTK
// view showing a static page, whose one inline script calls a script message handler with
// reply. It takes the rendering path the program would take on this machine, prints the same
// line as the program's probe once that call is answered, and ends when its standard input
// closes. Built with BARE_WINDOW_DOT (bench/bare_window_dot), the page also holds one dot of
// 3 px whose opacity a timer changes 8 times a second: what a single tiny paced move costs
// this WebKit on this rendering path, whatever the page around it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/rendering_path.h"
#include "probe_support.h"

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bare</title></head>"
    "<body style=\"margin:0;background:#10111a;color:#eee;font-family:sans-serif\">"
    "<h1>A static page</h1><p>Nothing but text.</p>"
#ifdef BARE_WINDOW_DOT
    "<div id=\"dot\" style=\"position:absolute;left:640px;top:120px;width:3px;height:3px;border-radius:50%;"
    "background:#fff\"></div>"
    "<script>let n=0;setInterval(()=>{dot.style.opacity=++n%2?'0.3':'0.9'},125)</script>"
#endif
    "<script>window.webkit.messageHandlers.probe.postMessage('ready')</script></body></html>";

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "{\"ok\":null}");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  static bool first = true;
  if (first) mirabont::bench::report_first_answer();
  first = false;
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  mirabont::platform::apply_rendering_path();
  if (!gtk_init_check(&argc, &argv)) return 101;
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, "Bare");
  gtk_window_set_default_size(window, 1320, 860);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::probe", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "probe", nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, "about:blank");
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);

  mirabont::bench::quit_on_stdin_end([] { gtk_main_quit(); });
  gtk_main();
  return 0;
}

/*
 * Puts one GTK window around a WebKit view and carries traffic between the page and the program.
 * `Shell::build` readies GTK, then `run` creates the window, calls setup and enters the main loop.
 * The page's files are answered by `serve`, and its calls pass through `on_message` to
 * `handle_command`, whose answer goes back as text on the main thread. Events for the page leave
 * through `send_channel`. When the web process ends, `recovery_` chooses between loading the page
 * again and swapping the view for a native message, and `page_lost_` records which of the two the
 * window holds.
 */
#include "platform/gtk_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "config/asset_server.h"
#include "platform/main_thread.h"
#include "platform/rendering_path.h"
#include "platform/web_process_recovery.h"

namespace mirabont::platform {
namespace {

// The signal name in `create_window` spells this word out again after "::", and the two must match
// or no message reaches `on_message`.
constexpr const char* kHandlerName = "mirabont";

// The object is both the shell that runs and the handle given to setup. GTK callbacks and posted
// closures hold it as a bare pointer, so it must outlive them.
class GtkShell final : public Shell, public AppHandle {
 public:
  explicit GtkShell(const config::AppContext& context) : context_(context) {}

  int run(ShellPieces pieces) override {
    pieces_ = std::move(pieces);
    create_window();
    std::string error = pieces_.setup(*this);
    if (!error.empty()) {
      std::fprintf(stderr, "Mirabont setup failed: %s\n", error.c_str());
      return 101;
    }
    // An exit requested during setup skips the loop: `request_exit(3)` there makes `run` return 3
    // without entering `gtk_main`.
    if (!exit_requested_) gtk_main();
    return exit_code_;
  }

  // The code is kept at once, so that it holds however the loop ends afterwards.
  void request_exit(int code) override {
    exit_code_ = code;
    exit_requested_ = true;
    // The quit is posted because GTK may only be called on its own thread. The level check is
    // there because `gtk_main_quit` is an error when no loop runs.
    post_to_main([] {
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  // The message is dumped twice: once to JSON text, then to a string literal holding that text, so
  // {"a":1} reaches the page as a string it has to parse. The && in the script drops the message
  // quietly while the page has not defined its receiver.
  void send_channel(const std::string& channel, const Json& message) override {
    // Both parts are JSON texts, so the script needs no further escaping.
    std::string script = "window.__mirabontChannel&&window.__mirabontChannel(" + Json(channel).dump() + "," +
                         Json(message.dump()).dump() + ")";
    // The view and the flag are read when the closure runs, not when it is posted, so a message
    // overtaken by the window's closing or a lost page is dropped.
    post_to_main([this, script] {
      if (web_view_ && !page_lost_)
        webkit_web_view_evaluate_javascript(web_view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
    });
  }

 private:
  // The scheme and the message handler are registered before the view loads, because the first
  // page request already needs `serve`.
  void create_window() {
    const auto& spec = context_.window;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, spec.title.c_str());
    gtk_window_set_default_size(window_, spec.width, spec.height);
    GdkGeometry hints{};
    hints.min_width = spec.min_width;
    hints.min_height = spec.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window_, spec.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    gtk_window_set_resizable(window_, spec.resizable);
    gtk_window_set_decorated(window_, spec.decorations);
    gtk_window_set_deletable(window_, spec.closable);
    gtk_window_set_role(window_, spec.label.c_str());
    // The pixbuf wraps the context's bytes without copying them: 32 rows of 32 * 4 = 128 bytes,
    // 4096 in all. The null free function leaves them owned by the context, so they must stay in
    // place as long as the icon is used.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(context_.window_icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32,
                                               32 * 4, nullptr, nullptr);
    gtk_window_set_icon(window_, icon);
    g_object_unref(icon);
    // Destroying the window destroys the view inside it, so the pointer is cleared for the checks
    // in `send_channel`, `show_page_lost` and `restore_page`. Closing the window also ends the
    // loop, with exit code 0 unless another was requested.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<GtkShell*>(self)->web_view_ = nullptr;
                       if (gtk_main_level() > 0) gtk_main_quit();
                     }),
                     this);

    WebKitWebContext* web_context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(web_context, kPageScheme, serve, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Connected before the handler is registered, so that no message can arrive without a
    // listener.
    g_signal_connect(content, "script-message-with-reply-received::mirabont", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);

    web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                             "user-content-manager", content, nullptr));
    // The view holds its own reference to the content manager by now.
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
#ifndef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    g_signal_connect(web_view_, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    // Needs both the window and the view, and comes before anything is shown.
    paint_background();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
    load_page();
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
  }

  // The window and the view start in the page's own floor colour, so that no light frame of
  // GTK's theme or of an empty view shows before the page's first paint.
  void paint_background() {
    GdkRGBA colour;
    // A colour that does not parse leaves the default look, and its text never gets into the CSS
    // rule below.
    if (!gdk_rgba_parse(&colour, context_.window.background.c_str())) return;
    webkit_web_view_set_background_color(web_view_, &colour);
    GtkCssProvider* css = gtk_css_provider_new();
    std::string rule = "window { background-color: " + context_.window.background + "; }";
    if (gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr))
      gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }

  // On a window painted in software the page paces its endless animations (every changed
  // frame is painted on the processor there); the query tells it so.
  void load_page() {
    std::string page = std::string(kPageOrigin) + "/" + context_.window.page;
    if (paints_in_software()) page += "?paint=software";
    webkit_web_view_load_uri(web_view_, page.c_str());
  }

  // The page boots again from `load`; every commit is already saved.
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    // An end the program itself asked for is no failure and does not count towards recovery.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "went over its memory limit" : "crashed";
    if (self->recovery_.on_process_ended(WebProcessRecovery::Clock::now()) == WebProcessRecovery::Step::reload) {
      std::fprintf(stderr, "Mirabont: the page's web process %s; reloading the page\n", why);
      // The view outlives its web process, so loading into the same view starts a new one.
      self->load_page();
      return;
    }
    std::fprintf(stderr, "Mirabont: the page's web process %s again right after a reload; showing a message instead\n",
                 why);
    self->show_page_lost();
  }

  // A plain native message in place of a view that would stay frozen on its last frame.
  void show_page_lost() {
    // A second call must do nothing, since it would take another reference to the view that
    // `restore_page` gives back only once.
    if (page_lost_ || !window_ || !web_view_) return;
    page_lost_ = true;
    if (!lost_box_) {
      lost_box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
      // Turns the floating reference into one the shell owns, so the box survives its removal from
      // the window and is built only once.
      g_object_ref_sink(lost_box_);
      gtk_widget_set_halign(lost_box_, GTK_ALIGN_CENTER);
      gtk_widget_set_valign(lost_box_, GTK_ALIGN_CENTER);
      GtkWidget* heading = gtk_label_new(nullptr);
      gtk_label_set_markup(GTK_LABEL(heading),
                           "<span size=\"x-large\" weight=\"bold\">Mirabont stopped drawing its window</span>");
      GtkWidget* body = gtk_label_new(
          "The part of Mirabont that draws the planner stopped again just after it was restarted.\n"
          "Everything you saved is kept. Reload to try again, or quit Mirabont and open it again.");
      gtk_label_set_justify(GTK_LABEL(body), GTK_JUSTIFY_CENTER);
      gtk_label_set_line_wrap(GTK_LABEL(body), TRUE);
      GtkWidget* reload = gtk_button_new_with_mnemonic("_Reload");
      gtk_widget_set_halign(reload, GTK_ALIGN_CENTER);
      g_signal_connect(reload, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                         static_cast<GtkShell*>(self)->restore_page();
                       }),
                       this);
      gtk_box_pack_start(GTK_BOX(lost_box_), heading, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(lost_box_), body, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(lost_box_), reload, FALSE, FALSE, 0);
      lost_button_ = reload;
    }
    // The view is kept for a reload the user asks for.
    g_object_ref(web_view_);
    // A GTK window holds a single child, so the view has to leave before the box goes in. Removal
    // drops the window's reference, which without the extra one above would be the last.
    gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
    gtk_container_add(GTK_CONTAINER(window_), lost_box_);
    gtk_widget_show_all(lost_box_);
    gtk_widget_grab_focus(lost_button_);
  }

  void restore_page() {
    if (!page_lost_ || !window_ || !web_view_) return;
    page_lost_ = false;
    gtk_container_remove(GTK_CONTAINER(window_), lost_box_);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
    // Gives back the reference taken in `show_page_lost`, only after the window holds the view
    // again.
    g_object_unref(web_view_);
    gtk_widget_show_all(GTK_WIDGET(web_view_));
    std::fprintf(stderr, "Mirabont: reloading the page as asked\n");
    // The recovery state hears of the user's reload before the load starts, so a new failure is
    // judged with it in mind.
    recovery_.on_user_reload(WebProcessRecovery::Clock::now());
    load_page();
  }

  // The page stays on its own origin: a dropped file or a link never replaces it.
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      std::string prefix = std::string(kPageOrigin) + "/";
      if (uri && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0) webkit_policy_decision_use(decision);
      else webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Other decisions, such as those on responses, are left to WebKit's default; TRUE above means
    // the decision was made here.
    return FALSE;
  }

  static void serve(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // Only the page's own origin is served.
    std::string origin_prefix = std::string(kPageOrigin) + "/";
    if (!uri || std::strncmp(uri, origin_prefix.c_str(), origin_prefix.size()) != 0) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    std::string path(uri + std::strlen(kPageOrigin));
    path = path.substr(0, path.find_first_of("?#"));
    std::optional<config::ServedAsset> served;
    // An exception must not unwind through WebKit's C frames, so a failure here becomes the same
    // "not found" as a missing asset.
    try {
      served = config::serve_asset(self->context_, path, config::fresh_nonce());
    } catch (const std::exception&) {
      served.reset();
    }
    if (!served) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto size = static_cast<gint64>(served->body.size());
    // Copies the body, because WebKit may read the stream after this function has returned and
    // `served` is gone. Each wrapper below takes its own reference, so the local one is dropped at
    // once.
    GBytes* bytes = g_bytes_new(served->body.data(), served->body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!served->csp.empty()) soup_message_headers_append(headers, "Content-Security-Policy", served->csp.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kPageOrigin);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }

  // The answer is written out once, on the answering thread; only its text travels.
  static std::string reply_text(bool ok, const std::string& value_text) {
    std::string reply;
    reply.reserve(value_text.size() + 8);
    reply.append(ok ? "{\"ok\":" : "{\"err\":").append(value_text).push_back('}');
    return reply;
  }

  // The page receives a string, not an object, and parses it itself. Runs on the main thread,
  // where the reply and the script context belong.
  static void on_message_reply(WebKitScriptMessageReply* reply, JSCContext* js, const std::string& text) {
    JSCValue* answer = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    // Any message shows that the page's scripts run, even one rejected below.
    self->recovery_.on_page_call();
    // The answer may come long after this handler returns, so the reply and the script context are
    // kept alive until `finish` releases them. Each run of `finish` gives back one reference of
    // each, so it must run once per message.
    webkit_script_message_reply_ref(reply);
    JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    auto deliver = [reply, js](bool ok, std::string&& value_text) {
      auto finish = [reply, js, text = reply_text(ok, value_text)] {
        on_message_reply(reply, js, text);
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
      };
      // The thread that owns the default main context can answer on the spot; an answer from any
      // other thread is posted to the main one.
      if (g_main_context_is_owner(g_main_context_default())) finish();
      else post_to_main(std::move(finish));
    };
    BridgeCall call;
    call.answer = Answer::sending_text(deliver);
    if (!jsc_value_is_string(message)) {
      call.answer->reject(malformed_message_rejection());
      return TRUE;
    }
    // The call reads its arguments from the text while the command runs (a task command's
    // before it leaves), so the text goes only after the dispatch.
    char* text = jsc_value_to_string(message);
    // The command runs only if the message could be read, and the "not found" rejection is for a
    // message that was read but not taken.
    if (read_bridge_message(text, call) && !self->pieces_.handle_command(call))
      call.answer->reject(not_found_rejection(call.name));
    // Emptied before the free, so that the call keeps no argument pointing into freed text.
    call = {};
    g_free(text);
    return TRUE;
  }

  // Held by reference, so the context must outlive the shell; `serve` reads it on each request.
  const config::AppContext& context_;
  ShellPieces pieces_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  WebProcessRecovery recovery_;
  bool page_lost_ = false;  // the native message stands in for the view
  // Null until the page is first lost; the box is then owned here, while the button belongs to the
  // box.
  GtkWidget* lost_box_ = nullptr;
  GtkWidget* lost_button_ = nullptr;
  // Atomic because `request_exit` may be called off the main thread. The code is stored before the
  // flag, so whoever sees the flag set also sees the code.
  std::atomic<int> exit_code_{0};
  std::atomic<bool> exit_requested_{false};
};

}  // namespace

std::unique_ptr<Shell> Shell::build(const config::AppContext& context, std::string& error) {
  // WebKit reads its rendering variables once, when it starts.
  apply_rendering_path();
  // Unlike `gtk_init`, this returns on failure instead of ending the process, so the caller can
  // report the error.
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "cannot open the display";
    return nullptr;
  }
  return std::make_unique<GtkShell>(context);
}

}  // namespace mirabont::platform

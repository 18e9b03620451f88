#include "platform/main_thread.h"

#include <glib.h>

namespace mirabont::platform {

// Always queued on the default context, never run by the calling thread: g_main_context_invoke
// would run the work on the caller when no loop holds the context at that moment (before the
// loop starts, for instance), which is exactly the thread the work must not run on.
void post_to_main(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace mirabont::platform

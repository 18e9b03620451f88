// The real program (its start-up, shell, setup and dispatcher, on the user's folders) with one
// addition for end-to-end tests: a second after the page's first `load` was answered, a script
// read from a file runs in the page as the body of an async function. What it returns is
// printed on standard output and the program ends with 0, or with 1 when the script failed.
//
// page-script SCRIPT_FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "main/run_app.h"
#include "run_in_page.h"

using namespace mirabont;

namespace {

struct Run {
  std::string script;
  platform::AppHandle* app = nullptr;
};

gboolean start_script(gpointer data) {
  auto* run = static_cast<Run*>(data);
  harness::run_in_page("page-script", run->script, nullptr, [run](std::optional<std::string> text) {
    if (!text) return run->app->request_exit(1);
    std::printf("%s\n", text->c_str());
    std::fflush(stdout);
    run->app->request_exit(0);
  });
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

  StartHooks hooks;
  hooks.after_setup = [](platform::AppHandle& app) { run.app = &app; };
  hooks.on_call = harness::after_first_load(1000, start_script, &run);
  return start_program(false, hooks);
}

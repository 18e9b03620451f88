#pragma once
// Drives the bridge console one command at a time: each `ask` writes a line and collects the
// output lines up to the answer with the same id (channel lines included).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabont::testing {

class ConsoleSession {
 public:
  // `argv` is run as given (e.g. through /usr/bin/env to change the environment).
  explicit ConsoleSession(const std::vector<std::string>& argv);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  nlohmann::json ask(const nlohmann::json& command);  // the answer line
  std::vector<std::string> lines;                     // every line printed so far
  int finish();                                       // closes the input, waits, the exit code

 private:
  int pid_ = -1, in_ = -1, out_ = -1;
  std::string pending_;
};

}  // namespace mirabont::testing

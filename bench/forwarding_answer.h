#pragma once
// For the probes built on the program's start-up: an answer that hands what it is given on to
// the call's real answer as it came (text stays text), then lets the probe note the moment.
#include <functional>
#include <memory>

#include "codecs/strict_json.h"
#include "platform/bridge.h"

namespace mirabont::bench {

inline std::shared_ptr<platform::Answer> forwarding(std::shared_ptr<platform::Answer> real,
                                                   std::function<void()> after) {
  return platform::Answer::sending_text([real, after](bool ok, std::string&& text) {
    if (ok) real->resolve_text(std::move(text));
    else real->reject(read_json(text).value);
    after();
  });
}

}  // namespace mirabont::bench

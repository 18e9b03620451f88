#pragma once
// The background half of signing out: tells the backend with the old token and ignores
// whatever happens. The local sign-out never depends on it.
#include <memory>
#include <string>

#include "platform/http_client.h"

namespace mirabont {

// POSTs {} to base URL + "/logout" and returns once the answer's head arrived or the request
// failed; the body is never read.
void logout_backend(const std::shared_ptr<platform::HttpClient>& client, const std::string& backend_base_url,
                    const std::string& token);

}  // namespace mirabont

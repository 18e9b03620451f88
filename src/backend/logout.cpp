/*
 * Sends one bearer-authorised POST and drops its result; `run_request` spawns it as a blocking
 * task after clearing the local session, with its own copy of the old token.
 */
#include "backend/logout.h"

namespace mirabont {

void logout_backend(const std::shared_ptr<platform::HttpClient>& client, const std::string& backend_base_url,
                    const std::string& token) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = backend_base_url + "/logout";
  request.headers = {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}};
  request.body = "{}";
  request.on_head = [](const platform::HttpResponse&) { return false; };
  (void)client->perform(request);
}

}  // namespace mirabont

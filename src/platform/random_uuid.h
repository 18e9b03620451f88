#pragma once
// Version 4 UUIDs from the system's cryptographic random source, lowercase 8-4-4-4-12.
#include <string>

namespace mirabont::platform {

std::string random_uuid_v4();

}  // namespace mirabont::platform

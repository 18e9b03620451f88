#pragma once
#include <span>
#include <string_view>

namespace mirabont {

// True when any argument, the program's own path included, is exactly "--smoke-test".
bool smoke_flag(std::span<const char* const> args);

// The process entry: answers the exit code.
int run_app(int argc, char** argv);

}  // namespace mirabont

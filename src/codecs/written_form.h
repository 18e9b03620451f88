#pragma once
// A recogniser of the program's own JSON text, for check_json_text (strict_json.h): one pass
// over the bytes, eight at a time through long strings, with no tree and no copies, so that a
// stored workspace of hundreds of megabytes is checked at memory speed.
#include <string_view>

namespace mirabont {

// True exactly when the text is what write_json makes of some value nested at most
// kMaxJsonDepth deep: compact, every object's members once and in ascending byte order of
// their names, strings as well-formed UTF-8 with only the writer's escapes, numbers as the
// writer prints them. Such a text is valid JSON; any other text answers false.
bool is_written_form(std::string_view text);

}  // namespace mirabont

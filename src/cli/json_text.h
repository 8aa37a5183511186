#pragma once
#include <string>
#include <string_view>

namespace pw {

// `text` as a JSON string literal, quotes included: quote, backslash and control characters
// escaped; valid UTF-8 kept as it is; a byte that is not part of valid UTF-8 taken as the Latin-1
// character of that value, so the output is always valid JSON and no byte is lost.
std::string JsonString(std::string_view text);

}  // namespace pw

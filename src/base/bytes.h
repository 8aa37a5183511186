#pragma once
#include <cstdint>
#include <vector>

namespace pw {

using Bytes = std::vector<std::uint8_t>;

}  // namespace pw

#pragma once
#include <string>

#include "base/result.h"

namespace pw {

// Why an operation failed, or "" when it went through: a check against "" shows the reason it got.
template <class T>
std::string ReasonOf(const Result<T>& r) {
    return r ? std::string() : r.error();
}

}  // namespace pw

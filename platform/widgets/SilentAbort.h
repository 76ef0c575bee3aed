#pragma once
// The silent abort: raised to cut a sequence of steps short right after its
// own message was shown (or when nothing is to be said). Whoever reports
// errors to the operator shows nothing for it.

#include <exception>

namespace sono {

class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace sono

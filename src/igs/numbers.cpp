#include "igs/numbers.hpp"

#include <cstdlib>

namespace tavrin {

// strtod reads exactly as "%lf" does in the C locale.
bool scan_double(const char* text, double& value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text) return false;
  value = v;
  return true;
}

}  // namespace tavrin

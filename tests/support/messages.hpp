#pragma once

#include <string>

namespace tavrin::test {

// The diagnostic line the program writes for `text`, spelled out here so that
// a test does not take it from the code under test.
inline std::string msg(const std::string& text) {
  return "**//** error **//** " + text + "\n";
}

}  // namespace tavrin::test

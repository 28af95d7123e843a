#pragma once

#include <string>

namespace tavrin::test {

// What begins every diagnostic line the program writes, spelled out here so
// that a test does not take it from the code under test.
inline const std::string kMessagePrefix = "**//** error **//** ";

// The diagnostic line the program writes for `text`.
inline std::string msg(const std::string& text) {
  return kMessagePrefix + text + "\n";
}

}  // namespace tavrin::test

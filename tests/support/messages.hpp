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

// The closing line of a conversion that ran to its end.
inline const std::string kNormalEnd = "Normal End******\n";

// The two name lines a conversion writes on standard output.
inline std::string names(const std::string& in, const std::string& out) {
  return "Input File : " + in + "\nOutput File: " + out + "\n";
}

}  // namespace tavrin::test

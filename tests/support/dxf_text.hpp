#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/lines.hpp"

namespace tavrin::test {

// DXF text from readable lines: each line gets the CR LF the files carry.
inline std::string crlf(const std::vector<std::string>& lines) {
  return join(lines, "\r\n");
}

// The group pairs of a DXF text, in order: code line and value line, line
// ends removed. Lets a test compare records without restating the layout.
inline std::vector<std::pair<std::string, std::string>> groups(const std::string& dxf) {
  const std::vector<std::string> lines = split(dxf, "\r\n");
  std::vector<std::pair<std::string, std::string>> g;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) g.emplace_back(lines[i], lines[i + 1]);
  return g;
}

// The text of the ENTITIES section: from the first record after
// "  2\r\nENTITIES\r\n" up to (not including) its ENDSEC.
inline std::string entities(const std::string& dxf) {
  const std::string open = "  2\r\nENTITIES\r\n";
  const size_t a = dxf.find(open);
  if (a == std::string::npos) return {};
  const size_t b = dxf.rfind("  0\r\nENDSEC\r\n");
  if (b == std::string::npos || b < a) return dxf.substr(a + open.size());
  return dxf.substr(a + open.size(), b - a - open.size());
}

}  // namespace tavrin::test

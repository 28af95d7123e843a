#pragma once

#include <string>
#include <vector>

namespace tavrin::test {

// The pieces of `text` between separators, separators removed; a last piece
// without a separator after it is kept, and there is no empty piece after a
// final separator: split("a\nb\n", "\n") and split("a\nb", "\n") are both
// {"a", "b"}.
inline std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(separator, at);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(at, end - at));
    at = end + separator.size();
  }
  return pieces;
}

// The pieces, each followed by `terminator`.
inline std::string join(const std::vector<std::string>& pieces,
                        const std::string& terminator = "\n") {
  std::string s;
  for (const std::string& p : pieces) s += p + terminator;
  return s;
}

// How many times `what` stands in `text`, overlapping ones included.
inline size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace tavrin::test

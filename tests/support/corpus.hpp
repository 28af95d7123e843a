#pragma once

#include <filesystem>
#include <string>

namespace tavrin::test {

// The folder of the public IGES corpus the build was configured with
// (TAVRIN_CORPUS_DIR); empty when the build has none.
inline std::filesystem::path corpus_dir() {
  return TAVRIN_CORPUS_DIR;
}

// Whether the build has a corpus. A test that needs one begins with
//   if (!have_corpus()) GTEST_SKIP() << kNoCorpus;
// A configured corpus that lacks a drawing a test names is a failure, not a skip.
inline bool have_corpus() {
  return !corpus_dir().empty();
}

inline const char* const kNoCorpus =
    "no public corpus of IGES drawings (configure with -DTAVRIN_CORPUS_DIR=folder)";

}  // namespace tavrin::test

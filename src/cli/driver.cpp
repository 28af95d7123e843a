#include "cli/driver.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include "cli/input_file.hpp"
#include "convert/document.hpp"
#include "dxf/output_sink.hpp"
#include "igs/iges_file.hpp"

namespace tavrin {

namespace {

// Compares two names ignoring the case of ASCII letters only, whatever the
// locale says about other bytes.
bool same_ignoring_ascii_case(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return a[i] == '\0' && i == b.size();
}

}  // namespace

std::string find_input(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) return name;
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return name;
  std::string found;
  int matches = 0;
  while (const dirent* e = ::readdir(d)) {
    if (same_ignoring_ascii_case(e->d_name, base)) {
      found = e->d_name;
      ++matches;
    }
  }
  ::closedir(d);
  if (matches != 1) return name;
  return slash == std::string::npos ? found : dir + found;
}

void tavrin(const std::string& InFileName, const std::string& OutFileName, const Options& opt,
            const Diagnostics& diag) {
  IgesFile igs(diag);
  InputFile input;
  if (!input.open(find_input(InFileName), igs)) Diagnostics::errabort("Cannnot open inputput-file");
  struct stat st {};
  if (opt.freplac == 0 && ::lstat(OutFileName.c_str(), &st) == 0) {
    Diagnostics::errabort("File Exist! Cannot overwrite");
  }
  if (input.is_named_by(OutFileName)) Diagnostics::errabort("Output-file is Input-file");
  FileSink sink;
  if (!sink.open(OutFileName)) Diagnostics::errabort("Cannnot open output-file");
  try {
    convert_document(igs, sink, opt, diag);
  } catch (const FatalError&) {
    sink.close_quietly();
    throw;
  }
  igs.close();
  sink.close();
}

}  // namespace tavrin

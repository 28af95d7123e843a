// The case-blind lookup of the input file.

#include "cli/driver.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.hpp"

namespace tavrin::test {
namespace {

TEST(FindInput, DosNamesIgnoreAsciiCase) {
  TempDir dir;
  write_file(dir / "part.igs", "x");
  write_file(dir / "Twice.IGS", "x");
  write_file(dir / "twice.igs", "x");
  write_file(dir / "\xc4.IGS", "x");
  const std::string d = dir.path().string() + "/";
  struct Case {
    std::string name;
    std::string opened;
  };
  const Case cases[] = {
      {d + "part.igs", d + "part.igs"},    // exists as typed
      {d + "PART.IGS", d + "part.igs"},    // one match ignoring case
      {d + "Part.Igs", d + "part.igs"},    //
      {d + "TWICE.IGS", d + "TWICE.IGS"},  // two matches: none chosen
      {d + "other.igs", d + "other.igs"},  // no match
      {d + "\xe4.igs", d + "\xe4.igs"},    // only ASCII letters fold
      {d + "nodir/PART.IGS", d + "nodir/PART.IGS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_input(c.name), c.opened);
  }
}

}  // namespace
}  // namespace tavrin::test

// Input and output names derived from the typed name, -O and -N.

#include "cli/names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

// Each row goes through derive_names() once, and both resulting names are compared. The comparison
// is exact, so the letter case of the typed name has to survive: "./part.igs" gives "./part.DXF".
TEST(DeriveNames, Examples) {
  struct Case {
    const char* in;
    // A separator is added unless the path already ends in one or in ':', so "D:" gives
    // "D:PART.DXF". The added one is '\' if the path holds a '\' anywhere, otherwise '/'.
    const char* out_path;  // -O
    // Replaces the base name but not the directory: "C:\CAD\PART" with "NEW" gives
    // "C:\CAD\NEW.DXF".
    const char* out_name;  // -N
    // ".IGS" is added when the last part of the name has no '.'. A dot in a directory does not
    // count, so "dir.v2/part" becomes "dir.v2/part.IGS", while "sub/part.v2" stays as typed.
    const char* in_file;
    // Without -N the base name is cut at its first '.', not its last: "PART.V2.IGS" gives
    // "PART.DXF".
    const char* out_file;
  };
  const Case cases[] = {
      {"PART", "", "", "PART.IGS", "PART.DXF"},
      {"C:\\CAD\\PART.IGES", "", "", "C:\\CAD\\PART.IGES", "C:\\CAD\\PART.DXF"},
      {"A:PART", "", "", "A:PART.IGS", "A:PART.DXF"},
      {"PART", "D:\\OUT", "", "PART.IGS", "D:\\OUT\\PART.DXF"},
      {"PART", "D:\\OUT\\", "", "PART.IGS", "D:\\OUT\\PART.DXF"},
      {"PART", "D:", "", "PART.IGS", "D:PART.DXF"},
      {"PART", "", "NEW", "PART.IGS", "NEW.DXF"},
      {"C:\\CAD\\PART", "", "NEW", "C:\\CAD\\PART.IGS", "C:\\CAD\\NEW.DXF"},
      {"C:\\CAD\\PART", "", "NEW.TXT", "C:\\CAD\\PART.IGS", "C:\\CAD\\NEW.TXT"},
      {"PART.IGS", "", "OUT", "PART.IGS", "OUT.DXF"},
      {"PART.V2.IGS", "", "", "PART.V2.IGS", "PART.DXF"},
      {"DIR.X\\PART", "", "", "DIR.X\\PART.IGS", "DIR.X\\PART.DXF"},
      {"A:\\X:Y\\PART", "", "", "A:\\X:Y\\PART.IGS", "A:\\X:Y\\PART.DXF"},
      {"\x95\\PART", "", "", "\x95\\PART.IGS", "\x95\\PART.DXF"},  // 表 ends in 0x5C
      // '/' separates directories here too; a path without '\' gets '/'.
      {"./part.igs", "", "", "./part.igs", "./part.DXF"},
      {"dir.v2/part", "", "", "dir.v2/part.IGS", "dir.v2/part.DXF"},
      {"PART", "out", "", "PART.IGS", "out/PART.DXF"},
      {"PART", "out/", "", "PART.IGS", "out/PART.DXF"},
      {"PART", "a\\b", "", "PART.IGS", "a\\b\\PART.DXF"},
      {"PART", "a/b\\c", "", "PART.IGS", "a/b\\c\\PART.DXF"},
      {"x/PART", "out", "NEW", "x/PART.IGS", "out/NEW.DXF"},
      {"sub/part.v2", "", "", "sub/part.v2", "sub/part.DXF"},
      // A '.' anywhere in -N keeps the name as given.
      {"PART", "", "sub.d/new", "PART.IGS", "sub.d/new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " -O" + c.out_path + " -N" + c.out_name);
    const FileNames n = derive_names(c.in, c.out_path, c.out_name);
    EXPECT_EQ(n.InFileName, c.in_file);
    EXPECT_EQ(n.OutFileName, c.out_file);
  }
}

// Directory, slash and base name make 150 + 1 + 120 = 271 bytes, or 275 with the extension. A
// fixed buffer of 256 bytes would cut them.
TEST(DeriveNames, LongNamesAreKeptWhole) {
  const std::string dir(150, 'd');
  const std::string base(120, 'b');
  const FileNames n = derive_names(dir + "/" + base, "", "");
  EXPECT_EQ(n.InFileName, dir + "/" + base + ".IGS");
  EXPECT_EQ(n.OutFileName, dir + "/" + base + ".DXF");
}

}  // namespace
}  // namespace tavrin

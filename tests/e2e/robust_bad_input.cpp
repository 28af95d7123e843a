// Damaged input of every kind the converter meets: broken record layout,
// pointers into nowhere, absurd counts and numbers, non-ASCII bytes. Each
// case ends the way its comment reasons out, never with a crash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/texts.hpp"
#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/iges_builder.hpp"
#include "support/lines.hpp"
#include "support/messages.hpp"
#include "support/run_program.hpp"

namespace tavrin::test {
namespace {

std::string one_line() {
  IgesBuilder b;
  b.add(110, "110,0.,0.,0.,10.,5.,0.;", 5);
  b.add(110, "110,1.,1.,0.,2.,2.,0.;", 6);
  return b.str();
}

// The records of a file that ends every record with a line feed.
std::vector<std::string> records(const std::string& text) {
  return split(text, "\n");
}

// The index of the first record with section letter `letter`.
size_t first_of(const std::vector<std::string>& recs, char letter) {
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i][72] == letter) return i;
  }
  return recs.size();
}

struct Outcome {
  const char* what;
  std::string input;
  std::string messages;  // every diagnostic line, the fatal one last
  bool fatal;
};

TEST(RobustBadInput, RecordLayout) {
  std::vector<std::string> recs = records(one_line());

  std::vector<std::string> long83 = recs;
  for (std::string& r : long83) r += "123";

  std::vector<std::string> p_for_d = recs;
  p_for_d[first_of(recs, 'D')][72] = 'P';
  const std::vector<std::string> no_p(recs.begin(),
                                      recs.begin() + static_cast<long>(first_of(recs, 'P')));

  const Outcome cases[] = {
      {"empty file", "", msg("FILE is wrong format"), true},
      // Blank records: the first letter is neither S, G nor D.
      {"blanks", join(std::vector<std::string>(5, std::string(80, ' '))), msg("Wrong IGES-Format"),
       true},
      // The record length is measured after 80 characters: the 84th byte is
      // no line end, so records are taken as 80 bytes, and the second one
      // read is the tail "123\n" of the first, without a letter.
      {"83 columns", join(long83), msg("Wrong IGES-Format"), true},
      {"P record where the first D record belongs", join(p_for_d), msg("Wrong IGES-Format"), true},
      // Records of other letters before the Parameter section are passed over;
      // without any 'P' record the first entity cannot be read.
      {"no parameter section", join(no_p), msg("Not Exist Parmeter Section in Input-file"), true},
      // Every byte with its high bit set: no line ends, and the first
      // record's letter is not 'S'.
      {"high bit everywhere",
       [&] {
         std::string s = join(recs);
         for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
         return s;
       }(),
       msg("Wrong IGES-Format"), true},
  };
  for (const Outcome& k : cases) {
    SCOPED_TRACE(k.what);
    const Conversion c = convert_string(k.input);
    EXPECT_EQ(c.fatal, k.fatal);
    EXPECT_EQ(c.messages, k.messages);
  }
}

TEST(RobustBadInput, RecordLengthsThatStillLineUp) {
  const std::vector<std::string> recs = records(one_line());
  const Conversion normal = convert_string(join(recs));
  ASSERT_FALSE(normal.fatal);
  ASSERT_EQ(count(entities(normal.dxf), "LINE\r\n"), 2u);

  // Records of 79 characters and a line feed are 80 bytes each: measured as
  // packed 80-byte records they line up, and every field the program reads
  // (columns 1-73) is where it belongs. The drawing converts unchanged.
  std::vector<std::string> short79 = recs;
  for (std::string& r : short79) r.erase(73, 1);
  const Conversion c79 = convert_string(join(short79));
  EXPECT_FALSE(c79.fatal);
  EXPECT_EQ(c79.messages, "");
  EXPECT_EQ(c79.dxf, normal.dxf);

  // A first record ending in CR LF sets the length to 82 for records of 81
  // bytes: the Directory section is then placed one byte early, on the line
  // feed before it, which reads as no entry at all. The drawing is empty.
  std::string mixed =
      recs[0] + "\r\n" + join(std::vector<std::string>(recs.begin() + 1, recs.end()));
  const Conversion cm = convert_string(mixed);
  EXPECT_FALSE(cm.fatal);
  EXPECT_EQ(cm.messages, "");
  EXPECT_EQ(entities(cm.dxf), "");

  // A 'P' letter on the second entry's first record ends the directory
  // there, and as the first 'P' record of the file it is taken for the start
  // of the Parameter section: the first entry reads its data from there, a
  // directory record whose first field is not its type.
  std::vector<std::string> early = recs;
  early[first_of(recs, 'D') + 2][72] = 'P';
  const Conversion ce = convert_string(join(early));
  EXPECT_FALSE(ce.fatal);
  EXPECT_EQ(ce.messages, msg("TYPE not wrong"));
  EXPECT_EQ(count(entities(ce.dxf), "LINE\r\n"), 1u);
}

// A composite curve naming one child pointer, and a line it may reach.
std::string composite_with(const std::string& pointer) {
  IgesBuilder b;
  b.add(102, "102,1," + pointer + ";");
  IgesBuilder::Entity line;
  line.type = 110;
  line.params = "110,0.,0.,0.,1.,0.,0.;";
  line.status = "00010000";
  b.add(line);
  return b.str();
}

TEST(RobustBadInput, ChildPointers) {
  const Outcome cases[] = {
      {"the line", composite_with("3"), "", false},
      {"zero", composite_with("0"), "", false},
      {"even", composite_with("2"), msg("Directory-Data-Pointer is even"), true},
      {"negative", composite_with("-3"), msg("Directory-Data-Pointer is even"), true},
      {"past the directory", composite_with("999"), msg("wrong directory pointer"), false},
      {"largest 32-bit", composite_with("2147483647"), msg("wrong directory pointer"), false},
      // A larger value saturates to the largest 32-bit pointer.
      {"huge", composite_with("1.E12"), msg("wrong directory pointer"), false},
      {"huge negative", composite_with("-1.E12"), msg("Directory-Data-Pointer is even"), true},
  };
  for (const Outcome& k : cases) {
    SCOPED_TRACE(k.what);
    const Conversion c = convert_string(k.input);
    EXPECT_EQ(c.fatal, k.fatal);
    EXPECT_EQ(c.messages, k.messages);
    EXPECT_EQ(count(entities(c.dxf), "LINE\r\n"), k.input == composite_with("3") ? 1u : 0u);
  }
}

TEST(RobustBadInput, DirectoryFieldPointers) {
  auto line_with = [](int pdp, int tfm) {
    IgesBuilder::Entity e;
    e.type = 110;
    e.params = "110,0.,0.,0.,1.,0.,0.;";
    e.pdp = pdp;
    e.tfm = tfm;
    IgesBuilder b;
    b.add(e);
    return b.str();
  };
  const Outcome cases[] = {
      {"parameter pointer 0", line_with(0, 0), msg("Parameter Data Pointer is 0"), true},
      // Past the file the first record read is missing.
      {"parameter pointer past the file", line_with(99999, 0), msg("end of file"), true},
      // A matrix pointer into nowhere gives the identity and a message.
      {"matrix pointer past the directory", line_with(-1, 99999),
       msg("Wrong Directory Pointer(Transformation)"), false},
      {"matrix pointer even", line_with(-1, 4), msg("Directory-Data-Pointer is even"), true},
  };
  for (const Outcome& k : cases) {
    SCOPED_TRACE(k.what);
    const Conversion c = convert_string(k.input);
    EXPECT_EQ(c.fatal, k.fatal);
    EXPECT_EQ(c.messages, k.messages);
  }
}

TEST(RobustBadInput, ParameterText) {
  auto drawing = [](int type, const std::string& params, int plc = -1) {
    IgesBuilder::Entity e;
    e.type = type;
    e.params = params;
    e.plc = plc;
    IgesBuilder b;
    b.add(e);
    b.add(110, "110,0.,0.,0.,1.,0.,0.;");
    return b.str();
  };
  const Outcome cases[] = {
      {"80 number characters", drawing(110, "110," + std::string(80, '1') + ",0.;"),
       msg("Parameter Format error"), true},
      // The string's count runs past the entity's one record into the next
      // entity's: the record is read, then the count of records is spent.
      {"string past the entity", drawing(212, "212,1,5,10.,1.,1,0.,0.,0,0,0.,0.,0.,50HABC;", 1),
       msg("line over"), true},
      {"copious data of -32768 points", drawing(106, "106,1,-32768,0.,1.,1.,2.,2.;"),
       msg("wrong number point of copious data"), false},
      // 65537 keeps its low 16 bits: a composite curve of one constituent.
      {"count of 65537", drawing(102, "102,65537,3;"), "", false},
      {"composite of -32768", drawing(102, "102,-32768,3;"), "", false},
      {"leader of -1 segments", drawing(214, "214,-1,1.,1.,0.,0.,0.,1.,1.;"),
       msg("number of segments is wrong Type214"), false},
  };
  for (const Outcome& k : cases) {
    SCOPED_TRACE(k.what);
    const Conversion c = convert_string(k.input);
    EXPECT_EQ(c.fatal, k.fatal);
    EXPECT_EQ(c.messages, k.messages);
  }
}

TEST(RobustBadInput, LargestCountsReadZerosPastTheData) {
  // 32767 of everything with the data for one or two: what is missing reads
  // 0.0, so the work and the output stay proportional to the count.
  IgesBuilder b;
  b.add(106, "106,2,32767,1.,2.,3.,4.,5.,6.;");
  b.add(102, "102,32767;");
  b.add(212, "212,32767;");
  b.add(214, "214,32767,1.,1.,0.,0.,0.,1.,1.;");
  b.add(112, "112,3,2,3,32767;");
  const Conversion c = convert_string(b.str());
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, "");
  const std::string e = entities(c.dxf);
  // The copious data: 32767 vertices, from the third on at the origin; the
  // spline's segments are all still, which leaves only its end vertex.
  EXPECT_EQ(count(e, "VERTEX\r\n"), 32767u + 1u);
  EXPECT_NE(e.find(crlf({"VERTEX", " 10", "4.000000", " 20", "5.000000", " 30", "6.000000"})),
            std::string::npos);
  // The leader: a wedge of two lines, the first piece and 32766 pieces more.
  EXPECT_EQ(count(e, "  0\r\nLINE\r\n"), 2u + 32767u);
}

TEST(RobustBadInput, ExtremeNumbers) {
  IgesBuilder b;
  b.add(110, "110,-0.,-1E-320,0.,1.5D2,1E999,0.;");
  const Conversion c = convert_string(b.str());
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, "");
  const auto g = groups(entities(c.dxf));
  ASSERT_EQ(g.size(), 8u);
  // The view map sums r11 x + r12 y + r13 z + t1: -0 + 0 is 0, while a
  // denormal keeps its sign and prints as C's "%f" does, "-0.000000".
  EXPECT_EQ(g[2].second, "0.000000");
  EXPECT_EQ(g[3].second, "-0.000000");
  EXPECT_EQ(g[4].second, "0.000000");
  // 1E999 reads as infinity: y = 1 x inf stays infinite, while the zeros of
  // the view matrix times it make x and z not a number. Both print by name.
  EXPECT_TRUE(g[5].second == "nan" || g[5].second == "-nan") << g[5].second;
  EXPECT_EQ(g[6].second, "inf");
  EXPECT_TRUE(g[7].second == "nan" || g[7].second == "-nan") << g[7].second;
  // Not a number widens no extent; infinity does, and fits the header's width.
  EXPECT_NE(c.dxf.find(crlf({"$EXTMAX", " 10", "       0.000000", " 20", "            inf", " 30",
                             "       0.000000", "  9", "$EXTMIN", " 10", "       0.000000", " 20",
                             "      -0.000000"})),
            std::string::npos);
}

TEST(RobustBadInput, NotANumberEverywhere) {
  // A matrix with an infinite element makes 0 x inf, not a number, of every
  // coordinate; a spline whose coefficients are infinite makes every
  // deviation not a number, which never exceeds the tolerance.
  IgesBuilder b;
  const int matrix = b.add(124, "124,1E999,0.,0.,0.,0.,1E999,0.,0.,0.,0.,1E999,0.;");
  for (const char* params : {"110,0.,0.,0.,1.,0.,0.;", "100,0.,0.,0.,1.,0.,0.,1.;",
                             "212,1,1,1.,1.,1,0.,0.,0,0,0.,0.,0.,1HA;"}) {
    IgesBuilder::Entity e;
    e.type = std::stoi(params);
    e.params = params;
    e.tfm = matrix;
    b.add(e);
  }
  b.add(112,
        "112,3,2,3,1,0.,1.,1E999,1E999,0.,0.,1E999,1E999,0.,0.,0.,0.,0.,0.,"
        "0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.;");
  const Conversion c = convert_string(b.str());
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, "");
  const std::string e = entities(c.dxf);
  EXPECT_EQ(count(e, "  0\r\nLINE\r\n"), 1u + 4u);  // the line and the text frame
  EXPECT_EQ(count(e, "  0\r\nTEXT\r\n"), 1u);
  EXPECT_EQ(count(e, "  0\r\nPOLYLINE\r\n"), 2u);  // the arc seen askew, the spline
  // The header keeps its width: no extents value is a number wider than 15.
  EXPECT_EQ(c.dxf.compare(187, 12, "  0\r\nENDSEC\r\n", 12), 0);
}

TEST(RobustBadInput, MatricesOfZeros) {
  // Every point maps to the origin: an arc whose ends fall on its centre
  // draws nothing, everything else is drawn where the map puts it.
  IgesBuilder b;
  const int matrix = b.add(124, "124,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.;");
  for (const char* params :
       {"110,0.,0.,0.,1.,0.,0.;", "100,0.,0.,0.,1.,0.,0.,1.;",
        "112,3,2,3,1,0.,1.,0.,1.,0.,0.,0.,1.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.;"}) {
    IgesBuilder::Entity e;
    e.type = std::stoi(params);
    e.params = params;
    e.tfm = matrix;
    b.add(e);
  }
  Options zero_view;
  zero_view.viewpnt = Trans{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const Options& opt : {Options{}, zero_view}) {
    const Conversion c = convert_string(b.str(), opt);
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, "");
    const std::string e = entities(c.dxf);
    EXPECT_EQ(count(e, "  0\r\nLINE\r\n"), 1u);
    EXPECT_EQ(count(e, "  0\r\nARC\r\n") + count(e, "  0\r\nCIRCLE\r\n"), 0u);
    EXPECT_EQ(count(e, "  0\r\nPOLYLINE\r\n"), 1u);
  }
}

TEST(RobustBadInput, NonAsciiBytes) {
  // Bytes 0x80 to 0xFF in a note pass into the TEXT record as they are.
  std::string text;
  for (int c = 0x80; c <= 0xFF; ++c) text.push_back(static_cast<char>(c));
  IgesBuilder b;
  b.add(212, "212,1,128,10.,1.,1,0.,0.,0,0,0.,0.,0.,128H" + text + ";");
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    Options opt;
    opt.fjiscod = mode;
    const Conversion c = convert_string(b.str(), opt);
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, "");
    EXPECT_NE(c.dxf.find("  1\r\n" + text + "\r\n"), std::string::npos);
  }

  // Every blank of a drawing as the byte 0xA0: no field of the first entry
  // reads as a number, so its type is 0 and the directory ends there, each of
  // the two walks over it noting that the second record's type differs.
  std::string damaged = one_line();
  for (char& c : damaged) {
    if (c == ' ') c = static_cast<char>(0xA0);
  }
  const Conversion c = convert_string(damaged);
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages,
            msg("Entity Type Number do not match") + msg("Entity Type Number do not match"));
  EXPECT_EQ(entities(c.dxf), "");
}

TEST(RobustBadInput, ResponseFileOfOneLongToken) {
  // 1 MB of one token arrives in tokens of 256 bytes: the first is the input
  // name, and the second, after it, stops the run.
  TempDir dir;
  write_file(dir / "RESP", std::string(1 << 20, 'A'));
  const RunResult r = run_program(tavrin_exe(), {"@RESP"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, msg(text::kOptionsBeforeName));
}

}  // namespace
}  // namespace tavrin::test

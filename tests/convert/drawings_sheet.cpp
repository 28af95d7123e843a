// Drawings on their sheet: model entities through the views that show them
// (view matrix, scale, orientation angle, origin), annotation in drawing
// space, per-view attributes, sheets side by side, and the pointers of a
// drawing that lead nowhere.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "convert/document.hpp"
#include "convert/options.hpp"
#include "convert/tally.hpp"
#include "geom/trans.hpp"
#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

Options drawing_options() {
  Options opt;
  opt.drawing = true;
  return opt;
}

IgesBuilder::Entity entity(int type, std::string params, int view = 0) {
  IgesBuilder::Entity e;
  e.type = type;
  e.params = std::move(params);
  e.view = view;
  return e;
}

IgesBuilder::Entity with_form(IgesBuilder::Entity e, int form) {
  e.form = form;
  return e;
}

std::string line(double x1, double y1, double z1, double x2, double y2, double z2) {
  return "110," + f(x1) + "," + f(y1) + "," + f(z1) + "," + f(x2) + "," + f(y2) + "," + f(z2) + ";";
}

// Two views of one model on a drawing of form 1:
//   view 1: its matrix turns a quarter about z, (x, y, z) -> (-y, x, z);
//           scale 1, angle 0, origin (100, 0): sheet (100 - y, x, z).
//   view 2: no matrix, scale 0.5, angle 90 degrees, origin (200, 50):
//           sheet (200 - 0.5 y, 50 + 0.5 x, 0.5 z).
// Lines: A in view 1 only (its view field), B in both through a views-
// visible associativity, C in every view (view field 0), D in a view that
// no drawing holds, E in view 2 through a form 4 associativity that gives it
// line font 2 and colour 3 there; the annotation line F has view field 0 but
// is drawn in drawing space only.
struct TwoViews {
  std::string iges;
  int drawing = 0;
};

TwoViews two_views(const std::string& views_field = "", const std::string& annotation = "") {
  IgesBuilder b;
  const int turn = b.add(124, "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;");
  IgesBuilder::Entity v1 = entity(410, "410,1,1.,0,0,0,0,0,0;");
  v1.tfm = turn;
  const int view1 = b.add(v1);
  const int view2 = b.add(410, "410,2,0.5,0,0,0,0,0,0;");
  const int view3 = b.add(410, "410,3,1.,0,0,0,0,0,0;");
  const int both =
      b.add(with_form(entity(402, "402,2,0," + ptr(view1) + "," + ptr(view2) + ";"), 3));
  const int styled = b.add(with_form(entity(402, "402,1,0," + ptr(view2) + ",2,0,3,0;"), 4));
  b.add(entity(110, line(1, 0, 0, 3, 0, 0), view1));   // A
  b.add(entity(110, line(0, 0, 0, 0, 2, 0), both));    // B
  b.add(entity(110, line(1, 1, 1, 2, 1, 1), 0));       // C
  b.add(entity(110, line(5, 5, 5, 6, 6, 6), view3));   // D
  b.add(entity(110, line(4, 0, 0, 4, 2, 0), styled));  // E
  const int f_line = b.add(entity(110, line(0, 0, 0, 10, 0, 0), 0));
  const std::string views = views_field.empty() ? "2," + ptr(view1) + ",100.,0.,0.," + ptr(view2) +
                                                      ",200.,50.,1.5707963267948966"
                                                : views_field;
  const std::string notes = annotation.empty() ? "1," + ptr(f_line) : annotation;
  TwoViews t;
  t.drawing = b.next_pointer();
  b.add(with_form(entity(404, "404," + views + "," + notes + ",0,0;"), 1));
  t.iges = b.str();
  return t;
}

TEST(Drawings, ModelThroughEachViewThenAnnotationInDrawingSpace) {
  // View 1: A (1,0,0)-(3,0,0) -> (100,1,0)-(100,3,0); B (0,0,0)-(0,2,0) ->
  // (100,0,0)-(98,0,0); C (1,1,1)-(2,1,1) -> (99,1,1)-(99,2,1).
  // View 2: B -> (200,50,0)-(199,50,0); C -> (199.5,50.5,0.5)-(199.5,51,0.5);
  // E (4,0,0)-(4,2,0) -> (200,52,0)-(199,52,0), dashed, colour 3.
  // Then F as it is. D is in no drawing's view: not drawn.
  const std::string want =
      line_rec({100, 1, 0}, {100, 3, 0}) + line_rec({100, 0, 0}, {98, 0, 0}) +
      line_rec({99, 1, 1}, {99, 2, 1}) + line_rec({200, 50, 0}, {199, 50, 0}) +
      line_rec({199.5, 50.5, 0.5}, {199.5, 51, 0.5}) +
      line_rec({200, 52, 0}, {199, 52, 0}, {"  6", "DASHED", " 62", "3", "  8", "0"}) +
      line_rec({0, 0, 0}, {10, 0, 0});
  // The command-line view does not reach what a drawing draws.
  for (const Trans& v : {Viewpnt[0], Viewpnt[1], Viewpnt[3]}) {
    Options opt = drawing_options();
    opt.viewpnt = v;
    const Conversion c = convert_string(two_views().iges, opt);
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(entities(c.dxf), want);
  }
}

TEST(Drawings, TallyCountsWhatCameThroughTheDrawing) {
  // Lines A, B, C, E through the views and F as annotation are converted;
  // D, in a view of no drawing, is reached by nothing and writes nothing.
  // Views 1 and 2 and the drawing wrote through themselves; view 3 did not.
  EntityTally tally;
  const Diagnostics diag([](std::string_view) {});
  IgesFile igs(diag);
  igs.open_memory(two_views().iges);
  StringSink sink;
  const Options opt = drawing_options();
  convert_document(igs, sink, opt, diag, &tally);
  const std::map<int32_t, EntityCounts> want = {
      {110, {6, 5, 0, 0, 0, 1}}, {124, {1, 0, 0, 1, 0, 0}}, {402, {2, 0, 0, 0, 0, 2}},
      {404, {1, 1, 0, 0, 0, 0}}, {410, {3, 2, 0, 0, 0, 1}},
  };
  EXPECT_EQ(tally.counts(opt), want);
}

TEST(Drawings, WithoutTheOptionEveryEntityIsDrawnAsBefore) {
  const Conversion c = convert_string(two_views().iges);
  EXPECT_EQ(entities(c.dxf), line_rec({1, 0, 0}, {3, 0, 0}) + line_rec({0, 0, 0}, {0, 2, 0}) +
                                 line_rec({1, 1, 1}, {2, 1, 1}) + line_rec({5, 5, 5}, {6, 6, 6}) +
                                 line_rec({4, 0, 0}, {4, 2, 0}) + line_rec({0, 0, 0}, {10, 0, 0}));
}

TEST(Drawings, BadViewAndAnnotationPointersAreReportedAndSkipped) {
  struct Case {
    const char* name;
    std::string views;       // the view list of the drawing
    std::string annotation;  // its annotation list
    std::string messages;
  };
  // Entities 1-11 are the matrix, three views, two associativities and
  // six lines (pointers 1 to 23); the drawing is at 25 and the directory
  // ends there.
  const Case cases[] = {
      {"view 0 is no view", "1,0,0.,0.,0.", "1,0", ""},
      {"even view pointer", "1,4,0.,0.,0.", "0", msg("wrong directory pointer")},
      {"view past the directory", "1,99,0.,0.,0.", "0", msg("wrong directory pointer")},
      {"negative view pointer", "1,-3,0.,0.,0.", "0", msg("wrong directory pointer")},
      {"view of the wrong type", "1,13,0.,0.,0.", "0", msg("wrong directory pointer")},
      {"the drawing as its own view", "1,25,0.,0.,0.", "0", msg("circular reference")},
      {"the drawing in its own annotation", "0", "1,25", msg("circular reference")},
      {"annotation past the directory", "0", "2,27,2",
       msg("wrong directory pointer") + msg("wrong directory pointer")},
      {"absurd view count", "2147483648", "0", msg("wrong number of views")},
      {"negative annotation count", "0", "-1", msg("wrong number of annotation entities")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const TwoViews t = two_views(k.views, k.annotation);
    ASSERT_EQ(t.drawing, 25);
    const Conversion c = convert_string(t.iges, drawing_options());
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, k.messages);
    EXPECT_EQ(entities(c.dxf), "");
  }
}

TEST(Drawings, ViewFieldLeadingElsewhereCountsAsEveryViewWithOneMessage) {
  IgesBuilder b;
  const int view = b.add(410, "410,1,2.,0,0,0,0,0,0;");
  const int other = b.add(406, "406,1,4HNAME;");
  b.add(entity(110, line(1, 0, 0, 2, 0, 0), other));
  b.add(entity(110, line(0, 1, 0, 0, 2, 0), other));
  b.add(with_form(entity(404, "404,1," + ptr(view) + ",10.,20.,0,0,0;"), 0));
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(c.messages, msg("wrong view pointer"));
  // Scale 2, origin (10, 20): (x, y) -> (10 + 2x, 20 + 2y).
  EXPECT_EQ(entities(c.dxf),
            line_rec({12, 20, 0}, {14, 20, 0}) + line_rec({10, 22, 0}, {10, 24, 0}));
}

TEST(Drawings, PerspectiveViewIsDrawnAsParallelAlongItsNormal) {
  IgesBuilder b;
  // Normal (1, 0, 0), reference point (0, 0, 0), centre of projection
  // (9, 0, 0), up (0, 0, 1): the view's x axis is up x normal = (0, 1, 0),
  // so (x, y, z) -> (y, z, x); scale 1, origin (5, 5).
  const int view = b.add(with_form(
      entity(410, "410,1,1.,1.,0.,0.,0.,0.,0.,9.,0.,0.,0.,0.,1.,9.,-1.,1.,-1.,1.,0,0.,0.;"), 1));
  b.add(entity(110, line(0, 1, 2, 0, 3, 4)));
  b.add(with_form(entity(404, "404,1," + ptr(view) + ",5.,5.,0,0,0;"), 0));
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(c.messages, msg("perspective view drawn as parallel"));
  EXPECT_EQ(entities(c.dxf), line_rec({6, 7, 0}, {8, 9, 0}));
}

TEST(Drawings, SheetsGoSideBySide) {
  // Drawing 1 is 50 wide by its size property: drawing 2 starts at 55.
  // Drawing 2 has no size: it draws a path over x 55..75 (its POLYLINE
  // header's point at the origin does not count), width 20, so drawing 3
  // starts at 75 + 2 = 77. A blanked drawing takes no place.
  IgesBuilder b;
  const int size = b.add(406, "406,2,50.,30.;");
  const int a1 = b.add(entity(110, line(0, 0, 0, 50, 0, 0)));
  const int a2 = b.add(with_form(entity(106, "106,1,2,0.,0.,1.,20.,1.;"), 11));
  const int a3 = b.add(entity(110, line(5, 2, 0, 15, 2, 0)));
  const int a4 = b.add(entity(110, line(0, 3, 0, 1, 3, 0)));
  b.add(entity(404, "404,0,1," + ptr(a1) + ",0,1," + ptr(size) + ";"));
  IgesBuilder::Entity blanked = entity(404, "404,0,1," + ptr(a4) + ",0,0;");
  blanked.status = "01000000";
  b.add(blanked);
  b.add(entity(404, "404,0,1," + ptr(a2) + ",0,0;"));
  b.add(entity(404, "404,0,1," + ptr(a3) + ",0,0;"));
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(c.messages, "");
  EXPECT_EQ(entities(c.dxf), line_rec({0, 0, 0}, {50, 0, 0}) +
                                 polyline_rec({{55, 1, 0}, {75, 1, 0}}) +
                                 line_rec({82, 2, 0}, {92, 2, 0}));
}

TEST(Drawings, NoteHeightFollowsTheViewScale) {
  // A note of height 2 and width 4 (two characters) at (2, 4, 0) in a view of
  // scale 0.5 at (10, 10): the start point lands at (11, 12, 0), the height
  // is 1; the width factor (4 / 2) * 2 / 2 = 2 does not change with scale.
  IgesBuilder b;
  const int view = b.add(410, "410,1,0.5,0,0,0,0,0,0;");
  b.add(entity(212, "212,1,2,4.,2.,1,1.5707963267948966,0.,0,0,2.,4.,0.,2HAB;"));
  b.add(entity(404, "404,1," + ptr(view) + ",10.,10.,0,0,0;"));
  Options opt = drawing_options();
  opt.ftextbx = 0;
  const Conversion c = convert_string(b.str(), opt);
  EXPECT_EQ(entities(c.dxf), crlf(Lines{"  0", "TEXT", "  8", "0"} + point(10, {11, 12, 0}) +
                                  Lines{" 40", f(1), " 50", f(0), " 41", f(2), " 51", f(0), " 71",
                                        "0", "  1", "AB"}));
}

TEST(Drawings, ArcsStayArcsInShiftedViews) {
  // An arc about (1, 1) of radius 2 from 0 to 90 degrees, in a view at
  // (10, 20) of scale 0.5: centre (10.5, 20.5), radius 1, same angles.
  IgesBuilder b;
  const int view = b.add(410, "410,1,0.5,0,0,0,0,0,0;");
  b.add(entity(100, "100,0.,1.,1.,3.,1.,1.,3.;"));
  b.add(entity(404, "404,1," + ptr(view) + ",10.,20.,0,0,0;"));
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(entities(c.dxf), arc_rec({10.5, 20.5, 0}, 1, 0, 90));
}

TEST(Drawings, ZeroViewsDrawTheAnnotationOnly) {
  IgesBuilder b;
  b.add(entity(110, line(7, 7, 7, 8, 8, 8)));  // model, in no view
  const int note = b.add(entity(110, line(1, 1, 0, 2, 2, 0)));
  b.add(entity(404, "404,0,1," + ptr(note) + ";"));
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(entities(c.dxf), line_rec({1, 1, 0}, {2, 2, 0}));
}

}  // namespace
}  // namespace tavrin::test

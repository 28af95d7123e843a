// The placement of a corpus drawing's model on its sheet against OCCT's: for
// every view of the drawing, every line of the model goes through OCCT's
// IGESDraw_View::ModelToView and IGESDraw_Drawing::ViewToDrawing, and the
// converter's LINE records under the drawing option must land at the same
// sheet points, view by view, line by line.

#include <gtest/gtest.h>

#include <IGESControl_Reader.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESDraw_Drawing.hxx>
#include <IGESDraw_View.hxx>
#include <IGESGeom_Line.hxx>
#include <cstdlib>
#include <fstream>
#include <gp_XY.hxx>
#include <gp_XYZ.hxx>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/options.hpp"
#include "support/convert_string.hpp"
#include "support/corpus.hpp"
#include "support/dxf_text.hpp"

namespace tavrin::test {
namespace {

struct Segment {
  double x1, y1, x2, y2;
};

// OCCT's sheet points of every independent model line (not in the
// drawing's annotation) visible in each view, views in the drawing's order.
std::vector<Segment> occt_segments(const std::string& path) {
  IGESControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return {};
  const Handle(IGESData_IGESModel) model = reader.IGESModel();
  Handle(IGESDraw_Drawing) drawing;
  for (Standard_Integer i = 1; i <= model->NbEntities() && drawing.IsNull(); ++i) {
    drawing = Handle(IGESDraw_Drawing)::DownCast(model->Entity(i));
  }
  if (drawing.IsNull()) return {};
  std::set<const Standard_Transient*> annotation;
  for (Standard_Integer k = 1; k <= drawing->NbAnnotations(); ++k) {
    annotation.insert(drawing->Annotation(k).get());
  }
  std::vector<Segment> out;
  for (Standard_Integer v = 1; v <= drawing->NbViews(); ++v) {
    const Handle(IGESDraw_View) view = Handle(IGESDraw_View)::DownCast(drawing->ViewItem(v));
    if (view.IsNull()) continue;
    for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
      const Handle(IGESGeom_Line) line = Handle(IGESGeom_Line)::DownCast(model->Entity(i));
      if (line.IsNull() || annotation.count(line.get()) != 0) continue;
      if (line->SubordinateStatus() % 2 == 1 || line->BlankStatus() != 0) continue;
      if (!line->View().IsNull() && line->View() != view) continue;
      const gp_XY a =
          drawing->ViewToDrawing(v, view->ModelToView(line->TransformedStartPoint().XYZ()));
      const gp_XY b =
          drawing->ViewToDrawing(v, view->ModelToView(line->TransformedEndPoint().XYZ()));
      out.push_back({a.X(), a.Y(), b.X(), b.Y()});
    }
  }
  return out;
}

// The LINE records of the converter's DXF, in order.
std::vector<Segment> dxf_lines(const std::string& dxf) {
  std::vector<Segment> out;
  const auto g = groups(entities(dxf));
  for (size_t k = 0; k < g.size(); ++k) {
    if (g[k].first != "  0" || g[k].second != "LINE") continue;
    Segment s{};
    for (size_t m = k + 1; m < g.size() && g[m].first != "  0"; ++m) {
      const double v = std::strtod(g[m].second.c_str(), nullptr);
      if (g[m].first == " 10") s.x1 = v;
      if (g[m].first == " 20") s.y1 = v;
      if (g[m].first == " 11") s.x2 = v;
      if (g[m].first == " 21") s.y2 = v;
    }
    out.push_back(s);
  }
  return out;
}

TEST(OcctPlacement, CorpusDrawingViewsLandWhereOcctPutsThem) {
  if (!have_corpus()) GTEST_SKIP() << kNoCorpus;
  const std::string path = (corpus_dir() / "apdwg1.igs").string();
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();

  const std::vector<Segment> want = occt_segments(path);
  // Four views of the eighteen lines of the model.
  ASSERT_EQ(want.size(), 72u);
  Options opt;
  opt.drawing = true;
  const Conversion c = convert_string(text.str(), opt);
  ASSERT_FALSE(c.fatal) << c.messages;
  const std::vector<Segment> got = dxf_lines(c.dxf);
  // The model comes first, then the annotation's lines.
  ASSERT_GE(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    // The DXF holds six decimals.
    EXPECT_NEAR(got[k].x1, want[k].x1, 1e-6);
    EXPECT_NEAR(got[k].y1, want[k].y1, 1e-6);
    EXPECT_NEAR(got[k].x2, want[k].x2, 1e-6);
    EXPECT_NEAR(got[k].y2, want[k].y2, 1e-6);
  }
}

}  // namespace
}  // namespace tavrin::test

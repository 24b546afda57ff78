#pragma once
// Fixtures of the operator tests: a factory, boxes and rectangles, journal queries.
#include "QorGeometricObjects/QorOcct.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

class GeoFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    f = new QorGeoFactory;
    f->Release();
  }
  QorBody* Box(double x0, double y0, double z0, double x1, double y1, double z1)
  {
    return QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape());
  }
  // A rectangle face in the plane z (normal +z), as a skin body.
  QorBody* Rect(double x0, double y0, double x1, double y1, double z = 0.0)
  {
    BRepBuilderAPI_MakePolygon p(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z), Standard_True);
    TopoDS_Face face = BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face();
    return QorOcct::MakeBody(f, face);
  }
  // A box whose top face (z = z1) is split on purpose by a circle about (cx, cy) of radius r, a disc face on the same
  // plane inside the rest (as a stamp's trace), and by the faces given: null when the kernel cannot split it.
  QorBody* BoxTraced(double x0, double y0, double z0, double x1, double y1, double z1, double cx, double cy, double r,
                     std::vector<TopoDS_Shape> iMore = {})
  {
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape args, tools;
    args.Append(BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape());
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(cx, cy, z1), gp::DZ()), r)).Edge();
    tools.Append(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(circle).Wire(), Standard_True).Face());
    for (const TopoDS_Shape& s : iMore) tools.Append(s);
    splitter.SetArguments(args);
    splitter.SetTools(tools);
    splitter.Build();
    return splitter.IsDone() ? QorOcct::MakeBody(f, splitter.Shape()) : nullptr;
  }
  QorGeoFactory_var f;
};

// Items of a journal (nested journals included) matching a predicate.
inline std::vector<QorTpkJournalItem*> Items(QorTpkJournalList* j, std::function<bool(QorTpkJournalItem*)> pred = nullptr)
{
  std::vector<QorTpkJournalItem*> r;
  for (int i = 1; i <= j->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = j->GetElement(i);
    if (QorTpkJournalList* l = e->CastToReportList()) {
      auto sub = Items(l, pred);
      r.insert(r.end(), sub.begin(), sub.end());
    } else if (QorTpkJournalItem* it = e->CastToReportItem()) {
      if (!pred || pred(it)) r.push_back(it);
    }
  }
  return r;
}

inline int InfoOf(QorTpkJournalItem* it) { return it->GetAssociatedInfo() ? it->GetAssociatedInfo()->GetNumber() : -1; }

inline QorMathBox BoxOf(QorCell* c)
{
  QorMathBox b;
  c->GetBoundingBox(b);
  return b;
}

inline QorListPtrQorCell Cells(QorBody* b, int dim)
{
  QorListPtrQorCell l;
  b->GetAllCells(l, dim);
  return l;
}
#include "QorGeometricObjects/QorTopBodyTools.h"

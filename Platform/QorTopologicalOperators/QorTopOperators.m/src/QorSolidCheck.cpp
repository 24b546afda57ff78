/*
 * Runs the OCCT topology checks on each solid of a shape and then on that solid's shells,
 * answering false at the first status other than no error; a null body, a null shape and a shape
 * without solids pass.
 */
#include "QorTopologicalOperators/QorSolidCheck.h"
#include "QorOperatorsInternal.h"

#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

bool QorOps::SolidsSound(const TopoDS_Shape& iShape)
{
  if (iShape.IsNull()) return true;
  try {
    for (TopExp_Explorer s(iShape, TopAbs_SOLID); s.More(); s.Next()) {
      BRepCheck_Solid solid(TopoDS::Solid(s.Current()));
      solid.Minimum();
      for (BRepCheck_ListOfStatus::Iterator st(solid.Status()); st.More(); st.Next())
        if (st.Value() != BRepCheck_NoError) return false;
      for (TopExp_Explorer h(s.Current(), TopAbs_SHELL); h.More(); h.Next()) {
        BRepCheck_Shell shell(TopoDS::Shell(h.Current()));
        if (shell.Closed() != BRepCheck_NoError || shell.Orientation() != BRepCheck_NoError) return false;
      }
    }
  } catch (Standard_Failure&) {
    // An OCCT exception raised during a check counts as a failed solid.
    return false;
  }
  return true;
}

bool QorTopSolidsValid(QorBody* iBody)
{
  return !iBody || QorOps::SolidsSound(QorOcct::BodyShape(iBody));
}

#pragma once
// Shapes shared by the part-modeler and driver tests.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <vector>

// The solid of a shape (its faces in one shell) rebuilt with its faces in reverse order, as a deep copy: the
// same geometry, other cells in another order.
inline TopoDS_Shape QorPrtTestReversedFaces(const TopoDS_Shape& iShape)
{
  TopoDS_Shape copy = BRepBuilderAPI_Copy(iShape).Shape();
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer x(copy, TopAbs_FACE); x.More(); x.Next()) faces.push_back(TopoDS::Face(x.Current()));
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (auto it = faces.rbegin(); it != faces.rend(); ++it) b.Add(shell, *it);
  shell.Closed(true);
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
}

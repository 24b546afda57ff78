#pragma once
// The tray of walls and bends that the bends benchmark measures and the large-part tests reopen: a base
// 30 (n / 2) long and 50 wide on z = 0 (thickness up) and n - 1 flaps 20 wide and 30 high standing along
// its two long edges, 10 apart, each bent to the base by a bend. Flap i stands at x = 30 (i / 2) + 5 on
// the front edge (y = 0, thickness +y) for even i, on the back edge (y = 50, thickness -y) for odd i.
// Also a digest of what the tray's results name: the identities of every face and edge of a result, in
// the result's order, so that `Feature/Edge.N` picks and stored references are compared whole.
#include "QorIBend.h"
#include "QorIShfFactory.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfPositions.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ShfTray
{
constexpr double kLeg = 30.0, kW = 20.0, kT = 2.0, kR = 4.0, kPitch = 30.0, kBase = 50.0;

// An a x b rectangle sketch at the origin of the plane (origin, h, v), in the part's procedural view.
inline QorISpecObject_var Rectangle(const QorIContainer_var& iContainer, const QorMathPoint& iOrigin,
                                    const QorMathDirection& iH, const QorMathDirection& iV, double iA, double iB)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var s = sketches->CreateSketch(iOrigin, iH, iV, QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->OpenEdition();
  sk->CreateLine(0, 0, iA, 0);
  sk->CreateLine(iA, 0, iA, iB);
  sk->CreateLine(iA, iB, 0, iB);
  sk->CreateLine(0, iB, 0, 0);
  sk->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
  return s;
}

// The stored value of a parameter of the feature, its relations switched off.
inline void StoredFree(const QorISpecObject_var& iFeature, const char* iName, double iValue)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(iFeature, iName))));
  if (!parm) return;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parm))->SetStoredValue(iValue);
}

struct Tray {
  QorISpecObject_var shePart;
  std::vector<QorISpecObject_var> walls, bends, sketches;
};

// The tray of n walls in the part (a new part of the container, without sheet-metal parameters yet).
inline Tray Make(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart, int iWalls)
{
  Tray s;
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  factory->CreateShePart(iPart, s.shePart);
  StoredFree(s.shePart, "Thickness", kT);
  StoredFree(s.shePart, "BendRadius", kR);
  const int pairs = iWalls / 2;
  for (int i = -1; i < iWalls - 1; ++i) {
    QorISpecObject_var sketch;
    const double x = kPitch * (i / 2) + (kPitch - kW) / 2;
    if (i < 0)
      sketch = Rectangle(iContainer, QorMathPoint(0, 0, 0), QorMathI, QorMathJ, kPitch * pairs, kBase);
    else if (i % 2 == 0)
      sketch = Rectangle(iContainer, QorMathPoint(x, 0, 0), QorMathK, QorMathI, kLeg, kW);
    else
      sketch = Rectangle(iContainer, QorMathPoint(x, kBase, 0), QorMathI, QorMathK, kW, kLeg);
    s.sketches.push_back(sketch);
    QorISpecObject_var wall;
    factory->CreateWall(iPart, sketch, wall, 0);
    s.walls.push_back(wall);
    if (i < 0) continue;
    QorISpecObject_var bend;
    factory->CreateBend(iPart, bend, 0);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    data->SetWall1(s.walls.front());
    data->SetWall2(wall);
    data->ComputeOrientations();
    s.bends.push_back(bend);
  }
  return s;
}

// A feature's output result in a view (0 folded: its folded component's; other views: its flat-pattern
// component's).
inline QorISpecObject_var Output(const QorISpecObject_var& iFeature, QorShmViewKind iView)
{
  QorISpecObject_var component, out;
  QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(iFeature));
  if (feature) feature->GetComponent(iView == QorShmViewFolded ? 0 : 1, component);
  QorIShmComponent_var c(static_cast<QorBaseUnknown*>(component));
  if (c) c->GetResultOUT(iView, out);
  return out;
}

inline QorBody* OutputBody(const QorISpecObject_var& iFeature, QorShmViewKind iView)
{
  QorISpecObject_var out = Output(iFeature, iView);
  return out ? QorMfGetResultBody(out) : nullptr;
}

// What a result names: its faces and edges by position (what `Feature/Face.N` picks), each with its identities,
// folded into a 64-bit digest.
struct Names {
  int faces = 0, edges = 0;
  std::uint64_t digest = 14695981039346656037ull;
  void Add(const std::string& iText)
  {
    for (unsigned char c : iText) digest = (digest ^ c) * 1099511628211ull;
    digest = (digest ^ 0xffu) * 1099511628211ull;
  }
};

inline Names NamesOf(const QorISpecObject_var& iResult)
{
  Names n;
  QorBody* body = iResult ? QorMfGetResultBody(iResult) : nullptr;
  QorBrpScope* scope = iResult ? QorMfFindScopeOf(iResult) : nullptr;
  if (!body) return n;
  for (int dim : {2, 1}) {
    const std::vector<QorCell*> cells = QorMfPositionsOf(iResult, body, dim);
    (dim == 2 ? n.faces : n.edges) = int(cells.size());
    for (QorCell* cell : cells) {
      n.Add(dim == 2 ? "F" : "E");
      if (scope)
        for (const std::string& id : scope->GetIdentities(cell)) n.Add(id);
    }
  }
  return n;
}
}  // namespace ShfTray

namespace ShfTray
{
// Moves the far edge of a flap's rectangle (Make's sketch of flap i) from its height to iHeight.
inline void SetFlapHeight(const QorISpecObject_var& iSketch, int iFlap, double iFrom, double iHeight)
{
  QorISketch_var sk(static_cast<QorBaseUnknown*>(iSketch));
  if (!sk) return;
  sk->OpenEdition();
  // Four lines of two points each: the points are 1, 2, 4, 5, 7, 8, 10, 11.
  for (int p = 1; p <= 11; ++p) {
    double u = 0, v = 0;
    if (p % 3 == 0 || FAILED(sk->GetCoordinates(p, u, v))) continue;
    if (iFlap % 2 == 0 && u == iFrom) sk->SetCoordinates(p, iHeight, v);
    if (iFlap % 2 == 1 && v == iFrom) sk->SetCoordinates(p, u, iHeight);
  }
  sk->CloseEdition(0);
}
}  // namespace ShfTray

namespace ShfTray
{
// What the tray's features output: the volumes of the last bend's folded and flat outputs, their boxes,
// faces and edges, and one digest of the names of every wall's and bend's folded and flat outputs.
struct Figures {
  double folded = 0, flat = 0;
  QorMathBox foldedBox, flatBox;
  Names foldedNames, flatNames;
  std::uint64_t all = 0;
};

inline Figures Measure(const Tray& iTray)
{
  Figures f;
  Names all;
  for (const auto* list : {&iTray.walls, &iTray.bends})
    for (const QorISpecObject_var& feature : *list)
      for (QorShmViewKind view : {QorShmViewFolded, QorShmViewFlat}) {
        const Names n = NamesOf(Output(feature, view));
        all.Add(std::to_string(n.faces) + "/" + std::to_string(n.edges) + "/" + std::to_string(n.digest));
      }
  f.all = all.digest;
  if (iTray.bends.empty()) return f;
  const QorISpecObject_var& last = iTray.bends.back();
  if (QorBody* b = OutputBody(last, QorShmViewFolded)) {
    f.folded = b->GetVolume();
    b->GetBoundingBox(f.foldedBox);
  }
  if (QorBody* b = OutputBody(last, QorShmViewFlat)) {
    f.flat = b->GetVolume();
    b->GetBoundingBox(f.flatBox);
  }
  f.foldedNames = NamesOf(Output(last, QorShmViewFolded));
  f.flatNames = NamesOf(Output(last, QorShmViewFlat));
  return f;
}
}  // namespace ShfTray

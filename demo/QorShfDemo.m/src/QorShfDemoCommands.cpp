// Commands of the sheet-metal demo. QorShfDemoBracketCom builds the bracket in the current part through
// the sheet-metal feature factory: parameters t 1, R 5 (the DIN K-factor, 0.5 here); a base wall
// 100 x 60 on z = 0; side walls 40 high to the virtual sharp on the edges x = 0 (full width) and y = 0
// (from x = 2, clear of the first), each bent to the base; a flange R 5, L 10, 90 degrees on the first
// side wall's top edge; a point stamp on the base and a 2 x 1 pattern of it. It updates the part and
// prints what failed. QorShfDemoUnfoldCom swaps the part between its folded and flattened views.
#include "QorIBend.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIPunch.h"
#include "QorIShfFactory.h"
#include "QorIShmManageView.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCommand.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
// The current editor's part and its feature container.
struct DemoPart {
  QorIContainer_var container;
  QorISpecObject_var part;
};
DemoPart CurrentPart()
{
  DemoPart p;
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorDocument* document = editor ? editor->GetDocument() : nullptr;
  if (!document) return p;
  QorIContainer* c = document->GetSpecContainer();
  p.container = QorIContainer_var(c);
  if (c) c->Release();
  QorListValQorBaseUnknown_var roots = document->GetRoots();
  if (roots.Size()) p.part = QorISpecObject_var(roots[1].Ptr());
  return p;
}

void Say(const std::string& iText) { std::cout << "  demo: " << iText << "\n"; }

// A w x h rectangle of the plane (origin, h, v), put after the part's current feature.
QorISpecObject_var Rectangle(const DemoPart& iPart, const QorMathPoint& iOrigin, const QorMathDirection& iH,
                             const QorMathDirection& iV, double iW, double iHeight)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(iPart.container));
  QorISpecObject_var sketch = sketches ? sketches->CreateSketch(iOrigin, iH, iV, QorISpecObject_var()) : QorISpecObject_var();
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  if (!edit) return QorISpecObject_var();
  edit->OpenEdition();
  edit->CreateLine(0, 0, iW, 0);
  edit->CreateLine(iW, 0, iW, iHeight);
  edit->CreateLine(iW, iHeight, 0, iHeight);
  edit->CreateLine(0, iHeight, 0, 0);
  edit->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
  return sketch;
}

// The value of a length parameter of the sheet-metal parameters (mm given, stored in m).
void SetLength(const QorISpecObject_var& iParameters, const char* iName, double iMillimetres)
{
  QorISpecAttribute_var a = QorMfAttr(iParameters, iName);
  QorISpecObject_var held(a && a->IsValuated() ? a->GetSpecObject(0) : nullptr, QorAdopt);
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(held));
  if (parm) parm->Valuate(iMillimetres / 1000.0);
  else Say(std::string("no parameter ") + iName);
}

// A reference to the first cell of the dimension of the part body's solid that the test accepts.
template <class Test>
QorISpecObject_var CellReference(const DemoPart& iPart, int iDimension, Test iAccept)
{
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(iPart.part));
  QorISpecObject_var body(part ? QorISpecObject_var(part->GetMainTool()) : QorISpecObject_var());
  QorISpecObject_var result = QorMMUIResultAccess::GetToolResultFeature(body);
  QorBody* solid = result ? QorMfGetResultBody(result) : nullptr;
  if (!solid) return QorISpecObject_var();
  QorListPtrQorCell cells;
  solid->GetAllCells(cells, iDimension);
  for (QorCell* cell : cells)
    if (iAccept(cell)) {
      QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(iPart.container, cell, result)));
      return access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
    }
  return QorISpecObject_var();
}

// The solid's edge from a to b (either way round).
QorISpecObject_var EdgeBetween(const DemoPart& iPart, const QorMathPoint& a, const QorMathPoint& b)
{
  return CellReference(iPart, 1, [&](QorCell* iCell) {
    auto* edge = dynamic_cast<QorEdge*>(iCell);
    if (!edge) return false;
    const QorMathPoint s = edge->GetStartVertex()->GetMathPoint(), e = edge->GetEndVertex()->GetMathPoint();
    return (s.DistanceTo(a) < 1e-6 && e.DistanceTo(b) < 1e-6) || (s.DistanceTo(b) < 1e-6 && e.DistanceTo(a) < 1e-6);
  });
}

// The solid's face holding the point (on its boundary or inside).
QorISpecObject_var FaceAt(const DemoPart& iPart, const QorMathPoint& iPoint)
{
  return CellReference(iPart, 2, [&](QorCell* iCell) {
    auto* face = dynamic_cast<QorFace*>(iCell);
    return face && face->ClassifyPoint(iPoint) <= 0;
  });
}

// Updates the part; false (with the diagnostic said) when the update fails.
bool Update(const DemoPart& iPart, const char* iStep)
{
  try {
    QorMfUpdatePart(iPart.part);
  } catch (QorMfErrUpdate* e) {
    Say(std::string(iStep) + ": " + e->GetDiagnostic().ToUtf8());
    e->Flush();
    return false;
  } catch (QorError* e) {
    Say(std::string(iStep) + ": " + e->GetMsgId());
    e->Flush();
    return false;
  }
  return true;
}

void BuildBracket()
{
  const DemoPart p = CurrentPart();
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(p.container));
  if (!factory || !p.part) return Say("no part");
  QorISpecObject_var parameters;
  if (!factory->CreateShePart(p.part, parameters)) return Say("no sheet-metal parameters");
  SetLength(parameters, "Thickness", 1);
  SetLength(parameters, "BendRadius", 5);

  // Walls on their outer faces, the thickness towards the inside of the bracket.
  const QorMathDirection x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  QorISpecObject_var base, side, front;
  factory->CreateWall(p.part, Rectangle(p, QorMathPoint(0, 0, 0), x, y, 100, 60), base, 0);
  factory->CreateWall(p.part, Rectangle(p, QorMathPoint(0, 0, 0), y, z, 60, 40), side, 0);
  factory->CreateWall(p.part, Rectangle(p, QorMathPoint(2, 0, 0), z, x, 40, 98), front, 0);
  if (!base || !side || !front) return Say("walls not made");
  for (const QorISpecObject_var& wall : {side, front}) {
    QorISpecObject_var bend;
    factory->CreateBend(p.part, bend, 0);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    if (!data) return Say("bend not made");
    data->SetWall1(base);
    data->SetWall2(wall);
    data->ComputeOrientations();
  }
  if (!Update(p, "walls and bends")) return;

  // The flange on the first side wall's top edge (its outer face at x = 0, z = 40).
  QorISpecObject_var guide = EdgeBetween(p, QorMathPoint(0, 0, 40), QorMathPoint(0, 60, 40));
  QorISpecObject_var generator, flange;
  if (!guide) {
    Say("flange: no top edge on the first side wall");
  } else if (factory->CreateFlangeSketchGenerator(p.part, 1, generator) == 1) {
    QorIFlangeSketchGenerator_var data(static_cast<QorBaseUnknown*>(generator));
    int kind = 1;
    double radius = 5, length = 10, angle = 90;
    data->SetSketchGeneratorType(kind);
    data->SetSketchGeneratorRadius(radius);
    data->SetSketchGeneratorLength(length);
    data->SetSketchGeneratorAngle(angle);
    if (factory->CreateFlange(p.part, generator, guide, flange) != 1) Say("flange not made");
    if (!Update(p, "flange")) return;
  }

  // The flat pattern's volume before stamping: stamps leave it as it is.
  QorIShmManageView_var view(static_cast<QorBaseUnknown*>(p.part));
  if (view && view->IsViewSwapable() && view->SwapView()) {
    QorIPrtPart_var asPart(static_cast<QorBaseUnknown*>(p.part));
    QorISpecObject_var body(asPart ? QorISpecObject_var(asPart->GetMainTool()) : QorISpecObject_var());
    QorISpecObject_var flat = QorMMUIResultAccess::GetToolResultFeature(body);
    QorBody* solid = flat ? QorMfGetResultBody(flat) : nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", solid ? solid->GetVolume() : -1.0);
    Say(std::string("flat volume before stamping ") + text);
    view->SwapView();
  }

  // A point stamp on the base's top face and its default 2 x 1 pattern.
  QorISpecObject_var punch, stamp, pattern;
  factory->CreatePunch(p.part, punch);
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(p.container));
  QorISpecObject_var top = FaceAt(p, QorMathPoint(50, 30, 1));
  if (!top) Say("stamp: no top face on the base");
  QorISpecObject_var position = sketches->CreateSketch(QorMathPoint(0, 0, 1), x, y, top);
  QorISketch_var edit(static_cast<QorBaseUnknown*>(position));
  edit->OpenEdition();
  edit->CreatePoint(50, 30);
  edit->CloseEdition(0);
  QorIPunch_var data(static_cast<QorBaseUnknown*>(punch));
  if (!data) return Say("punch not made");
  data->SetType(1);
  data->AttachSketch(position);
  if (factory->CreateStamp(p.part, punch, stamp) != 1 || !Update(p, "stamp")) return;
  if (factory->CreateRectangularPattern(p.part, stamp, pattern) != 1) return Say("pattern not made");
  Update(p, "pattern");
}
}  // namespace

class QorShfDemoBracketCom : public QorCommand {
  QOR_DECLARE_CLASS(QorShfDemoBracketCom)
public:
  QorShfDemoBracketCom() : QorCommand("QorShfDemoBracketCom", QorCommandModeShared)
  {
    BuildBracket();
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorShfDemoBracketCom, QorCommand, QorKindClass, "QorNull", "QorShfDemo")
QOR_COMMAND(QorShfDemoBracketCom)

class QorShfDemoUnfoldCom : public QorCommand {
  QOR_DECLARE_CLASS(QorShfDemoUnfoldCom)
public:
  QorShfDemoUnfoldCom() : QorCommand("QorShfDemoUnfoldCom", QorCommandModeShared)
  {
    QorIShmManageView_var view(static_cast<QorBaseUnknown*>(CurrentPart().part));
    if (!view || !view->IsViewSwapable() || !view->SwapView()) Say("the view cannot be swapped");
    QorShmViewKind now = 0;
    if (view) view->GetCurrentView(now);
    Say(now == 1 ? "flattened" : "folded");
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorShfDemoUnfoldCom, QorCommand, QorKindClass, "QorNull", "QorShfDemo")
QOR_COMMAND(QorShfDemoUnfoldCom)

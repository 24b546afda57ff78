// The command of the sheet-metal demo for the step the workshop has no command for yet, through the
// sheet-metal feature factory on the current part: QorShfDemoFlangeCom adds a flange R 5, L 10, 90
// degrees on the first side wall's top edge, updates the part and prints what failed.
#include "QorIFlangeSketchGenerator.h"
#include "QorIShfFactory.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCommand.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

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

// The flange R 5, L 10, 90 degrees on the first side wall's top edge (its outer face at x = 0, z = 40).
void AddFlange()
{
  const DemoPart p = CurrentPart();
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(p.container));
  if (!factory || !p.part) return Say("no part");
  QorISpecObject_var guide = EdgeBetween(p, QorMathPoint(0, 0, 40), QorMathPoint(0, 60, 40));
  if (!guide) return Say("flange: no top edge on the first side wall");
  QorISpecObject_var generator, flange;
  if (factory->CreateFlangeSketchGenerator(p.part, 1, generator) != 1) return Say("flange: no sketch generator");
  QorIFlangeSketchGenerator_var data(static_cast<QorBaseUnknown*>(generator));
  int kind = 1;
  double radius = 5, length = 10, angle = 90;
  data->SetSketchGeneratorType(kind);
  data->SetSketchGeneratorRadius(radius);
  data->SetSketchGeneratorLength(length);
  data->SetSketchGeneratorAngle(angle);
  if (factory->CreateFlange(p.part, generator, guide, flange) != 1) return Say("flange not made");
  Update(p, "flange");
}
}  // namespace

class QorShfDemoFlangeCom : public QorCommand {
  QOR_DECLARE_CLASS(QorShfDemoFlangeCom)
public:
  QorShfDemoFlangeCom() : QorCommand("QorShfDemoFlangeCom", QorCommandModeShared)
  {
    AddFlange();
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorShfDemoFlangeCom, QorCommand, QorKindClass, "QorNull", "QorShfDemo")
QOR_COMMAND(QorShfDemoFlangeCom)

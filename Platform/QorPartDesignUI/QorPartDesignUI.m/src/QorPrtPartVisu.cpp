// The 3D look of a part: the result solid of each of its solid bodies (as the current result access
// gives it: a flattened sheet-metal part shows its flat pattern), tessellated at the display
// accuracy. Built when a viewer or a rendering attaches the part; an update of the part (its model
// events) or a new attachment builds it again.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorSurfacicRep.h"
#include "QorVisualization/QorVisBody.h"

class QorPrtPartVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorPrtPartVisu)
public:
  QorRep* BuildRep() override
  {
    QorIPrtPart_var part(GetImpl());
    if (!part) return nullptr;
    QorListValQorISpecObject_var bodies;
    part->GetBodies(bodies);
    Qor3DBagRep* bag = nullptr;
    for (int i = 1; i <= bodies.Size(); ++i) {
      QorBody* body = nullptr;
      // A body whose result cannot be read (a damaged document) is not drawn; the others are.
      try {
        QorISpecObject_var result = QorMMUIResultAccess::GetToolResultFeature(bodies[i]);
        body = result ? QorMfGetResultBody(result) : nullptr;
      } catch (QorError* e) {
        e->Flush();
      }
      QorSurfacicRep* rep = body ? QorBuildBodyRep(body) : nullptr;
      if (!rep) continue;
      if (!bag) bag = new Qor3DBagRep;
      bag->AddChild(rep);
    }
    // A part without solid shows nothing: the other objects of its document are drawn instead.
    return bag;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtPartVisu, QorExtIVisu, QorKindDataExtension, "MechanicalPart", "QorPartDesignUI")
QOR_TIE(QorI3DGeoVisu, QorPrtPartVisu)

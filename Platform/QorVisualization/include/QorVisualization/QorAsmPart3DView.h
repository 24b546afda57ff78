#pragma once
// Base 3D view of products: BuildRep gives a new 3D bag; SetGraphicAttribut applies the object's graphic
// properties to the representation and runs after each build made by GetRep.
#pragma GCC visibility push(default)
#include "QorVisualization/QorExtIVisu.h"

class QorAsmPart3DView : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorAsmPart3DView)
public:
  QorAsmPart3DView();
  ~QorAsmPart3DView() override;

  QorRep* GetRep() override;
  // A new, empty Qor3DBagRep.
  QorRep* BuildRep() override;
  // Base behaviour: the show states of the object's graphic properties and product properties (0 in
  // either hides the kept representation, otherwise it is shown) and the product's colour.
  virtual void SetGraphicAttribut();
};

// The 3D picture of a product: a new Qor3DBagRep holding, for each child instance that has a 3D view, a bag
// placed by the instance's position around the instance's own representation. Null for an object that is
// no product.
QorRep* QorAsmBuildProductRep(QorBaseUnknown* iProduct);
#pragma GCC visibility pop

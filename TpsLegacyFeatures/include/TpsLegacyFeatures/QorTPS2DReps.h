#pragma once
// 2D representations of the tolerancing browser viewer: a bag stacking its content downward with its box,
// frame and title, and the title text.
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "QorVisualization/Qor2DRep.h"

class QorBaseUnknown;
class QorCommand;

// A bag whose content grows downward from its top edge (maxY = 0); the box (minX, maxX, minY, maxY) is
// in the bag's own coordinates and set by the layouts.
class QorTPS2DBagRep : public Qor2DBagRep {
  QOR_DECLARE_CLASS(QorTPS2DBagRep)
public:
  QorTPS2DBagRep();
  ~QorTPS2DBagRep() override;

  // Lays the content out: a row of a related surface (the represented object answers QorITTRS) stacks
  // the representations of the surface's tolerances, any other bag its own children.
  void Reorder();
  void ReorderTTRS(QorBaseUnknown* iTTRS);
  void ReorderTolerance();
  // Frame (colour 249, thickness 2) and title (the represented object's alias) around the box; an
  // argument other than 0 replaces the box's left, right, bottom or top.
  void BuildCadre(double iLeft, double iRight, double iBottom, double iTop);
  // The command whose handles work on this bag lives as long as the bag: it is released when the bag is
  // destroyed (one reference taken over; an earlier one is released).
  void HoldCommand(QorCommand* iCommand);
  QorCommand* GetHeldCommand() const { return _command; }
  void Destroy() override;

  double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;

private:
  double PlaceChild(QorRep* iChild, double iY);
  double CasTPS2DBagRep(QorTPS2DBagRep* iChild, double iY);
  double Cas2DBagRep(Qor2DBagRep* iChild, double iY);
  QorCommand* _command = nullptr;
};

// Title text of a tolerancing bag; its bounding element is (x, 10, y, 10) as the layouts expect.
class QorTPS2DTextRep : public Qor2DAnnotationTextRep {
  QOR_DECLARE_CLASS(QorTPS2DTextRep)
public:
  QorTPS2DTextRep(const float iPosition[2], const QorUnicodeString& iText, int iAnchor, float iSize);
  ~QorTPS2DTextRep() override;
};
// The drafting representation of a legacy tolerance for the property pages.
class QorTPSPropertiesRep {
public:
  // The annotation of the tolerance's first graphic element (display filter 300), or null; the caller
  // owns it.
  Qor2DRep* BuildPropertyRep(const QorBaseUnknown_var& iTolerance);
  // The box of the representation's text block: x min, x max, y min, y max (untouched for another
  // representation).
  void GetLimits(Qor2DRep* iRep, double* oP1, double* oP2, double* oP3, double* oP4);
};
#pragma GCC visibility pop

// The interference representation of an area: one extruded prism per positive contour, between the area's
// bottom and top planes, in a bag drawn semi-transparent.
#include "LayoutSpaceAnalysisTraces.h"
#include "QorHixUIInterfaces/QorIHixInterfereRep.h"
#include "QorIRouContour.h"
#include "QorRouPrismPlanes.h"
#include "QorIRouPrism.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorRouPrismRep.h"
#include "QorVisualization/Qor3DRep.h"

#include <string>
#include <vector>

// Data extension of an area that builds its representation on request and keeps it until
// DeleteTempRep. Two nested bags are held: the outer one owns the inner one, which carries the
// prisms.
class QorHixAreaInterfereRep : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorHixAreaInterfereRep)
public:
  QorHixAreaInterfereRep()
  {
    HixSpaceAnl(1).TraPrint(1, "<-> QorHixAreaInterfereRep()");
    SetToNULL();
  }
  ~QorHixAreaInterfereRep() override
  {
    HixSpaceAnl(1).TraPrint(1, "<-> ~QorHixAreaInterfereRep()");
    DeleteTempRep();
  }

  // Builds on the first call and returns the inner bag; later calls return the same one. An area
  // without positive contours gives null but still creates the outer bag, so contours added
  // afterwards show up only after DeleteTempRep.
  Qor3DBagRep* CreateTempRep()
  {
    HixSpaceAnl(1).TraPrint(1, "-> QorHixAreaInterfereRep::CreateTempRep");
    if (!_temp) {
      _temp = new Qor3DBagRep;
      _base = CreateBaseRep();
      if (_base) {
        for (int i = 1; i <= _base->GetChildCount(); ++i) {
          QorGraphicAttributeSet& a = _base->GetChild(i)->GetGraphicAttributeSet();
          a.SetTransparency(1);
          // Opacity 255 becomes 179, about 70 percent (179 / 255 = 0.70). A prism that already has
          // another opacity keeps it.
          if (a.GetOpacity() == 255) a.SetOpacity(179);
        }
        _temp->AddChild(_base);
      }
    }
    HixSpaceAnl(1).TraPrint(1, "<- QorHixAreaInterfereRep::CreateTempRep");
    return _base;
  }
  // Returns the outer bag, which is not null even when there are no prisms.
  Qor3DBagRep* GetTempBagRep()
  {
    CreateTempRep();
    return _temp;
  }
  int DeleteTempRep()
  {
    // Destroying the outer bag is enough, since the inner one is its child; both pointers must
    // then be cleared, as SetToNULL does.
    if (_temp) _temp->Destroy();
    return SetToNULL();
  }
  // Forgets the pointers without destroying anything, so on a live representation it must follow
  // the destruction.
  int SetToNULL()
  {
    _temp = nullptr;
    _base = nullptr;
    return 1;
  }

private:
  // Creates the prisms; the caller adds the bag to the outer one, which then owns it. Without
  // contours it returns null before the planes are asked for.
  Qor3DBagRep* CreateBaseRep()
  {
    HixSpaceAnl(2).TraPrint(2, "Get the ListOfContours");
    QorIRouPrism_var area(GetImpl());
    QorListValQorIRouContour_var contours;
    if (area) area->GetPositiveContours(contours);
    HixSpaceAnl(2).TraPrint(2, " nbContours = " + std::to_string(contours.Size()));
    if (contours.Size() == 0) return nullptr;
    QorMathPlane bottom, top;
    // The planes are read once, so the prisms of all contours share the same bottom and top.
    QorRouGetPrismPlanes(area, bottom, top);
    const QorIMovable_var axis(GetImpl());
    auto* bag = new Qor3DBagRep;
    for (int c = 1; c <= contours.Size(); ++c) {
      QorListValQorMathPoint vertices;
      // The area's own QorIMovable is passed along, so the vertices are obtained with respect to
      // its position.
      if (contours[c]) contours[c]->GetVertices(axis, vertices);
      const int n = vertices.Size();
      std::vector<int> flags(size_t(n), 2);
      std::vector<QorMathPoint> points;
      // Copies from the list, which counts from 1, into contiguous storage, because the prism
      // takes a plain array of points.
      for (int i = 1; i <= n; ++i) points.push_back(vertices[i]);
      // One contour per prism: with 4 vertices, counts is {4} and there are 4 flags and 4 points.
      const int counts[1] = {n};
      auto* prism = new QorRouPrismRep(QorMathPlane(), 1, counts, n, n, flags.data(), points.data(),
                                       QorMathVector(0, 0, 1), bottom, top, 1, 1);
      prism->Create();
      bag->AddChild(prism);
    }
    return bag;
  }

  Qor3DBagRep* _temp = nullptr;  // owned
  Qor3DBagRep* _base = nullptr;  // held by the temporary bag
};
QOR_IMPLEMENT_CLASS(QorHixAreaInterfereRep, QorBaseUnknown, QorKindDataExtension, "LayoutArea", "QorPlantArrangementUI")
QOR_TIE(QorIHixInterfereRep, QorHixAreaInterfereRep)

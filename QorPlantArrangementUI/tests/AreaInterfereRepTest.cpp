// The interference representation of an area: a bag of one semi-transparent prism per positive contour,
// built once, destroyed or forgotten on request.
#include "QorHixUIInterfaces/QorIHixInterfereRep.h"
#include "QorIRouContour.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorRouStringTopology.h"
#include "QorVisualization/Qor3DRep.h"
#include "RouModelFixture.h"

namespace {
class AreaInterfereRep : public RouModelFixture {
protected:
  // An area (a prism of late type "LayoutArea") 3000 high with positive contours of the given widths and
  // one negative contour.
  QorIRouPrism_var Area(std::initializer_list<double> iWidths)
  {
    QorIContainer_var prod(doc->GetContainer("QorProdCont"), QorAdopt);
    if (!FindClass("LayoutArea", prod)) {
      QorISpecObject_var su(CreateStartUp(QorUnicodeString("LayoutArea"), QorUnicodeString("LayoutArea"), "QorISpecObject", prod,
                                          QorUnicodeString("RoutablePrism"), FindClass("RoutablePrism", prod)),
                            QorAdopt);
      EXPECT_TRUE(su);
    }
    QorIRouProduct_var r(static_cast<QorBaseUnknown*>(root));
    QorIMovable_var axis(static_cast<QorBaseUnknown*>(root));
    QorIRouPrism_var area;
    r->AddPrism(axis, "LayoutArea", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 3000), QorMathVector(0, 0, 1)),
                QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), QorRouPrismVisuSolid, area, 0, nullptr);
    double x = 0;
    for (double w : iWidths) {
      QorIRouRectangle_var rect;
      r->AddRectangle(axis, "RoutableRectangle", QorMathTransformation(QorMathVector(x, 0, 0)), w, 100, rect);
      area->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rect)));
      x += w + 50;
    }
    QorIRouRectangle_var hole;
    r->AddRectangle(axis, "RoutableRectangle", QorMathTransformation(QorMathVector(10, 10, 0)), 5, 5, hole);
    area->AddNegativeContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(hole)));
    return area;
  }
};
}  // namespace

TEST_F(AreaInterfereRep, OnePrismPerPositiveContourInASemiTransparentBag)
{
  QorIRouPrism_var area = Area({100, 200, 300});
  ASSERT_TRUE(area);
  QorIHixInterfereRep_var rep(static_cast<QorBaseUnknown*>(area));
  ASSERT_TRUE(rep);
  Qor3DBagRep* base = rep->CreateTempRep();
  ASSERT_TRUE(base);
  ASSERT_EQ(base->GetChildCount(), 3) << "the negative contour is left out";
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(base->GetChild(i)->GetGraphicAttributeSet().IsTransparent(), 1);
    EXPECT_EQ(base->GetChild(i)->GetGraphicAttributeSet().GetOpacity(), 179);
  }
  // Built once: the same base, in the temporary bag as its only child.
  EXPECT_EQ(rep->CreateTempRep(), base);
  Qor3DBagRep* temp = rep->GetTempBagRep();
  ASSERT_TRUE(temp);
  ASSERT_EQ(temp->GetChildCount(), 1);
  EXPECT_EQ(temp->GetChild(1), base);

  // Forgotten: the caller owns the bag, the next call builds anew.
  EXPECT_EQ(rep->SetToNULL(), 1);
  Qor3DBagRep* again = rep->CreateTempRep();
  EXPECT_NE(again, nullptr);
  EXPECT_NE(rep->GetTempBagRep(), temp);
  temp->Destroy();
  EXPECT_EQ(rep->DeleteTempRep(), 1);
  EXPECT_EQ(rep->DeleteTempRep(), 1);
}

TEST_F(AreaInterfereRep, AnAreaWithoutContourGivesAnEmptyBag)
{
  QorIRouPrism_var area = Area({});
  QorIHixInterfereRep_var rep(static_cast<QorBaseUnknown*>(area));
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->CreateTempRep(), nullptr);
  Qor3DBagRep* temp = rep->GetTempBagRep();
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->GetChildCount(), 0);
  // A plain prism is no area.
  QorIRouPrism_var prism;
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(root))
      ->AddPrism(QorIMovable_var(static_cast<QorBaseUnknown*>(root)), "RoutablePrism", QorMathTransformation(),
                 QorMathPlane(QorMathPoint(0, 0, 10), QorMathVector(0, 0, 1)), QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)),
                 QorRouPrismVisuSolid, prism, 0, nullptr);
  EXPECT_FALSE(QorIHixInterfereRep_var(static_cast<QorBaseUnknown*>(prism)));
}

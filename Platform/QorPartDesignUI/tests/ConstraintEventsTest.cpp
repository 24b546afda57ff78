// The constraint display events reach the display of a feature through its model events.
#include "QorPartDesignUI/QorPrtNavigation.h"

#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"

#include <gtest/gtest.h>

// A sketch is shown as an empty bag in this test.
class QorPrtTestSketchVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorPrtTestSketchVisu)
public:
  QorRep* BuildRep() override { return new Qor3DBagRep; }
};
// Ties the class to "PRTSketch" objects, which is how the QorI3DGeoVisu query on the sketch below
// gets an answer.
QOR_IMPLEMENT_CLASS(QorPrtTestSketchVisu, QorExtIVisu, QorKindDataExtension, "PRTSketch", "QorPartDesignUITests")
QOR_TIE(QorI3DGeoVisu, QorPrtTestSketchVisu)

TEST(ConstraintEvents, AppendAndRemoveShowAndHideTheConstraintsOfTheFeaturesRepresentation)
{
  // A failed ASSERT returns from the test before its closing CloseAll, so the session is emptied
  // at the start as well.
  QorSession::GetPtrSession()->CloseAll();
  QorDocument* doc = QorDocumentServices::New("QorPart");
  ASSERT_TRUE(doc);
  QorIContainer* c = doc->GetSpecContainer();
  QorISketchFactory_var f(static_cast<QorBaseUnknown*>(c));
  // Released only once the factory handle has been made from it; c is not used again.
  c->Release();
  ASSERT_TRUE(f);
  QorISpecObject_var sketch = f->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                              QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorI3DGeoVisu_var visu(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(visu);
  // Kept as a plain pointer so that GiveRep can be compared with it after each event.
  QorRep* rep = visu->GetRep();
  ASSERT_TRUE(rep);
  // Starting value: the 1 expected after the append event can then only come from that event.
  EXPECT_EQ(rep->GetConstraintsShown(), 0);
  QorIModelEvents_var events(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(events);

  auto* append = new QorMuiAppendConstraint(QorMuiAppendConstraint::ClassId(), 1, sketch->GetImpl(), 0);
  // The result is read right after this call, with no update or commit between, so the event must
  // take effect during Dispatch itself.
  events->Dispatch(append);
  append->Release();
  // The event is no plain modification: the representation is kept, its constraints shown.
  ASSERT_EQ(visu->GiveRep(), rep);
  EXPECT_EQ(rep->GetConstraintsShown(), 1);

  auto* remove = new QorMuiRemoveConstraint(QorMuiRemoveConstraint::ClassId(), 1, sketch->GetImpl(), 0);
  events->Dispatch(remove);
  remove->Release();
  // Compared before rep is read again: the count below means something only if rep is still the
  // sketch's current representation.
  ASSERT_EQ(visu->GiveRep(), rep);
  EXPECT_EQ(rep->GetConstraintsShown(), 0);
  QorSession::GetPtrSession()->CloseAll();
}

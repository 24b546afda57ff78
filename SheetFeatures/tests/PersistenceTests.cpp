// A part saved and loaded again keeps its parameters, their relations and table binding, and its bends'
// formulas; a part saved by an earlier build keeps what its references name.
#include "ShfTestFixture.h"

#include "QorIShePart.h"
#include "QorIShmPart.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

using ShfPersistenceTest = ShfPartTest;

TEST_F(ShfPersistenceTest, ParametersTablesAndBendFormulasSurviveSaveAndLoad)
{
  TempDir dir;
  dir.Write("thick.txt", "Thickness;KFactor\n3;0.42\n1;0.3\n");
  QorISpecObject_var shePart = MakeShePart();
  QorISpecObject_var bend;
  ASSERT_EQ(factory->CreateBend(part, bend, 0), 1);
  Parm(shePart, "BendRadius")->Valuate(0.006);
  const std::string path = dir.File("Sheet.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();

  Bind(QorDocumentServices::Open(path.c_str()));
  QorIShmPart_var loadedPart(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(loadedPart);
  QorISpecObject_var loaded = loadedPart->GetSheetMetalParametersFeature();
  ASSERT_TRUE(loaded);
  EXPECT_DOUBLE_EQ(Parm(loaded, "Thickness")->GetValue(), 0.002);
  EXPECT_DOUBLE_EQ(Parm(loaded, "BendRadius")->GetValue(), 0.006);
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(loaded));
  unsigned char active = 0;
  parameters->IsDINKFactorFormulaActive(active);
  EXPECT_EQ(active, 1);
  // The DIN relation still computes: a thinner sheet raises the K-factor to its upper bound.
  Parm(loaded, "Thickness")->Valuate(0.001);
  EXPECT_NEAR(Parm(loaded, "KFactor")->GetValue(), 0.5, 1e-12);

  QorListValQorISpecObject_var bends;
  QorISpecAttribute_var extremities;
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  QorISpecObject_var loadedBend;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var m((*members)[i]);
    if (m && !m->IsStartUp() && m->GetType().ToUtf8() == "Bend") loadedBend = m;
  }
  delete members;
  ASSERT_TRUE(loadedBend);
  EXPECT_TRUE(Held(loadedBend, "Thickness") == Held(loaded, "Thickness"));
  Parm(loaded, "BendRadius")->Valuate(0.008);
  EXPECT_DOUBLE_EQ(Parm(loadedBend, "BendRadius")->GetValue(), 0.008);
  EXPECT_NEAR(Parm(loadedBend, "KFactor")->GetValue(), Parm(loaded, "KFactor")->GetValue(), 1e-12);
  QorISpecAttribute_var ends(loadedBend->GetAttribute("BendExtremity"), QorAdopt);
  EXPECT_EQ(ends->Size(), 2);

  // A table bound after loading drives the parameters and is found again after a second round trip.
  ASSERT_EQ(parameters->CreateDesignTable(dir.File("thick.txt").c_str()), 1);
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  QorISpecObject_var third = QorIShmPart_var(static_cast<QorBaseUnknown*>(part))->GetSheetMetalParametersFeature();
  QorIShePart_var thirdParameters(static_cast<QorBaseUnknown*>(third));
  QorIDesignTable_var table;
  ASSERT_EQ(thirdParameters->GetDesignTable(table), 1);
  table->SetCurrentConfiguration(2);
  EXPECT_DOUBLE_EQ(Parm(third, "Thickness")->GetValue(), 0.001);
  EXPECT_NEAR(Parm(third, "KFactor")->GetValue(), 0.3, 1e-12);
}

namespace {
// A reference to a face or an edge of a holder's result: the holder's tag, the reference's tag, where the
// cell was and its area or length.
struct CellReference {
  unsigned int holder = 0, reference = 0;
  int dim = 2;
  QorMathPoint centre;
  double measure = 0;
};

QorISpecObject_var OwnObject(QorISpecObject* p)
{
  QorISpecObject_var h(p);
  if (p) p->Release();
  return h;
}

double Measure(QorCell* iCell)
{
  return iCell->GetDimension() == 2 ? static_cast<QorFace*>(iCell)->GetArea() : static_cast<QorEdge*>(iCell)->GetLength();
}

// The cell each reference resolves to is where it was.
void ExpectResolvedCells(const QorIContainer_var& iCont, const std::vector<CellReference>& iReferences)
{
  int lost = 0, moved = 0;
  for (const CellReference& r : iReferences) {
    QorISpecObject_var holder = OwnObject(QorMfFindSpecObject(r.holder, iCont));
    QorISpecObject_var reference = OwnObject(QorMfFindSpecObject(r.reference, iCont));
    ASSERT_TRUE(holder && reference);
    QorListPtrQorCell found;
    QorRawCollint orientations;
    if (r.dim == 2) QorIMfRsur_var(static_cast<QorBaseUnknown*>(reference))->GetCells(holder, found);
    else QorIMfRedge_var(static_cast<QorBaseUnknown*>(reference))->GetCells(holder, found, orientations);
    if (found.Size() != 1) {
      ++lost;
      continue;
    }
    QorMathBox box;
    found[1]->GetBoundingBox(box);
    const QorMathPoint c = box.GetCenter();
    const double d = std::hypot(c.GetX() - r.centre.GetX(), std::hypot(c.GetY() - r.centre.GetY(), c.GetZ() - r.centre.GetZ()));
    if (d > 1e-9 || std::fabs(Measure(found[1]) - r.measure) > 1e-9) ++moved;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(moved, 0);
}
}  // namespace

// A wall part saved by an earlier build of the library (its names spelled by the former rule, no rule mark):
// references to every face and edge of its results, made on it as opened (built again as it opens), resolve to
// the same cells after its first update and after it is saved and opened again.
TEST_F(ShfPersistenceTest, ReferencesToAPartSavedUnderTheFormerNamesResolveAfterItsFirstUpdateAndASave)
{
  Bind(QorDocumentServices::Open(QOR_SHF_SAVED_DOCUMENTS "/wall.QorPart"));
  ASSERT_TRUE(doc);
  QorMfGetGeoFactory(part);  // the results as it opened
  std::vector<CellReference> references;
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  std::vector<QorISpecObject_var> holders;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var m((*members)[i]);
    if (m && !m->IsStartUp() && QorMfFindScopeOf(m) && QorMfGetResultBody(m)) holders.push_back(m);
  }
  delete members;
  for (const QorISpecObject_var& h : holders)
    for (int dim : {2, 1}) {
      QorListPtrQorCell cells;
      QorMfGetResultBody(h)->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k) {
        if (QorMfFindScopeOf(h)->GetIdentities(cells[k]).empty()) continue;
        QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, cells[k], h)));
        ASSERT_TRUE(access);
        QorISpecObject_var reference = access->Featurize(MfPermanentBody);
        ASSERT_TRUE(reference);
        QorMathBox box;
        cells[k]->GetBoundingBox(box);
        references.push_back({QorMfGetDiezele(h), QorMfGetDiezele(reference), dim, box.GetCenter(), Measure(cells[k])});
      }
    }
  ASSERT_GE(references.size(), 18u);
  ASSERT_EQ(Update(), "");
  {
    SCOPED_TRACE("first update");
    ExpectResolvedCells(cont, references);
  }
  TempDir dir;
  const std::string path = dir.File("wall.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  ASSERT_EQ(Update(), "");
  SCOPED_TRACE("saved and opened again");
  ExpectResolvedCells(cont, references);
}

// Parts saved by an earlier build of the library, one of each kind (data/former, each beside the qorhost script
// that made it): each is built again and its references mapped as it opens, outside any user step, so that
// nothing is recorded, the document is unmodified, its first update builds nothing (an undo can never bring
// back its former spellings) and every reference it holds resolves to the cell it was made on.
TEST_F(ShfPersistenceTest, PartsSavedUnderTheFormerNamesAreBuiltAndMappedAsTheyOpen)
{
  for (const char* name : {"flange-on-bend", "flat", "stamp", "cut-out", "wall-on-edge", "edited", "bracket"}) {
    SCOPED_TRACE(name);
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
    Bind(QorDocumentServices::Open((std::string(QOR_SHF_FORMER_PARTS "/") + name + ".QorPart").c_str()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(QorUndoLog::GetEntryCount(), 0);
    EXPECT_FALSE(doc->IsModified());
    std::vector<QorISpecObject_var> objects;
    QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
    for (int i = 1; members && i <= members->Size(); ++i)
      if (QorISpecObject_var m{(*members)[i]})
        if (!m->IsStartUp()) objects.push_back(m);
    delete members;
    int references = 0;
    for (const QorISpecObject_var& m : objects) {
      EXPECT_EQ(ErrorOf(m), "") << m->GetName().ToUtf8();
      const bool face = m->IsSubTypeOf("MfBRepFace");
      if (!face && !m->IsSubTypeOf("MfBRepEdge")) continue;
      ++references;
      EXPECT_FALSE(QorMfAttr(m, "_MfLost") && QorMfAttr(m, "_MfLost")->IsValuated());
      QorListPtrQorCell found;
      QorRawCollint orientations;
      if (face) QorIMfRsur_var(static_cast<QorBaseUnknown*>(m))->GetCells(QorISpecObject_var(), found);
      else QorIMfRedge_var(static_cast<QorBaseUnknown*>(m))->GetCells(QorISpecObject_var(), found, orientations);
      EXPECT_GE(found.Size(), 1);
      if (found.Size() < 1) continue;
      // Where the cell was when the reference was made (each part was saved as made, or edited elsewhere).
      QorListValdouble* hint = QorMfAttr(m, "_Hint")->GetListDouble();
      ASSERT_TRUE(hint && hint->Size() == 3);
      QorMathBox box;
      found[1]->GetBoundingBox(box);
      const QorMathPoint c = box.GetCenter();
      EXPECT_NEAR(std::hypot(c.GetX() - (*hint)[1], std::hypot(c.GetY() - (*hint)[2], c.GetZ() - (*hint)[3])), 0, 1e-6);
      delete hint;
    }
    EXPECT_GE(references, 1);
    // Current as it opened: its update builds nothing.
    std::vector<unsigned long long> stamps;
    for (const QorISpecObject_var& m : objects) stamps.push_back(QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(m)));
    ASSERT_EQ(Update(), "");
    std::string built;
    for (size_t i = 0; i < objects.size(); ++i)
      if (QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(objects[i])) != stamps[i])
        built += objects[i]->GetName().ToUtf8() + " ";
    EXPECT_EQ(built, "");
  }
}

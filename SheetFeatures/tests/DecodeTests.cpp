// The decode method of sheet-metal features: the named feature, except for cells under a bend's flat-pattern
// component, decoded again in the bend's unmerged folded result.
#include "ShfTestFixture.h"

#include "QorIShmComponent.h"
#include "QorIShmMember.h"
#include "QorIBend.h"
#include "QorIShmFeature.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTie.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

namespace {
// An access naming a given feature; its re-decoding answers an access naming another feature, or raises.
class ShfFakeAccess : public QorBaseUnknown {
  QOR_DECLARE_CLASS(ShfFakeAccess)
public:
  QorISpecObject_var GetFeature() { return named; }
  HRESULT GetCells(QorListPtr<QorCell>&) { return E_FAIL; }
  QorBrpScope* GetScope() { return nullptr; }
  QorISpecObject_var GetGeometricalElement() { return QorISpecObject_var(); }
  HRESULT GetAdjacentCells(int, QorListPtr<QorCell>&) { return E_FAIL; }
  HRESULT Decode(const QorISpecObject_var& iElement, int iMode, QorListValQorBaseUnknown_var& oAccesses)
  {
    ++decodes;
    element = iElement;
    mode = iMode;
    if (raises) QOR_RAISE(new QorMfErrUpdate());
    if (decoded) {
      auto* other = new ShfFakeAccess;
      other->named = decoded;
      oAccesses.Append(QorBaseUnknown_var(other, QorAdopt));
    }
    return S_OK;
  }
  QorISpecObject_var named, decoded, element;
  int decodes = 0, mode = 0;
  bool raises = false;
};
QOR_IMPLEMENT_CLASS_NOCREATE(ShfFakeAccess, QorBaseUnknown, QorKindClass, "QorNull", "SheetFeaturesDecodeTests")
QOR_TIE(QorIBRepAccess, ShfFakeAccess)

// The bend interface on bends, which the feature library does not offer yet: only its presence matters here
// (this test program alone links it).
#define SHF_STUB(ret, name, params, args, cst) \
  ret name params cst { return ret(); }
class ShfTestBend : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ShfTestBend)
public:
  QorIBend_OPS(SHF_STUB)
};
#undef SHF_STUB
QOR_IMPLEMENT_CLASS(ShfTestBend, QorExtensionAdapter, QorKindCodeExtension, "Bend", "SheetFeaturesDecodeTests")
QOR_TIE(QorIBend, ShfTestBend)

struct Answer {
  HRESULT hr;
  QorISpecObject_var feature;
};
Answer Decode(const QorISpecObject_var& iOn, ShfFakeAccess* iAccess)
{
  QorIDecodeMethod_var method(static_cast<QorBaseUnknown*>(iOn));
  EXPECT_TRUE(method);
  if (!method) return {E_FAIL, QorISpecObject_var()};
  QorIBRepAccess_var access(static_cast<QorBaseUnknown*>(iAccess));
  QorISpecObject* feature = reinterpret_cast<QorISpecObject*>(0x1);
  const HRESULT hr = method->DecodeFeature(access, &feature);
  return {hr, QorISpecObject_var(feature, QorAdopt)};
}
}  // namespace

using ShfDecodeTest = ShfPartTest;

TEST_F(ShfDecodeTest, PlatformAnswerKeptOutsideABendsFlatPattern)
{
  MakeShePart();
  QorISpecObject_var wall, bend, punch, stamp, pattern;
  factory->CreateWall(part, QorISpecObject_var(), wall, 1);
  factory->CreateBend(part, bend, 1);
  factory->CreatePunch(part, punch);
  factory->CreateStamp(part, punch, stamp);
  ASSERT_EQ(factory->CreateRectangularPattern(part, stamp, pattern), 1);
  EXPECT_TRUE(QorIDecodeMethod_var(static_cast<QorBaseUnknown*>(pattern)));

  // A null access.
  QorIDecodeMethod_var method(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(method);
  QorISpecObject* none = reinterpret_cast<QorISpecObject*>(0x1);
  EXPECT_EQ(method->DecodeFeature(nullptr, &none), E_FAIL);
  EXPECT_EQ(none, nullptr);

  auto* access = new ShfFakeAccess;
  QorBaseUnknown_var holder(access, QorAdopt);
  // Nothing named.
  Answer a = Decode(wall, access);
  EXPECT_EQ(a.hr, E_FAIL);
  EXPECT_FALSE(a.feature);
  // A wall's cell, and a cell under the bend's folded component: no second decoding.
  QorISpecObject_var folded;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(bend))->GetComponent(0, folded);
  ASSERT_TRUE(folded);
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(folded));
  ASSERT_EQ(component->GetViewType(), 0);
  QorISpecObject_var underFolded;
  component->GetResultOUT(0, underFolded);
  ASSERT_TRUE(underFolded);
  QorISpecObject_var father(underFolded->GetFather(), QorAdopt);
  ASSERT_TRUE(father == folded);
  for (const QorISpecObject_var& named : {wall, underFolded}) {
    access->named = named;
    access->decoded = stamp;
    a = Decode(wall, access);
    EXPECT_EQ(a.hr, S_OK);
    EXPECT_TRUE(a.feature == named);
  }
  EXPECT_EQ(access->decodes, 0);
}

TEST_F(ShfDecodeTest, FlatPatternCellsOfABendDecodedInTheUnmergedFoldedResult)
{
  MakeShePart();
  QorISpecObject_var bend, wall;
  factory->CreateBend(part, bend, 1);
  factory->CreateWall(part, QorISpecObject_var(), wall, 1);
  QorISpecObject_var flat;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(bend))->GetComponent(1, flat);
  ASSERT_TRUE(flat);
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(flat));
  ASSERT_EQ(component->GetViewType(), 1);
  // A feature under the flat-pattern component: one the component aggregates.
  QorISpecObject_var under;
  component->GetResultOUT(1, under);
  ASSERT_TRUE(under);
  QorISpecObject_var father(under->GetFather(), QorAdopt);
  ASSERT_TRUE(father == flat);
  QorISpecObject_var unmerged;
  component->GetResultOUT(2, unmerged);

  auto* access = new ShfFakeAccess;
  QorBaseUnknown_var holder(access, QorAdopt);
  access->named = under;
  access->decoded = wall;
  Answer a = Decode(bend, access);
  EXPECT_EQ(a.hr, S_OK);
  EXPECT_TRUE(a.feature == wall);
  EXPECT_EQ(access->decodes, 1);
  EXPECT_EQ(access->mode, 2);
  EXPECT_TRUE(access->element == unmerged);

  // The second decoding finds nothing, or fails: the named feature stays, the error stops here.
  for (bool raises : {false, true}) {
    access->decoded = QorISpecObject_var();
    access->raises = raises;
    a = Decode(bend, access);
    EXPECT_EQ(a.hr, S_OK) << raises;
    EXPECT_TRUE(a.feature == under) << raises;
  }
}

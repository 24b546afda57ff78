// The flange in the platform's tree and editing services: the name it is shown under (its kind's public
// name in place of its type name), its ancestors (its guides), and its copy, deletion and paste rules.
#include "QorEShmCCP.h"
#include "QorShfDefs.h"
#include "QorShfWallOnEdgeData.h"

#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIShmComponent.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <string>

namespace {
// The flange's profile generator, and its kind (0 without a generator).
int FlangeKind(QorBaseUnknown* iFlange)
{
  // A missing flange or sketch leaves owner null, so the conversions below give null handles and
  // the answer falls to 0 without an error.
  QorIFlange_var flange(iFlange);
  QorISpecObject_var owner;
  if (flange) flange->GetProfileSketch(owner);
  QorIFlangeSketchGenerator_var generator(static_cast<QorBaseUnknown*>(owner));
  int kind = 0;
  if (generator) generator->GetSketchGeneratorType(kind);
  // A generator that reports no kind gives -1, which keeps 0 for the absence of a generator.
  // CanBeCopied accepts -1, while GetAlias gives it no public name.
  return generator ? (kind ? kind : -1) : 0;
}
}  // namespace

// GetAlias answers from the alias attribute if it is valuated, then from the remembered default,
// and otherwise builds that default from the feature's name. SetAlias writes the attribute and
// leaves the default alone.
class QorEShfFlangeAlias : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfFlangeAlias)
public:
  virtual void SetAlias(const QorUnicodeString& iAlias);
  virtual QorUnicodeString GetAlias();

private:
  // Filled by the first GetAlias that finds no valuated attribute, then returned unchanged while
  // it is not empty.
  QorUnicodeString _defaultAlias;
};

QOR_IMPLEMENT_CLASS(QorEShfFlangeAlias, QorExtensionAdapter, QorKindDataExtension, "Flange", "SheetFeatures")
QOR_TIE(QorIAlias, QorEShfFlangeAlias)

void QorEShfFlangeAlias::SetAlias(const QorUnicodeString& iAlias)
{
  QorISpecObject_var feature(GetImpl());
  // The key is copied into a local string so that the pointer passed on the next line stays valid
  // for the call.
  const std::string key = QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8();
  if (QorISpecAttribute_var a = QorMfEnsureAttr(feature, key.c_str(), tk_string)) a->SetString(iAlias, 0);
  if (QorIRedrawEvent_var redraw{GetImpl()}) redraw->Redraw();
}

QorUnicodeString QorEShfFlangeAlias::GetAlias()
{
  QorISpecObject_var feature(GetImpl());
  QorISpecAttribute_var a = QorMfAttr(feature, QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8().c_str());
  // Being valuated decides, not the text: an alias set to an empty string is still returned as it
  // is.
  if (a && a->IsValuated()) return a->GetString(0);
  if (!_defaultAlias.IsEmpty()) return _defaultAlias;
  QorUnicodeString name = feature ? feature->GetName() : QorUnicodeString();
  // The order follows the kinds 1 to 4, shifted by one: kind 2 reads kNames[1], the hem. A new
  // kind needs its entry at the matching place and a wider range test below.
  static const QorUnicodeString* const kNames[] = {&QorShfDefs::strNumFlange, &QorShfDefs::strHem,
                                                   &QorShfDefs::strTearDrop, &QorShfDefs::strUsrFlange};
  const int kind = FlangeKind(GetImpl());
  // Kinds 0 and -1, and numbers above 4, would index outside kNames; such flanges keep the
  // feature's own name.
  if (kind >= 1 && kind <= 4 && feature) {
    QorISpecObject_var startUp(feature->GetStartUp(), QorAdopt);
    // The type text to replace is the start-up's when there is one, else the feature's. With type
    // X and name X.2, X gives way to the public name and the .2 that tells the features apart
    // stays.
    const QorUnicodeString type = startUp ? startUp->GetType() : feature->GetType();
    name.ReplaceSubString(type, QorShfDefs::GetNLSPublicName(*kNames[kind - 1]));
  }
  _defaultAlias = name;
  return _defaultAlias;
}

class QorEShfFlangeAnc : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfFlangeAnc)
public:
  virtual QorListValQorBaseUnknown_var GetAncestry();
};

QOR_IMPLEMENT_CLASS(QorEShfFlangeAnc, QorExtensionAdapter, QorKindCodeExtension, "Flange", "SheetFeatures")
QOR_TIE(QorIAncestry, QorEShfFlangeAnc)

QorListValQorBaseUnknown_var QorEShfFlangeAnc::GetAncestry()
{
  QorListValQorBaseUnknown_var ancestors;
  QorIFlange_var flange(GetImpl());
  QorListValQorISpecObject_var guides;
  if (flange) flange->GetListGuideCurve(guides);
  // The platform's lists count from 1. Without a flange interface guides stays empty, and so does
  // the answer.
  for (int i = 1; i <= guides.Size(); ++i) ancestors.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(guides[i])));
  return ancestors;
}

// Both builds, Flange_FD and Flange_FP, carry this extension as well as the flange, which is why
// CanBeDeleted can tell them apart. The using declarations keep the base class's other overloads
// visible, which the overrides would otherwise hide.
class QorEShfFlangeCCP : public QorEShmCCP {
  QOR_DECLARE_CLASS(QorEShfFlangeCCP)
public:
  QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications() override;
  int IsElementValidForPaste(QorPathElement* iPath) override;
  int CanBeDeleted(const QorListValQorISpecObject_var& iDeleted) override;
  int CanBeCopied() override;
  HRESULT SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination) override;
  using QorEShmCCP::CanBeCopied;
  using QorEShmCCP::CanBeDeleted;
  using QorEShmCCP::GiveMeYourFavoriteSpecifications;
};

QOR_IMPLEMENT_CLASS(QorEShfFlangeCCP, QorEShmCCP, QorKindDataExtension, "Flange", "SheetFeatures")
QOR_EXTENSION_OF(QorEShfFlangeCCP, "Flange_FD")
QOR_EXTENSION_OF(QorEShfFlangeCCP, "Flange_FP")
QOR_TIE(QorIMechanicalCCP, QorEShfFlangeCCP)
QOR_TIE(QorIShapeFeatureProperties, QorEShfFlangeCCP)
QOR_TIE(QorIMfShapeCCP, QorEShfFlangeCCP)

QorListValQorISpecObject_var QorEShfFlangeCCP::GiveMeYourFavoriteSpecifications()
{
  QorListValQorISpecObject_var favourite;
  QorIFlange_var flange(GetImpl());
  QorListValQorISpecObject_var guides;
  if (flange) flange->GetListGuideCurve(guides);
  // The first guide stands for the flange, however many it has; without guides the list is empty.
  if (guides.Size() > 0 && guides[1]) favourite.Append(guides[1]);
  return favourite;
}

int QorEShfFlangeCCP::IsElementValidForPaste(QorPathElement* iPath)
{
  if (!iPath) return 0;
  // The walk restarts at the leaf, so the answer does not depend on where an earlier reader left
  // the path.
  iPath->InitToLeafElement();
  QorBaseUnknown* father = iPath->NextFatherElement();
  if (!father) return 0;
  QorIFlange_var flange(GetImpl());
  return flange ? flange->IsValidGuideElement(QorIBRepAccess_var(QorIREdge_var(father))) : 0;
}

int QorEShfFlangeCCP::CanBeDeleted(const QorListValQorISpecObject_var&)
{
  // The answer depends on the object alone, not on what is deleted with it: a component, such as a
  // build of the flange, is refused and the feature is accepted.
  return QorIShmComponent_var(GetImpl()) ? 0 : 1;
}

int QorEShfFlangeCCP::CanBeCopied()
{
  const int kind = FlangeKind(GetImpl());
  // Kinds 1, 2, 3 and -1 can be copied. Kind 4 cannot, nor can a flange whose profile has no
  // generator.
  return kind != 0 && kind != 4 ? 1 : 0;
}

HRESULT QorEShfFlangeCCP::SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
{
  oDestination = QorBaseUnknown_var();
  const HRESULT found = QorShfEdgeDestination(iPath, oDestination);
  // S_FALSE alone hands the search to the base class. Another result, success or failure, is
  // returned with whatever destination was found.
  return found == S_FALSE ? QorEShmCCP::SearchShapeFeatureDestination(iPath, oDestination) : found;
}

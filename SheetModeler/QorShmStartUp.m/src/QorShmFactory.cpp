// Feature creation from definitions: startups of a family, instances, their references and components.
#include "QorShmFactories.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmStartUpSet.h"
#include "QorShmTraces.h"

#include "QorIShmFeature.h"

#include "Kernbase/QorEnv.h"

using Keys = QorShmPrivateStringDefs;

namespace {
// One strNone among the four fields is enough to make the whole definition absent: a definition
// with both startup fields set but parentType at strNone gives 0.
int Present(const QorShmObjDef& iDef)
{
  return iDef.startUpName == Keys::strNone || iDef.startUpType == Keys::strNone || iDef.parentName == Keys::strNone ||
                 iDef.parentType == Keys::strNone
             ? 0
             : 1;
}

void ClearAll(QorISpecObject_var& a, QorISpecObject_var& b, QorISpecObject_var& c)
{
  a = QorISpecObject_var();
  b = QorISpecObject_var();
  c = QorISpecObject_var();
}

// Runs a body in the frame of a factory operation; on a platform error the outputs are cleared by
// the given step and the error goes on unchanged.
template <class F, class C> auto Framed(const char* iName, F&& iBody, C&& iClear) -> decltype(iBody())
{
  // Done is reached only when the body returns normally; on an error the frame is left without it.
  QorShmTraceFrame frame(iName);
  try {
    // A void result cannot be held in a variable, so the two cases are split at compile time to
    // let Done run between the body and the return.
    if constexpr (std::is_void_v<decltype(iBody())>) {
      iBody();
      frame.Done();
    } else {
      auto r = iBody();
      frame.Done();
      return r;
    }
  } catch (QorError*) {
    // Only QorError pointers are caught here, so another kind of exception passes through without
    // the clearing step.
    QorShmTraceException(iName);
    iClear();
    throw;
  }
}
auto NoClear = [] {};
}  // namespace

// With both flags at 0, only the feature itself is looked up or created until SetFlags has run.
QorShmFactory::QorShmFactory() : _flatPresent(0), _foldedPresent(0), _definitionView(0) {}
QorShmFactory::~QorShmFactory() = default;

// Must run before FindSU and GetApplicativeStartUps, which read the two flags rather than test the
// definitions again. CreateSU and CreateFeature both do so first.
void QorShmFactory::SetFlags(const QorShmObjDef& iFolded, const QorShmObjDef& iFlat)
{
  _foldedPresent = Present(iFolded);
  _flatPresent = Present(iFlat);
}

// A startup that is not found leaves its output null and is no error; the return value is 0 either
// way, so callers must test the outputs.
int QorShmFactory::FindSU(const QorIContainer_var& iContainer, const QorShmObjDef& iFeature,
                          const QorShmObjDef& iFolded, const QorShmObjDef& iFlat, QorISpecObject_var& oFeature,
                          QorISpecObject_var& oFolded, QorISpecObject_var& oFlat)
{
  return Framed(
      "QorShmFactory::FindSU",
      [&] {
        ClearAll(oFeature, oFolded, oFlat);
        auto find = [&](const QorShmObjDef& d) {
          return QorISpecObject_var(FindStartUp("QorISpecObject", d.startUpName, d.startUpType, iContainer), QorAdopt);
        };
        oFeature = find(iFeature);
        // An absent view is not searched for, so its output stays null as ClearAll left it.
        if (_foldedPresent) oFolded = find(iFolded);
        if (_flatPresent) oFlat = find(iFlat);
        return 0;
      },
      [&] { ClearAll(oFeature, oFolded, oFlat); });
}

// Finds the family's startups, or creates them when none of them exists yet. On return, the
// feature and each view flagged as present are non-null; otherwise an error is raised.
int QorShmFactory::GetApplicativeStartUps(const QorIContainer_var& iContainer, const QorShmObjDef& iFeature,
                                          const QorShmObjDef& iFolded, const QorShmObjDef& iFlat,
                                          const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature,
                                          QorISpecObject_var& oFolded, QorISpecObject_var& oFlat)
{
  return Framed(
      "QorShmFactory::GetApplicativeStartUps",
      [&] {
        if (!CheckObjDefs(iFeature, iFolded, iFlat)) QOR_SHM_RAISE();
        int rc = FindSU(iContainer, iFeature, iFolded, iFlat, oFeature, oFolded, oFlat);
        // Creation starts only when nothing at all was found. If the feature exists but a required
        // folded startup does not, this block is skipped and the check at the end raises instead
        // of completing the family.
        if (!oFeature && !oFolded && !oFlat) {
          QorShmBaseFactory base;
          auto parentOf = [&](const QorShmObjDef& d, bool mayCreate) {
            QorISpecObject_var parent;
            base.FindSU(iContainer, d.parentName, d.parentType, parent);
            if (!parent && mayCreate) base.CreateSU(iContainer, d.parentName, d.parentType, parent);
            if (!parent) QOR_SHM_RAISE();
            return parent;
          };
          // The parents are all resolved before the first startup of the family is created, so a
          // missing parent stops the work before there is anything to undo.
          QorISpecObject_var featureParent = parentOf(iFeature, true), foldedParent, flatParent;
          if (_foldedPresent) foldedParent = parentOf(iFolded, true);
          // When both views share a parent type, the folded line has just found or made that
          // parent. The flat lookup is then expected to succeed, and a miss raises rather than
          // creating the parent a second time.
          if (_flatPresent) flatParent = parentOf(iFlat, !(iFlat.parentType == iFolded.parentType));
          // The family's startups stand or fall together: a family left half made would be found
          // incomplete by every later creation.
          QorShmStartUpSet made;
          auto create = [&](const QorShmObjDef& d, const QorISpecObject_var& parent) {
            QorISpecObject_var su = made.Create(d.startUpName, d.startUpType, iContainer, d.parentType, parent);
            if (!su) QOR_SHM_RAISE();
            return su;
          };
          oFeature = create(iFeature, featureParent);
          if (_foldedPresent) oFolded = create(iFolded, foldedParent);
          if (_flatPresent) oFlat = create(iFlat, flatParent);
          // The attributes go on the startups before MakeDefinitionReady, components first and the
          // feature last. Only iMaps is added here; the names in the base maps must come from
          // elsewhere, such as the parent startups.
          for (int i = 1; i <= iMaps.Size(); ++i) AddAttribute(iMaps[i], oFeature, oFolded, oFlat);
          if (oFolded) oFolded->MakeDefinitionReady();
          if (oFlat) oFlat->MakeDefinitionReady();
          oFeature->MakeDefinitionReady();
          // Keep comes after the last step that can fail, since an error before it must not leave
          // part of the family behind.
          made.Keep();
          rc = 0;
        }
        // Covers both paths, found and created. An absent view is not required, so its null output
        // passes.
        if (!oFeature || (_foldedPresent && !oFolded) || (_flatPresent && !oFlat)) QOR_SHM_RAISE();
        return rc;
      },
      [&] { ClearAll(oFeature, oFolded, oFlat); });
}

int QorShmFactory::CreateSU(const QorIContainer_var& iContainer, const QorShmObjDef& iFeature,
                            const QorShmObjDef& iFolded, const QorShmObjDef& iFlat,
                            const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature,
                            QorISpecObject_var& oFolded, QorISpecObject_var& oFlat)
{
  return Framed(
      "QorShmFactory::CreateSU",
      [&] {
        ClearAll(oFeature, oFolded, oFlat);
        SetFlags(iFolded, iFlat);
        if (!iContainer) QOR_SHM_RAISE();
        GetApplicativeStartUps(iContainer, iFeature, iFolded, iFlat, iMaps, oFeature, oFolded, oFlat);
        return 0;
      },
      [&] { ClearAll(oFeature, oFolded, oFlat); });
}

// Equal kinds use the plain form, and kind 25 with another element kind passes both on. For
// example, 23 with 23 adds a plain attribute of kind 23, 25 with 23 adds a 25 with elements of
// kind 23, and 23 with 25 raises.
void QorShmFactory::AddAttribute(QorISpecAttribute_var& oAttribute, const QorBaseUnknown_var& iObject,
                                 const QorUnicodeString& iName, int iKind, int iElementKind, int iQuality)
{
  Framed(
      "QorShmFactory::AddAttribute",
      [&] {
        oAttribute = QorISpecAttribute_var();
        QorISpecObject_var object(iObject);
        if (!object) QOR_SHM_RAISE();
        if (iKind == iElementKind)
          oAttribute = QorISpecAttribute_var(object->AddAttribute(iName, iKind, iQuality), QorAdopt);
        else if (iKind == 25)
          oAttribute = QorISpecAttribute_var(object->AddAttribute(iName, 25, iElementKind, iQuality), QorAdopt);
        else
          QOR_SHM_RAISE();
      },
      [&] { oAttribute = QorISpecAttribute_var(); });
}

// Adds both ends of a map to the startups. Place 0 is the feature, 1 the folded object, 2 the flat
// one and 3 both views; another place adds nothing. A map from 0 to 3 therefore adds three
// attributes: one on the feature and one on each view.
void QorShmFactory::AddAttribute(const QorShmAttrMap& iMap, const QorBaseUnknown_var& iFeature,
                                 const QorBaseUnknown_var& iFolded, const QorBaseUnknown_var& iFlat)
{
  Framed(
      "QorShmFactory::AddAttribute",
      [&] {
        auto place = [&](int where, const QorUnicodeString& name, int quality) {
          auto add = [&](const QorBaseUnknown_var& o) {
            // A map that names a view the family does not have fails here, since that object is
            // null.
            if (!o) QOR_SHM_RAISE();
            QorISpecAttribute_var a;
            AddAttribute(a, o, name, iMap.kind, iMap.elementKind, quality);
            if (!a) QOR_SHM_RAISE();
          };
          if (where == 1 || where == 3) add(iFolded);
          if (where == 2 || where == 3) add(iFlat);
          if (where == 0) add(iFeature);
        };
        place(iMap.firstPlace, iMap.firstName, iMap.firstQuality);
        place(iMap.secondPlace, iMap.secondName, iMap.secondQuality);
      },
      NoClear);
}

// Links the second end of a map to the first, so data flows from first to second. The attributes
// must already exist on the instances: nothing is added here, and a missing name raises.
int QorShmFactory::AddReference(const QorShmAttrMap& iMap, const QorBaseUnknown_var& iFeature,
                                const QorBaseUnknown_var& iFolded, const QorBaseUnknown_var& iFlat)
{
  return Framed(
      "QorShmFactory::AddReference",
      [&] {
        // A link has one source, so place 3, which stands for two objects, cannot be a first
        // place. Place 4 is refused as well, but as a second place it gives no targets and so
        // makes no link.
        if (iMap.firstPlace == 3 || iMap.firstPlace == 4) QOR_SHM_RAISE();
        const QorBaseUnknown_var& sourceObject =
            iMap.firstPlace == 0 ? iFeature : (iMap.firstPlace == 1 ? iFolded : iFlat);
        QorISpecAttribute_var source = QorShmAttr(QorISpecObject_var(sourceObject), iMap.firstName);
        if (!source) QOR_SHM_RAISE();
        std::vector<QorBaseUnknown_var> targets;
        switch (iMap.secondPlace) {
          case 0: targets = {iFeature}; break;
          case 1: targets = {iFolded}; break;
          case 2: targets = {iFlat}; break;
          case 3: targets = {iFolded, iFlat}; break;
          default: break;
        }
        for (const QorBaseUnknown_var& t : targets) {
          // A null object is skipped, so a map to place 3 still links the folded object when there
          // is no flat one. An object that is there but lacks the attribute raises.
          if (!t) continue;
          QorISpecAttribute_var target = QorShmAttr(QorISpecObject_var(t), iMap.secondName);
          if (!target) QOR_SHM_RAISE();
          target->Link(source, 0);
        }
        return 0;
      },
      NoClear);
}

// The folded component is stored in every case and the flat one only when given. In the evolutive
// family the folded slot holds the generator.
int QorShmFactory::SetComponents(const QorISpecObject_var& iFeature, const QorISpecObject_var& iFolded,
                                 const QorISpecObject_var& iFlat)
{
  return Framed(
      "QorShmFactory::SetComponents",
      [&] {
        QorISpecAttribute_var fd = QorShmAttr(iFeature, Keys::strCompFD);
        if (!fd) QOR_SHM_RAISE();
        fd->SetSpecObject(iFolded, 0, 0, 0);
        if (iFlat) {
          QorISpecAttribute_var fp = QorShmAttr(iFeature, Keys::strCompFP);
          if (!fp) QOR_SHM_RAISE();
          fp->SetSpecObject(iFlat, 0, 0, 0);
        }
        return 0;
      },
      NoClear);
}

void QorShmFactory::AddAttributeDefinitionView(const QorISpecObject_var& iFeature)
{
  QorShmTraceNote(" -> <- QorShmFactory::AddAttributeDefinitionView");
  if (!iFeature) QOR_SHM_RAISE();
  QorISpecAttribute_var a = QorShmAttr(iFeature, Keys::strShmFPViewOnOff);
  // The attribute is added only when the feature lacks it, so one that comes with the startup is
  // reused.
  if (!a) a = QorISpecAttribute_var(iFeature->AddAttribute(Keys::strShmFPViewOnOff, 28, 1), QorAdopt);
  if (!a) QOR_SHM_RAISE();
  a->SetInteger(_definitionView == QorShmViewFlat ? 1 : 0, 0);
}

// Builds one instance of the family: startups, instances, links from the maps, components, then
// the consistency links. The steps in between differ by factory through GetBaseAttrMaps,
// CheckAttrMaps and the two consistency methods.
int QorShmFactory::CreateFeature(const QorIContainer_var& iContainer, const QorBaseUnknown_var& iDestination,
                                 const QorShmObjDef& iFeature, const QorShmObjDef& iFolded, const QorShmObjDef& iFlat,
                                 const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature)
{
  return Framed(
      "QorShmFactory::CreateFeature",
      [&] {
        oFeature = QorISpecObject_var();
        if (!iContainer || !iDestination) QOR_SHM_RAISE();
        SetFlags(iFolded, iFlat);
        QorISpecObject_var suFeature, suFolded, suFlat;
        GetApplicativeStartUps(iContainer, iFeature, iFolded, iFlat, iMaps, suFeature, suFolded, suFlat);
        auto instantiate = [&](const QorISpecObject_var& su) {
          QorISpecObject_var o = QorISpecObject_var(su->Instanciate(QorUnicodeString(), iContainer, 0), QorAdopt);
          if (!o) QOR_SHM_RAISE();
          return o;
        };
        QorISpecObject_var feature = instantiate(suFeature), folded, flat;
        if (_foldedPresent) folded = instantiate(suFolded);
        if (_flatPresent) flat = instantiate(suFlat);
        QorListValQorShmAttrMap base;
        GetBaseAttrMaps(base);
        // Both lists are checked before the first link is made, so a forbidden direction does not
        // leave the instances partly linked.
        if (!CheckAttrMaps(base) || !CheckAttrMaps(iMaps)) QOR_SHM_RAISE();
        for (int i = 1; i <= base.Size(); ++i) AddReference(base[i], feature, folded, flat);
        for (int i = 1; i <= iMaps.Size(); ++i) AddReference(iMaps[i], feature, folded, flat);
        SetComponents(feature, folded, flat);
        // The components are attached before this call: the evolutive version asks for the
        // generator's father and raises when there is none.
        SetInternalConsistencyReference(folded, flat);
        int rc = SetExternalConsistencyReference(feature);
        QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(feature));
        if (shm) shm->SetActivityAccess(3);
        AddAttributeDefinitionView(feature);
        // The dump is more than a printout: a component that cannot be read back through its
        // attribute raises, and the creation then fails.
        if (QorGetEnv("SHM_FEATURE_DUMP")) {
          feature->Dump();
          auto component = [&](const QorUnicodeString& key) {
            QorISpecObject_var c = QorShmHeld(QorShmAttr(feature, key));
            if (!c) QOR_SHM_RAISE();
            return c;
          };
          if (QorShmActivation()) QorShmPrint(QorShmDevlptChannel(), "hFeat is       ", feature);
          if (_foldedPresent) {
            QorISpecObject_var c = component(Keys::strCompFD);
            if (QorShmActivation()) {
              QorShmPrint(QorShmDevlptChannel(), "hSubFeatFD is  ", folded);
              QorShmPrint(QorShmDevlptChannel(), " ComponentFD is  ", c);
            }
          }
          if (_flatPresent) {
            QorISpecObject_var c = component(Keys::strCompFP);
            if (QorShmActivation()) {
              QorShmPrint(QorShmDevlptChannel(), "hSubFeatFP is  ", flat);
              QorShmPrint(QorShmDevlptChannel(), " ComponentFP is  ", c);
            }
          }
        }
        // The output is set only once every step has succeeded, so a caller does not receive a
        // half-linked feature.
        oFeature = feature;
        return rc;
      },
      [&] { oFeature = QorISpecObject_var(); });
}

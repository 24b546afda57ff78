// The modeler's factory on the feature container, and the builder of its own catalogue.
#include "QorShmErrors.h"
#include "QorShmFactories.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmFactory.h"
#include "QorIShmStartUpFactory.h"

#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"

using Keys = QorShmPrivateStringDefs;

// Creates sheet-metal features and their startups in a feature container, and brings the
// attributes and links of existing features up to date. Each creation call passes through a common
// frame that clears the outputs, sees to the prerequisite catalogues, runs a specialised factory
// on the container and turns its return code into an HRESULT. The upgrade calls work on a feature
// together with its folded and flat components, and ReferenceUpgradeNeeded tells whether
// UpgradeReference has work to do. Errors travel as QorError exceptions, except in the catalogue
// builder at the end, which turns them into E_FAIL. That builder and CreateInternalStartUps share
// one routine for the internal startups.
class QorEShmFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmFactory)
public:
  virtual HRESULT CreateFeature(const QorBaseUnknown_var& iDestination, QorShmViewKind iDefinitionView,
                                const QorShmObjDef& iFeature, const QorShmObjDef& iFolded, const QorShmObjDef& iFlat,
                                const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature);
  virtual HRESULT CreateEvolutiveFeature(const QorBaseUnknown_var& iDestination, const QorShmObjDef& iFeature,
                                         const QorShmObjDef& iGenerator, const QorListValQorShmAttrMap& iMaps,
                                         QorISpecObject_var& oFeature);
  virtual HRESULT CreateAdaptedFeature(const QorBaseUnknown_var& iDestination, const QorShmObjDef& iDefinition,
                                       QorShmViewKind iDefinitionView, QorISpecObject_var& oFeature);
  virtual HRESULT CreateFeatureStartUp(const QorShmObjDef& iFeature, const QorShmObjDef& iFolded,
                                       const QorShmObjDef& iFlat, const QorListValQorShmAttrMap& iMaps,
                                       QorISpecObject_var& oFeature, QorISpecObject_var& oFolded,
                                       QorISpecObject_var& oFlat);
  virtual HRESULT CreateEvolutiveFeatureStartUp(const QorShmObjDef& iFeature, const QorShmObjDef& iGenerator,
                                                const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature,
                                                QorISpecObject_var& oGenerator);
  virtual HRESULT CreateAdaptedFeatureStartUp(const QorShmObjDef& iDefinition, QorISpecObject_var& oStartUp);
  virtual HRESULT CreateInternalStartUps();
  virtual HRESULT UpgradeReference(const QorListValQorShmAttrMap& iMaps, const QorISpecObject_var& iFeature);
  virtual HRESULT AddAttributesToStartUps(const QorListValQorShmAttrMap& iMaps, const QorUnicodeString& iFeature,
                                          const QorUnicodeString& iFolded, const QorUnicodeString& iFlat);
  // The answer is a yes or no carried in an HRESULT: S_OK means that an upgrade is needed and
  // E_FAIL that everything is in place. E_FAIL is thus an ordinary result here, and real errors
  // are raised.
  virtual HRESULT ReferenceUpgradeNeeded(const QorListValQorShmAttrMap& iMaps, const QorISpecObject_var& iFeature);
  virtual HRESULT OpenPrerequisiteCatalogs();

private:
  QorIContainer_var Container() { return QorIContainer_var(GetImpl()); }
  // Takes 1 to include the modeler's own catalogue in the list to open and 0 to leave it out, as
  // the creation of the internal startups does. Other values raise.
  int OpenCatalogs(const QorIContainer_var& iContainer, int iWithOwn);
  // The outputs are given twice, captured by the body and listed in iOuts, so that the frame can
  // clear them without knowing what the body does.
  template <class F> HRESULT Guarded(const char* iName, F&& iBody, std::initializer_list<QorISpecObject_var*> iOuts);
  void Components(const QorISpecObject_var& iFeature, QorISpecObject_var& oFolded, QorISpecObject_var& oFlat);
  HRESULT AbsenceTest(const QorShmAttrMap& iMap, const QorISpecObject_var& iFeature, const QorISpecObject_var& iFolded,
                      const QorISpecObject_var& iFlat);

  // Kept per extension object; once it is 1, OpenCatalogs returns at once.
  int _catalogsOpened = 0;
};

QOR_IMPLEMENT_CLASS(QorEShmFactory, QorExtensionAdapter, QorKindDataExtension, "QorFeatCont", "SheetModeler")
QOR_TIE(QorIShmFactory, QorEShmFactory)
QOR_TIE(QorIShmStartUpFactory, QorEShmFactory)

namespace {
QorShmObjDef NoneDefinition()
{
  // Stands for a definition that is not wanted, with strNone in all four places.
  return QorShmObjDef(Keys::strNone, Keys::strNone, Keys::strNone, Keys::strNone);
}
}  // namespace

int QorEShmFactory::OpenCatalogs(const QorIContainer_var& iContainer, int iWithOwn)
{
  if (iWithOwn != 0 && iWithOwn != 1) QOR_SHM_RAISE();
  if (_catalogsOpened == 1) return 1;
  QorShmTraceNote("QorEShmFactory::OpenPrerequisiteCatalogs - Opening Catalog");
  QorICatalogManager_var manager(static_cast<QorBaseUnknown*>(iContainer));
  if (!manager) QOR_SHM_RAISE();
  for (const QorUnicodeString* name : {&Keys::MMCatalog, &Keys::PDFCatalog, &Keys::RWECatalog, &Keys::SHMCatalog}) {
    // Compares addresses, not text: the loop runs over pointers to these same static strings. The
    // modeler's own name is last, so the break leaves out that one alone.
    if (name == &Keys::SHMCatalog && iWithOwn != 1) break;
    QorBaseUnknown* catalog = manager->OpenCatalog(*name, "QorIContainer");
    // Raised before the flag is set, so a failure on the third catalogue, say, leaves
    // _catalogsOpened at 0 and the next call starts again from the first.
    if (!catalog) QOR_SHM_RAISE();
    // Only the opening is wanted here, so the reference that came with the returned pointer is
    // given up at once.
    catalog->Release();
  }
  _catalogsOpened = 1;
  return 1;
}

HRESULT QorEShmFactory::OpenPrerequisiteCatalogs() { return OpenCatalogs(Container(), 1) == 1 ? S_OK : E_FAIL; }

template <class F>
HRESULT QorEShmFactory::Guarded(const char* iName, F&& iBody, std::initializer_list<QorISpecObject_var*> iOuts)
{
  QorShmTraceFrame frame(iName);
  // Cleared before anything can raise, so a caller never sees a stale object from an earlier call.
  for (QorISpecObject_var* o : iOuts) *o = QorISpecObject_var();
  int rc = 0;
  try {
    QorIContainer_var container = Container();
    OpenCatalogs(container, 1);
    rc = iBody(container);
  } catch (QorError*) {
    QorShmTraceException(iName);
    // The body may have filled some outputs before it raised; with three of them, as in
    // CreateFeatureStartUp, this prevents a half-filled set from reaching the caller.
    for (QorISpecObject_var* o : iOuts) *o = QorISpecObject_var();
    throw;
  }
  frame.Done();
  // The factories signal failure with exactly 1. A code of 0 gives S_OK, and so would any other
  // value.
  return rc == 1 ? E_FAIL : S_OK;
}

HRESULT QorEShmFactory::CreateFeature(const QorBaseUnknown_var& iDestination, QorShmViewKind iDefinitionView,
                                      const QorShmObjDef& iFeature, const QorShmObjDef& iFolded,
                                      const QorShmObjDef& iFlat, const QorListValQorShmAttrMap& iMaps,
                                      QorISpecObject_var& oFeature)
{
  return Guarded(
      "QorEShmFactory::CreateFeature",
      [&](const QorIContainer_var& c) {
        // The definition view is fixed when the factory is constructed, which is why it is missing
        // from the arguments of the call below.
        QorShmFeatureFactory factory(iDefinitionView);
        return factory.CreateFeature(c, iDestination, iFeature, iFolded, iFlat, iMaps, oFeature);
      },
      {&oFeature});
}

HRESULT QorEShmFactory::CreateEvolutiveFeature(const QorBaseUnknown_var& iDestination, const QorShmObjDef& iFeature,
                                               const QorShmObjDef& iGenerator, const QorListValQorShmAttrMap& iMaps,
                                               QorISpecObject_var& oFeature)
{
  return Guarded(
      "QorEShmFactory::CreateEvolutiveFeature",
      [&](const QorIContainer_var& c) {
        QorShmEvolutiveFeatureFactory factory;
        // The generator takes the place that the folded component has in an ordinary feature, and
        // the empty definition fills the place of the flat one.
        return factory.CreateFeature(c, iDestination, iFeature, iGenerator, NoneDefinition(), iMaps, oFeature);
      },
      {&oFeature});
}

HRESULT QorEShmFactory::CreateAdaptedFeature(const QorBaseUnknown_var& iDestination, const QorShmObjDef& iDefinition,
                                             QorShmViewKind iDefinitionView, QorISpecObject_var& oFeature)
{
  return Guarded(
      "QorEShmFactory::CreateAdaptedFeature",
      [&](const QorIContainer_var& c) {
        QorShmAdaptedFeatureFactory factory;
        return factory.Create(c, iDestination, iDefinition, iDefinitionView, oFeature);
      },
      {&oFeature});
}

HRESULT QorEShmFactory::CreateFeatureStartUp(const QorShmObjDef& iFeature, const QorShmObjDef& iFolded,
                                             const QorShmObjDef& iFlat, const QorListValQorShmAttrMap& iMaps,
                                             QorISpecObject_var& oFeature, QorISpecObject_var& oFolded,
                                             QorISpecObject_var& oFlat)
{
  return Guarded(
      "QorEShmFactory::CreateFeatureStartUp",
      [&](const QorIContainer_var& c) {
        // A startup is created without reference to a current view, so the factory is told that
        // none has been chosen.
        QorShmFeatureFactory factory(QorShmViewNotChosen);
        return factory.CreateSU(c, iFeature, iFolded, iFlat, iMaps, oFeature, oFolded, oFlat);
      },
      {&oFeature, &oFolded, &oFlat});
}

HRESULT QorEShmFactory::CreateEvolutiveFeatureStartUp(const QorShmObjDef& iFeature, const QorShmObjDef& iGenerator,
                                                      const QorListValQorShmAttrMap& iMaps,
                                                      QorISpecObject_var& oFeature, QorISpecObject_var& oGenerator)
{
  return Guarded(
      "QorEShmFactory::CreateEvolutiveFeatureStartUp",
      [&](const QorIContainer_var& c) {
        QorShmEvolutiveFeatureFactory factory;
        // The shared CreateSU has three outputs, but the third one answers to the empty
        // definition. It is received here and dropped, and the caller gets only the feature and
        // its generator.
        QorISpecObject_var discarded;
        return factory.CreateSU(c, iFeature, iGenerator, NoneDefinition(), iMaps, oFeature, oGenerator, discarded);
      },
      {&oFeature, &oGenerator});
}

HRESULT QorEShmFactory::CreateAdaptedFeatureStartUp(const QorShmObjDef& iDefinition, QorISpecObject_var& oStartUp)
{
  return Guarded(
      "QorEShmFactory::CreateAdaptedFeatureStartUp",
      [&](const QorIContainer_var& c) {
        QorShmAdaptedFeatureFactory factory;
        return factory.CreateSU(c, iDefinition, oStartUp);
      },
      {&oStartUp});
}

namespace {
// The internal startups, in catalogue order (the relay and the tool come with "ShmEvolutive").
int CreateInternal(const QorIContainer_var& iContainer)
{
  // The order follows parentage: ShmEvolutive derives from ShmRoot and ShmGenerator from
  // ShmSubRoot, so each parent is in the container before its child is built. A new startup has to
  // be placed after the one it derives from.
  QorShmBaseFactory base;
  int rc = 0;
  for (const QorUnicodeString* name : {&QorShmStringDefs::strShmRoot, &QorShmStringDefs::strShmSubRoot,
                                       &QorShmStringDefs::strShmEvolutive, &QorShmStringDefs::strShmGenerator}) {
    QorISpecObject_var su;
    rc = base.CreateSU(iContainer, *name, *name, su);
    // A missing startup stops the sequence at once, since the ones after it may need it as their
    // parent.
    if (!su) QOR_SHM_RAISE();
  }
  return rc;
}
}  // namespace

HRESULT QorEShmFactory::CreateInternalStartUps()
{
  QorShmTraceFrame frame("QorEShmFactory::CreateInternalStartUps");
  QorIContainer_var container = Container();
  // Called with 0, so the modeler's own catalogue is not requested while its startups are being
  // created. There is no output to clear, and an error simply passes to the caller.
  OpenCatalogs(container, 0);
  const int rc = CreateInternal(container);
  frame.Done();
  return rc == 1 ? E_FAIL : S_OK;
}

HRESULT QorEShmFactory::AddAttributesToStartUps(const QorListValQorShmAttrMap& iMaps, const QorUnicodeString& iFeature,
                                                const QorUnicodeString& iFolded, const QorUnicodeString& iFlat)
{
  QorShmTraceFrame frame("QorEShmFactory::AddAttributesToStartUps");
  QorIContainer_var container = Container();
  // Looks a startup up with the same text as name and type, and takes over the reference returned
  // by FindStartUp. A name that is not found raises, so no attribute is added unless all the
  // requested startups exist.
  auto find = [&](const QorUnicodeString& name) {
    QorISpecObject_var su = QorISpecObject_var(FindStartUp("QorISpecObject", name, name, container), QorAdopt);
    if (!su) QOR_SHM_RAISE();
    return su;
  };
  QorISpecObject_var feature = find(iFeature), folded = find(iFolded), flat;
  // strNone says that there is no flat startup; flat then stays null and is passed on as such.
  if (!(iFlat == Keys::strNone)) flat = find(iFlat);
  QorShmFeatureFactory factory(QorShmViewNotChosen);
  // These lists count from 1, so the last valid index is Size() itself.
  for (int i = 1; i <= iMaps.Size(); ++i) factory.AddAttribute(iMaps[i], feature, folded, flat);
  frame.Done();
  return S_OK;
}

void QorEShmFactory::Components(const QorISpecObject_var& iFeature, QorISpecObject_var& oFolded,
                                QorISpecObject_var& oFlat)
{
  // The two component attributes read below are declared on the ShmRoot startup, so an object of
  // another type is refused before they are looked up.
  if (!iFeature || !iFeature->IsSubTypeOf(QorShmStringDefs::strShmRoot)) QOR_SHM_RAISE();
  oFolded = QorShmHeld(QorShmAttr(iFeature, Keys::strCompFD));
  oFlat = QorShmHeld(QorShmAttr(iFeature, Keys::strCompFP));
}

HRESULT QorEShmFactory::AbsenceTest(const QorShmAttrMap& iMap, const QorISpecObject_var& iFeature,
                                    const QorISpecObject_var& iFolded, const QorISpecObject_var& iFlat)
{
  // S_OK means that neither name of the map is found on the feature or on either component. One
  // hit is enough for E_FAIL: if only the folded component carries secondName, the attributes
  // count as present. Null components are passed over.
  for (const QorUnicodeString* name : {&iMap.firstName, &iMap.secondName})
    for (const QorISpecObject_var* o : {&iFeature, &iFolded, &iFlat})
      if (*o && QorShmAttr(*o, *name)) return E_FAIL;
  return S_OK;
}

HRESULT QorEShmFactory::ReferenceUpgradeNeeded(const QorListValQorShmAttrMap& iMaps, const QorISpecObject_var& iFeature)
{
  QorShmTraceFrame frame("QorEShmFactory::ReferenceUpgradeNeeded");
  HRESULT answer = E_FAIL;
  try {
    // The first map is read without a further check below, so an empty list has to be refused
    // here.
    if (iMaps.Size() == 0) QOR_SHM_RAISE();
    QorISpecObject_var folded, flat;
    Components(iFeature, folded, flat);
    // The first map stands for the whole list: if its attributes are absent everywhere, the
    // upgrade is needed and no link has to be examined. UpgradeReference makes the same test on
    // the same map.
    if (AbsenceTest(iMaps[1], iFeature, folded, flat) == S_OK) {
      frame.Done();
      return S_OK;
    }
    // From here on the attributes are expected to exist, and a missing one raises. The loop ends
    // at the first link that differs, since one is enough for a yes.
    for (int i = 1; i <= iMaps.Size() && answer == E_FAIL; ++i) {
      const QorShmAttrMap& m = iMaps[i];
      // The source has to be one object: 0 is the feature, 1 the folded component and otherwise
      // the flat one. Places 3 and 4 are therefore refused on this side.
      if (m.firstPlace == 3 || m.firstPlace == 4) QOR_SHM_RAISE();
      const QorISpecObject_var& source = m.firstPlace == 0 ? iFeature : (m.firstPlace == 1 ? folded : flat);
      QorISpecAttribute_var sourceAttr = QorShmAttr(source, m.firstName);
      if (!sourceAttr) QOR_SHM_RAISE();
      std::vector<QorISpecObject_var> targets;
      // The second side may name several objects. With firstPlace 0 and secondPlace 3, the
      // feature's attribute is compared with the link held by the folded component, then with that
      // of the flat one. A place outside 0 to 3 leaves targets empty, so that map has no influence
      // on the answer.
      switch (m.secondPlace) {
        case 0: targets = {iFeature}; break;
        case 1: targets = {folded}; break;
        case 2: targets = {flat}; break;
        case 3: targets = {folded, flat}; break;
        default: break;
      }
      for (const QorISpecObject_var& t : targets) {
        if (answer != E_FAIL) break;
        QorISpecAttribute_var target = QorShmAttr(t, m.secondName);
        if (!target) QOR_SHM_RAISE();
        QorISpecAttribute_var linked = QorISpecAttribute_var(target->GetLinkedAttribute(), QorAdopt);
        // A target is in order only if it is linked to this very source attribute; a link to
        // another one makes the answer S_OK.
        if (!(linked == sourceAttr)) answer = S_OK;
      }
    }
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    throw;
  }
  frame.Done();
  return answer;
}

HRESULT QorEShmFactory::UpgradeReference(const QorListValQorShmAttrMap& iMaps, const QorISpecObject_var& iFeature)
{
  QorShmTraceFrame frame("QorEShmFactory::UpgradeReference");
  if (iMaps.Size() == 0) QOR_SHM_RAISE();
  QorISpecObject_var folded, flat;
  Components(iFeature, folded, flat);
  // Tested once, before the loop: the first AddAttribute creates the attributes of map 1, and a
  // test repeated afterwards would find them and skip the additions for the remaining maps.
  const HRESULT absent = AbsenceTest(iMaps[1], iFeature, folded, flat);
  QorShmFeatureFactory factory(QorShmViewNotChosen);
  for (int i = 1; i <= iMaps.Size(); ++i) {
    // The attributes must exist before AddReference can link them, so the addition comes first
    // within each map. When they were already present, only the references are set again.
    if (absent == S_OK) factory.AddAttribute(iMaps[i], iFeature, folded, flat);
    factory.AddReference(iMaps[i], iFeature, folded, flat);
  }
  frame.Done();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// "SheetModeler.feat": the internal startups.
class QorShmCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorShmCatalog)
public:
  // No QorError leaves this method: the error is flushed and reported as E_FAIL, unlike in the
  // factory above, which lets it go on to the caller.
  HRESULT BuildCatalog(QorIContainer* iCatalog)
  {
    try {
      CreateInternal(QorIContainer_var(iCatalog));
    } catch (QorError* error) {
      error->Flush();
      return E_FAIL;
    }
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorShmCatalog, QorBaseUnknown, QorKindCodeExtension, "SheetModeler.feat", "SheetModeler")
QOR_TIE(QorICatalogBuilder, QorShmCatalog)

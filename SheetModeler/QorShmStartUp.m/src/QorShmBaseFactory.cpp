// The modeler's internal startups.
#include "QorShmFactories.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmStartUpSet.h"
#include "QorShmStringDefs.h"
#include "QorShmTraces.h"

#include "Kernbase/QorEnv.h"

using Keys = QorShmPrivateStringDefs;

// Builds the modeler's internal startups in a container, each with its parent type and its
// attributes. CreateSU picks the creator by type; the creator finds or builds the parent, creates
// the startup through a QorShmStartUpSet and adds the attributes. The set records only startups
// that were not there before, and a creator calls Keep once nothing more can fail. The evolutive
// creator also brings in the relay and the tool. Failures are raised, so the integer results stay
// at 0.
QorISpecObject_var QorShmStartUpSet::Create(const QorUnicodeString& iName, const QorUnicodeString& iType,
                                            const QorIContainer_var& iContainer, const QorUnicodeString& iParentType,
                                            const QorISpecObject_var& iParent)
{
  // Looked up first because CreateStartUp may hand back a startup that already exists. Comparing
  // the two pointers afterwards keeps such a startup out of _made, so that the set answers only
  // for what it really added.
  QorISpecObject_var before =
      QorISpecObject_var(FindStartUp("QorISpecObject", iName, iType, iContainer), QorAdopt);
  QorISpecObject_var made = QorISpecObject_var(
      CreateStartUp(iName, iType, Keys::strISO.ToUtf8().c_str(), iContainer, iParentType, iParent), QorAdopt);
  if (made && made != before) _made.push_back(made);
  return made;
}

namespace {
// One row of an attribute table. The name is a pointer to a shared string definition, which must
// outlive the row, and kind and quality go to AddAttribute unchanged.
struct AttrDef {
  const QorUnicodeString* name;
  int kind;
  int quality;
};

void AddAll(const QorISpecObject_var& iStartUp, std::initializer_list<AttrDef> iDefs)
{
  // Stops at the first attribute that is refused. The error passes through the creator before its
  // Keep call, so the startup is not confirmed with part of its attributes.
  for (const AttrDef& d : iDefs)
    if (!QorISpecAttribute_var(iStartUp->AddAttribute(*d.name, d.kind, d.quality), QorAdopt)) QOR_SHM_RAISE();
}

QorISpecObject_var Find(const QorIContainer_var& iContainer, const QorUnicodeString& iName)
{
  return QorISpecObject_var(FindStartUp("QorISpecObject", iName, iName, iContainer), QorAdopt);
}

// Runs a creator in the frame of the base factory: traced, its output cleared on error.
template <class F> int Guarded(const char* iName, QorISpecObject_var& oStartUp, F&& iBody)
{
  QorShmTraceFrame frame(iName);
  try {
    iBody();
  } catch (QorError*) {
    QorShmTraceException(iName);
    // The creators assign their output as the last step, but clearing it here holds the rule for
    // any body that sets it earlier.
    oStartUp = QorISpecObject_var();
    throw;
  }
  frame.Done();
  return 0;
}
}  // namespace

QorShmBaseFactory::~QorShmBaseFactory() = default;

int QorShmBaseFactory::CreateSU(const QorIContainer_var& iContainer, const QorUnicodeString& iName,
                                const QorUnicodeString& iType, QorISpecObject_var& oStartUp)
{
  oStartUp = QorISpecObject_var();
  // The internal startups are named after their type, so a differing name is refused before
  // anything is created.
  if (!(iName == iType)) QOR_SHM_RAISE();
  int rc = 0;
  if (iType == QorShmStringDefs::strShmRoot)
    rc = CreateRootSU(iContainer, oStartUp);
  else if (iType == QorShmStringDefs::strShmSubRoot)
    rc = CreateSubRootSU(iContainer, oStartUp);
  else if (iType == QorShmStringDefs::strShmEvolutive)
    rc = CreateEvolutiveSU(iContainer, oStartUp);
  else if (iType == QorShmStringDefs::strShmGenerator)
    rc = CreateGeneratorSU(iContainer, oStartUp);
  else
    QOR_SHM_RAISE();
  // With this environment variable set, the startup is dumped after it has been built; the result
  // is not affected.
  if (QorGetEnv("SHM_BASE_START_UP_DUMP") && oStartUp) oStartUp->Dump();
  return rc;
}

int QorShmBaseFactory::FindSU(const QorIContainer_var& iContainer, const QorUnicodeString& iName,
                              const QorUnicodeString& iType, QorISpecObject_var& oStartUp)
{
  // Returns 0 whether or not the startup exists. Callers must test oStartUp, as the evolutive and
  // generator creators do before building a missing parent.
  oStartUp = QorISpecObject_var(FindStartUp("QorISpecObject", iName, iType, iContainer), QorAdopt);
  return 0;
}

int QorShmBaseFactory::CreateRootSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp)
{
  oStartUp = QorISpecObject_var();
  return Guarded("QorShmBaseFactory::CreateRootSU", oStartUp, [&] {
    QorISpecObject_var parent = Find(iContainer, Keys::FormFeature);
    if (!parent) QOR_SHM_RAISE();
    QorShmStartUpSet made;
    QorISpecObject_var su =
        made.Create(QorShmStringDefs::strShmRoot, QorShmStringDefs::strShmRoot, iContainer, Keys::FormFeature, parent);
    if (!su) QOR_SHM_RAISE();
    AddAll(su, {{&Keys::strShmRI_FD, 23, 0}, {&Keys::strShmRO_FD, 23, 0}, {&Keys::strShmRI_FP, 23, 0},
                {&Keys::strShmRO_FP, 23, 0}, {&Keys::strCompFD, 26, 1}, {&Keys::strCompFP, 26, 1},
                {&Keys::strShmRI_UMFD, 23, 0}, {&Keys::strShmRO_UMFD, 23, 0}, {&Keys::strShmRI_UMFP, 23, 0},
                {&Keys::strShmRO_UMFP, 23, 0}});
    // Comes after the last step that can raise; an error further up leaves the set without Keep.
    made.Keep();
    oStartUp = su;
  });
}

int QorShmBaseFactory::CreateSubRootSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp)
{
  oStartUp = QorISpecObject_var();
  return Guarded("QorShmBaseFactory::CreateSubRootSU", oStartUp, [&] {
    QorISpecObject_var parent = Find(iContainer, Keys::FormFeature);
    if (!parent) QOR_SHM_RAISE();
    QorShmStartUpSet made;
    QorISpecObject_var su = made.Create(QorShmStringDefs::strShmSubRoot, QorShmStringDefs::strShmSubRoot, iContainer,
                                        Keys::FormFeature, parent);
    if (!su) QOR_SHM_RAISE();
    // The names largely repeat those of ShmRoot, but the qualities differ: there each strShmRI and
    // strShmRO attribute has 0, while here the strShmRI ones have 1 and the strShmRO ones 2. An
    // attribute added to one table usually needs its counterpart in the other.
    AddAll(su, {{&Keys::strShmRI_FD, 23, 1}, {&Keys::strShmRO_FD, 23, 2}, {&Keys::strShmRI_FP, 23, 1},
                {&Keys::strShmRO_FP, 23, 2}, {&Keys::strShmRI_DEF, 23, 1}, {&Keys::strShmRI_UMFD, 23, 1},
                {&Keys::strShmRO_UMFD, 23, 2}, {&Keys::strShmRI_UMFP, 23, 1}, {&Keys::strShmRO_UMFP, 23, 2}});
    made.Keep();
    oStartUp = su;
  });
}

int QorShmBaseFactory::CreateEvolutiveSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp)
{
  oStartUp = QorISpecObject_var();
  return Guarded("QorShmBaseFactory::CreateEvolutiveSU", oStartUp, [&] {
    QorISpecObject_var root;
    FindSU(iContainer, QorShmStringDefs::strShmRoot, QorShmStringDefs::strShmRoot, root);
    // Called through CreateInternal, the root is already there and this is skipped. When it does
    // have to be built, the root is confirmed by its own set, so it remains even if the evolutive
    // startup fails later.
    if (!root) CreateSU(iContainer, QorShmStringDefs::strShmRoot, QorShmStringDefs::strShmRoot, root);
    if (!root) QOR_SHM_RAISE();
    // The evolutive startup, its relay and its tool stand or fall together.
    QorShmStartUpSet made;
    QorISpecObject_var su = made.Create(QorShmStringDefs::strShmEvolutive, QorShmStringDefs::strShmEvolutive,
                                        iContainer, QorShmStringDefs::strShmRoot, root);
    if (!su) QOR_SHM_RAISE();
    QorISpecObject_var relays = su;
    if (!QorISpecAttribute_var(relays->AddAttribute(Keys::strRelays, 25, 26, 0), QorAdopt)) QOR_SHM_RAISE();
    QorISpecObject_var relay, tool;
    // Has to be read before CreateRelaySU runs, because afterwards the relay exists in either case
    // and a new one could not be told from an old one.
    const bool relayExisted = bool(Find(iContainer, Keys::strShmRelay));
    CreateRelaySU(iContainer, relay);
    if (!relay) QOR_SHM_RAISE();
    // CreateRelaySU has already kept the relay in its own set. Adding a new one to this set ties
    // it to the evolutive startup in case the tool fails; a relay that existed before is left
    // alone. The tool needs no such step, as nothing after it can fail.
    if (!relayExisted) made.Add(relay);
    CreateToolSU(iContainer, tool);
    if (!tool) QOR_SHM_RAISE();
    made.Keep();
    oStartUp = su;
  });
}

int QorShmBaseFactory::CreateGeneratorSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp)
{
  oStartUp = QorISpecObject_var();
  return Guarded("QorShmBaseFactory::CreateGeneratorSU", oStartUp, [&] {
    QorISpecObject_var parent;
    FindSU(iContainer, QorShmStringDefs::strShmSubRoot, QorShmStringDefs::strShmSubRoot, parent);
    // The same pattern as for the evolutive startup: find the parent, build it if it is missing,
    // and raise if there is still none.
    if (!parent) CreateSU(iContainer, QorShmStringDefs::strShmSubRoot, QorShmStringDefs::strShmSubRoot, parent);
    if (!parent) QOR_SHM_RAISE();
    QorShmStartUpSet made;
    QorISpecObject_var su = made.Create(QorShmStringDefs::strShmGenerator, QorShmStringDefs::strShmGenerator,
                                        iContainer, QorShmStringDefs::strShmSubRoot, parent);
    if (!su) QOR_SHM_RAISE();
    AddAll(su, {{&Keys::strShmGeneratedTool, 26, 2}});
    made.Keep();
    oStartUp = su;
  });
}

int QorShmBaseFactory::CreateRelaySU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp)
{
  // The relay and tool creators have no Guarded frame of their own; their errors are traced by the
  // one in CreateEvolutiveSU. Their output is null until the last step, so it needs no clearing on
  // failure.
  QorShmTraceFrame frame("QorShmBaseFactory::CreateRelaySU");
  oStartUp = QorISpecObject_var();
  QorShmStartUpSet made;
  // The relay has no parent object, so unlike the other creators this one looks nothing up first.
  QorISpecObject_var su =
      made.Create(Keys::strShmRelay, Keys::strShmRelay, iContainer, QorUnicodeString(), QorISpecObject_var());
  if (!su) QOR_SHM_RAISE();
  AddAll(su, {{&Keys::strThrough, 23, 0}});
  made.Keep();
  oStartUp = su;
  frame.Done();
  return 0;
}

int QorShmBaseFactory::CreateToolSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp)
{
  QorShmTraceFrame frame("QorShmBaseFactory::CreateToolSU");
  oStartUp = QorISpecObject_var();
  QorISpecObject_var parent;
  FindSU(iContainer, Keys::MechTool, Keys::MechTool, parent);
  // The parent of the tool is not one of the modeler's own startups, so it cannot be built here on
  // demand; it must already be found through the container.
  if (!parent) QOR_SHM_RAISE();
  QorShmStartUpSet made;
  QorISpecObject_var su = made.Create(Keys::strShmTool, Keys::strShmTool, iContainer, Keys::MechTool, parent);
  if (!su) QOR_SHM_RAISE();
  AddAll(su, {{&Keys::ResultIN, 23, 1}, {&Keys::strShmRI_FD, 23, 1}, {&Keys::strShmRI_FP, 23, 1},
              {&Keys::strShmRI_UMFD, 23, 1}, {&Keys::strShmRI_UMFP, 23, 1}, {&Keys::strShmRO_FD, 23, 2},
              {&Keys::strShmRO_FP, 23, 2}, {&Keys::strShmRO_UMFD, 23, 2}, {&Keys::strShmRO_UMFP, 23, 2}});
  // This attribute is not in the table above, so it has to come with the parent type. Only its
  // quality is changed for the tool, and its absence is an error.
  QorISpecAttribute_var list = QorShmAttr(su, Keys::strFtrList);
  if (!list) QOR_SHM_RAISE();
  list->SetQuality(1);
  made.Keep();
  oStartUp = su;
  frame.Done();
  return 0;
}

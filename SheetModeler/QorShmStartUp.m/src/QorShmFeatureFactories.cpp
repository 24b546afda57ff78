// Plain, evolutive and adapted feature factories.
#include "QorShmFactories.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmStartUpSet.h"
#include "QorShmStringDefs.h"
#include "QorShmTraces.h"
#include "QorShmViewTools.h"

#include "Kernbase/QorEnv.h"

using Keys = QorShmPrivateStringDefs;

namespace {
int Present(const QorShmObjDef& iDef) { return iDef.IsAbsent() ? 0 : 1; }

// Uses the same name at both ends, so the link joins attributes of equal name on two different
// objects.
QorShmAttrMap Map(const QorUnicodeString& iName, int iFirstPlace, int iFirstQuality, int iSecondPlace,
                  int iSecondQuality)
{
  return QorShmAttrMap(23, 23, iFirstPlace, iName, iFirstQuality, iSecondPlace, iName, iSecondQuality);
}

// Makes the target attribute of an object read the source attribute of another; either missing raises.
void LinkAttr(const QorISpecObject_var& iTarget, const QorUnicodeString& iTargetName, const QorISpecObject_var& iSource,
              const QorUnicodeString& iSourceName)
{
  // Both attributes are looked up before linking, so a missing source leaves the target as it was.
  QorISpecAttribute_var target = QorShmAttr(iTarget, iTargetName);
  QorISpecAttribute_var source = QorShmAttr(iSource, iSourceName);
  if (!target || !source) QOR_SHM_RAISE();
  target->Link(source, 0);
}

// Returns 0 only when the body ran to its end. Failure is reported by the error passed on, not by
// the return value.
template <class F> int Framed(const char* iName, F&& iBody)
{
  QorShmTraceFrame frame(iName);
  try {
    iBody();
  } catch (QorError*) {
    QorShmTraceException(iName);
    throw;
  }
  frame.Done();
  return 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
QorShmFeatureFactory::QorShmFeatureFactory(QorShmViewKind iDefinitionView) { _definitionView = iDefinitionView; }

// A plain feature needs both views, with different startup names and types, and fixed parents
// whose name equals their type. The result is 1 or a raised error, so callers do not see a 0.
int QorShmFeatureFactory::CheckObjDefs(const QorShmObjDef& iFeature, const QorShmObjDef& iFolded,
                                       const QorShmObjDef& iFlat)
{
  const bool ok = Present(iFlat) && Present(iFolded) && !(iFolded.startUpName == iFlat.startUpName) &&
                  !(iFolded.startUpType == iFlat.startUpType) && iFeature.parentType == QorShmStringDefs::strShmRoot &&
                  iFolded.parentType == QorShmStringDefs::strShmSubRoot &&
                  iFlat.parentType == QorShmStringDefs::strShmSubRoot &&
                  iFeature.parentName == QorShmStringDefs::strShmRoot &&
                  iFolded.parentName == QorShmStringDefs::strShmSubRoot &&
                  iFlat.parentName == QorShmStringDefs::strShmSubRoot;
  if (!ok) QOR_SHM_RAISE();
  return 1;
}

// Folded is place 1 and flat is place 2. With the folded definition view, a map from 1 to 2 passes
// and one from 2 to 1 raises; with the flat view it is the reverse. Maps that start or end on the
// feature are not restricted.
int QorShmFeatureFactory::CheckAttrMaps(const QorListValQorShmAttrMap& iMaps)
{
  for (int i = 1; i <= iMaps.Size(); ++i) {
    const QorShmAttrMap& m = iMaps[i];
    // Data may go from the definition view's component to the other one, never back.
    if ((m.firstPlace == 1 && m.secondPlace == 2 && _definitionView != QorShmViewFolded) ||
        (m.firstPlace == 2 && m.secondPlace == 1 && _definitionView != QorShmViewFlat)) {
      QorShmTraceNote((" Feature Definition View Inconsistent with Internal Attribute Definition -> " +
                       m.firstName.ToUtf8()).c_str());
      QOR_SHM_RAISE();
    }
  }
  return 1;
}

void QorShmFeatureFactory::GetBaseAttrMaps(QorListValQorShmAttrMap& oMaps)
{
  // The RI names run from the feature down to a component and the RO names from the component back
  // up. The folded pair uses place 1 and the flat pair place 2, whatever the definition view.
  oMaps.Append(Map(Keys::strShmRI_FD, 0, 0, 1, 1));
  oMaps.Append(Map(Keys::strShmRO_FD, 1, 2, 0, 0));
  oMaps.Append(Map(Keys::strShmRI_FP, 0, 0, 2, 1));
  oMaps.Append(Map(Keys::strShmRO_FP, 2, 2, 0, 0));
  if (_definitionView != QorShmViewFolded && _definitionView != QorShmViewFlat) {
    QorShmTraceNote("QorShmFeatureFactory::GetBaseAttrMaps - Unknown Case");
    QOR_SHM_RAISE();
  }
  // The unmerged results are computed by the component of the view the feature is not defined in.
  const int other = _definitionView == QorShmViewFolded ? 2 : 1;
  oMaps.Append(Map(Keys::strShmRI_UMFD, 0, 0, other, 1));
  oMaps.Append(Map(Keys::strShmRO_UMFD, other, 2, 0, 0));
  oMaps.Append(Map(Keys::strShmRI_UMFP, 0, 0, other, 1));
  oMaps.Append(Map(Keys::strShmRO_UMFP, other, 2, 0, 0));
}

// The component that does not define the feature reads the result of the one that does: in the
// folded view, the flat object's strShmRI_DEF is linked to the folded object's strShmRO_FD. This
// is the same one-way flow that CheckAttrMaps enforces, so the two must change together.
int QorShmFeatureFactory::SetInternalConsistencyReference(const QorBaseUnknown_var& iFolded,
                                                          const QorBaseUnknown_var& iFlat)
{
  return Framed("QorShmFeatureFactory::SetInternalConsistencyReference", [&] {
    if (_definitionView == QorShmViewFolded)
      LinkAttr(QorISpecObject_var(iFlat), Keys::strShmRI_DEF, QorISpecObject_var(iFolded), Keys::strShmRO_FD);
    else if (_definitionView == QorShmViewFlat)
      LinkAttr(QorISpecObject_var(iFolded), Keys::strShmRI_DEF, QorISpecObject_var(iFlat), Keys::strShmRO_FP);
    else
      QOR_SHM_RAISE();
  });
}

// Closes the folded chain at the feature. Together with the base maps the path is ResultIN, the
// feature's strShmRI_FD, the folded component's strShmRI_FD and strShmRO_FD, the feature's
// strShmRO_FD, then ResultOUT.
int QorShmFeatureFactory::SetExternalConsistencyReference(const QorISpecObject_var& iFeature)
{
  return Framed("QorShmFeatureFactory::SetExternalConsistencyReference", [&] {
    LinkAttr(iFeature, Keys::ResultOUT, iFeature, Keys::strShmRO_FD);
    LinkAttr(iFeature, Keys::strShmRI_FD, iFeature, Keys::ResultIN);
  });
}

// ---------------------------------------------------------------------------------------------
QorShmEvolutiveFeatureFactory::QorShmEvolutiveFeatureFactory() { _definitionView = QorShmViewFolded; }

// The generator stands in the folded position and the flat definition must be absent. The base
// class then finds, creates and instantiates two objects only, the feature and its generator.
int QorShmEvolutiveFeatureFactory::CheckObjDefs(const QorShmObjDef& iFeature, const QorShmObjDef& iGenerator,
                                                const QorShmObjDef& iFlat)
{
  const bool ok = iFeature.parentType == QorShmStringDefs::strShmEvolutive &&
                  iFeature.parentName == QorShmStringDefs::strShmEvolutive &&
                  iGenerator.parentType == QorShmStringDefs::strShmGenerator &&
                  iGenerator.parentName == QorShmStringDefs::strShmGenerator && !Present(iFlat) && Present(iGenerator);
  if (!ok) QOR_SHM_RAISE();
  return 1;
}

int QorShmEvolutiveFeatureFactory::CheckAttrMaps(const QorListValQorShmAttrMap& iMaps)
{
  // Places 2 and 3 involve a flat object, which this family does not have. A map from 0 to 1
  // passes, while one from 0 to 3 raises instead of quietly linking the generator alone.
  for (int i = 1; i <= iMaps.Size(); ++i)
    if (iMaps[i].firstPlace == 2 || iMaps[i].secondPlace == 2 || iMaps[i].secondPlace == 3) QOR_SHM_RAISE();
  return 1;
}

// Inputs run from the feature to the generator and outputs from the generator to the feature.
// Unlike in the plain factory, ResultOUT is among the outputs, and the unmerged names go to the
// generator like the rest, with no choice by definition view.
void QorShmEvolutiveFeatureFactory::GetBaseAttrMaps(QorListValQorShmAttrMap& oMaps)
{
  auto in = [&](const QorUnicodeString& n) { oMaps.Append(Map(n, 0, 0, 1, 1)); };
  auto out = [&](const QorUnicodeString& n) { oMaps.Append(Map(n, 1, 0, 0, 2)); };
  in(Keys::strShmRI_FD);
  out(Keys::strShmRO_FD);
  in(Keys::strShmRI_FP);
  out(Keys::strShmRO_FP);
  out(Keys::ResultOUT);
  in(Keys::strShmRI_UMFD);
  out(Keys::strShmRO_UMFD);
  in(Keys::strShmRI_UMFP);
  out(Keys::strShmRO_UMFP);
}

// Creates a tool instance and puts it between the generator and the feature. It must run after the
// components are set, because the owner is found as the generator's father, and after the map
// links, because it calls Link again on the owner's outputs.
int QorShmEvolutiveFeatureFactory::SetInternalConsistencyReference(const QorBaseUnknown_var& iGenerator,
                                                                   const QorBaseUnknown_var& iFlat)
{
  return Framed("QorShmEvolutiveFeatureFactory::SetInternalConsistencyReference", [&] {
    QorISpecObject_var generator(iGenerator);
    if (!generator || iFlat) QOR_SHM_RAISE();
    QorISpecObject_var owner = QorShmFather(generator);
    if (!owner) QOR_SHM_RAISE();
    LinkAttr(generator, Keys::ResultOUT, generator, Keys::strShmRO_FD);
    // The tool goes into the container of the owning feature, since this method receives no
    // container of its own.
    QorIContainer_var container = QorIContainer_var(owner->GetFeatContainer(), QorAdopt);
    if (!container) QOR_SHM_RAISE();
    QorISpecObject_var toolSU =
        QorISpecObject_var(FindStartUp("QorISpecObject", Keys::strShmTool, Keys::strShmTool, container), QorAdopt);
    // The tool startup is only looked up, not created, so it must already be in the container
    // before an evolutive feature is made.
    if (!toolSU) QOR_SHM_RAISE();
    QorISpecObject_var tool = QorISpecObject_var(toolSU->Instanciate(QorUnicodeString(), container, 0), QorAdopt);
    if (!tool) QOR_SHM_RAISE();
    QorISpecAttribute_var generated = QorShmAttr(generator, Keys::strShmGeneratedTool);
    if (!generated) QOR_SHM_RAISE();
    // The generator refers to its tool through this attribute.
    generated->SetSpecObject(tool, 0, 0, 0);
    QorListValQorISpecAttribute_var generatorOut, ownerOut, toolIn, toolOut;
    QorShmProcAttr(generator, 0).ListOUTAttributes(generatorOut);
    QorShmProcAttr(owner, 0).ListOUTAttributes(ownerOut);
    QorShmProcAttr(tool, 0).ListINAttributes(toolIn);
    QorShmProcAttr(tool, 0).ListOUTAttributes(toolOut);
    const int n = generatorOut.Size();
    // The loop pairs the four lists by position, not by name, so their sizes must agree. An output
    // added to one of these objects needs its counterpart at the same rank on the others.
    if (ownerOut.Size() != n || toolIn.Size() != n || toolOut.Size() != n) QOR_SHM_RAISE();
    // Generator outputs -> tool inputs; tool outputs -> feature outputs.
    for (int i = 1; i <= n; ++i) {
      generatorOut[i]->SetQuality(0);
      toolIn[i]->Link(generatorOut[i], 0);
      // The feature's outputs now read the tool, which makes the path generator, tool, feature.
      ownerOut[i]->Link(toolOut[i], 0);
    }
  });
}

// ResultOUT needs no link here, as it is already an output in the base maps. CreateFeature calls
// this after the internal links, so the attribute lists used there were read before these
// qualities are set.
int QorShmEvolutiveFeatureFactory::SetExternalConsistencyReference(const QorISpecObject_var& iFeature)
{
  return Framed("QorShmEvolutiveFeatureFactory::SetExternalConsistencyReference", [&] {
    LinkAttr(iFeature, Keys::strShmRI_FD, iFeature, Keys::ResultIN);
    for (const QorUnicodeString* n : {&Keys::strShmRO_FD, &Keys::strShmRO_FP, &Keys::strShmRO_UMFD, &Keys::strShmRO_UMFP}) {
      QorISpecAttribute_var a = QorShmAttr(iFeature, *n);
      if (!a) QOR_SHM_RAISE();
      a->SetQuality(2);
    }
  });
}

// ---------------------------------------------------------------------------------------------
QorShmAdaptedFeatureFactory::~QorShmAdaptedFeatureFactory() = default;

// Finding nothing is not an error: oStartUp is then null and the return is still 0, which is how
// CreateSU decides whether to create.
int QorShmAdaptedFeatureFactory::FindSU(const QorIContainer_var& iContainer, const QorShmObjDef& iDefinition,
                                        QorISpecObject_var& oStartUp)
{
  return Framed("QorShmAdaptedFeatureFactory::FindSU", [&] {
    oStartUp = QorISpecObject_var(
        FindStartUp("QorISpecObject", iDefinition.startUpName, iDefinition.startUpType, iContainer), QorAdopt);
  });
}

// Works with a single startup and no components or maps, so the attributes are added one by one
// below. An existing startup is returned as found, without a check of its attributes.
int QorShmAdaptedFeatureFactory::CreateSU(const QorIContainer_var& iContainer, const QorShmObjDef& iDefinition,
                                          QorISpecObject_var& oStartUp)
{
  QorShmTraceFrame frame("QorShmAdaptedFeatureFactory::CreateSU");
  int rc = FindSU(iContainer, iDefinition, oStartUp);
  if (!oStartUp) {
    QorShmTraceNote("QorShmAdaptedFeatureFactory::CreateSU - Creation de StartUp");
    // The parent type serves as both name and type in the lookup, and parentName is not read. A
    // missing parent raises; it is not created here.
    QorISpecObject_var parent = QorISpecObject_var(
        FindStartUp("QorISpecObject", iDefinition.parentType, iDefinition.parentType, iContainer), QorAdopt);
    if (!parent) QOR_SHM_RAISE();
    QorShmStartUpSet made;
    QorISpecObject_var su =
        made.Create(iDefinition.startUpName, iDefinition.startUpType, iContainer, iDefinition.parentType, parent);
    if (!su) QOR_SHM_RAISE();
    // Inputs get quality 1 and results quality 2. The view flag is in the list because
    // SetDefinitionView raises on an instance without it.
    struct {
      const QorUnicodeString* name;
      int kind, quality;
    } defs[] = {{&Keys::strShmRI_FP, 23, 1},   {&Keys::strShmRO_FP, 23, 2},   {&Keys::strShmRI_UMFD, 23, 1},
                {&Keys::strShmRO_UMFD, 23, 2}, {&Keys::strShmRI_UMFP, 23, 1}, {&Keys::strShmRO_UMFP, 23, 2},
                {&Keys::strShmFPViewOnOff, 28, 1}};
    for (auto& d : defs)
      if (!QorISpecAttribute_var(su->AddAttribute(*d.name, d.kind, d.quality), QorAdopt)) QOR_SHM_RAISE();
    // Reached only when each attribute was added; a failure in the loop leaves before Keep and
    // before oStartUp is set.
    made.Keep();
    oStartUp = su;
  }
  frame.Done();
  return rc;
}

// Writes 1 for the flat view and 0 for the folded one, and refuses other values. Unlike
// AddAttributeDefinitionView, it does not add the attribute, so the startup must have supplied it.
void QorShmAdaptedFeatureFactory::SetDefinitionView(const QorISpecObject_var& iFeature, QorShmViewKind iDefinitionView)
{
  QorShmTraceFrame frame("QorShmAdaptedFeatureFactory::SetDefinitionView");
  if (iDefinitionView != QorShmViewFolded && iDefinitionView != QorShmViewFlat) QOR_SHM_RAISE();
  QorISpecAttribute_var a = QorShmAttr(iFeature, Keys::strShmFPViewOnOff);
  if (!a) QOR_SHM_RAISE();
  a->SetInteger(iDefinitionView == QorShmViewFlat ? 1 : 0, 0);
  frame.Done();
}

// Finds or creates the startup, instantiates it and then sets the view. The view is stored on the
// instance, so features of both views can share one startup.
int QorShmAdaptedFeatureFactory::Create(const QorIContainer_var& iContainer, const QorBaseUnknown_var& iDestination,
                                        const QorShmObjDef& iDefinition, QorShmViewKind iDefinitionView,
                                        QorISpecObject_var& oFeature)
{
  QorShmTraceFrame frame("QorShmAdaptedFeatureFactory::Create");
  try {
    oFeature = QorISpecObject_var();
    if (!iContainer || !iDestination) QOR_SHM_RAISE();
    QorISpecObject_var su;
    CreateSU(iContainer, iDefinition, su);
    if (!su) QOR_SHM_RAISE();
    QorISpecObject_var feature = QorISpecObject_var(su->Instanciate(QorUnicodeString(), iContainer, 0), QorAdopt);
    if (!feature) QOR_SHM_RAISE();
    SetDefinitionView(feature, iDefinitionView);
    if (QorGetEnv("SHM_FEATURE_DUMP")) feature->Dump();
    // Set last, so a failure in an earlier step leaves the output null.
    oFeature = feature;
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    oFeature = QorISpecObject_var();
    throw;
  }
  frame.Done();
  return 0;
}

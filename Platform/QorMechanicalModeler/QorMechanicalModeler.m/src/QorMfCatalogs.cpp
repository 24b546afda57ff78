// The mechanical catalogues ("MechMod.feat": parts, bodies, shape features, B-rep elements;
// "PartDesign.feat": the part-design features) and the roots of a new part document.
#include "QorMfInternal.h"

#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"

#include <initializer_list>
#include <tuple>

using namespace QorMf;

namespace {
// Creates one start-up (the model object that instances are made from) in the catalogue. The
// parent is looked up by name in the same container, so it must have been created or opened
// before. A null parent skips the lookup and passes an empty parent name on. If creation fails,
// the attributes are skipped as well.
void Su(QorIContainer* cat, const char* name, const char* parent,
        std::initializer_list<std::tuple<const char*, int, int, int>> attributes = {})
{
  QorIContainer_var c(cat);
  QorISpecObject* parentSu = nullptr;
  if (parent && *parent) parentSu = FindStartUp("QorISpecObject", parent, parent, c);
  QorISpecObject* su = CreateStartUp(name, name, "QorISpecObject", c, parent ? parent : "", QorISpecObject_var(parentSu));
  // The raw pointer from the lookup is released by hand once CreateStartUp has used it; it stays
  // null for a start-up without a parent.
  if (parentSu) parentSu->Release();
  if (!su) return;
  // Each tuple holds name, type, element type and role. The element type is read for tk_list
  // alone: _FtrList is a list of tk_component. For other types the third value merely repeats the
  // second and is ignored.
  for (auto& a : attributes) {
    QorISpecAttribute* at = std::get<1>(a) == tk_list
                                ? su->AddAttribute(std::get<0>(a), tk_list, std::get<2>(a), std::get<3>(a))
                                : su->AddAttribute(std::get<0>(a), std::get<1>(a), std::get<3>(a));
    if (at) at->Release();
  }
  // Has to follow the loop, so that the definition is made ready with its attributes already
  // added.
  su->MakeDefinitionReady();
  su->Release();
}

HRESULT BuildMechMod(QorIContainer* cat)
{
  // Order matters in this function: a parent comes before its children, as Su finds it by name.
  // GeometricalElement3D leads to MechanicalShapeFeature, which leads to MechanicalFormFeature,
  // and WsmGeom precedes WsmPlane. Put a new entry below its parent.
  Su(cat, "GeometricalElement3D", nullptr);
  Su(cat, "MechanicalShapeFeature", "GeometricalElement3D",
     {{"ResultIN", tk_specobject, tk_specobject, QorAttrIn},
      {"ResultOUT", tk_specobject, tk_specobject, QorAttrOut},
      {"Activity", tk_specobject, tk_specobject, QorAttrNeutral}});
  Su(cat, "MechanicalFormFeature", "MechanicalShapeFeature", {{"_FtrList", tk_list, tk_component, QorAttrNeutral}});
  Su(cat, "MfShapeFeature", "MechanicalShapeFeature");
  // Declares ResultIN, ResultOUT and _FtrList itself, because its parent is GeometricalElement3D
  // and not one of the feature start-ups that have them.
  Su(cat, "MechanicalTool", "GeometricalElement3D",
     {{"ResultIN", tk_specobject, tk_specobject, QorAttrIn},
      {"ResultOUT", tk_specobject, tk_specobject, QorAttrOut},
      {"_FtrList", tk_list, tk_component, QorAttrNeutral}});
  Su(cat, "MfSolidGeom", "GeometricalElement3D");
  Su(cat, "MfInternalFeature", "GeometricalElement3D");
  Su(cat, "MfRoot", nullptr);
  // BuildRoots looks this start-up up by name to create the part of a new document, so a rename
  // must be made in both places.
  Su(cat, "MechanicalPart", nullptr);
  Su(cat, "PRTSketch", "GeometricalElement3D");
  Su(cat, "WsmGeom", "GeometricalElement3D");
  Su(cat, "WsmPlane", "WsmGeom");
  Su(cat, "WsmTool", "GeometricalElement3D");
  Su(cat, "MfBRepFace", "GeometricalElement3D");
  Su(cat, "MfBRepEdge", "GeometricalElement3D");
  Su(cat, "MfBRepVertex", "GeometricalElement3D");
  return S_OK;
}

HRESULT BuildPartDesign(QorIContainer* cat)
{
  // Parents come from "MechMod.feat", opened in the same container before.
  QorISpecObject* form = FindStartUp("QorISpecObject", "MechanicalFormFeature", "MechanicalFormFeature",
                                     QorIContainer_var(cat));
  // The lookup is a test that MechMod.feat is there: without it the build stops before anything is
  // created. The pointer is released at once, since Su finds the parent again by name.
  if (!form) return E_FAIL;
  form->Release();
  Su(cat, "Pocket", "MechanicalFormFeature");
  // Pattern layouts: every instance carries them (the factories fill them).
  Su(cat, "RectPattern", "MechanicalFormFeature",
     {{"Item", tk_specobject, tk_specobject, QorAttrIn},
      {"Line1", tk_specobject, tk_specobject, QorAttrIn},
      {"Line2", tk_specobject, tk_specobject, QorAttrIn},
      {"Sens1", tk_integer, tk_integer, QorAttrNeutral},
      {"Sens2", tk_integer, tk_integer, QorAttrNeutral},
      {"Nb1", tk_integer, tk_integer, QorAttrNeutral},
      {"Nb2", tk_integer, tk_integer, QorAttrNeutral},
      {"Step1", tk_double, tk_double, QorAttrNeutral},
      {"Step2", tk_double, tk_double, QorAttrNeutral},
      {"Nu", tk_integer, tk_integer, QorAttrNeutral},
      {"Nv", tk_integer, tk_integer, QorAttrNeutral},
      {"i", tk_integer, tk_integer, QorAttrNeutral},
      {"j", tk_integer, tk_integer, QorAttrNeutral},
      {"AngleXY", tk_double, tk_double, QorAttrNeutral},
      {"Site", tk_specobject, tk_specobject, QorAttrIn},
      {"Shape", tk_specobject, tk_specobject, QorAttrNeutral}});
  Su(cat, "CircPattern", "MechanicalFormFeature",
     {{"Item", tk_specobject, tk_specobject, QorAttrIn},
      {"Direction", tk_component, tk_component, QorAttrIn},
      {"OriginPoint", tk_specobject, tk_specobject, QorAttrIn},
      {"RadialNumber", tk_integer, tk_integer, QorAttrNeutral},
      {"AngularNumber", tk_integer, tk_integer, QorAttrNeutral},
      {"RadialStep", tk_double, tk_double, QorAttrNeutral},
      {"AngularStep", tk_double, tk_double, QorAttrNeutral},
      {"RadialPosition", tk_integer, tk_integer, QorAttrNeutral},
      {"AngularPosition", tk_integer, tk_integer, QorAttrNeutral},
      {"i", tk_integer, tk_integer, QorAttrNeutral},
      {"j", tk_integer, tk_integer, QorAttrNeutral},
      {"AxialSens", tk_integer, tk_integer, QorAttrNeutral},
      {"AngleXY", tk_double, tk_double, QorAttrNeutral},
      {"InstanceRotation", tk_integer, tk_integer, QorAttrNeutral},
      {"CompleteCrown", tk_integer, tk_integer, QorAttrNeutral},
      {"Site", tk_specobject, tk_specobject, QorAttrIn},
      {"Shape", tk_specobject, tk_specobject, QorAttrNeutral}});
  // These four derive from GeometricalElement3D directly, so they are not form features. The check
  // at the top serves them too, as BuildMechMod creates that start-up before
  // MechanicalFormFeature.
  Su(cat, "PrtAxis", "GeometricalElement3D");
  Su(cat, "PrtProfile", "GeometricalElement3D");
  Su(cat, "PrtPrismLimit", "GeometricalElement3D");
  Su(cat, "PrtSite", "GeometricalElement3D");
  return S_OK;
}

}  // namespace

class QorMfMechModCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorMfMechModCatalog)
public:
  HRESULT BuildCatalog(QorIContainer* iCatalog) { return BuildMechMod(iCatalog); }
};
// The catalogue name is the same string that BuildRoots passes to OpenCatalog; keep the two
// identical.
QOR_IMPLEMENT_CLASS(QorMfMechModCatalog, QorBaseUnknown, QorKindCodeExtension, "MechMod.feat", "QorMechanicalModeler")
QOR_TIE(QorICatalogBuilder, QorMfMechModCatalog)

class QorMfPartDesignCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorMfPartDesignCatalog)
public:
  HRESULT BuildCatalog(QorIContainer* iCatalog) { return BuildPartDesign(iCatalog); }
};
QOR_IMPLEMENT_CLASS(QorMfPartDesignCatalog, QorBaseUnknown, QorKindCodeExtension, "PartDesign.feat",
                    "QorMechanicalModeler")
QOR_TIE(QorICatalogBuilder, QorMfPartDesignCatalog)

// A new part document holds one part feature named like the document.
class QorMfPartDocument : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorMfPartDocument)
public:
  // Opens the two catalogues, finds the MechanicalPart start-up, instantiates it under iName in
  // the document's container and adds the result as a root. A missing catalogue manager, start-up
  // or instance gives E_FAIL; otherwise the result of AddRoot is returned.
  HRESULT BuildRoots(QorDocument* iDocument, const QorUnicodeString& iName);
};
QOR_IMPLEMENT_CLASS(QorMfPartDocument, QorBaseUnknown, QorKindCodeExtension, "QorPart", "QorMechanicalModeler")
QOR_TIE(QorIDocumentRootBuilder, QorMfPartDocument)

HRESULT QorMfPartDocument::BuildRoots(QorDocument* iDocument, const QorUnicodeString& iName)
{
  // QorAdopt makes the smart pointer take over the reference returned by GetSpecContainer instead
  // of adding one of its own.
  QorIContainer_var spec = QorIContainer_var(iDocument->GetSpecContainer(), QorAdopt);
  QorICatalogManager_var catalogs(static_cast<QorBaseUnknown*>(spec));
  if (!catalogs) return E_FAIL;
  // MechMod.feat must come first: BuildPartDesign looks for MechanicalFormFeature and returns
  // E_FAIL without it. The returned handles are not needed, so they are released at once. A null
  // handle does not end the loop; the lookup of MechanicalPart below decides whether the document
  // can be built.
  for (const char* name : {"MechMod.feat", "PartDesign.feat"})
    if (QorBaseUnknown* cat = catalogs->OpenCatalog(QorUnicodeString(name), "QorIContainer")) cat->Release();
  QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", "MechanicalPart", "MechanicalPart", spec));
  if (!su) return E_FAIL;
  QorISpecObject_var part = Spec(su->Instanciate(iName, spec, 0));
  return part ? iDocument->AddRoot(part) : E_FAIL;
}

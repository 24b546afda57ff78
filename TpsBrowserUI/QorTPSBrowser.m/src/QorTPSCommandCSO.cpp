// The selection follower of the tolerancing browser and the paths of tolerancing objects.
#include "TpsBrowserUI/QorTPSCommandCSO.h"

#include <memory>
#include <string>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorIUnknownList.h"
#include "LegacyModel/LgvProcedural.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorTPSBrowserTools.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorRep.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

// Highlights what is related to the current selection, and builds the paths that highlighting
// needs. A single shared subscriber listens to the editor's selection set; on a change it sorts
// each pick by kind, collects the related tolerances, surfaces and datums, and adds their paths to
// the highlight set. The path services start from an object, step from a tolerance to the geometry
// behind it, then climb the representation tree to complete the path.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSCommandCSO, QorEventSubscriber, QorKindClass, "QorNull", "TpsBrowserUI")

QorTPSCommandCSO* QorTPSCommandCSO::Command = nullptr;

namespace {

using QorTPSBrowserTools::Items;

// Type tests and geometry queries are made on the implementation object when there is one,
// otherwise on the object itself.
QorBaseUnknown* ImplOf(QorBaseUnknown* iObject) { return iObject && iObject->GetImpl() ? iObject->GetImpl() : iObject; }

bool IsLegacyGeometry(QorBaseUnknown* iObject)
{
  return iObject && (iObject->IsAKindOf("Qor_36_1") || iObject->IsAKindOf("Qor_4_1") || iObject->IsAKindOf("Qor_2_1") ||
                     iObject->IsAKindOf("Qor_1_1"));
}

void AppendAll(QorListValQorBaseUnknown_var& ioList, const QorListValQorBaseUnknown_var& iItems)
{
  for (int i = 1; i <= iItems.Size(); ++i) ioList.Append(iItems[i]);
}

// The items of a tolerancing list an operation gives (empty when it fails).
template <class F>
QorListValQorBaseUnknown_var ListOf(F&& iCall)
{
  QorITPSList* list = nullptr;
  QorListValQorBaseUnknown_var out;
  if (SUCCEEDED(iCall(&list))) out = Items(list);
  // Released even after a failed call, in case a list was set anyway. The items in the result hold
  // their own references, so they survive this.
  if (list) list->Release();
  return out;
}

// The leaf of a path (the object a pick names) and the path's element above it.
QorBaseUnknown* Leaf(QorPathElement* iPath, QorBaseUnknown** oFather = nullptr)
{
  // The leaf must be read before the second step, which moves the path's position on to the
  // father. The path is left at that position when oFather is given.
  iPath->InitToLeafElement();
  iPath->NextFatherElement();
  QorBaseUnknown* leaf = iPath->CurrentElement();
  if (oFather) *oFather = iPath->NextFatherElement();
  return leaf;
}

}  // namespace

QorTPSCommandCSO* QorTPSCommandCSO::GetCommandCSO()
{
  // Subscribing happens in the constructor, so the first call should come when an editor is
  // current. A later call returns the same object without subscribing again.
  if (!Command) Command = new QorTPSCommandCSO;
  return Command;
}

void QorTPSCommandCSO::RemoveCommandCSO()
{
  if (Command) Command->Release();
  // Cleared so that the next GetCommandCSO creates a new subscriber, bound to the editor current
  // at that time.
  Command = nullptr;
}

QorTPSCommandCSO::QorTPSCommandCSO()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  _cso = editor ? editor->GetCSO() : nullptr;
  if (_cso) _selection = AddCallback(_cso, "QorCSOChangeNotification", &QorTPSCommandCSO::Selection, nullptr);
}

QorTPSCommandCSO::~QorTPSCommandCSO()
{
  if (QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor(); editor && _cso) {
    // The callback goes first; otherwise the Reset below could call Selection on an object being
    // destroyed.
    RemoveCallback(_cso, _selection);
    _cso->Reset();
    if (QorCSO* hso = editor->GetHSO()) hso->Empty();
  }
  if (_services) _services->Release();
}

void QorTPSCommandCSO::Selection(QorCallbackEvent, void*, QorNotification*, void*, QorCallback)
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorCSO* cso = editor ? editor->GetCSO() : nullptr;
  QorCSO* hso = editor ? editor->GetHSO() : nullptr;
  if (!cso) return;
  // An empty selection clears the highlight and has nothing to collect.
  if (cso->GetSize() == 0) {
    if (hso) hso->Empty();
    return;
  }
  QorListValQorBaseUnknown_var collected;
  for (int i = cso->GetSize(); i >= 1; --i) {
    QorPathElement* path = cso->GetElement(i);
    if (!path) continue;
    QorBaseUnknown* father = nullptr;
    QorBaseUnknown* leaf = Leaf(path, &father);
    if (!leaf) continue;
    QorBaseUnknown* impl = ImplOf(leaf);
    // The first matching kind wins, so the order of these tests decides for an object that fits
    // several. A pick that fits none adds nothing.
    if (!!QorITPS_var(leaf)) {
      AppendAll(collected, CasTPSpecification(leaf));
    } else if (IsLegacyGeometry(leaf)) {
      AppendAll(collected, CasGeometrie(leaf));
    } else if (!!QorITTRS_var(leaf)) {
      AppendAll(collected, CasTTRS(leaf));
    } else if (impl->IsAKindOf("QorSolFsur") || impl->IsAKindOf("QorModelSurface")) {
      // For a QorModelSurface the element above it in the path is passed along as the solid; for
      // the other kind none is given.
      QorBaseUnknown* solid = impl->IsAKindOf("QorModelSurface") ? father : nullptr;
      QorListValQorBaseUnknown_var surfaces = QorTPSSurfacesServices::FsurEquivalentes(leaf, solid);
      for (int s = surfaces.Size(); s >= 1; --s) AppendAll(collected, CasGeometrie(surfaces[s].Ptr()));
    }
  }
  if (!hso) return;
  for (int i = 1; i <= collected.Size(); ++i) {
    QorBaseUnknown* object = ImplOf(collected[i].Ptr());
    if (!object) continue;
    // Objects of exactly this type are shown through their equivalent faces, one path each,
    // completed up to the top. Others get a single path from GetPathElement.
    if (object->IsA() && std::string(object->IsA()) == "Qor_36_1") {
      std::unique_ptr<QorRawCollPV> faces(QorTPSSurfacesServices::SolFsurEquivalentes(object));
      for (int f = faces ? faces->Size() : 0; f >= 1; --f) {
        auto* face = static_cast<QorPathElement*>((*faces)[f]);
        QorTPSPathServices::CompletePathElement(face);
        hso->AddElement(face);
        // The list only holds raw pointers, so deleting it does not release the paths; each one is
        // released here after it has been added.
        face->Release();
      }
    } else if (QorPathElement* path = QorTPSPathServices::GetPathElement(object)) {
      hso->AddElement(path);
      path->Release();
    }
  }
}

QorListValQorBaseUnknown_var QorTPSCommandCSO::CasTPSpecification(QorBaseUnknown* iTolerance)
{
  QorListValQorBaseUnknown_var l;
  QorITPS_var tps(iTolerance);
  // The blocks below are independent tests, not alternatives: an object that supports several of
  // these interfaces contributes through each of them.
  if (!!tps) {
    QorListValQorBaseUnknown_var ttrs = QorTPSTTRSServices::GetUserTTRS(tps.operator->());
    if (ttrs.Size() > 0) {
      // Only the first user TTRS is followed, with its surfaces and its associated EGRs.
      l.Append(ttrs[1]);
      AddSurfaceToObjectForHSO(ttrs[1].Ptr(), &l);
      AppendAll(l, QorTPSTTRSServices::GetAssociatedEGRs(ImplOf(ttrs[1].Ptr())));
    }
  }
  if (QorITPSDatumSimple_var datum(iTolerance); !!datum) {
    QorListValQorBaseUnknown_var targets = ListOf([&](QorITPSList** o) { return datum->GetDatumTargets(o); });
    for (int i = 1; i <= targets.Size(); ++i) {
      QorITPSDatumTarget_var target(targets[i].Ptr());
      QorBaseUnknown* element = nullptr;
      if (!!target && SUCCEEDED(target->GetTargetElement(&element)) && element)
        l.Append(QorBaseUnknown_var(element, QorAdopt));
    }
  }
  if (QorITPSDatumTarget_var target(iTolerance); !!target) {
    QorBaseUnknown* element = nullptr;
    if (SUCCEEDED(target->GetTargetElement(&element)) && element) l.Append(QorBaseUnknown_var(element, QorAdopt));
  }
  if (QorITPSAssociatedReference_var reference(iTolerance); !!reference) {
    QorITPSDatum* datum = nullptr;
    if (SUCCEEDED(reference->GetDatumReference(&datum)) && datum) {
      // Takes over the reference that GetDatumReference returned, so it is released on leaving the
      // block whichever branch is taken. A datum system is replaced by its datums; a simple datum
      // is added itself.
      QorBaseUnknown_var held(datum, QorAdopt);
      if (QorITPSDatumSystem_var system(held.Ptr()); !!system)
        AppendAll(l, ListOf([&](QorITPSList** o) { return system->GetDatums(o); }));
      else if (!!QorITPSDatumSimple_var(held.Ptr()))
        l.Append(held);
    }
  }
  if (QorITPSBasicDim_var basic(iTolerance); !!basic)
    AppendAll(l, ListOf([&](QorITPSList** o) { return basic->GetLinkedComponents(o); }));
  if (QorITPSAssociatedBasicDim_var associated(iTolerance); !!associated)
    AppendAll(l, ListOf([&](QorITPSList** o) { return associated->GetBasicDimensions(o); }));
  if (QorITechProdSpecification_var spec(iTolerance); !!spec) {
    if (QorBaseUnknown_var direct = spec->GetDefaultTolerance(); direct.Ptr()) l.Append(direct);
    QorListValQorBaseUnknown_var defaults = spec->GetDefaultTolerances();
    for (int i = 1; i <= defaults.Size(); ++i) {
      QorITPS_var other(defaults[i].Ptr());
      if (!other) continue;
      QorListValQorBaseUnknown_var ttrs = QorTPSTTRSServices::GetUserTTRS(other.operator->());
      // For the further default tolerances the surfaces are added, not the tolerances themselves.
      if (ttrs.Size() > 0) AddSurfaceToObjectForHSO(ttrs[1].Ptr(), &l);
    }
  }
  return l;
}

QorListValQorBaseUnknown_var QorTPSCommandCSO::CasGeometrie(QorBaseUnknown* iGeometry)
{
  QorBaseUnknown* geometry = ImplOf(iGeometry);
  QorListValQorBaseUnknown_var l = QorTPSTTRSServices::GetTolerancesAssociatedToGeom(geometry);
  // The count is fixed before the loop because the loop appends to the same list. With 2
  // tolerances, one having a default, the list grows to 3 but the loop stops at 2, so the defaults
  // of defaults are not followed.
  const int tolerances = l.Size();
  for (int i = 1; i <= tolerances; ++i)
    if (QorITechProdSpecification_var spec(l[i].Ptr()); !!spec)
      if (QorBaseUnknown_var direct = spec->GetDefaultTolerance(); direct.Ptr()) l.Append(direct);
  AppendAll(l, QorTPSTTRSServices::GetEGRAssociatedToGeom(geometry));
  AppendAll(l, QorTPSTTRSServices::GetSurfAssociatedToGeom(geometry));
  AppendAll(l, QorTPSTTRSServices::GetTTRSAssociatedToGeom(geometry));
  return l;
}

QorListValQorBaseUnknown_var QorTPSCommandCSO::CasTTRS(QorBaseUnknown* iTTRS)
{
  QorListValQorBaseUnknown_var l = QorTPSTTRSServices::GetUserTolerances(ImplOf(iTTRS));
  AppendAll(l, QorTPSTTRSServices::GetAssociatedEGRs(ImplOf(iTTRS)));
  AddSurfaceToObjectForHSO(iTTRS, &l);
  return l;
}

void QorTPSCommandCSO::AddSurfaceToObjectForHSO(QorBaseUnknown* iObject, QorListValQorBaseUnknown_var* ioList)
{
  if (!ioList) return;
  // The service is created on first use and kept until the destructor releases it. After a failure
  // the pointer is reset to null, so the next call tries again.
  if (!_services &&
      (FAILED(QorCreateClassInstance(QOR_TPS_TTRS_SERVICES_CLASS, IID_QorITPSTTRSServices, reinterpret_cast<void**>(&_services))) ||
       !_services)) {
    _services = nullptr;
    return;
  }
  QorITTRS_var ttrs(iObject);
  if (!ttrs) return;
  QorIUnknownList* faces = nullptr;
  if (SUCCEEDED(_services->GetSurfaces(ttrs.operator->(), QorTPSGeometricElements, &faces)) && faces) {
    int count = 0;
    // If Count fails, count keeps its 0 and no face is added. Item positions in this list start at
    // 0, unlike the value lists, which start at 1.
    faces->Count(&count);
    for (int i = 0; i < count; ++i) {
      IUnknown* face = nullptr;
      if (FAILED(faces->Item(i, &face)) || !face) continue;
      ioList->Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(face), QorAdopt));
    }
  }
  if (faces) faces->Release();
}

// ---------------------------------------------------------------------------------------------------------
QorPathElement* QorTPSPathServices::GetPathElement(QorBaseUnknown* iObject)
{
  if (!iObject) return nullptr;
  // An object that can supply its own path is asked first; one is built only when it gives none.
  // Either way the caller must release the result, which is null only for a null object.
  if (QorIPathAccess_var access(iObject); !!access)
    if (QorPathElement* path = access->GetPathElement()) return path;
  auto* path = new QorPathElement;
  if (QorBaseUnknown* root = BuildTPSPathElement(iObject, path)) {
    BuildPathElement(root, path, nullptr);
    // BuildTPSPathElement returns a counted reference, also when it returns the object it was
    // given, so it is released here.
    root->Release();
  }
  return path;
}

QorBaseUnknown* QorTPSPathServices::BuildTPSPathElement(QorBaseUnknown* iObject, QorPathElement* ioPath)
{
  QorITPS_var tps(iObject);
  QorITTRS_var ttrs(iObject);
  // Anything that is neither a tolerance nor a TTRS is its own starting point and is not added
  // here, since BuildPathElement adds it. The AddRef gives the caller a reference to release, as
  // in the other case.
  if (!tps && !ttrs) {
    iObject->AddRef();
    return iObject;
  }
  // The path grows from the leaf upwards: the object, then the datum of a datum target, then the
  // geometry the caller adds from the result.
  ioPath->AddFatherElement(iObject);
  if (QorITPSDatumTarget_var target(iObject); !!target) {
    QorITPSDatumSimple* datum = nullptr;
    if (SUCCEEDED(target->GetDatum(&datum)) && datum) {
      ioPath->AddFatherElement(datum->GetImpl());
      datum->Release();
    }
  }
  QorBaseUnknown_var related;
  if (!!tps) {
    QorITTRSList* list = nullptr;
    if (SUCCEEDED(tps->GetTTRS(&list)) && list) {
      int count = 0;
      QorITTRS* first = nullptr;
      // A tolerance is located through its first TTRS alone; a TTRS stands for itself in the
      // branch below.
      if (SUCCEEDED(list->Count(&count)) && count > 0 && SUCCEEDED(list->Item(0, &first)) && first)
        related = QorBaseUnknown_var(first, QorAdopt);
    }
    if (list) list->Release();
  } else {
    related = QorBaseUnknown_var(iObject);
  }
  QorBaseUnknown* result = nullptr;
  // Without a legacy implementation or a valid slot address the result stays null, and the path
  // keeps just the elements added above.
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(related.Ptr() ? related->GetImpl() : nullptr);
  if (orvex && QorIAModel::CheckAdress(orvex->GetSlot())) {
    int32_t error = 0;
    gmuppl("TOLERANC", &error, 8);
    int32_t slot = orvex->GetSlot(), element = orvex->GetJele(), owner = 0;
    error = 0;
    // The owner is accepted only when the low bit of the return code is clear, no error is set and
    // the owner is not zero.
    if (!(gmares(&slot, &element, &owner, &error) & 1) && !error && owner)
      result = QorIABindInterface(owner, "QorBaseUnknown", slot);
  }
  DumpPath(ioPath, stdout);
  return result;
}

void QorTPSPathServices::BuildPathElement(QorBaseUnknown* iObject, QorPathElement* ioPath, QorRep* iRep)
{
  QorBaseUnknown* object = iObject;
  QorRep* rep = iRep;
  // Each step climbs to a parent representation; a representation tree is finite, the guard only bounds a
  // damaged one.
  for (int guard = 0; guard < 10000; ++guard) {
    // A PRDREP object is not added, and the climb goes on from the representation already in hand.
    // For an added object the climb continues from its own representation, and ends if it has
    // none.
    if (object && !(object->IsA() && std::string(object->IsA()) == "PRDREP")) {
      ioPath->AddFatherElement(object);
      QorI3DGeoVisu_var visu(object);
      rep = !!visu ? visu->GiveRep() : nullptr;
    }
    if (!rep) return;
    QorRep* parent = rep->GetLastParent();
    if (!parent) return;
    QorBaseUnknown* next = parent->GetModelIdentificator().GetObject();
    // A model is left out of the path but does not stop the climb. If A's parent representation
    // identifies a model and the one above identifies P, the path gets A and then P.
    object = next && next->IsA() && std::string(next->IsA()) == "model" ? nullptr : next;
    rep = parent;
  }
}

void QorTPSPathServices::CompletePathElement(QorPathElement* ioPath)
{
  if (!ioPath) return;
  ioPath->InitToTopElement();
  ioPath->NextChildElement();
  QorI3DGeoVisu_var visu(ioPath->CurrentElement());
  // Starts from the path's present top. A null object is passed because that top is already in the
  // path and would otherwise be added twice.
  if (QorRep* rep = !!visu ? visu->GiveRep() : nullptr) BuildPathElement(nullptr, ioPath, rep);
}

void QorTPSPathServices::DumpPath(QorPathElement* iPath, FILE* iFile)
{
  if (!iFile) return;
  if (!iPath) {
    std::fputs("Attention Path NULL\n", iFile);
    return;
  }
  std::fputs("-------------- * Path Start * ---------------\n", iFile);
  int level = 0;
  // Runs from the last position to the first while the printed level counts up: in a path of 3,
  // position 3 prints as level 1 and position 1 as level 3.
  for (int i = iPath->GetSize(); i >= 1; --i) {
    QorBaseUnknown* element = (*iPath)[i];
    QorIAlias_var alias(element);
    // The alias is preferred, then the type name, then an empty text, so a null element still
    // prints a line.
    std::string name = !!alias ? alias->GetAlias().ToUtf8() : std::string(element && element->IsA() ? element->IsA() : "");
    std::string label = "Level " + std::to_string(++level) + " :";
    std::fprintf(iFile, "%-15s%s\n", label.c_str(), name.c_str());
  }
  std::fputs("--------------- * Path End * ----------------\n", iFile);
}

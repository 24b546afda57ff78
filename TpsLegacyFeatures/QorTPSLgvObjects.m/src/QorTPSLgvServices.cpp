// TTRS and surface services of legacy models, the filter mark and lineic graphic properties of tolerances,
// and the product-side view of a tolerance.
#include <cstdio>
#include <cstring>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "Kernbase/QorPathElement.h"
#include "LegacyModel/LgvProcedural.h"
#include "LegacyModel/QorLgvFaces.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorTPSLgvBinding.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

using namespace QorTPSLgv;

QOR_IMPLEMENT_INTERFACE(QorITPSFilteredElement, QorBaseUnknown, "{8D3CF5EA-417C-0000-0280-020D58000000}",
                        "TpsLegacyFeatures")

namespace {

const char* const kCatalog = "QorTPS";

// Each element bound (by the interface name, in the model of `slot`) and appended; unbound ones left out.
void AppendBound(QorListValQorBaseUnknown_var& list, const std::vector<int32_t>& elements, const char* name,
                 int32_t slot)
{
  // Bind returns a new reference and QorAdopt hands it to the list's handle, so no release is
  // needed here. Zeros and unbound elements are dropped, which can make the list shorter than the
  // input.
  for (int32_t e : elements)
    if (QorBaseUnknown* bound = e ? Bind(e, name, slot) : nullptr) list.Append(QorBaseUnknown_var(bound, QorAdopt));
}

QorUnicodeString Message(const std::string& key)
{
  return QorMsgCatalog::BuildMessage(kCatalog, key.c_str(), nullptr, 0, QorUnicodeString());
}

// Gives -1 on failure, which matches no subtype tested here, so GetUserTTRS then treats the
// element as an ordinary one.
int32_t Subtype(int32_t element)
{
  int32_t model = kCurrentModel, type = 0, subtype = 0, detail = 0, error = 0;
  if (girtps(&model, &element, &type, &subtype, &detail, &error) & 1) return -1;
  return subtype;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
QorUnicodeString QorTPSTTRSServices::GetClass(QorBaseUnknown* iTTRS)
{
  // Only the element number is taken from the object and it is looked up in the current model, so
  // the TTRS must belong to that model. The same holds for the other queries here that pass
  // kCurrentModel.
  int32_t model = kCurrentModel, element = ElementOf(iTTRS), cls = 0, composition = 0, counts[7] = {}, error = 0;
  if (!element || (t3grad1(&model, &element, &cls, &composition, counts, &error) & 1)) return QorUnicodeString();
  // The number completes the catalogue key: class 3 asks for "TTRS.Class.3".
  return Message("TTRS.Class." + std::to_string(cls));
}

QorUnicodeString QorTPSTTRSServices::GetType(QorBaseUnknown* iTTRS)
{
  int32_t model = kCurrentModel, element = ElementOf(iTTRS), cls = 0, category = 0, rank = 0, composition = 0,
          status = 0, error = 0;
  if (!element || (gt3rcl(&model, &element, &cls, &category, &rank, &composition, &status, &error) & 1))
    return QorUnicodeString();
  // The key is built from the category, not from the class returned beside it: category 2 asks for
  // "TTRS.Type.2".
  return Message("TTRS.Type." + std::to_string(category));
}

QorUnicodeString QorTPSTTRSServices::GetDescription(QorBaseUnknown* iTTRS)
{
  int32_t model = kCurrentModel, element = ElementOf(iTTRS), length = 0, error = 0;
  char text[80];
  if (!element || (t3grad3(&model, &element, &length, text, &error, 80) & 1)) return QorUnicodeString();
  // The text is cut by its reported length and not by a terminator. The clamp keeps that length
  // inside the buffer: 95 becomes 80, and -1 becomes 0, which gives an empty text.
  return Wide(std::string(text, size_t(std::clamp(length, int32_t(0), int32_t(80)))));
}

int QorTPSTTRSServices::GetNbTole(QorBaseUnknown* iTTRS)
{
  int32_t model = kCurrentModel, element = ElementOf(iTTRS), cls = 0, composition = 0, counts[7] = {}, error = 0;
  if (!element || (t3grad1(&model, &element, &cls, &composition, counts, &error) & 1)) return 0;
  // The tolerance count is the first of the seven counters. A missing element or a failed call
  // gives 0, the same as a TTRS without tolerances.
  return counts[0];
}

int QorTPSTTRSServices::IsAImposedClass(QorBaseUnknown* iTTRS)
{
  int32_t model = kCurrentModel, element = ElementOf(iTTRS), imposed = 0, error = 0;
  if (!element || (gt3xsa(&model, &element, &imposed, &error) & 1)) return 0;
  return imposed;
}

QorListValQorBaseUnknown_var QorTPSTTRSServices::GetAssociatedSurfaces(QorBaseUnknown* iTTRS)
{
  QorListValQorBaseUnknown_var out;
  int32_t model = kCurrentModel, element = ElementOf(iTTRS), mode = 0, count = 0, error = 0;
  OwnedStack surfaces;
  // On failure the list is returned empty, and the stack is freed by its owner whichever way the
  // method leaves.
  if (!element || (gt3rcs(&model, &element, &mode, &count, surfaces.Handle(), &error) & 1)) return out;
  AppendBound(out, surfaces.Values(), "QorBaseUnknown", model);
  return out;
}

QorListValQorBaseUnknown_var QorTPSTTRSServices::GetAssociatedEGRs(QorBaseUnknown* iTTRS)
{
  QorListValQorBaseUnknown_var out;
  int32_t model = kCurrentModel, element = ElementOf(iTTRS), firstOnly = 0, keep = 0, kind = 0, error = 0;
  OwnedStack egr;
  if (!element || (gt3weg(&model, &element, &firstOnly, &keep, egr.Handle(), &kind, &error) & 1)) return out;
  AppendBound(out, egr.Values(), "QorBaseUnknown", model);
  return out;
}

// Lists the TTRS of a tolerance, with each one of subtype 21 replaced by its first component. The
// others are passed through as they are.
QorListValQorBaseUnknown_var QorTPSTTRSServices::GetUserTTRS(QorITPS* iTolerance)
{
  QorListValQorBaseUnknown_var out;
  QorITTRSList* list = nullptr;
  if (!iTolerance || FAILED(iTolerance->GetTTRS(&list)) || !list) return out;
  int count = 0;
  list->Count(&count);
  for (int i = 0; i < count; ++i) {
    QorITTRS* ttrs = nullptr;
    list->Item(i, &ttrs);
    if (!ttrs) continue;
    int32_t element = ElementOf(ttrs);
    if (element && Subtype(element) == 21) {
      int32_t model = kCurrentModel, kind = 0, n = 0, error = 0;
      OwnedStack components;
      // The result is judged by the stack alone: when it holds no value, this TTRS adds nothing to
      // the list.
      gt3rps(&model, &element, &kind, &n, components.Handle(), &error);
      std::vector<int32_t> first = components.Values();
      if (!first.empty()) AppendBound(out, {first.front()}, "QorImplementationOrvex", model);
    } else {
      // No QorAdopt here, unlike in AppendBound, because the reference obtained from Item is
      // released just below.
      out.Append(QorBaseUnknown_var(ttrs));
    }
    ttrs->Release();
  }
  list->Release();
  return out;
}

// Finds the set that owns the TTRS, takes that set's administrator and reads the tolerances from
// the matching link. Unlike the other queries it works in the object's own model, and gives an
// empty list when that model is closed or the TTRS is of subtype 21.
QorListValQorBaseUnknown_var QorTPSTTRSServices::GetUserTolerances(QorBaseUnknown* iTTRS)
{
  QorListValQorBaseUnknown_var out;
  QorImplementationOrvex* orvex = Orvex(iTTRS);
  int32_t element = orvex ? orvex->GetJele() : 0;
  int32_t slot = orvex ? QorIAModel::CheckAdress(orvex->GetSlot()) : 0;
  if (!element || !slot) return out;
  int32_t type = 0, subtype = 0, detail = 0, error = 0;
  if ((girtps(&slot, &element, &type, &subtype, &detail, &error) & 1) || subtype == 21) return out;
  // The application is declared before the calls that follow, as Fill does before its walk.
  if (gmuppl("TOLERANC", &error, 8) & 1) return out;
  int32_t owner = 0;
  // The owner found here is the element whose object keys the administrator.
  if ((gmares(&slot, &element, &owner, &error) & 1) || error) return out;
  QorBaseUnknown* bound = Bind(owner, "QorBaseUnknown", slot);
  if (!bound) return out;
  TPSLgvAdministrator* a = QorTPSLgvDataAdministrator::GiveLgvAdministrator(bound);
  bound->Release();
  TPSLgvTTRSLink* link = nullptr;
  // The link is searched by element number. It may be missing, for example when the fill failed
  // and the chains are empty; the list then stays empty.
  for (TPSLgvTTRSLink* l = a ? a->ttrsLinks : nullptr; l && !link; l = l->next)
    if (l->element == element) link = l;
  if (link) {
    // The tolerances come out in reverse chain order, so 5, 6, 7 are listed as 7, 6, 5. The
    // satellites read next follow in stack order.
    for (auto it = link->tolerances.rbegin(); it != link->tolerances.rend(); ++it) out.Append(QorBaseUnknown_var(*it));
    int32_t count = 0;
    OwnedStack satellites;
    if (!(gt3rel(&slot, &element, &count, satellites.Handle(), &error) & 1))
      AppendBound(out, satellites.Values(), "QorBaseUnknown", slot);
  }
  // Comes last because it may destroy the administrator, and with it the link read above. A null
  // administrator is accepted.
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(a);
  return out;
}

// Runs one query that returns four stacks and binds only the chosen one. All four are owned, so
// the unused ones are freed too.
QorListValQorBaseUnknown_var QorTPSTTRSServices::GetInfosToGeom(QorBaseUnknown* iElement, int iChoice)
{
  QorListValQorBaseUnknown_var out;
  int32_t element = ElementOf(iElement), four = 4, count = 0, error = 0;
  OwnedStack selection;
  // The query takes a stack and not a single element, so a stack with entries of length 4 is
  // created and the element pushed on it.
  if (gusini(&four, selection.Handle(), &error) || guspus(selection.Handle(), &element, &count, &error)) return out;
  int32_t model = kCurrentModel, nTTRS = 0, nExtra = 0, nEgr = 0, nTol = 0;
  OwnedStack ttrs, extra, egr, tolerances;
  if (gt3xqe(&model, selection.Handle(), &nTTRS, ttrs.Handle(), &nExtra, extra.Handle(), &nEgr, egr.Handle(), &nTol,
             tolerances.Handle(), &error) & 1)
    return out;
  // The choice numbers do not follow the order of the routine's arguments: 1 takes the third stack
  // and 2 the second. A choice outside 0 to 3 gives an empty list.
  OwnedStack* chosen = iChoice == 0 ? &ttrs : iChoice == 1 ? &egr : iChoice == 2 ? &extra : iChoice == 3 ? &tolerances
                                                                                                        : nullptr;
  if (chosen) AppendBound(out, chosen->Values(), "QorImplementationOrvex", model);
  return out;
}

QorListValQorBaseUnknown_var QorTPSTTRSServices::GetTTRSAssociatedToGeom(QorBaseUnknown* iElement)
{
  return GetInfosToGeom(iElement, 0);
}

QorListValQorBaseUnknown_var QorTPSTTRSServices::GetEGRAssociatedToGeom(QorBaseUnknown* iElement)
{
  return GetInfosToGeom(iElement, 1);
}

// Choice 2 reads the stack named extra in GetInfosToGeom.
QorListValQorBaseUnknown_var QorTPSTTRSServices::GetSurfAssociatedToGeom(QorBaseUnknown* iElement)
{
  return GetInfosToGeom(iElement, 2);
}

QorListValQorBaseUnknown_var QorTPSTTRSServices::GetTolerancesAssociatedToGeom(QorBaseUnknown* iElement)
{
  return GetInfosToGeom(iElement, 3);
}

// ---------------------------------------------------------------------------------------------------------
std::vector<int> QorTPSSurfacesServices::GetEquivalent(int iNumber, int iSolidElement, int iMode)
{
  std::vector<int> out;
  int32_t model = kCurrentModel, element = iSolidElement, solid = 0, set = 0, error = 0;
  // Two steps lead to the key: from the given element to its solid, then from the solid to its
  // set. The second call runs only if the first succeeded, as it needs the solid.
  if ((gt3qpe(&model, &element, &solid, &error) & 1) || (t3grst1(&model, &solid, &set, &error) & 1)) return out;
  QorBaseUnknown* bound = Bind(set, "QorBaseUnknown", model);
  if (!bound) return out;
  // The set's model is made current before the administrator is requested, since a first request
  // fills its chains from the current model.
  if (QorImplementationOrvex* orvex = Orvex(bound))
    if (QorIAModel* m = QorIAModel::FromSlot(orvex->GetSlot())) m->MakeCurrent();
  TPSLgvAdministrator* a = QorTPSLgvDataAdministrator::GiveLgvAdministrator(bound);
  bound->Release();
  // Suppose surface 101 has faces 3 and 4, and surface 102 has face 4. Face 4 in face-to-surfaces
  // mode gives 101 and 102; surface 101 in surface-to-faces mode gives 3 and 4. Any other mode
  // gives nothing.
  for (TPSLgvSurfaceLink* s = a ? a->surfaceLinks : nullptr; s; s = s->next) {
    if (iMode == QorTPSFaceToSurfaces) {
      for (int f : s->faces)
        if (f == iNumber) out.push_back(s->element);
    } else if (iMode == QorTPSSurfaceToFaces && s->element == iNumber) {
      out.insert(out.end(), s->faces.begin(), s->faces.end());
    }
  }
  // The numbers have been copied into the result by now, so the administrator may be destroyed
  // here.
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(a);
  return out;
}

// Gives the surfaces equivalent to a face, in reverse order of GetEquivalent. The face may be of
// two kinds, and only the first needs iSolid.
QorListValQorBaseUnknown_var QorTPSSurfacesServices::FsurEquivalentes(QorBaseUnknown* iFace, QorBaseUnknown* iSolid)
{
  QorListValQorBaseUnknown_var out;
  QorBaseUnknown* face = iFace ? iFace->GetImpl() : nullptr;
  if (!face) face = iFace;
  int number = 0, solid = 0;
  if (face && face->IsAKindOf("QorModelSurface")) {
    number = static_cast<QorModelSolidComponent*>(face)->GetJele();
    solid = ElementOf(iSolid);
  } else if (auto* component = dynamic_cast<QorSolSurfacicElement*>(face)) {
    // This kind of face knows its own solid, so iSolid is ignored.
    solid = component->GetSolid();
    number = component->GetJeleFace();
  }
  // Also reached when the face is null or of neither kind, as solid then keeps its initial 0.
  if (!solid) return out;
  std::vector<int> surfaces = GetEquivalent(number, solid, QorTPSFaceToSurfaces);
  for (auto it = surfaces.rbegin(); it != surfaces.rend(); ++it)
    AppendBound(out, {*it}, "QorBaseUnknown", kCurrentModel);
  return out;
}

// Gives one path per face equivalent to the surface, each with the solid as father element. The
// result is null, never an empty collection, when there is no face or any face cannot be built.
// The caller owns the collection and the paths in it.
QorRawCollPV* QorTPSSurfacesServices::SolFsurEquivalentes(QorBaseUnknown* iSurface)
{
  QorImplementationOrvex* orvex = Orvex(iSurface);
  if (!orvex) return nullptr;
  int32_t modelNumber = orvex->GetQorIAMnum(), element = orvex->GetJele(), solidElement = 0, count = 0;
  solsurf(&element, &solidElement, &count);
  // Bound once and shared as the father of each path. Without this object no path can be
  // completed, so the method stops before looking for faces.
  QorBaseUnknown_var solid(Bind(solidElement, "QorBaseUnknown", kCurrentModel), QorAdopt);
  if (!solid) return nullptr;
  std::vector<int> faces = GetEquivalent(element, solidElement, QorTPSSurfaceToFaces);
  if (faces.empty()) return nullptr;
  auto* out = new QorRawCollPV;
  int32_t workspace = 0, ownerSolid = 0;
  bool workspaceRead = false;
  // Undoes a partial result: the paths appended so far are released one by one, from index 1, and
  // then the collection is deleted.
  auto drop = [&]() {
    for (int i = 1; i <= out->Size(); ++i) static_cast<QorPathElement*>((*out)[i])->Release();
    delete out;
    return nullptr;
  };
  for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
    int32_t face = *it, record = 0, code = 0;
    QorBaseUnknown* object = nullptr;
    // The two lookups are chained, the second using the record found by the first. Only code 27
    // leads to a QorModelSurface; a failed lookup or another code takes the other branch.
    if (recfon(&face, &record) == 0 && trouverItyprs(&record, &code) == 0 && code == 27) {
      object = new QorModelSurface(modelNumber, face);
    } else {
      // The workspace and owning solid are the same for all faces, so they are looked up at most
      // once, and only when a face needs them.
      if (!workspaceRead) {
        int32_t model = kCurrentModel, error = 0;
        gt3qpe(&model, &solidElement, &ownerSolid, &error);
        int32_t cursor = 0, type = 0, end = 0;
        // Steps through the entries from cursor 0 and stops at the first of type 1. An error or
        // the end of the walk leaves workspace at 0.
        for (;;) {
          int32_t next = 0;
          if (giswsp(&model, &cursor, &next, &type, &end, &error) || end) break;
          if (type == 1) {
            workspace = next;
            break;
          }
          cursor = next;
        }
        workspaceRead = true;
      }
      // One face that needs a workspace when none was found cancels the whole result, including
      // the paths already built.
      if (!workspace) return drop();
      object = new QorSolFsur(modelNumber, {workspace, ownerSolid, solidElement}, face);
    }
    auto* path = new QorPathElement(object);
    // The local reference is dropped once the path has been built on the object; the path is what
    // the collection keeps.
    object->Release();
    path->AddFatherElement(solid);
    out->Append(path);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// Filter mark of a legacy tolerance, kept as long as the tolerance object.
class QorTPSGraphicPropTole : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorTPSGraphicPropTole)
public:
  void SetFiltered(int iMark) { _filtered = iMark; }
  int IsFiltered() { return _filtered; }

private:
  // A tolerance whose mark was never set reads as 1, not 0.
  int _filtered = 1;
};
QOR_IMPLEMENT_CLASS(QorTPSGraphicPropTole, QorExtensionAdapter, QorKindDataExtension, "Qor_151_1",
                    "TpsLegacyFeatures")
QOR_TIE(QorITPSFilteredElement, QorTPSGraphicPropTole)

// The platform's lineic graphic properties on legacy tolerances.
class QorTPSLineicGraphicPropertiesTole : public QorExtILineicGraphicProperties {
  QOR_DECLARE_CLASS(QorTPSLineicGraphicPropertiesTole)
};
// The class adds no method of its own: declaring it as an extension of "Qor_151_1" brings the base
// class's behaviour to those objects.
QOR_IMPLEMENT_CLASS(QorTPSLineicGraphicPropertiesTole, QorExtILineicGraphicProperties, QorKindDataExtension,
                    "Qor_151_1", "TpsLegacyFeatures")
QOR_TIE(QorILineicGraphicProperties, QorTPSLineicGraphicPropertiesTole)

// ---------------------------------------------------------------------------------------------------------
// A legacy tolerance seen from the element it applies to.
class QorTPSPZQ : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorTPSPZQ)
public:
  QorBaseUnknown_var GetTolerancedElement();
  QorBaseUnknown_var GetDefaultTolerance();
  QorListValQorBaseUnknown_var GetDefaultTolerances();
};
// The methods work on the extended object, reached through GetImpl, and take its element number in
// the current model.
QOR_IMPLEMENT_CLASS(QorTPSPZQ, QorExtensionAdapter, QorKindDataExtension, "Qor_151_1", "TpsLegacyFeatures")
QOR_TIE(QorITechProdSpecification, QorTPSPZQ)

QorBaseUnknown_var QorTPSPZQ::GetTolerancedElement()
{
  int32_t model = kCurrentModel, element = ElementOf(GetImpl()), owner = 0, family = 0, kind = 0, ni = 0, nr = 0,
          nw = 0, ints[5], error = 0;
  double reals[3];
  char words[24 * 8];
  // The routine fills the number, real and word buffers as well, so they must be supplied even
  // though only the owner is used. The last argument is the length of one word.
  if (!element || (gt3rto(&model, &element, &owner, &family, &kind, &ni, ints, &nr, reals, &nw, words, &error, 8) & 1))
    return QorBaseUnknown_var();
  // An owner of 0 makes Bind return null, so the result is then a null handle, as it is on
  // failure.
  QorBaseUnknown* bound = Bind(owner, "QorBaseUnknown", model);
  return QorBaseUnknown_var(bound, QorAdopt);
}

QorBaseUnknown_var QorTPSPZQ::GetDefaultTolerance()
{
  int32_t model = kCurrentModel, element = ElementOf(GetImpl()), state = 0, direct = 0, count = 0, error = 0;
  OwnedStack stack;
  // Only state 2 is answered here, from the single element in direct. State 1 belongs to
  // GetDefaultTolerances, so for a given tolerance at most one of the two methods has a result.
  if (!element || (gt3qdt(&model, &element, &state, &direct, stack.Handle(), &count, &error) & 1) || state != 2)
    return QorBaseUnknown_var();
  return QorBaseUnknown_var(Bind(direct, "QorImplementationOrvex", model), QorAdopt);
}

QorListValQorBaseUnknown_var QorTPSPZQ::GetDefaultTolerances()
{
  QorListValQorBaseUnknown_var out;
  int32_t model = kCurrentModel, element = ElementOf(GetImpl()), state = 0, direct = 0, count = 0, error = 0;
  OwnedStack stack;
  // Only state 1 is answered here, from the stack; any other state gives an empty list.
  if (!element || (gt3qdt(&model, &element, &state, &direct, stack.Handle(), &count, &error) & 1) || state != 1)
    return out;
  // Stack entries are numbered from 1. A failed read ends the loop but keeps the tolerances
  // already listed.
  for (int32_t i = 1; i <= count; ++i) {
    int32_t value = 0;
    if (gusrea(stack.Handle(), &i, &value, &error)) break;
    out.Append(QorBaseUnknown_var(Bind(value, "QorImplementationOrvex", model), QorAdopt));
  }
  return out;
}

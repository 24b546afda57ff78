// Tolerancing filters, their registry and the current chain.
#include "QorTPSBrowserTools.h"
#include "TpsBrowserUI/QorTPSFilter.h"

#include <memory>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

// Narrows a list of tolerances by one criterion: all, none, type, super type, value, presence of
// default tolerances, selected features or a named view. A filter holds a choice plus the detail,
// threshold or feature list which that choice reads; FilterTPSList switches on the choice,
// GetAssociatedMessage words it for display and operator== compares two filters. Filters built by
// the constructors that call Register sit in a static registry until they are destroyed, and
// DeleteAllFilters destroys those still there. View filters keep nothing until a provider is
// installed through QorTPSFilterViews::Set.
const QorString KeyTypeAll("TypeAll"), KeyTypeNone("TypeNone"), KeyTypeType("TypeType"), KeyTypeSType("TypeSType"),
    KeyTypeValue("TypeValue"), KeyTypeDefTole("TypeDefTole"), KeyTypeFeat("TypeFeat"), KeyTypeView("TypeView");

// Created on demand and null again after DeleteAllFilters, so code must test it before reading it.
QorRawCollPV* QorTPSFilter::LISTE_DE_FILTRES = nullptr;
QorRawCollPV* QorTPSFilter::LISTE_DE_FILTRES_COURANT = nullptr;
// Raised at each registration and not lowered when a filter dies, so Register does not hand out a
// name such as filtre.3 a second time.
int QorTPSFilter::NB_DE_FILTRES_TOTAL = 0;

namespace {

// Borrowed pointer: nothing here deletes it, so the provider must outlive its use or be replaced
// by null first.
QorTPSFilterViews* gViews = nullptr;

QorBaseUnknown* ImplOf(QorBaseUnknown* iObject) { return iObject ? iObject->GetImpl() : nullptr; }

// Compares implementations, because two interface pointers on one object can differ. A null on
// either side never matches.
bool Same(QorBaseUnknown* iA, QorBaseUnknown* iB) { return iA && iB && ImplOf(iA) == ImplOf(iB); }

using QorTPSBrowserTools::Items;

// Reads the components of a view or a set, as iView tells. oOk separates a failure from a list
// that is really empty: it stays false when the object lacks the interface or the call fails.
QorListValQorBaseUnknown_var Components(QorBaseUnknown* iSetOrView, bool iView, bool& oOk)
{
  QorITPSList* list = nullptr;
  HRESULT rc = E_FAIL;
  if (iView) {
    QorITPSView_var view(iSetOrView);
    if (!!view) rc = view->GetComponents(&list);
  } else {
    QorITPSSet_var set(iSetOrView);
    if (!!set) rc = set->GetComponents(&list);
  }
  oOk = SUCCEEDED(rc);
  // The items must be taken out before the list is released.
  QorListValQorBaseUnknown_var out = Items(list);
  if (list) list->Release();
  return out;
}

bool Contains(const QorListValQorBaseUnknown_var& iList, QorBaseUnknown* iObject)
{
  for (int i = 1; i <= iList.Size(); ++i)
    if (Same(iList[i].Ptr(), iObject)) return true;
  return false;
}

// Value of a tolerance: its zone, else the spread of its limits, else 0.
double ValueOf(QorBaseUnknown* iObject)
{
  // The 0 returned for a missing value or a failed call is also what FilterTPSList takes to mean
  // "no value".
  QorITPSToleranceZone_var zone(iObject);
  if (!!zone) {
    double v = 0;
    return SUCCEEDED(zone->GetValue(&v)) ? v : 0.0;
  }
  QorITPSDimensionLimits_var limits(iObject);
  if (!!limits) {
    double a = 0, b = 0;
    if (FAILED(limits->GetLimits(&a, &b))) return 0.0;
    // The sign is dropped, so the order of the two limits does not matter: 0.1 and -0.1 give 0.2,
    // and so do -0.1 and 0.1.
    double d = a - b;
    return d < 0 ? -d : d;
  }
  return 0.0;
}

// An operator outside these five rejects the value. Equality is exact, with no tolerance for
// rounding.
bool Compare(const QorUnicodeString& iOperator, double iValue, double iThreshold)
{
  if (iOperator == QorUnicodeString(">")) return iValue > iThreshold;
  if (iOperator == QorUnicodeString("<")) return iValue < iThreshold;
  if (iOperator == QorUnicodeString("=")) return iValue == iThreshold;
  if (iOperator == QorUnicodeString(">=")) return iValue >= iThreshold;
  if (iOperator == QorUnicodeString("<=")) return iValue <= iThreshold;
  return false;
}

QorUnicodeString FilterMessage(const char* iKey)
{
  return QorMsgCatalog::BuildMessage("QorTPSWndFilter", iKey, nullptr, 0, QorUnicodeString(iKey));
}

QorUnicodeString FirstIdentificator(QorBaseUnknown* iObject)
{
  QorINavigateObject_var navigation(iObject);
  if (!navigation) return QorUnicodeString();
  // The list returned by GetIdentificators belongs to the caller; the unique_ptr frees it on each
  // way out. A null or empty list gives an empty string.
  std::unique_ptr<QorListValQorUnicodeString> ids(navigation->GetIdentificators());
  return ids && ids->Size() > 0 ? (*ids)[1] : QorUnicodeString();
}

}  // namespace

void QorTPSFilterViews::Set(QorTPSFilterViews* iViews) { gViews = iViews; }
QorTPSFilterViews* QorTPSFilterViews::Get() { return gViews; }

// Gives the filter its name and enters its address in the registry. The address is kept, not a
// copy, so the filter must stay where it is until its destructor removes it.
void QorTPSFilter::Register()
{
  ++NB_DE_FILTRES_TOTAL;
  _name = QorUnicodeString("filtre.");
  _name += QorUnicodeString::FromNum("%d", NB_DE_FILTRES_TOTAL);
  if (!LISTE_DE_FILTRES) LISTE_DE_FILTRES = new QorRawCollPV;
  LISTE_DE_FILTRES->Append(this);
  QorTPSPurifyProbe("QorTPSFilter", 1);
}

QorTPSFilter::QorTPSFilter(QorTPSFilterChoice iChoice, const QorUnicodeString& iDetail, double iValue,
                           const QorListValQorBaseUnknown_var& iFeatures)
    : _choice(iChoice), _detail(iDetail), _value(iValue), _features(iFeatures)
{
  Register();
}

// Makes a new registered filter with the same criterion but a name of its own. A null source gives
// a filter that keeps everything.
QorTPSFilter::QorTPSFilter(const QorTPSFilter* iOther)
    : _choice(iOther ? iOther->_choice : QorTPSFilterChoiceAll),
      _detail(iOther ? iOther->_detail : QorUnicodeString()),
      _value(iOther ? iOther->_value : 0.0),
      _features(iOther ? iOther->_features : QorListValQorBaseUnknown_var())
{
  Register();
}

// Unlike the pointer constructor, this copy takes over the name and is not registered, so
// DeleteAllFilters will not delete it and its owner must.
QorTPSFilter::QorTPSFilter(const QorTPSFilter& iOther) = default;
QorTPSFilter& QorTPSFilter::operator=(const QorTPSFilter& iOther) = default;

QorTPSFilter::~QorTPSFilter()
{
  // By identity: a copy carries its original's name and must not unregister it.
  if (LISTE_DE_FILTRES && LISTE_DE_FILTRES->RemoveValue(this)) QorTPSPurifyProbe("QorTPSFilter", 0);
}

// Deletes the filters still registered, so each of them must have been created with new. Pointers
// to them held elsewhere are dangling afterwards.
void QorTPSFilter::DeleteAllFilters()
{
  if (LISTE_DE_FILTRES) {
    // Each destructor removes its own entry from the registry, so the addresses are copied first;
    // looping over the registry itself would skip entries as it shrinks. The registry is deleted
    // only after the loop because the destructors still use it.
    std::vector<QorTPSFilter*> filters;
    for (int i = 1; i <= LISTE_DE_FILTRES->Size(); ++i) filters.push_back(static_cast<QorTPSFilter*>((*LISTE_DE_FILTRES)[i]));
    for (QorTPSFilter* f : filters) delete f;
    delete LISTE_DE_FILTRES;
    LISTE_DE_FILTRES = nullptr;
  }
  delete LISTE_DE_FILTRES_COURANT;
  LISTE_DE_FILTRES_COURANT = nullptr;
}

void QorTPSFilter::DumpFilters()
{
  if (!LISTE_DE_FILTRES) LISTE_DE_FILTRES = new QorRawCollPV;
}

// Returns the items of iList that pass the filter and leaves iList unchanged. If the type services
// or the view provider cannot answer, the result is empty rather than unfiltered.
QorListValQorBaseUnknown_var QorTPSFilter::FilterTPSList(const QorListValQorBaseUnknown_var& iList)
{
  QorListValQorBaseUnknown_var out;
  switch (_choice) {
  case QorTPSFilterChoiceAll:
    return iList;
  case QorTPSFilterChoiceNone:
    return out;
  case QorTPSFilterChoiceType:
  case QorTPSFilterChoiceSuperType: {
    QorITPSServices* services = nullptr;
    if (FAILED(QorCreateClassInstance(QOR_TPS_SERVICES_CLASS, IID_QorITPSServices, reinterpret_cast<void**>(&services))) ||
        !services)
      return out;
    for (int i = 1; i <= iList.Size(); ++i) {
      QorITPS_var tps(ImplOf(iList[i].Ptr()));
      if (!tps) continue;
      QorUnicodeString name;
      HRESULT rc = _choice == QorTPSFilterChoiceType ? services->GetTypeName(tps.operator->(), name)
                                                     : services->GetSuperTypeName(tps.operator->(), name);
      // An object whose name cannot be read is dropped, even when _detail is empty.
      if (SUCCEEDED(rc) && name == _detail) out.Append(iList[i]);
    }
    services->Release();
    return out;
  }
  case QorTPSFilterChoiceValue:
    for (int i = 1; i <= iList.Size(); ++i) {
      double v = ValueOf(iList[i].Ptr());
      // The test against 0 keeps out objects without a value; otherwise "< 0.1" would accept each
      // of them, since ValueOf gives them 0.
      if (v != 0.0 && Compare(_detail, v, _value)) out.Append(iList[i]);
    }
    return out;
  case QorTPSFilterChoiceDefaultTole:
    // Runs from the end, so the result is in reverse order: if A and C of A, B, C match, the
    // result is C, A.
    for (int i = iList.Size(); i >= 1; --i) {
      QorITechProdSpecification_var spec(iList[i].Ptr());
      if (!!spec && spec->GetDefaultTolerances().Size() > 0) out.Append(iList[i]);
    }
    return out;
  case QorTPSFilterChoiceFeature:
    return GetTolerancesToFeature(iList);
  case QorTPSFilterChoiceView: {
    QorListValQorBaseUnknown_var objects;
    if (!gViews || !gViews->GetViewObjects(_detail, objects)) return out;
    for (int i = 1; i <= iList.Size(); ++i)
      if (Contains(objects, iList[i].Ptr())) out.Append(iList[i]);
    return out;
  }
  }
  return out;
}

// Collects, feature by feature, the tolerances of iList linked to the selection. The kind of each
// feature decides how the link is found, and the first matching branch wins, so the order of the
// tests matters. Null features and unknown kinds add nothing.
QorListValQorBaseUnknown_var QorTPSFilter::GetTolerancesToFeature(const QorListValQorBaseUnknown_var& iList)
{
  QorListValQorBaseUnknown_var u;
  for (int f = 1; f <= _features.Size(); ++f) {
    QorBaseUnknown* x = _features[f].Ptr();
    if (!x) continue;
    // A set is a component too: it stands for its tolerances.
    if (!!QorITPSSet_var(x)) {
      bool ok = false;
      QorListValQorBaseUnknown_var components = Components(x, false, ok);
      for (int i = 1; i <= iList.Size(); ++i)
        if (Contains(components, iList[i].Ptr())) u.Append(iList[i]);
    } else if (!!QorITPSComponent_var(x)) {
      for (int i = iList.Size(); i >= 1; --i)
        if (Same(iList[i].Ptr(), x)) {
          // Appends the selected object itself, not the entry of iList that matched it.
          u.Append(_features[f]);
          break;
        }
    } else if (!!QorITTRS_var(x)) {
      for (int i = iList.Size(); i >= 1; --i) {
        QorITPS_var tps(iList[i].Ptr());
        if (!tps) continue;
        // A tolerance belongs to the selected surface when that surface is among its users; the
        // break adds it once per feature.
        QorListValQorBaseUnknown_var users = QorTPSTTRSServices::GetUserTTRS(tps.operator->());
        for (int k = users.Size(); k >= 1; --k)
          if (Same(users[k].Ptr(), x)) {
            u.Append(iList[i]);
            break;
          }
      }
    } else if (QorITPSDocument_var document(x); !!document) {
      QorITPSList* sets = nullptr;
      if (SUCCEEDED(document->GetSets(&sets)) && sets) {
        QorListValQorBaseUnknown_var setItems = Items(sets);
        for (int s = 1; s <= setItems.Size(); ++s) {
          if (!QorITPSSet_var(setItems[s].Ptr())) continue;
          bool ok = false;
          QorListValQorBaseUnknown_var components = Components(setItems[s].Ptr(), false, ok);
          for (int c = 1; c <= components.Size(); ++c)
            for (int i = 1; i <= iList.Size(); ++i)
              if (Same(iList[i].Ptr(), components[c].Ptr())) {
                u.Append(iList[i]);
                break;
              }
        }
      }
      if (sets) sets->Release();
    } else if (x->IsAKindOf("Qor_1_1") || x->IsAKindOf("Qor_36_1") || x->IsAKindOf("Qor_4_1") ||
               x->IsAKindOf("Qor_2_1")) {
      QorListValQorBaseUnknown_var associated;
      if (!!QorITPSView_var(x)) {
        bool ok = false;
        associated = Components(x, true, ok);
        // A view whose components cannot be read is passed over, and the other features still
        // count.
        if (!ok) continue;
      } else {
        associated = QorTPSTTRSServices::GetTolerancesAssociatedToGeom(x);
      }
      for (int i = 1; i <= iList.Size(); ++i)
        if (Contains(associated, iList[i].Ptr())) u.Append(iList[i]);
    }
  }
  // Several features can reach the same tolerance, so doubles are removed and the first one stays:
  // T1, T2 from one feature and T2, T3 from the next give T1, T2, T3. With a single feature the
  // list is returned as collected.
  if (_features.Size() < 2) return u;
  QorListValQorBaseUnknown_var unique;
  for (int i = 1; i <= u.Size(); ++i)
    if (!Contains(unique, u[i].Ptr())) unique.Append(u[i]);
  return unique;
}

QorUnicodeString QorTPSFilter::GetAssociatedMessage()
{
  const char* prefix = "_FrameGlobal._FrameDefinition._EditorCurrentFilter.";
  auto key = [&](const char* iLast) { return FilterMessage((std::string(prefix) + iLast).c_str()); };
  QorUnicodeString text;
  switch (_choice) {
  case QorTPSFilterChoiceAll:
    return key("Tous");
  case QorTPSFilterChoiceNone:
    return key("Aucun");
  case QorTPSFilterChoiceType:
    text = key("Type");
    text += " ";
    text += _detail;
    return text;
  case QorTPSFilterChoiceSuperType:
    text = key("Supertype");
    text += " ";
    text += _detail;
    return text;
  case QorTPSFilterChoiceValue:
    text = key("Valeur");
    text += " ";
    text += _detail;
    text += " ";
    // With operator > and threshold 0.1 the text ends in "> 0.100000", as %f writes six decimals.
    text += QorUnicodeString::FromNum("%f", _value);
    return text;
  case QorTPSFilterChoiceDefaultTole:
    return key("DTole");
  case QorTPSFilterChoiceFeature:
    // One feature is shown by its identifier, preceded by that of its toleranced element and an
    // arrow if there is one. Several give only their number, and none gives an empty text.
    if (_features.Size() == 1) {
      QorBaseUnknown* feature = _features[1].Ptr();
      QorITechProdSpecification_var spec(feature);
      if (!!spec) {
        QorBaseUnknown_var element = spec->GetTolerancedElement();
        if (element.Ptr()) {
          text += FirstIdentificator(element.Ptr());
          text += " -> ";
        }
      }
      text += FirstIdentificator(feature);
      return text;
    }
    if (_features.Size() >= 2) {
      text = FilterMessage("MultiSelection");
      text += " : ";
      text += QorUnicodeString::FromNum("%d", _features.Size());
    }
    return text;
  case QorTPSFilterChoiceView:
    return _detail;
  }
  return text;
}

// Compares only what the choice uses, so names and leftover details play no part. Two view filters
// count as different even for the same view.
int QorTPSFilter::operator==(const QorTPSFilter& iOther) const
{
  if (_choice != iOther._choice) return 0;
  switch (_choice) {
  case QorTPSFilterChoiceAll:
  case QorTPSFilterChoiceNone:
  case QorTPSFilterChoiceDefaultTole:
    return 1;
  case QorTPSFilterChoiceType:
  case QorTPSFilterChoiceSuperType:
    return _detail == iOther._detail ? 1 : 0;
  case QorTPSFilterChoiceValue:
    return _value == iOther._value && _detail == iOther._detail ? 1 : 0;
  case QorTPSFilterChoiceFeature:
    if (_features.Size() != iOther._features.Size()) return 0;
    // Features are compared position by position, so A, B differs from B, A. Two null features at
    // the same place are equal.
    for (int i = 1; i <= _features.Size(); ++i)
      if (ImplOf(_features[i].Ptr()) != ImplOf(iOther._features[i].Ptr())) return 0;
    return 1;
  case QorTPSFilterChoiceView:
    return 0;
  }
  return 0;
}

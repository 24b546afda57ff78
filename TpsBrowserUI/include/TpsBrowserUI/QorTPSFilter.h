#pragma once
// Tolerancing filters: criteria that keep tolerances out of a list, chained by the browser (each filter of
// the current chain works on the output of the previous one).
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorUnicodeString.h"

enum QorTPSFilterChoice {
  QorTPSFilterChoiceAll = 0,
  QorTPSFilterChoiceNone = 1,
  QorTPSFilterChoiceType = 2,
  QorTPSFilterChoiceSuperType = 3,
  QorTPSFilterChoiceValue = 4,
  QorTPSFilterChoiceDefaultTole = 5,
  QorTPSFilterChoiceFeature = 6,
  QorTPSFilterChoiceView = 7
};

// Dialog resource keys of the eight choices.
extern const QorString KeyTypeAll, KeyTypeNone, KeyTypeType, KeyTypeSType, KeyTypeValue, KeyTypeDefTole, KeyTypeFeat,
    KeyTypeView;

// Views known to the browser: the names and objects of the legacy views a View filter may name (installed by
// the views manager; without one a View filter keeps nothing).
class QorTPSFilterViews {
public:
  virtual ~QorTPSFilterViews() = default;
  // The objects of the last view of that name, or false when there is none.
  virtual bool GetViewObjects(const QorUnicodeString& iName, QorListValQorBaseUnknown_var& oObjects) = 0;
  static void Set(QorTPSFilterViews* iViews);
  static QorTPSFilterViews* Get();
};

class QorTPSFilter {
public:
  // Registering constructors: a new number and name ("filtre.<n>"), the filter entered in the registry.
  QorTPSFilter(QorTPSFilterChoice iChoice, const QorUnicodeString& iDetail, double iValue,
               const QorListValQorBaseUnknown_var& iFeatures);
  explicit QorTPSFilter(const QorTPSFilter* iOther);
  // Copies (the name included); a copy is not registered.
  QorTPSFilter(const QorTPSFilter& iOther);
  QorTPSFilter& operator=(const QorTPSFilter& iOther);
  // Leaves the registry when this very filter is registered.
  ~QorTPSFilter();

  QorListValQorBaseUnknown_var FilterTPSList(const QorListValQorBaseUnknown_var& iList);
  QorUnicodeString GetAssociatedMessage();
  int operator==(const QorTPSFilter& iOther) const;

  QorTPSFilterChoice GetChoice() const { return _choice; }
  const QorUnicodeString& GetDetail() const { return _detail; }
  double GetValue() const { return _value; }
  const QorListValQorBaseUnknown_var& GetFeatures() const { return _features; }
  const QorUnicodeString& GetName() const { return _name; }

  // Deletes every registered filter, the registry and the current chain's list object.
  static void DeleteAllFilters();
  static void Dump() {}
  static void DumpFilters();

  // Every filter made by the registering constructors and not yet deleted.
  static QorRawCollPV* LISTE_DE_FILTRES;
  // The current chain, in application order (its list object is made by the browser context).
  static QorRawCollPV* LISTE_DE_FILTRES_COURANT;
  // Filters made since load; numbers the names.
  static int NB_DE_FILTRES_TOTAL;

private:
  void Register();
  QorListValQorBaseUnknown_var GetTolerancesToFeature(const QorListValQorBaseUnknown_var& iList);

  QorTPSFilterChoice _choice;
  QorUnicodeString _detail;
  double _value;
  QorListValQorBaseUnknown_var _features;
  QorUnicodeString _name;
};
#pragma GCC visibility pop

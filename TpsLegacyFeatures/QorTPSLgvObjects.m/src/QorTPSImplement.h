/*
 * Holds the decoded state of one tolerance item together with the getters that serve it. The
 * constructor calls Build, which picks the type with SetKind and passes datums, references and
 * texts to the matching private methods, and these fill the fields below. Getters mainly answer
 * from those fields, but some, such as GetDatumTargets and GetFlagNoteText, go back to the model
 * at each call and depend on its slot being live. Objects handed out carry a reference for the
 * caller, and strings are copies.
 */
#pragma once
// The tolerancing object of a legacy tolerance item: decodes its item once, when the item's satellite is bound,
// and answers the tolerancing interfaces that apply to it.
#include <string>

#include "Kernbase/QorImplementationAdapter.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"

class QorTPSImplement : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorTPSImplement)
public:
  QorTPSImplement();
  ~QorTPSImplement() override;
  // Copying is ruled out because the destructor releases the raw references and deletes the arrays
  // held here.
  QorTPSImplement(const QorTPSImplement&) = delete;
  QorTPSImplement& operator=(const QorTPSImplement&) = delete;

  // Every reserved operation fails.
  template <class... A>
  HRESULT Reserved1(A...) { return E_FAIL; }
  template <class... A>
  HRESULT Reserved2(A...) { return E_FAIL; }
  template <class... A>
  HRESULT Reserved3(A...) { return E_FAIL; }
  template <class... A>
  HRESULT Reserved4(A...) { return E_FAIL; }
  template <class... A>
  HRESULT Reserved5(A...) { return E_FAIL; }
  template <class... A>
  HRESULT Reserved6(A...) { return E_FAIL; }

  HRESULT GetTTRS(QorITTRSList** oTTRS);
  HRESULT GetValidity(int* oValidity);
  HRESULT GetType(const IID** oType);
  HRESULT GetSuperType(const IID** oSuperType);
  HRESULT GetAllowedInterfaces(int* oCount, const IID*** oInterfaces);
  HRESULT GetInterfaces(int* oCount, const IID*** oInterfaces);
  HRESULT GetLabel(wchar_t** oLabel);
  HRESULT GetDatumTargets(QorITPSList** ioTargets);
  HRESULT GetDatum(QorITPSDatumSimple** oDatum);
  HRESULT GetTargetElement(QorBaseUnknown** oElement);
  HRESULT GetSystemType(int* oType);
  HRESULT GetDatums(QorITPSList** oDatums);
  HRESULT GetDatumPrecedence(QorBaseUnknown* iDatum, int* oRank);
  HRESULT GetDatumRank(QorBaseUnknown* iDatum, int* oRank);
  // The text of a text tolerance (QorITPSText).
  HRESULT GetText(wchar_t** oText);
  // The text of the flag note hung on the element (QorITPSFlagNote), read from the model.
  HRESULT GetFlagNoteText(wchar_t** oText);
  HRESULT GetValue(double* oValue);
  HRESULT GetLimits(double* oFirst, double* oSecond);
  HRESULT GetLimitMode(int* oMode);
  HRESULT GetLinkedComponents(QorITPSList** oComponents);
  HRESULT GetBasicDimensions(QorITPSList** oBasicDims);
  HRESULT GetDatumReference(QorITPSDatum** oDatum);
  HRESULT GetMaterialCondition(int* oCode, QorBaseUnknown* iDatum);
  HRESULT GetEnvelopCondition(int* oValue);

  int GetElement() const { return _element; }

private:
  void Build();
  void BuildDatum(int32_t slot, int32_t kind, const int32_t* ints, const std::string& words);
  // This and BuildReference look things up by _ttrsElement, so Build sets that field before either
  // can run.
  void BuildDatumSystem(int32_t slot);
  void BuildReference(int32_t slot);
  void BuildText(int32_t slot, const std::string& words);
  void SetKind(int32_t family, int32_t kind);
  void MaterialCondition(int32_t code);

  int _element = 0;
  // Stays 0 when the item has no owner that could be bound.
  int _ttrsElement = 0;
  QorBaseUnknown* _ttrsObject = nullptr;
  QorITTRS* _ttrs = nullptr;
  const IID* _typeIID = nullptr;
  const IID* _superTypeIID = nullptr;
  // At least 2 once Build has run, as type and super type are counted even when null.
  int _interfaceCount = 0;
  const IID** _interfaces = nullptr;
  wchar_t* _label = nullptr;
  QorITPSDatumSimple* _targetDatum = nullptr;
  QorBaseUnknown* _targetElement = nullptr;
  int _systemType = -1;
  QorITPSList* _datums = nullptr;
  // Runs parallel to _datums; allocated for a datum system only.
  int* _ranks = nullptr;
  wchar_t* _text = nullptr;
  bool _hasZone = false;
  double _zoneValue = 0.0;
  bool _hasLimits = false;
  // Stays -1 unless a dimension with limits was decoded.
  int _limitMode = -1;
  double _limit1 = 0.0, _limit2 = 0.0;
  bool _hasBasicDims = false;
  bool _hasReference = false;
  QorITPSDatum* _reference = nullptr;
  bool _hasMaterialCondition = false;
  int _materialCondition = -1;
  // Indexed by datum rank minus 1.
  int _datumModifiers[3] = {-1, -1, -1};
  bool _hasEnvelope = false;
  int _envelope = -1;
};

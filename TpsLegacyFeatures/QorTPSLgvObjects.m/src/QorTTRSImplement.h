#pragma once
// The TTRS of a legacy model (QorITTRS) and its reference geometric elements (QorIRGE).
#include <vector>

#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorUnicodeString.h"
#include "Tolsurfmod/QorITTRS.h"

class QorTTRSImplement : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorTTRSImplement)
public:
  QorTTRSImplement();
  ~QorTTRSImplement() override;
  QorTTRSImplement(const QorTTRSImplement&) = delete;
  QorTTRSImplement& operator=(const QorTTRSImplement&) = delete;

  HRESULT GetTTRSClass(int& oTTRSClass);
  HRESULT GetRGE(QorIRGE_var& oRGE);
  int GetNature();
  HRESULT GetComposingTTRS(QorListValQorBaseUnknown_var& ioComposing);
  HRESULT Reserved5() { return E_FAIL; }
  HRESULT Reserved6() { return E_FAIL; }
  HRESULT GetConstructedRGEs(QorListValQorBaseUnknown_var& ioRGEs);
  HRESULT Reserved8() { return E_FAIL; }
  HRESULT Reserved9() { return E_FAIL; }
  int IsUnmarked();
  int GetEnvelopeState();
  HRESULT Reserved12() { return E_FAIL; }

  // Read by the reference geometric elements.
  int Element() const { return _element; }
  bool HasClass() const { return _hasClass; }
  int Class() const { return _class; }
  bool IsComposed() const { return _hasNature && _nature == 1; }
  const std::vector<int>& Faces() const { return _faces; }
  const std::vector<int>& Egr() const { return _egr; }

private:
  int _element = 0;
  bool _hasClass = false, _hasNature = false, _hasComponents = false, _hasEgr = false;
  int _class = 0, _nature = 0, _componentCount = 0, _egrCount = 0;
  bool _composed = false;         // composingTTRS present (else faces)
  std::vector<int> _composing;    // composed TTRS: the TTRS composing it
  std::vector<int> _faces;        // TTRS of faces: its faces
  std::vector<int> _egr;          // at most one reference element
};

// Reference geometric element of a legacy TTRS: 1 mathematical, 2 minimum, 3 surface (face index),
// 4 constructed. Holds a reference on its TTRS's object, so it stays valid wherever it is handed.
class QorTPSRGE : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTPSRGE)
public:
  QorTPSRGE();
  QorTPSRGE(QorTTRSImplement* iTTRS, int iKind, int iIndex);
  ~QorTPSRGE() override;
  QorTPSRGE(const QorTPSRGE&) = delete;
  QorTPSRGE& operator=(const QorTPSRGE&) = delete;

  // A new RGE answered as QorIRGE (one reference, the caller's), or null.
  static QorIRGE* Create(QorTTRSImplement* iTTRS, int iKind, int iIndex);

  HRESULT GetTTRSClass(int& oTTRSClass);
  HRESULT GetGeometry(QorPoint_var& oPoint, QorLine_var& oLine, QorPlane_var& oPlane);
  HRESULT GetSurface(QorBaseUnknown_var& oSurface);
  HRESULT Reserved4() { return E_FAIL; }
  HRESULT Reserved5() { return E_FAIL; }
  HRESULT Reserved6() { return E_FAIL; }
  void SetAlias(const QorUnicodeString&) {}
  QorUnicodeString GetAlias();

private:
  QorTTRSImplement* _ttrs = nullptr;
  QorBaseUnknown* _ttrsObject = nullptr;  // one reference: keeps _ttrs alive
  int _kind = 0;
  int _index = -1;
  QorUnicodeString _alias;
  bool _cached = false;
};

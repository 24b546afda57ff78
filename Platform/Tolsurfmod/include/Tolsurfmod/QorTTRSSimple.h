#pragma once
// In-memory related surfaces: an elementary TTRS stands on surfaces (any objects), a composed TTRS on
// other TTRS. Each answers QorITTRS itself; the reference geometric elements it hands out answer QorIRGE.
#pragma GCC visibility push(default)
#include "Tolsurfmod/QorITTRS.h"

class QorTTRSSimple : public QorITTRS {
  QOR_DECLARE_CLASS(QorTTRSSimple)
public:
  // New objects with one reference, the caller's. The lists are copied (one reference per item).
  static QorTTRSSimple* CreateElementary(int ttrsClass, const QorListValQorBaseUnknown_var& surfaces);
  static QorTTRSSimple* CreateComposed(int ttrsClass, const QorListValQorBaseUnknown_var& composing);

  // Replaces the surfaces (elementary) or the composing TTRS (composed).
  void SetParts(const QorListValQorBaseUnknown_var& parts) { _parts = parts; }
  const QorListValQorBaseUnknown_var& GetParts() const { return _parts; }

  HRESULT GetTTRSClass(int& oTTRSClass) override;
  // A new element standing for the TTRS as a whole (it has no surface of its own).
  HRESULT GetRGE(QorIRGE_var& oRGE) override;
  int GetNature() override { return _nature; }
  // Appends, after the items already listed, the composing TTRS of a composed TTRS, or one new surface
  // element (QorIRGE) per surface of an elementary TTRS, in order.
  HRESULT GetComposingTTRS(QorListValQorBaseUnknown_var& ioComposing) override;
  HRESULT Reserved5() override { return E_FAIL; }
  HRESULT Reserved6() override { return E_FAIL; }
  // No constructed element is kept: E_FAIL.
  HRESULT GetConstructedRGEs(QorListValQorBaseUnknown_var& ioRGEs) override { return E_FAIL; }
  HRESULT Reserved8() override { return E_FAIL; }
  HRESULT Reserved9() override { return E_FAIL; }
  int IsUnmarked() override { return 1; }
  // No dimension lies on an in-memory TTRS: -1.
  int GetEnvelopeState() override { return -1; }
  HRESULT Reserved12() override { return E_FAIL; }

private:
  QorTTRSSimple(int ttrsClass, int nature, const QorListValQorBaseUnknown_var& parts);
  QorTTRSSimple(const QorTTRSSimple&) = delete;
  QorTTRSSimple& operator=(const QorTTRSSimple&) = delete;

  int _class;
  int _nature;
  QorListValQorBaseUnknown_var _parts;
};

// Reference geometric element of a QorTTRSSimple: a surface of it, or the TTRS as a whole.
// It holds a reference to its TTRS.
class QorRGESimple : public QorIRGE {
  QOR_DECLARE_CLASS(QorRGESimple)
public:
  // A new object with one reference; surface may be null (the element of the whole TTRS).
  static QorRGESimple* Create(QorTTRSSimple* ttrs, QorBaseUnknown* surface);

  HRESULT GetTTRSClass(int& oTTRSClass) override;
  // No geometric modeler behind in-memory elements: E_FAIL.
  HRESULT GetGeometry(QorPoint_var& oPoint, QorLine_var& oLine, QorPlane_var& oPlane) override { return E_FAIL; }
  // The surface; E_FAIL when the element has none.
  HRESULT GetSurface(QorBaseUnknown_var& oSurface) override;
  HRESULT Reserved4() override { return E_FAIL; }
  HRESULT Reserved5() override { return E_FAIL; }
  HRESULT Reserved6() override { return E_FAIL; }

private:
  QorRGESimple(QorTTRSSimple* ttrs, QorBaseUnknown* surface);
  ~QorRGESimple() override;
  QorRGESimple(const QorRGESimple&) = delete;
  QorRGESimple& operator=(const QorRGESimple&) = delete;

  QorTTRSSimple* _ttrs;
  QorBaseUnknown_var _surface;
};
#pragma GCC visibility pop

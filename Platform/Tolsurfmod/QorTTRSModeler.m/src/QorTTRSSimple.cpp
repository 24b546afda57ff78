// In-memory related surfaces and their reference geometric elements.
#include "Tolsurfmod/QorTTRSSimple.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Implements related surfaces held in memory and makes their reference elements on request instead
// of storing them. An element holds a counted reference to its TTRS, while the TTRS keeps no
// pointer back, so the two form no cycle. The element asks its TTRS for the class and answers the
// surface it was created with.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTTRSSimple, QorITTRS, QorKindClass, "QorNull", "Tolsurfmod")
QOR_IMPLEMENT_CLASS_NOCREATE(QorRGESimple, QorIRGE, QorKindClass, "QorNull", "Tolsurfmod")

QorTTRSSimple::QorTTRSSimple(int ttrsClass, int nature, const QorListValQorBaseUnknown_var& parts)
    : _class(ttrsClass), _nature(nature), _parts(parts)
{
}

QorTTRSSimple* QorTTRSSimple::CreateElementary(int ttrsClass, const QorListValQorBaseUnknown_var& surfaces)
{
  return new QorTTRSSimple(ttrsClass, QorTTRSElementary, surfaces);
}

QorTTRSSimple* QorTTRSSimple::CreateComposed(int ttrsClass, const QorListValQorBaseUnknown_var& composing)
{
  return new QorTTRSSimple(ttrsClass, QorTTRSComposed, composing);
}

HRESULT QorTTRSSimple::GetTTRSClass(int& oTTRSClass)
{
  oTTRSClass = _class;
  return S_OK;
}

HRESULT QorTTRSSimple::GetRGE(QorIRGE_var& oRGE)
{
  QorRGESimple* rge = QorRGESimple::Create(this, nullptr);
  oRGE = static_cast<QorIRGE*>(rge);
  // The handle has taken its own reference by now, so dropping the creation reference leaves oRGE
  // as the owner.
  rge->Release();
  return S_OK;
}

HRESULT QorTTRSSimple::GetComposingTTRS(QorListValQorBaseUnknown_var& ioComposing)
{
  if (_nature == QorTTRSComposed) {
    ioComposing.Append(_parts);
    return S_OK;
  }
  // Elements are made anew on each call, so two calls give different pointers for the same
  // surface.
  for (const QorBaseUnknown_var& surface : _parts) {
    QorRGESimple* rge = QorRGESimple::Create(this, surface);
    ioComposing.Append(QorBaseUnknown_var(rge));
    rge->Release();
  }
  return S_OK;
}

QorRGESimple::QorRGESimple(QorTTRSSimple* ttrs, QorBaseUnknown* surface) : _ttrs(ttrs), _surface(surface)
{
  // The raw pointer is counted by hand: this reference keeps the TTRS alive while the element
  // lives, and the destructor returns it.
  if (_ttrs) _ttrs->AddRef();
}

QorRGESimple::~QorRGESimple()
{
  if (_ttrs) _ttrs->Release();
}

QorRGESimple* QorRGESimple::Create(QorTTRSSimple* ttrs, QorBaseUnknown* surface)
{
  return new QorRGESimple(ttrs, surface);
}

HRESULT QorRGESimple::GetTTRSClass(int& oTTRSClass)
{
  if (!_ttrs) return E_FAIL;
  return _ttrs->GetTTRSClass(oTTRSClass);
}

HRESULT QorRGESimple::GetSurface(QorBaseUnknown_var& oSurface)
{
  if (!_surface) return E_FAIL;
  oSurface = _surface;
  return S_OK;
}

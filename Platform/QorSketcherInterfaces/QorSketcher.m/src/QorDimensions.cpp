// Dimension display of constraints: maths, solutions, the default visualisation, the sketch's and the
// container's refresh record.
#include "QorSketcherInterfaces/QorDimensions.h"
#include "QorSketchInternal.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <set>

// Gathers the dimension constraints of an object into a QorDimSolution and records which features
// were refreshed. GetSolution takes the constraint named by the solution, or else the constraints
// found below the extended object, leaves out kinds that cannot be displayed and adds the
// QorDimMath of the others. The sketch uses this default behaviour unchanged. Register hands the
// extended object to a provider, whose container-side record counts the calls and keeps the
// features' tags.
QOR_IMPLEMENT_INTERFACE(QorIDimCst, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C10}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorIDimProvider, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C11}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorIDimVisualization, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C12}",
                        "QorSketcherInterfaces")

QOR_IMPLEMENT_CLASS_NOCREATE(QorDimMath, QorBaseUnknown, QorKindClass, "QorNull", "QorSketcherInterfaces")

HRESULT QorDimMath::SetElements(const QorBaseUnknown_var& c, const QorBaseUnknown_var& e1, const QorBaseUnknown_var& e2,
                                const QorBaseUnknown_var& e3)
{
  _constraint = c;
  _e[0] = e1;
  _e[1] = e2;
  _e[2] = e3;
  return S_OK;
}

// Elements count from 1, so 1 reads _e[0]; an index outside 1 to 3 gives a null handle.
QorBaseUnknown_var QorDimMath::GetElement(int i) const { return i >= 1 && i <= 3 ? _e[i - 1] : QorBaseUnknown_var(); }

QorDimSolution::~QorDimSolution()
{
  for (QorDimMath* m : _maths) m->Release();
}

HRESULT QorDimSolution::AddDimMath(QorDimMath* m)
{
  if (!m) return E_FAIL;
  // The solution holds its own reference, given back in the destructor. A maths object added twice
  // is held twice and released twice, so the counts stay balanced.
  m->AddRef();
  _maths.push_back(m);
  return S_OK;
}

QorDimMath* QorDimSolution::GetDimMath(int i) const
{
  return i >= 1 && i <= int(_maths.size()) ? _maths[size_t(i - 1)] : nullptr;
}

int QorDimIsDisplayable(int t) { return t == 2 || t == 6 || t == 7 || t == 13 || t == 16 ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorDimVisualizationAdapter, QorExtensionAdapter, QorKindCodeExtension, "QorNull",
                    "QorSketcherInterfaces")

HRESULT QorDimVisualizationAdapter::Register(QorIDimProvider* p)
{
  if (!p) return E_FAIL;
  return p->Refresh(QorBaseUnknown_var(GetImpl()));
}

QorListValQorBaseUnknown_var QorDimVisualizationAdapter::ListDimConstraints()
{
  QorListValQorBaseUnknown_var r;
  QorINewDescendants_var d(GetImpl());
  QorListValQorBaseUnknown_var* l = d ? d->ListChildren("QorIDimCst") : nullptr;
  if (l) r = *l;
  // The list comes from ListChildren as a pointer that this method must delete, so its content is
  // copied into r first. An object without descendants gives an empty list.
  delete l;
  return r;
}

HRESULT QorDimVisualizationAdapter::GetSolution(QorDimSolution* s)
{
  if (!s) return E_FAIL;
  QorListValQorBaseUnknown_var csts;
  if (s->GetConstraint()) csts.Append(s->GetConstraint());
  else csts = ListDimConstraints();
  QorIContainer_var cont = s->GetContext() ? s->GetContext()->GetContainer() : QorIContainer_var();
  for (int j = 1; j <= csts.Size(); ++j) {
    QorIDimCst_var c(csts[j].Ptr());
    if (!c) continue;
    int type = 0;
    try {
      type = c->GetType();
    } catch (QorError* e) {
      e->Flush();
      // A constraint whose type cannot be read keeps type 0, which QorDimIsDisplayable refuses: it
      // is skipped and the loop goes on with the others.
      type = 0;
    }
    if (!QorDimIsDisplayable(type)) continue;
    QorDimMath* m = c->GetDimMath();
    if (!m) continue;
    // Elements are resolved just when the caller sets M_ELEMENTS; without the flag the maths
    // object goes into the solution with the elements it already had.
    if (s->GetFlags() & QorDimSolution::M_ELEMENTS) {
      QorBaseUnknown_var e1, e2, e3;
      c->GetElements(cont, e1, e2, e3);
      m->SetElements(csts[j], e1, e2, e3);
    }
    s->AddDimMath(m);
  }
  return S_OK;
}

HRESULT QorDimVisualizationAdapter::GetElements(const QorBaseUnknown_var& c, QorListValQorBaseUnknown_var& o)
{
  return GetElementsWithContainer(c, QorIContainer_var(), o);
}

HRESULT QorDimVisualizationAdapter::GetElementsWithContainer(const QorBaseUnknown_var& c, const QorIContainer_var& cont,
                                                             QorListValQorBaseUnknown_var& o)
{
  QorIDimCst_var d(c.Ptr());
  if (!d) return E_FAIL;
  QorBaseUnknown_var e[3];
  HRESULT hr = d->GetElements(cont, e[0], e[1], e[2]);
  if (FAILED(hr)) return hr;
  // Null elements are dropped, so a position in the list does not tell which of the three slots an
  // element came from.
  for (auto& x : e)
    if (x) o.Append(x);
  return S_OK;
}

HRESULT QorDimVisualizationAdapter::GetQuickTempDimension(const QorBaseUnknown_var&, QorDimSolution*) { return E_NOTIMPL; }

// The sketch shows its own dimension constraints.
class QorSkDimVisualizationExt : public QorDimVisualizationAdapter {
  QOR_DECLARE_CLASS(QorSkDimVisualizationExt)
};
QOR_IMPLEMENT_CLASS(QorSkDimVisualizationExt, QorDimVisualizationAdapter, QorKindCodeExtension, "PRTSketch",
                    "QorSketcherInterfaces")
QOR_TIE(QorIDimVisualization, QorSkDimVisualizationExt)

// Refresh record of a feature container (one per container).
class QorSkDimProviderExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSkDimProviderExt)
public:
  HRESULT Refresh(const QorBaseUnknown_var& f)
  {
    QorISpecObject_var s(f.Ptr());
    if (!s) return E_FAIL;
    ++_count;
    // The set keeps a tag once while the counter keeps rising: refreshing one feature twice gives
    // a count of 2 and a single tag.
    _tags.insert(QorMfGetDiezele(s));
    return S_OK;
  }
  int GetRefreshCount() { return _count; }
  int WasRefreshed(const QorBaseUnknown_var& f)
  {
    QorISpecObject_var s(f.Ptr());
    return s && _tags.count(QorMfGetDiezele(s)) ? 1 : 0;
  }

private:
  int _count = 0;
  std::set<unsigned int> _tags;
};
QOR_IMPLEMENT_CLASS(QorSkDimProviderExt, QorExtensionAdapter, QorKindDataExtension, "QorFeatCont", "QorSketcherInterfaces")
QOR_TIE(QorIDimProvider, QorSkDimProviderExt)

// Sites: the suppressed instances of a pattern.
#include "QorPrtInternal.h"

using namespace QorMf;
using namespace prt;

// A site: the suppressed instances of a pattern, as (i, j, state) triples.
class QorPrtSiteExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtSiteExt)
public:
  int Build() override { return 1; }
  // Answers -1 for an instance with no stored triple. The loop bound skips an incomplete triple at
  // the end.
  int GetInstanceState(int i, int j)
  {
    auto a = QorMfAttr(Self(), "States");
    QorListValdouble* v = a && a->IsValuated() ? a->GetListDouble() : nullptr;
    int r = -1;
    if (v)
      for (int k = 1; k + 2 <= v->Size(); k += 3)
        if (int((*v)[k]) == i && int((*v)[k + 1]) == j) r = int((*v)[k + 2]);
    delete v;
    return r;
  }
  // Rebuilds the list without the instance's old triple, then appends the new one, so each (i, j)
  // appears once at most. From 1,2,0,3,1,1, setting (1,2) to 1 gives 3,1,1,1,2,1. State -1 appends
  // nothing, which matches what GetInstanceState answers for an absent instance.
  HRESULT SetInstanceState(int i, int j, int s)
  {
    QorISpecAttribute_var a = QorMfEnsureAttr(Self(), "States", tk_list, QorAttrNeutral, tk_double);
    QorListValdouble* v = a->IsValuated() ? a->GetListDouble() : nullptr;
    QorListValdouble n;
    if (v)
      for (int k = 1; k + 2 <= v->Size(); k += 3)
        if (!(int((*v)[k]) == i && int((*v)[k + 1]) == j)) n.Append((*v)[k]), n.Append((*v)[k + 1]), n.Append((*v)[k + 2]);
    delete v;
    if (s != -1) n.Append(i), n.Append(j), n.Append(s);
    a->SetListDouble(n);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtSiteExt, QorMfMechanicalFeature, QorKindDataExtension, "PrtSite", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtSiteExt)
QOR_TIE(QorIPrtSite, QorPrtSiteExt)

// The transformation list of a feature: the transformations its flat-pattern build stored, in order.
#include "QorIShmMapFactory.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMapTransfoCyl.h"
#include "QorIShmMapTransfoRig.h"
#include "QorIShmMapTransfoSwept.h"
#include "QorShmMapTools.h"
#include "QorShmMapTransfos.h"
#include "QorShmTransfoRewrite.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QorShmMapListTransfo : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmMapListTransfo)
public:
  virtual int GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo);
  virtual int RemoveAllTransfos();
  virtual int AddTransfoRig(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                            const double* iMatrix);
  virtual int AddTransfoCyl(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                            const QorMathAxis& iFDAxis, const QorMathAxis& iFPAxis, double iBendAngle,
                            double iBendLength);
  virtual int AddTransfoSwept(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature);
  virtual int Dump();

private:
  int GetTransfoPosition(const QorISpecObject_var& iFeature, int& oPosition);
  QorISpecAttribute_var List() const;
  // Each stored transformation (null for another object) with its change stamp and the feature it places, as
  // the objects themselves.
  struct Held {
    QorBaseUnknown* transfo;
    unsigned long long stamp;
    QorBaseUnknown* linked;
  };
  // The stored transformations as last read, read again when the list or one of them changed since. The list
  // holds them: the pointers stay valid while its stamp is unchanged.
  const std::vector<Held>& Read();
  unsigned long long _readAt = 0;
  std::vector<Held> _held;
  QorISpecObject_var Create(const QorIContainer_var& iContainer, QorShmMapTransfoType iType);
  int Append(const QorISpecObject_var& iTransfo);
  // In a rewrite: true when the next stored transformation is of that type and feature and iSame holds for
  // it (it is then kept); otherwise the stored ones from there on go and the caller appends.
  bool KeepNext(QorShmMapTransfoType iType, const QorISpecObject_var& iFeature,
                const std::function<bool(const QorISpecObject_var&)>& iSame);
};

namespace {
// The lists being rewritten: how many of their stored transformations were kept so far, or -1 once one
// differed (from then on the list is written as it comes).
struct Rewrite {
  QorISpecObject_var list;
  int kept = 0;
};
std::vector<Rewrite>& Rewrites()
{
  static auto* rewrites = new std::vector<Rewrite>;
  return *rewrites;
}

Rewrite* RewriteOf(QorBaseUnknown* iList)
{
  QorBaseUnknown* list = iList && !Rewrites().empty() ? iList->GetImpl() : nullptr;
  if (!list) return nullptr;
  for (Rewrite& r : Rewrites())
    if (r.list && r.list->GetImpl() == list) return &r;
  return nullptr;
}

// The list cut to its first iSize transformations. The geometry the removed ones made for their bodies goes
// with them, and its bodies leave the part's geometry (an undo brings back the objects; the build that follows
// makes the bodies again).
void Truncate(const QorISpecAttribute_var& iList, int iSize)
{
  if (!iList) return;
  QorListValQorBaseUnknown_var own;
  for (int i = iList->Size(); i > iSize; --i) {
    QorISpecObject_var transfo(iList->GetSpecObject(i), QorAdopt);
    if (transfo)
      for (const QorBaseUnknown_var& g : QorShmMapTransfoOwnGeometry(transfo)) own.Append(g);
    iList->RemovePosition(i);
  }
  if (own.Size() > 0) (void)QorSpecDelete(own);
}

bool SameDoubles(const QorISpecObject_var& iTransfo, const char* iName, const double* iValues, int iCount)
{
  QorISpecAttribute_var a(iTransfo->GetAttribute(iName), QorAdopt);
  std::unique_ptr<QorListValdouble> stored(a && a->IsValuated() ? a->GetListDouble() : nullptr);
  if (!stored || stored->Size() != iCount) return false;
  for (int i = 0; i < iCount; ++i)
    if ((*stored)[i + 1] != iValues[i]) return false;
  return true;
}

bool SameDouble(const QorISpecObject_var& iTransfo, const char* iName, double iValue)
{
  QorISpecAttribute_var a(iTransfo->GetAttribute(iName), QorAdopt);
  return a && a->IsValuated() && a->GetDouble(0) == iValue;
}

bool SameAxis(const QorISpecObject_var& iTransfo, const char* iName, const QorMathAxis& iAxis)
{
  QorRawColldouble values;
  QorShmMapTools().ComputeBlocMat(iAxis, values);
  std::vector<double> v(values.begin(), values.end());
  return SameDoubles(iTransfo, iName, v.data(), int(v.size()));
}
}  // namespace

QOR_IMPLEMENT_CLASS(QorShmMapListTransfo, QorExtensionAdapter, QorKindDataExtension, "MapListTransfo", "SheetModeler")
QOR_TIE(QorIShmMapListTransfo, QorShmMapListTransfo)

QorISpecAttribute_var QorShmMapListTransfo::List() const
{
  QorISpecObject_var self(GetImpl());
  return self ? QorISpecAttribute_var(self->GetAttribute("_listTransfo"), QorAdopt) : QorISpecAttribute_var();
}

const std::vector<QorShmMapListTransfo::Held>& QorShmMapListTransfo::Read()
{
  const unsigned long long stamp = QorSpecGetChangeStamp(GetImpl());
  bool same = stamp != 0 && stamp == _readAt;
  for (std::size_t i = 0; same && i < _held.size(); ++i)
    same = !_held[i].transfo || QorSpecGetChangeStamp(_held[i].transfo) == _held[i].stamp;
  if (same) return _held;
  _held.clear();
  _readAt = stamp;
  QorISpecAttribute_var list = List();
  const int n = list ? list->Size() : 0;
  for (int i = 1; i <= n; ++i) {
    QorISpecObject_var stored(list->GetSpecObject(i), QorAdopt);
    QorIShmMapTransfo_var transfo(stored);
    QorISpecObject_var linked;
    if (transfo) transfo->GetLinkedFeature(linked);
    QorBaseUnknown* object = transfo ? stored->GetImpl() : nullptr;
    _held.push_back({object, object ? QorSpecGetChangeStamp(object) : 0, linked ? linked->GetImpl() : nullptr});
  }
  return _held;
}

int QorShmMapListTransfo::GetTransfoPosition(const QorISpecObject_var& iFeature, int& oPosition)
{
  oPosition = 0;
  const std::vector<Held>& held = Read();
  int n = int(held.size());
  // In a rewrite, what follows the transformations kept so far is not the list's yet.
  if (const Rewrite* r = RewriteOf(GetImpl()); r && r->kept >= 0) n = std::min(n, r->kept);
  // The last one placing the feature.
  QorBaseUnknown* wanted = iFeature ? iFeature->GetImpl() : nullptr;
  for (int i = n; i >= 1 && oPosition == 0; --i)
    if (held[std::size_t(i - 1)].linked && held[std::size_t(i - 1)].linked == wanted) oPosition = i;
  return 1;
}

int QorShmMapListTransfo::GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo)
{
  int position = 0;
  GetTransfoPosition(iFeature, position);
  if (position == 0) return 0;
  oTransfo = QorIShmMapTransfo_var(_held[std::size_t(position - 1)].transfo);
  return 1;
}

int QorShmMapListTransfo::RemoveAllTransfos()
{
  if (Rewrite* r = RewriteOf(GetImpl())) r->kept = -1;
  Truncate(List(), 0);
  return 1;
}

QorISpecObject_var QorShmMapListTransfo::Create(const QorIContainer_var& iContainer, QorShmMapTransfoType iType)
{
  QorIShmMapFactory_var factory(static_cast<QorBaseUnknown*>(iContainer.Ptr()));
  return factory ? factory->CreateTransfo(iContainer, iType) : QorISpecObject_var();
}

int QorShmMapListTransfo::Append(const QorISpecObject_var& iTransfo)
{
  QorISpecAttribute_var list = List();
  return list && SUCCEEDED(list->SetSpecObject(iTransfo.Ptr(), 0, 0, 0)) ? 1 : 0;
}

bool QorShmMapListTransfo::KeepNext(QorShmMapTransfoType iType, const QorISpecObject_var& iFeature,
                                    const std::function<bool(const QorISpecObject_var&)>& iSame)
{
  Rewrite* r = RewriteOf(GetImpl());
  if (!r || r->kept < 0) return false;
  QorISpecAttribute_var list = List();
  const int next = r->kept + 1;
  QorISpecObject_var stored(list && next <= list->Size() ? list->GetSpecObject(next) : nullptr, QorAdopt);
  QorIShmMapTransfo_var transfo(stored);
  QorShmMapTransfoType type = 0;
  QorISpecObject_var linked;
  if (transfo && transfo->GetType(type) && type == iType && transfo->GetLinkedFeature(linked) &&
      linked.Ptr() == iFeature.Ptr() && iSame(stored)) {
    r->kept = next;
    return true;
  }
  Truncate(list, r->kept);
  r->kept = -1;
  return false;
}

int QorShmMapListTransfo::AddTransfoRig(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                                        const double* iMatrix)
{
  if (iMatrix && KeepNext(QorShmTransfoRigid, iFeature,
                          [&](const QorISpecObject_var& t) { return SameDoubles(t, "_matrix", iMatrix, 12); }))
    return 1;
  QorISpecObject_var created = Create(iContainer, QorShmTransfoRigid);
  QorIShmMapTransfoRig_var transfo(created);
  if (!transfo || !Append(created)) return 0;
  return transfo->SetLinkedFeature(iFeature) * transfo->SetType(QorShmTransfoRigid) * transfo->SetMatrix(iMatrix);
}

int QorShmMapListTransfo::AddTransfoCyl(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                                        const QorMathAxis& iFDAxis, const QorMathAxis& iFPAxis, double iBendAngle,
                                        double iBendLength)
{
  if (KeepNext(QorShmTransfoCylindric, iFeature, [&](const QorISpecObject_var& t) {
        return SameAxis(t, "_FDAxis", iFDAxis) && SameAxis(t, "_FPAxis", iFPAxis) &&
               SameDouble(t, "_BendAngle", iBendAngle) && SameDouble(t, "_BendLength", iBendLength);
      }))
    return 1;
  QorISpecObject_var created = Create(iContainer, QorShmTransfoCylindric);
  QorIShmMapTransfoCyl_var transfo(created);
  if (!transfo || !Append(created)) return 0;
  return transfo->SetLinkedFeature(iFeature) * transfo->SetType(QorShmTransfoCylindric) *
         transfo->SetFDAxis(iFDAxis) * transfo->SetFPAxis(iFPAxis) * transfo->SetBendAngle(iBendAngle) *
         transfo->SetBendLength(iBendLength);
}

int QorShmMapListTransfo::AddTransfoSwept(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature)
{
  // A swept transformation's guides and surfaces are written after it is added: it is never kept.
  KeepNext(QorShmTransfoSwept, iFeature, [](const QorISpecObject_var&) { return false; });
  QorISpecObject_var created = Create(iContainer, QorShmTransfoSwept);
  QorIShmMapTransfoSwept_var transfo(created);
  if (!transfo || !Append(created)) return 0;
  return transfo->SetLinkedFeature(iFeature) * transfo->SetType(QorShmTransfoSwept);
}

int QorShmMapListTransfo::Dump()
{
  QorISpecAttribute_var list = List();
  if (!list) return 1;
  std::unique_ptr<QorListValQorISpecObject_var> all(list->ListValues());
  if (!all) return 1;
  for (const QorISpecObject_var& element : *all) {
    QorIShmMapTransfo_var transfo(element);
    if (transfo) transfo->Dump();
  }
  return 1;
}

QorShmTransfoRewrite::QorShmTransfoRewrite(const QorIShmMapListTransfo_var& iList)
    : _list(static_cast<QorBaseUnknown*>(iList))
{
  if (!_list) return;
  if (Rewrite* r = RewriteOf(_list.Ptr())) r->kept = 0;
  else Rewrites().push_back({_list, 0});
}

QorShmTransfoRewrite::~QorShmTransfoRewrite()
{
  Rewrite* r = _list ? RewriteOf(_list.Ptr()) : nullptr;
  if (!r) return;
  const int kept = r->kept;
  Rewrites().erase(Rewrites().begin() + (r - Rewrites().data()));
  // What the build did not add again goes.
  if (kept >= 0) Truncate(QorISpecAttribute_var(_list->GetAttribute("_listTransfo"), QorAdopt), kept);
}

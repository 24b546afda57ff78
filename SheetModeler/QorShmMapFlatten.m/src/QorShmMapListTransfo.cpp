// The transformation list of a feature: the transformations its flat-pattern build stored, in order.
#include "QorIShmMapFactory.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMapTransfoCyl.h"
#include "QorIShmMapTransfoRig.h"
#include "QorIShmMapTransfoSwept.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <memory>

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
  QorISpecObject_var Create(const QorIContainer_var& iContainer, QorShmMapTransfoType iType);
  int Append(const QorISpecObject_var& iTransfo);
};

QOR_IMPLEMENT_CLASS(QorShmMapListTransfo, QorExtensionAdapter, QorKindDataExtension, "MapListTransfo", "SheetModeler")
QOR_TIE(QorIShmMapListTransfo, QorShmMapListTransfo)

QorISpecAttribute_var QorShmMapListTransfo::List() const
{
  QorISpecObject_var self(GetImpl());
  return self ? QorISpecAttribute_var(self->GetAttribute("_listTransfo"), QorAdopt) : QorISpecAttribute_var();
}

int QorShmMapListTransfo::GetTransfoPosition(const QorISpecObject_var& iFeature, int& oPosition)
{
  oPosition = 0;
  QorISpecAttribute_var list = List();
  const int n = list ? list->Size() : 0;
  for (int i = 1; i <= n; ++i) {
    QorIShmMapTransfo_var transfo(QorISpecObject_var(list->GetSpecObject(i), QorAdopt));
    if (!transfo) continue;
    QorISpecObject_var linked;
    if (transfo->GetLinkedFeature(linked) && linked && linked.Ptr() == iFeature.Ptr()) oPosition = i;
  }
  return 1;
}

int QorShmMapListTransfo::GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo)
{
  int position = 0;
  GetTransfoPosition(iFeature, position);
  if (position == 0) return 0;
  oTransfo = QorIShmMapTransfo_var(QorISpecObject_var(List()->GetSpecObject(position), QorAdopt));
  return 1;
}

int QorShmMapListTransfo::RemoveAllTransfos()
{
  QorISpecAttribute_var list = List();
  if (list) list->RemoveAll();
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

int QorShmMapListTransfo::AddTransfoRig(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                                        const double* iMatrix)
{
  QorISpecObject_var created = Create(iContainer, QorShmTransfoRigid);
  QorIShmMapTransfoRig_var transfo(created);
  if (!transfo || !Append(created)) return 0;
  return transfo->SetLinkedFeature(iFeature) * transfo->SetType(QorShmTransfoRigid) * transfo->SetMatrix(iMatrix);
}

int QorShmMapListTransfo::AddTransfoCyl(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                                        const QorMathAxis& iFDAxis, const QorMathAxis& iFPAxis, double iBendAngle,
                                        double iBendLength)
{
  QorISpecObject_var created = Create(iContainer, QorShmTransfoCylindric);
  QorIShmMapTransfoCyl_var transfo(created);
  if (!transfo || !Append(created)) return 0;
  return transfo->SetLinkedFeature(iFeature) * transfo->SetType(QorShmTransfoCylindric) *
         transfo->SetFDAxis(iFDAxis) * transfo->SetFPAxis(iFPAxis) * transfo->SetBendAngle(iBendAngle) *
         transfo->SetBendLength(iBendLength);
}

int QorShmMapListTransfo::AddTransfoSwept(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature)
{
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

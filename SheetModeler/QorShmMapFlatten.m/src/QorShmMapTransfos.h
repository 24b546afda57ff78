#pragma once
// The stored transformations of the mapping: the extensions bound to the late types "MapTransfoRig",
// "MapTransfoCyl" and "MapTransfoSwept", on a common base reaching the transformation feature.
#include "QorShmItfTypes.h"
#include "QorIShmMapTransfo.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorShmMapTransfo : public QorExtensionAdapter {
public:
  ~QorShmMapTransfo() override;
  virtual int GetLinkedFeature(QorISpecObject_var& oFeature);
  virtual int SetLinkedFeature(const QorISpecObject_var& iFeature);
  virtual int GetType(QorShmMapTransfoType& oType);
  virtual int SetType(QorShmMapTransfoType iType);
  virtual int GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult,
                            QorTpkJournalList* iJournal, QorListPtrQorFace* ioFaces1, QorListPtrQorFace* ioFaces2,
                            QorListPtrQorFace* ioFaces3, QorListPtrQorSurface* ioSurfaces) = 0;
  virtual int Dump() = 0;

protected:
  QorISpecObject_var Feature() const;
  QorISpecAttribute_var Attribute(const char* iName) const;
};

// The geometry objects a swept transformation made to hold its bodies (none for the other kinds): they exist
// only through it, so they go when it goes.
QorListValQorBaseUnknown_var QorShmMapTransfoOwnGeometry(const QorISpecObject_var& iTransfo);

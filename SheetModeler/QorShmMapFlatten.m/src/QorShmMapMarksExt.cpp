// The marks of domains served to the operators (which do not link this library) on the late type
// "QorShmMapMarks".
#include "QorIShmMapMarks.h"
#include "QorShmMapTools.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

class QorShmMapMarksExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmMapMarksExt)
public:
  virtual int GetBody(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                      const QorBody_var& iBody, QorBody_var& oBody, unsigned char iKeepMark)
  {
    return QorShmMapTools::GetBody(iContainer, iFeature, iBody, oBody, iKeepMark);
  }
};
QOR_IMPLEMENT_CLASS(QorShmMapMarksExt, QorExtensionAdapter, QorKindCodeExtension, "QorShmMapMarks", "SheetModeler")
QOR_TIE(QorIShmMapMarks, QorShmMapMarksExt)

#pragma once
// The selection follower of the tolerancing browser: selecting a tolerancing object or a piece of legacy
// geometry highlights what is related to it; and the paths the highlight needs for tolerancing objects.
#pragma GCC visibility push(default)
#include <cstdio>

#include "Kernbase/QorCallback.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"

class QorCSO;
class QorPathElement;
class QorRep;
class QorITPSTTRSServices;

class QorTPSCommandCSO : public QorEventSubscriber {
  QOR_DECLARE_CLASS(QorTPSCommandCSO)
public:
  // The follower of the current editor's selection, made on first request.
  static QorTPSCommandCSO* GetCommandCSO();
  static void RemoveCommandCSO();
  static QorTPSCommandCSO* Get() { return Command; }

  // What selecting these objects highlights (the objects related to each, in order).
  QorListValQorBaseUnknown_var CasTPSpecification(QorBaseUnknown* iTolerance);
  QorListValQorBaseUnknown_var CasGeometrie(QorBaseUnknown* iGeometry);
  QorListValQorBaseUnknown_var CasTTRS(QorBaseUnknown* iTTRS);

private:
  QorTPSCommandCSO();
  ~QorTPSCommandCSO() override;
  QorTPSCommandCSO(const QorTPSCommandCSO&) = delete;
  QorTPSCommandCSO& operator=(const QorTPSCommandCSO&) = delete;
  void Selection(QorCallbackEvent, void*, QorNotification*, void*, QorCallback);
  void AddSurfaceToObjectForHSO(QorBaseUnknown* iObject, QorListValQorBaseUnknown_var* ioList);

  static QorTPSCommandCSO* Command;
  QorCallback _selection = 0;
  QorCSO* _cso = nullptr;
  QorITPSTTRSServices* _services = nullptr;
};

class QorTPSPathServices {
public:
  // A new path from the object up to the document's root (the caller releases it); null for no object.
  static QorPathElement* GetPathElement(QorBaseUnknown* iObject);
  // Extends a path towards the root through the 3D representations above its top.
  static void CompletePathElement(QorPathElement* ioPath);
  // Prints a path, leaf first.
  static void DumpPath(QorPathElement* iPath, FILE* iFile);

private:
  static QorBaseUnknown* BuildTPSPathElement(QorBaseUnknown* iObject, QorPathElement* ioPath);
  static void BuildPathElement(QorBaseUnknown* iObject, QorPathElement* ioPath, QorRep* iRep);
};
#pragma GCC visibility pop

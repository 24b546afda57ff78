#pragma once
// The views manager of the tolerancing browser: a camera per named legacy view of the models of the sets
// (views named by a user record of the set), the tolerancing objects of each view, and the camera of the
// current chain's last View filter put on the 3D windows.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"
#include "TpsBrowserUI/QorTPSFilter.h"

class QorICamera;

class QorTPSViewsManager : public QorEventSubscriber, public QorTPSFilterViews {
  QOR_DECLARE_CLASS(QorTPSViewsManager)
public:
  // Built from the update manager's sets.
  QorTPSViewsManager();
  ~QorTPSViewsManager() override;

  // The browser context's instance.
  static QorTPSViewsManager* CreateViewsManager();
  static QorTPSViewsManager* GetViewsManager();
  static void DeleteViewsManager();

  // The cameras in order (a new list).
  QorListValQorBaseUnknown_var* GetCameras() const;
  // The objects of the first view whose camera is that one (a new list, empty when none).
  QorListValQorBaseUnknown_var* GetViewObjects(QorBaseUnknown* iCamera) const;
  bool GetViewObjects(const QorUnicodeString& iName, QorListValQorBaseUnknown_var& oObjects) override;

  void Clear();
  // From the update manager's sets; BuildFromSets from the given ones.
  void Build();
  void BuildFromSets(const QorListValQorBaseUnknown_var& iSets);
  void OnFilterChange(QorCallbackEvent, void*, QorNotification*, void*, QorCallback);

private:
  std::vector<QorICamera*> _cameras;                     // one reference each
  std::vector<QorListValQorBaseUnknown_var*> _objects;  // parallel to the cameras
  QorCallback _filterChange = 0;
};
#pragma GCC visibility pop

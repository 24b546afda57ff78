#pragma once
// The tolerancing browser: the common base of its commands (the browser context opened by the first one
// and closed by the last), its warnings, the update manager keeping the sets and tolerances of the current
// document, and the set-display updates.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorString.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCommand.h"

class QorDocument;
class QorITPSComponent;
class QorNavigation2DViewer;
class QorViewer;
struct TPSLgvAdministrator;

// Notifications of the browser (no data of their own), dispatched on the current layout's callback manager.
class QorTPSTolUpdate : public QorNotification {
  QOR_DECLARE_CLASS(QorTPSTolUpdate)
public:
  explicit QorTPSTolUpdate(int iMode = -1) : QorNotification(iMode) {}
};
class QorTPSFilterModifEvent : public QorNotification {
  QOR_DECLARE_CLASS(QorTPSFilterModifEvent)
public:
  explicit QorTPSFilterModifEvent(int iMode = -1) : QorNotification(iMode) {}
};
class QorTPSSettingsEvent : public QorNotification {
  QOR_DECLARE_CLASS(QorTPSSettingsEvent)
public:
  explicit QorTPSSettingsEvent(int iMode = -1) : QorNotification(iMode) {}
};

class QorTPSWarning {
public:
  // The text of the key in the catalogue "QorTPSWarning" (the key itself when the catalogue lacks it).
  static void WndWarningNLS(const QorString& iKey);
  // A blocking notification box under the main window, titled "Warning.Title"; nothing without a main window.
  static void WndWarning(const QorUnicodeString& iText);
};

// Shows the tolerancing error events as warnings while it lives.
class QorTPSErrorSpy : public QorEventSubscriber {
  QOR_DECLARE_CLASS(QorTPSErrorSpy)
public:
  QorTPSErrorSpy();
  ~QorTPSErrorSpy() override;
  void OnError(QorCallbackEvent, void*, QorNotification* iEvent, void*, QorCallback);

private:
  QorCallback _id = 0;
};

enum QorTPSUpdateMode { TPSUpdateRebuild = 0, TPSUpdateRedraw = 1, TPSUpdateDelete = 2 };

class QorTPSServices {
public:
  // For each tolerancing set of the editor's document (the current editor's when null): rebuild its 3D
  // display (0), redraw it (1) or tell that it is deleted (2).
  static void UpdateTolSets(QorTPSUpdateMode iMode, QorFrmEditor* iEditor);
  // Detaches the tolerances and TTRS of the component's legacy model from every object they are connected to.
  static void DeconnectAllOnQorDelete(QorITPSComponent* iComponent);
  // The saved filter chain.
  static QorRawCollPV* _LISTEDEFILTRES;
};

class QorTPSUpdateManager : public QorEventSubscriber {
  QOR_DECLARE_CLASS(QorTPSUpdateManager)
public:
  static QorTPSUpdateManager* GetUpdateManager() { return Command; }
  static QorTPSUpdateManager* CreateUpdateManager();
  static void RemoveUpdateManager();

  QorListValQorBaseUnknown_var GetTolSetList() const { return _sets; }
  QorListValQorBaseUnknown_var GetTPSList() const { return _tolerances; }
  // Re-marks the tolerances through the current chain and rebuilds the set displays.
  void UpdateVisu();
  void UpdateSurFilter(QorCallbackEvent, void*, QorNotification*, void*, QorCallback);
  // Rebuilds the lists (and warns about documents whose legacy project check failed).
  void BuildListes();
  // Names of the documents named by the last project warning.
  const QorListValQorUnicodeString& GetReportedNames() const { return _reported; }
  // Model events of the document's root and updates of the followed viewer: the lists are rebuilt after a
  // modification, and at the first viewer update after products were imported or removed (filters that may
  // hold removed objects are deleted then).
  void Update(QorCallbackEvent, void*, QorNotification* iNotification, void*, QorCallback);
  void DeleteViewer(QorCallbackEvent, void*, QorNotification*, void*, QorCallback);
  // The viewer whose updates are followed (null when none).
  QorViewer* GetFollowedViewer() const { return _viewer; }
  // 1 while a product import or removal waits for the next viewer update.
  int IsPending() const { return _pending; }

private:
  QorTPSUpdateManager();
  ~QorTPSUpdateManager() override;
  void ActionVisuTPS();
  void PRJWarning();
  void FollowViewer(QorViewer* iViewer);
  void Rebuilt();
  bool FilterToDeleteExistence() const;
  void DestructionFilters();

  static QorTPSUpdateManager* Command;
  QorListValQorBaseUnknown_var _sets, _tolerances;
  QorTPSErrorSpy* _spy = nullptr;
  QorCallback _filterChange = 0;
  QorListValQorUnicodeString _reported;
  int _pending = 0;
  QorBaseUnknown* _events = nullptr;  // the dispatcher of the root's model events (one reference)
  QorCallback _modelEvents = 0;
  QorViewer* _viewer = nullptr;       // followed, not held: its destruction is followed
  QorCallback _viewerUpdate = 0, _viewerDestroyed = 0;
};

// Base of the browser commands: the first one opens the browser context, the last one closes it; on a
// document without tolerancing set the command warns "DesignMode.Text" and ends at once (declined).
class QorTPSBrowserCommand : public QorCommand {
  QOR_DECLARE_CLASS(QorTPSBrowserCommand)
public:
  explicit QorTPSBrowserCommand(const QorString& iName);
  ~QorTPSBrowserCommand() override;
  int IsDeclined() const { return _declined; }
  // Browser commands alive.
  static int GetActiveCount();
  // The editor the browser context works on.
  static QorFrmEditor* GetRecordedEditor();

private:
  unsigned char _declined = 0;
};

// Shows the tolerances in the 3D display of the sets while it lives.
class QorTPSCmdVisu3D : public QorTPSBrowserCommand {
  QOR_DECLARE_CLASS(QorTPSCmdVisu3D)
public:
  QorTPSCmdVisu3D();
  ~QorTPSCmdVisu3D() override;
};

// Shows the related surfaces in the 3D display of the sets while it lives; settings events rebuild them.
class QorTPSCmdRelatedSurf : public QorTPSBrowserCommand {
  QOR_DECLARE_CLASS(QorTPSCmdRelatedSurf)
public:
  QorTPSCmdRelatedSurf();
  ~QorTPSCmdRelatedSurf() override;

private:
  QorCallback _settings = 0;
  QorEventSubscriber* _subscriber = nullptr;
};

// The tolerancing viewer: a window of the document drawing the 2D annotations of its tolerancing sets, one
// block below the other, scrolled to the tolerance selected.
class QorTPSFrmWindow : public QorFrmWindow {
  QOR_DECLARE_CLASS(QorTPSFrmWindow)
public:
  QorTPSFrmWindow(QorFrmEditor* iEditor, const QorString& iName);
  ~QorTPSFrmWindow() override;
  QorTPSFrmWindow(const QorTPSFrmWindow&) = delete;
  QorTPSFrmWindow& operator=(const QorTPSFrmWindow&) = delete;
  virtual void Redraw();
  virtual void Reframe();
  QorFrmWindow* Duplicate() override;
  void DeleteWindow() override;
  // Scrolls vertically so that the selected object's 2D display sits at the view's origin.
  void FollowSelection();
  QorNavigation2DViewer* Get2DViewer() const { return _viewer; }

private:
  void Detach();
  QorNavigation2DViewer* _viewer = nullptr;  // one reference
  QorPathElement* _root = nullptr;          // the document's root seen as QorITPS2DGeoVisu (one reference)
  QorCallback _selection = 0;
};

// Opens the tolerancing viewer; ends when its last viewer is closed.
class QorTPSCmdVisu2D : public QorTPSBrowserCommand {
  QOR_DECLARE_CLASS(QorTPSCmdVisu2D)
public:
  QorTPSCmdVisu2D();
  ~QorTPSCmdVisu2D() override;

private:
  void OnWindowDeleted(QorFrmWindow* iWindow);
  QorCallback _windowDeleted = 0;
  QorEventSubscriber* _subscriber = nullptr;
};
#pragma GCC visibility pop

#pragma once
// The application frame: its main window, layouts and windows, document editors with their paths,
// selection sets and command manager.
//
// Headless: the frame exists once per process (made on first request); windows are records. An
// editor opens on a document with UI-active and active paths [root object] (the part of a part
// document, the root product of a product document; the document itself is never on these paths).
// Switching the current editor dispatches EDITOR_DEACTIVATED for the previous one, then
// EDITOR_ACTIVATED, on the current layout's callback manager; closing one dispatches
// EDITOR_CLOSE_ENDED.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorString.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorPathElement.h"
#include "QorMathematics/QorMathTransformation.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QorDocument;
class QorDialog;
class QorDiaNoEngine;
class QorFrmWindow;
class QorViewer;
class QorICamera;
class QorCommandHeader;
class QorCmdWorkbench;

class QorFrmEditor : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorFrmEditor)
public:
  static const char* const EDITOR_ACTIVATED;
  static const char* const EDITOR_DEACTIVATED;
  static const char* const EDITOR_CLOSE_ENDED;

  // The current editor (null when none).
  static QorFrmEditor* GetCurrentEditor();

  QorDocument* GetDocument() const { return _document; }
  // Copies of the paths.
  QorPathElement GetActivePath() const { return *_active; }
  QorPathElement GetUIActivePath() const { return *_uiActive; }
  // A null path is ignored.
  void SetActiveObject(QorPathElement* iPath);
  void SetUIActiveObject(QorPathElement* iPath);

  QorCSO* GetCSO() const { return _cso; }
  QorCSO* GetHSO() const { return _hso; }
  QorCSO* GetPSO() const { return _pso; }
  QorCSO* GetISO() const { return _iso; }
  QorDiaNoEngine* GetDialogEngine() const { return _engine.get(); }

  // Placement of the edited object (identity unless it is edited in context).
  QorMathTransformation GetTransformation() const { return _transformation; }
  void SetTransformation(const QorMathTransformation& iT) { _transformation = iT; }

  // Refreshes of the header availability asked for this editor (QorIMMUICmdHeaderManager).
  int GetHeaderRefreshCount() const { return _headerRefreshes; }
  QorBaseUnknown* GetLastHeaderRefreshPart() const { return _lastRefreshPart; }
  void RecordHeaderRefresh(QorBaseUnknown* iPart);

  // 1 when iDocument is the editor's document.
  static int IsActiveDocument(QorFrmEditor* iEditor, QorDocument* iDocument, int& oActive);
  // The document being worked on in the editor: that of the UI-active object (a part edited in the context
  // of an assembly), else the editor's document; null without an editor. True when it is iDocument.
  static bool IsActiveDocument(QorFrmEditor* iEditor, QorDocument* iDocument, QorDocument*& oActive);

private:
  friend class QorApplicationFrame;
  friend class QorFrmWindow;
  explicit QorFrmEditor(QorDocument* iDocument);
  ~QorFrmEditor() override;

  QorDocument* _document;
  QorPathElement* _active;
  QorPathElement* _uiActive;
  QorCSO* _cso;
  QorCSO* _hso;
  QorCSO* _pso;
  QorCSO* _iso;
  std::unique_ptr<QorDiaNoEngine> _engine;
  QorMathTransformation _transformation;
  int _headerRefreshes = 0;
  QorBaseUnknown* _lastRefreshPart = nullptr;  // no reference (identity only)
  bool _closing = false;                       // CloseEditor is deleting its windows
};

// The notification of editor events (EDITOR_ACTIVATED, EDITOR_DEACTIVATED, EDITOR_CLOSE_ENDED): the
// editor concerned (no reference; a closed editor is being destroyed).
class QorFrmEditorNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorFrmEditorNotification)
public:
  explicit QorFrmEditorNotification(QorFrmEditor* iEditor);
  ~QorFrmEditorNotification() override;
  QorFrmEditor* GetEditor() const { return _editor; }

private:
  QorFrmEditor* _editor;
};

// The site of a part edited inside an assembly: on the UI-active path between the instance and the
// part; its transformation is the instance's absolute position (the editor's GetTransformation).
class QorInPlace3DSite : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorInPlace3DSite)
public:
  explicit QorInPlace3DSite(const QorMathTransformation& iPosition = QorMathTransformation());
  ~QorInPlace3DSite() override;
  QorMathTransformation GetTransformation() const { return _position; }

private:
  QorMathTransformation _position;
};

// Windows of the layout. A window holds one reference on its viewer. DeleteWindow leaves the layout,
// dispatches WINDOW_DELETED (a QorFrmWindowNotification carrying the window) on the layout's callback
// manager, destroys the window and, when it was the last window of its editor, closes the editor.
class QorFrmWindow : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorFrmWindow)
public:
  static const char* const WINDOW_DELETED;
  // The window joins the current layout and becomes its current window.
  QorFrmWindow(const QorString& iName, QorFrmEditor* iEditor);
  ~QorFrmWindow() override;
  QorFrmEditor* GetEditor() const { return _editor; }
  QorViewer* GetViewer() const { return _viewer; }
  void SetViewer(QorViewer* iViewer);
  virtual void DeleteWindow();
  // A new window of the same editor showing the same viewer (it becomes the current window).
  virtual QorFrmWindow* Duplicate();
  const QorString& GetBaseName() const { return _baseName; }
  void SetBaseName(const QorString& iName) { _baseName = iName; }
  virtual void ReadSettings() {}
  void SetViewerSelectable() { _selectable = 1; }
  int IsViewerSelectable() const { return _selectable; }
  virtual void InitViewCommand() {}
  void SetCurrentCamera(QorICamera* iCamera);
  QorICamera* GetCurrentCamera() const { return _camera; }

protected:
  QorFrmEditor* _editor;

private:
  QorString _baseName;
  QorViewer* _viewer = nullptr;
  QorICamera* _camera = nullptr;
  int _selectable = 0;
};

// The notification of WINDOW_DELETED: the window (no reference; it is destroyed after the dispatch).
class QorFrmWindowNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorFrmWindowNotification)
public:
  explicit QorFrmWindowNotification(QorFrmWindow* iWindow);
  ~QorFrmWindowNotification() override;
  QorFrmWindow* GetWindow() const { return _window; }

private:
  QorFrmWindow* _window;
};

// The document window of 3D editors: a Qor3DViewer whose main viewpoint shows the editor's root object
// (its QorI3DGeoVisu representation, built when the viewer is first drawn) with the highlight of the
// editor's HSO and the preselection of its PSO. A duplicate has its own viewer showing the same content
// from the same camera.
class QorFrmNavigGraphicWindow : public QorFrmWindow {
  QOR_DECLARE_CLASS(QorFrmNavigGraphicWindow)
public:
  QorFrmNavigGraphicWindow(const QorString& iName, QorFrmEditor* iEditor);
  ~QorFrmNavigGraphicWindow() override;
  QorFrmWindow* Duplicate() override;

private:
  void Attach();
  void Detach();
  QorBaseUnknown* _root = nullptr;  // attached root (one reference), null when nothing is attached
  QorViewer* _attachedTo = nullptr; // the viewer whose viewpoint holds the attachments (one reference)
};

class QorFrmLayout {
public:
  static QorFrmLayout* GetCurrentLayout();
  const std::vector<QorFrmWindow*>& GetWindowList() const { return _windows; }
  QorFrmWindow* GetCurrentWindow() const { return _current; }
  void SetCurrentWindow(QorFrmWindow* iWindow);
  void AddWindow(QorFrmWindow* iWindow);
  void RemoveWindow(QorFrmWindow* iWindow);
  // Publisher of the editor, window and browser events.
  QorCallbackManager* GetCallbackManager() const { return _callbacks; }

private:
  friend class QorApplicationFrame;
  QorFrmLayout();
  ~QorFrmLayout();
  std::vector<QorFrmWindow*> _windows;
  QorFrmWindow* _current = nullptr;
  QorCallbackManager* _callbacks;
};

// The frame object (late type "QorApplicationFrame": workshop factories and connections extend it).
class QorApplicationFrame : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorApplicationFrame)
public:
  static QorApplicationFrame* GetFrame();
  // 1 when the frame exists (GetFrame would not make one).
  static int Exists();
  // Destroys the frame's process-wide state: editors, windows, headers, workbenches, the main window
  // and its dialogs (a session ending). The next GetFrame makes a new frame.
  static void Reset();

  // The root of every panel.
  QorDialog* GetMainWindow();
  void SetBusyCursor() { ++_busy; }
  int GetBusyCount() const { return _busy; }

  // Editors.
  QorFrmEditor* OpenEditor(QorDocument* iDocument);
  void SetCurrentEditor(QorFrmEditor* iEditor);
  QorFrmEditor* GetCurrentEditor() const { return _current; }
  // Cancels its commands, deletes its windows, dispatches EDITOR_CLOSE_ENDED; another editor becomes
  // current (or none).
  void CloseEditor(QorFrmEditor* iEditor);
  const std::vector<QorFrmEditor*>& GetEditors() const { return _editors; }
  QorFrmEditor* FindEditor(QorDocument* iDocument) const;

  // Command headers by name (the last one made under a name wins).
  QorCommandHeader* GetHeader(const QorString& iName) const;
  // How many headers were made under that name.
  int GetHeaderCount(const QorString& iName) const;
  std::vector<QorCommandHeader*> ListHeaders() const;
  // Names of the headers made, in the order of their construction (a name made twice is there twice).
  const std::vector<std::string>& GetHeaderLog() const { return _headerLog; }

  // Enters a workbench: 1 when a workshop factory served the name.
  int EnterWorkbench(const QorString& iName);
  const QorString& GetCurrentWorkbench() const { return _workbench; }
  const QorString& GetCurrentWorkshop() const { return _workshop; }
  // The access tree of a workbench entered (owned by the frame), null when none.
  QorCmdWorkbench* GetWorkbench(const QorString& iName) const;
  // Calls made during the last workbench entries (one line each), for read-back.
  const std::vector<std::string>& GetWorkbenchLog() const { return _wbLog; }
  // Identifiers the configuration of the current workbench listed (GetCustomInterfaces).
  const std::vector<IID>& GetCustomInterfaces(int iList) const { return iList == 1 ? _custom1 : _custom2; }
  // The addin interface named by the configuration of the current workbench.
  const std::string& GetAddinInterface() const { return _addin; }
  // Text of the current workbench: toolbars, icon boxes, menus, starters with their headers.
  std::string DumpWorkbench() const;
  // Text of the header registry: one line per header in the order names were first made: name, header
  // class, [library:command class], state flags, how many were made under the name when more than one,
  // the check state of toggles.
  std::string DumpHeaders() const;

  // Internal: header registry.
  void RegisterHeader(QorCommandHeader* iHeader);
  void UnregisterHeader(QorCommandHeader* iHeader);

private:
  QorApplicationFrame();
  ~QorApplicationFrame() override;
  void MakePlatformHeaders();

  QorDialog* _main = nullptr;
  int _busy = 0;
  std::vector<QorFrmEditor*> _editors;
  QorFrmEditor* _current = nullptr;
  std::map<std::string, QorCommandHeader*> _headers;
  std::map<std::string, int> _headerCounts;
  std::vector<std::string> _headerOrder;
  std::vector<std::string> _headerLog;
  QorString _workbench, _workshop;
  std::map<std::string, QorCmdWorkbench*> _trees;
  std::set<std::string> _commandsCreated;
  std::vector<std::string> _wbLog;
  std::vector<IID> _custom1, _custom2;
  std::string _addin;
  bool _resetting = false;
};
#pragma GCC visibility pop

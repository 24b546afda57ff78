#pragma once
// The base of every dialog object: boxes, frames and controls, held as a tree a test can read.
//
// Headless: nothing is drawn. Every dialog has a parent (its place in the tree), a name, style bits
// (recorded), a title (explicit, else the resource title), a visibility (2 shown, 4 hidden), a
// sensitivity (8 sensitive, 16 insensitive, 32 undetermined) and grid constraints (recorded). A
// dialog's father (where its notifications go) is not its parent: see QorCommand::GetFather.
//
// Resource titles: a control's title is looked up under "<dotted names from the window's first child
// down to the control>.Title", then "<control name>.Title"; a window's under "Title"; in the resource
// catalogues named by the window's GetResourceFilename(0), (1), ... until a name is empty or repeats.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorCommand.h"

#include <string>
#include <vector>

class QorDlgSpinner;

// Dialog values.
enum : int {
  QorDlgShown = 2,
  QorDlgHidden = 4,
  QorDlgSensitive = 8,
  QorDlgInsensitive = 0x10,
  QorDlgUndetermined = 32,
  QorDlgCheckOn = 0x40000,
  QorDlgCheckOff = 0x80000,
  QorDlgLineAdd = 0x40,
  QorDlgLineReplace = 0x80
};
// Grid justification bits.
enum : int {
  QorDlgGridLeft = 2,
  QorDlgGridRight = 4,
  QorDlgGridTop = 8,
  QorDlgGridBottom = 16,
  QorDlgGridStretchH = 32,
  QorDlgGridStretchV = 64
};

struct QorDlgGridConstraints {
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1, justification = 0;
  bool set = false;
};

class QorDialog : public QorCommand {
  QOR_DECLARE_CLASS(QorDialog)
public:
  QorDialog(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  // Destroys the children still alive.
  ~QorDialog() override;

  QorString GetResourceFilename(int iIndex) override;
  // Message 1: a dialog shows itself (and records the request).
  void RequestStatusChange(int iMessage) override;

  QorDialog* GetParentDialog() const { return _parent; }
  const std::vector<QorDialog*>& GetChildren() const { return _children; }
  int GetStyle() const { return _style; }
  // The window this dialog belongs to (the nearest ancestor box, notify or file dialog, itself
  // included), or null.
  QorDialog* GetWindow() const;
  virtual int IsWindow() const { return 0; }
  // The first descendant of that name (depth first, creation order), or null.
  QorDialog* FindChild(const char* iName) const;

  // Visibility: 2 shown, 4 hidden.
  virtual void SetVisibility(int iVisibility);
  int GetVisibility() const { return _visibility; }
  // Shown with every ancestor up to its window shown (a window is shown on its own).
  int IsShown() const;
  // Sensitivity: 8, 16, 32 (undetermined).
  virtual void SetSensitivity(int iSensitivity);
  int GetSensitivity() const { return _sensitivity; }
  int IsSensitive() const;

  void SetTitle(const QorUnicodeString& iTitle);
  // The explicit title, else the resource title (empty when none).
  QorUnicodeString GetTitle();
  void SetShortHelp(const QorUnicodeString& iText) { _shortHelp = iText; }
  const QorUnicodeString& GetShortHelp() const { return _shortHelp; }
  void SetLongHelp(const QorUnicodeString& iText) { _longHelp = iText; }
  void SetIconName(const QorString& iNormal, const QorString& iPressed = "", const QorString& iFocused = "",
                   const QorString& iInsensitive = "");
  const QorString& GetIconName() const { return _icons[0]; }

  // Non-zero and the text when the resources of the chain hold the key.
  int GetResourceValueFromKey(const char* iKey, QorUnicodeString& oText, int iReserved = 0);

  // Grid layout (recorded).
  void SetGridConstraints(int iRow, int iColumn, int iRowSpan, int iColumnSpan, int iJustification);
  const QorDlgGridConstraints& GetGridConstraints() const { return _grid; }
  void SetGridRowResizable(int iRow, int iResizable = 1);
  void SetGridColumnResizable(int iColumn, int iResizable = 1);
  const std::vector<int>& GetResizableRows() const { return _resizableRows; }
  const std::vector<int>& GetResizableColumns() const { return _resizableColumns; }
  void SetDefaultOrientation(int iOrientation) { _orientation = iOrientation; }
  int GetDefaultOrientation() const { return _orientation; }

  // Read-back: one line per dialog of the subtree in creation order (indentation by depth): kind,
  // name, "title", value, marks (insensitive, hidden, undetermined), grid constraints.
  std::string Dump();
  virtual const char* GetKindName() const { return "Dialog"; }
  virtual std::string GetValueText() { return ""; }
  // The spinner a driver edits through this control (parameter frames forward to theirs).
  virtual QorDlgSpinner* GetSpinner() { return nullptr; }

  // Driver checks: "" when a user can act on the control, else why not ("hidden", "insensitive").
  std::string CheckUserInput() const;

  // The live window of that dialog name, most recently created first; null when none.
  static QorDialog* FindWindow(const char* iName);
  // Live windows in creation order.
  static std::vector<QorDialog*> ListWindows();

protected:
  // Emits one of the dialog's notifications (callbacks of senders, then listening agents).
  void Emit(QorNotification* iNotification) { EmitNotification(iNotification); }
  // A notification the dialog owns (mode 0), released with it.
  QorNotification* MakeNotification(QorNotification* iNotification);
  int _statusRequests = 0;

private:
  void DumpInto(std::string& oText, int iDepth);
  QorUnicodeString LookupResourceTitle();

  QorDialog* _parent;
  std::vector<QorDialog*> _children;
  int _style;
  int _visibility = QorDlgShown;
  int _sensitivity = QorDlgSensitive;
  QorUnicodeString _title;
  bool _titleSet = false;
  QorUnicodeString _shortHelp, _longHelp;
  QorString _icons[4];
  QorDlgGridConstraints _grid;
  std::vector<int> _resizableRows, _resizableColumns;
  int _orientation = -1;
  std::vector<QorNotification*> _owned;
  unsigned long _serial;
};
#pragma GCC visibility pop

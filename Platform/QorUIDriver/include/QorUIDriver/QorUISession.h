#pragma once
// The headless user: a session creates the application frame and plays the user's actions on it
// (start a command, pick, set a control, OK, Cancel, undo ...), each as one transaction, and reads
// back what the user would see (panels, messages, running commands, selection sets, workbench).
//
// Driver calls answer "" when the action was done, else why it was refused (a hidden or insensitive
// control, an unknown object, a header that started nothing ...): a user could not have done it.
// Objects are named by alias chains from the current editor's UI-active object ("PartBody/Sketch.1");
// a name that is no specification child is asked of the object above it through QorIUIPathResolution
// (faces and edges named by the mechanical area), a pick point is written "@x,y,z".
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "Kernbase/QorTie.h"

#include <string>
#include <vector>

class QorBody;
class QorCommand;
class QorDiaNoEngine;
class QorDialog;
class QorDocument;

// Sub-elements of an object by a stable name (a face, an edge): one reference, null when unknown; and
// back, the name of a sub-element ("" when it is none of the object's); and the point a pick of a
// sub-element gives for a point near it (a pick lies on what it picks): S_OK with ioPoint moved onto it,
// E_FAIL when it cannot be placed (ioPoint unchanged).
#define QorIUIPathResolution_OPS(X)                                              \
  X(QorBaseUnknown*, ResolveChild, (const char* iName), (iName), )               \
  X(QorString, GetChildName, (QorBaseUnknown* iChild), (iChild), )               \
  X(HRESULT, PlacePoint, (QorBaseUnknown* iChild, double* ioPoint), (iChild, ioPoint), )
QOR_DECLARE_INTERFACE(QorIUIPathResolution, QorBaseUnknown, QorIUIPathResolution_OPS)

// The volume (mm3) of the solid an object stands for (a feature's result, a body's result solid):
// E_FAIL when it has none. Implemented by the areas that own such objects (reached through the
// dictionary).
#define QorIUIVolume_OPS(X) X(HRESULT, GetVolume, (double& oVolume), (oVolume), )
QOR_DECLARE_INTERFACE(QorIUIVolume, QorBaseUnknown, QorIUIVolume_OPS)

// The extents (mm, along x, y and z) of the bounding box of the solid an object stands for: E_FAIL when
// it has none. Implemented with QorIUIVolume.
#define QorIUIBox_OPS(X) X(HRESULT, GetBoxExtents, (double oExtents[3]), (oExtents), )
QOR_DECLARE_INTERFACE(QorIUIBox, QorBaseUnknown, QorIUIBox_OPS)

// The solid itself (borrowed; E_FAIL when there is none), for exporting one object. Implemented with
// QorIUIVolume.
#define QorIUISolid_OPS(X) X(HRESULT, GetSolid, (QorBody * &oBody), (oBody), )
QOR_DECLARE_INTERFACE(QorIUISolid, QorBaseUnknown, QorIUISolid_OPS)

// The faces and edges of the result an object stands for (as the current result access gives it), under
// the positional names a path takes ("Face.N", "Edge.N"), with what a user needs to choose one: the kind
// of its geometry (faces: "plane", "cylinder", "cone", "sphere", "torus", "surface"; edges: "line",
// "circle", "ellipse", "curve"), its area (mm2) or length (mm), a point on it (a face's inner point, an
// edge's middle), a plane's normal out of the matter or a line's direction (start to end), the radius of a
// circle, cylinder, sphere (cone: at the point; torus: its minor radius), and the faces an edge bounds; a
// degenerated edge (a surface's pole) is a "curve" of length 0 at its vertex. E_FAIL when the object has no
// result; TryListCells also says why when something failed on the way (an error's message, the modeller's
// failure with its type and message), "" when there is just no result.
struct QorUICell {
  std::string name;
  std::string kind;
  double size = 0;
  double point[3] = {0, 0, 0};
  double radius = 0;                  // 0 when the kind has none
  int hasDirection = 0;
  double direction[3] = {0, 0, 0};    // planes: outer normal; lines: direction
  std::vector<std::string> faces;     // edges: the faces they bound
};
#define QorIUICells_OPS(X)                                             \
  X(HRESULT, ListCells, (std::vector<QorUICell> & oCells), (oCells), ) \
  X(HRESULT, TryListCells, (std::vector<QorUICell> & oCells, std::string & oWhy), (oCells, oWhy), )
QOR_DECLARE_INTERFACE(QorIUICells, QorBaseUnknown, QorIUICells_OPS)

// A sketch drawn by a user: on a standard plane ("xy", "yz", "zx") or on the planar face iSupport stands
// for, its elements in sketch coordinates (mm), closed and put after the part's current feature; oName is
// its name. Implemented on parts by the mechanical area's driver library (reached through the dictionary).
//   line u1 v1 u2 v2 | arc u1 v1 u2 v2 u3 v3 (through the three points) | circle uc vc r | rect u1 v1 u2 v2
//   (two opposite corners) | point u v
struct QorUISketchElement {
  std::string kind;
  std::vector<double> values;
};
// Where a sketch lies: its origin and its first (u) and second (v) axes, in the model (mm).
struct QorUISketchAxes {
  double origin[3] = {0, 0, 0};
  double u[3] = {1, 0, 0};
  double v[3] = {0, 1, 0};
};
#define QorIUISketching_OPS(X)                                                                           \
  X(HRESULT, DrawSketch,                                                                                 \
    (QorBaseUnknown * iSupport, const std::string& iPlane, const std::vector<QorUISketchElement>& iElements, \
     std::string& oName, std::string& oError),                                                           \
    (iSupport, iPlane, iElements, oName, oError), )
QOR_DECLARE_INTERFACE(QorIUISketching, QorBaseUnknown, QorIUISketching_OPS)

// The result a part exports: one body per solid body of the part that has a solid, in the part's
// order, each with the name of its body. E_FAIL when the object is no part. Implemented on the part
// by the mechanical area's driver library (reached through the dictionary).
struct QorUIResultBody {
  std::string name;
  QorBody* body = nullptr;
};
#define QorIUIResultBodies_OPS(X) \
  X(HRESULT, GetResultBodies, (std::vector<QorUIResultBody> & oBodies), (oBodies), )
QOR_DECLARE_INTERFACE(QorIUIResultBodies, QorBaseUnknown, QorIUIResultBodies_OPS)

// A live dialog seen by the user, addressed by its dialog name.
class QorUIDialog {
public:
  QorUIDialog(const std::string& iName) : _name(iName) {}
  // The window (null when no live dialog has that name).
  QorDialog* Get() const;
  std::string Dump() const;

  std::string Push(const std::string& iControl) const;
  // Editor text; spinner or parameter frame value; combo or list line (index or text); check on/off.
  std::string Set(const std::string& iControl, const std::string& iValue) const;
  std::string SetText(const std::string& iControl, const std::string& iText) const;
  std::string SetValue(const std::string& iControl, double iValue) const;
  std::string Spin(const std::string& iControl, int iSteps) const;
  std::string Select(const std::string& iControl, const std::string& iLineOrIndex) const;
  std::string SetState(const std::string& iControl, int iOn) const;
  std::string Toggle(const std::string& iControl) const;
  std::string OK() const;
  std::string Apply() const;
  std::string Cancel() const;
  std::string Close() const;
  std::string Choose(const std::string& iPath) const;

  // A refusal of one of the actions above on the control (or the dialog) told with what a user needs:
  // which of the control, the frames holding it or the dialog is hidden or insensitive (a hidden dialog:
  // the commands running); a read-only control; an insensitive OK: the shown editors left empty, else the
  // commands running. Other refusals are answered as they are.
  std::string Explain(const std::string& iControl, const std::string& iWhy) const;

  // Read-back of a control: its value as Dump shows it, its title, sensitivity and visibility.
  std::string GetValue(const std::string& iControl) const;
  std::string GetTitle(const std::string& iControl) const;
  int IsSensitive(const std::string& iControl) const;
  int IsVisible(const std::string& iControl) const;

private:
  std::string Find(const std::string& iControl, QorDialog*& oControl) const;
  std::string _name;
};

class QorUISession {
public:
  // Creates the frame (main window, layout, header registry with the platform headers) and empties
  // the message log.
  QorUISession();
  // Cancels every command, closes the editors and the documents the session opened, and resets the
  // frame and engine state it owns.
  ~QorUISession();
  QorUISession(const QorUISession&) = delete;
  QorUISession& operator=(const QorUISession&) = delete;

  // Documents and editors.
  QorFrmEditor* OpenEditor(QorDocument* iDocument);
  // A new document of a type ("QorPart", "QorProduct") or a document file; its editor becomes current.
  QorFrmEditor* NewDocument(const char* iType, std::string* oError = nullptr);
  QorFrmEditor* OpenDocument(const std::string& iPath, std::string* oError = nullptr);
  void SetCurrentEditor(QorFrmEditor* iEditor);
  void CloseEditor(QorFrmEditor* iEditor);
  // Edits the part of a product instance inside the current (product) editor: the UI-active path
  // becomes [root product, ..., instance, QorInPlace3DSite, part] and the editor's transformation the
  // instance's absolute position. The chain names the instance from the root product; "" returns to
  // the root product (identity).
  std::string EditInContext(const std::string& iInstanceChain);
  QorFrmEditor* GetEditor() const;
  // The current editor's dialog engine, else the current engine.
  static QorDiaNoEngine* GetEngine();
  QorDocument* GetDocument() const;

  // Enters a workbench; refused with the names of the workbenches there are when none has that name.
  std::string EnterWorkbench(const std::string& iName);
  // The names of the workbenches the dictionary's workshop factories serve, sorted.
  static std::vector<std::string> ListWorkbenches();
  // The faces and edges of the result a path names (QorIUICells), or why there are none.
  std::string Cells(const std::string& iChain, std::vector<QorUICell>& oCells) const;
  std::string StartHeader(const std::string& iHeader);
  std::string StartCommand(const std::string& iLibrary, const std::string& iClass);
  // Ends the last started running command of that class as the user does (Escape, or unchecking its header).
  std::string EndCommand(const std::string& iClass);
  // The command last started by StartHeader or StartCommand (null when it ended).
  QorCommand* GetStartedCommand() const;

  // Paths: alias chain from the UI-active object (one reference for the caller), or null and why (an
  // unknown name: with the names there are under the object above it).
  QorPathElement* PathTo(const std::string& iChain, std::string* oError = nullptr) const;
  QorPathElement* PathTo(QorBaseUnknown* iObject) const;
  // Draws a sketch on the current part (see QorIUISketching): iSupport "xy", "yz", "zx" or the path of a
  // planar face; oName is the new sketch's name, oAxes its origin and axes in the model (when the sketch
  // answers them).
  std::string Sketch(const std::string& iSupport, const std::vector<QorUISketchElement>& iElements,
                     std::string* oName = nullptr, QorUISketchAxes* oAxes = nullptr);
  std::string Preselect(const std::vector<std::string>& iChains);
  std::string Pick(const std::string& iChain);
  std::string Pick(const std::string& iChain, const double iPoint[3]);
  std::string Pick(QorPathElement* iPath);
  // Indicates a point (no object): "last modified" while not final, the output on the final click.
  std::string Indicate(const double iPoint[3], int iFinal, int iModifiers = 0);
  std::string DoubleClick();
  std::string Edit(const std::string& iChain);
  std::vector<std::string> ContextMenu(const std::string& iChain, std::string* oError = nullptr);
  std::string StartMenuItem(const std::string& iChain, const std::string& iItem);

  QorUIDialog Dialog(const std::string& iName) const { return QorUIDialog(iName); }

  // The editor's undo and redo of a whole step; oChanged, when given, says what it changed under the
  // UI-active object: its children and theirs (as paths name them) that went, came back or changed, e.g.
  // "PartBody/Flange.1 (gone), PartBody/Wall.1 (changed)" ("" when none did).
  std::string Undo(std::string* oChanged = nullptr);
  std::string Redo(std::string* oChanged = nullptr);
  // Direct saves of the current document (no command, no box); refused while a running command holds
  // changes of it.
  std::string Save();
  std::string SaveAs(const std::string& iPath);
  // Answers the waiting save box of "FileSave" / "FileSaveAs": a path saves there, "" cancels.
  std::string AnswerSaveBox(const std::string& iPath);
  // Writes the document's geometry to a STEP file: a part's result (one solid per body that has
  // one), else every body of the document's geometry container. The names of the bodies written in
  // oBodies when asked.
  std::string ExportStep(const std::string& iPath, std::vector<std::string>* oBodies = nullptr);
  // Writes the one solid an object stands for (a path, as PathTo reads it) to a STEP file.
  std::string ExportStep(const std::string& iPath, const std::string& iObject);
  // Standard view used by renders: "iso", "front", "back", "left", "right", "top", "bottom".
  std::string SetView(const std::string& iView);
  const std::string& GetView() const { return _view; }
  // Renders the current document's root to a PNG or JPEG file ("not available" when this build has no
  // visualisation); sizes beyond the renderer's maximum (QorRenderSizeIsValid) are refused.
  std::string RenderImage(const std::string& iPath, int iWidth = 800, int iHeight = 600);
  static int CanRender();
  // What the last render drew ("" when it drew the document, else why the image is blank).
  const std::string& GetRenderNote() const { return _renderNote; }

  // Read-back.
  const std::vector<QorMessageEntry>& Messages() const;
  // One line per running command, outermost first: class, name, state, valued agents.
  std::string Commands() const;
  std::string CSO() const;
  std::string HSO() const;
  std::string PSO() const;
  std::string ISO() const;
  std::string WorkbenchDump() const;
  // The header registry (QorApplicationFrame::DumpHeaders).
  std::string HeadersDump() const;
  // The features of the current document that carry an update error, one line each:
  // "  update error <feature>: <diagnostic>"; "" when none does.
  std::string UpdateErrors() const;
  // The same features, in the document's order: the feature (no reference), its name and diagnostic, and
  // the name of its nearest specification father that is in error too ("" when none: a component's error
  // is its feature's).
  struct UpdateError {
    QorBaseUnknown* feature = nullptr;
    std::string name;
    std::string diagnostic;
    std::string within;
  };
  std::vector<UpdateError> ListUpdateErrors() const;
  // The current document's specification tree, built afresh: one line per node, indented by depth,
  // with its text, icon, mask ("-" for none) and current mark.
  std::string TreeDump() const;
  // What the current window's viewer shows (drawn first) when that window is the current editor's;
  // otherwise, or when it shows nothing, the current document's representations built afresh in a
  // temporary viewpoint. One line per representation, indented by depth: class, colour index, type, transparency (opacity, "-" when
  // opaque), show mode, pick mode and highlight.
  std::string ViewerDump() const;

private:
  // Undo or redo (iStep) in a transaction, iNothing when there is no step, oChanged as Undo says.
  std::string StepBackOrForth(int (*iStep)(), const char* iNothing, std::string* oChanged);
  std::vector<QorDocument*> _documents;
  QorCommand* _started = nullptr;
  std::string _view = "iso";
  std::string _renderNote;
};
#pragma GCC visibility pop

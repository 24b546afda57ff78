#pragma once
// Shared user-interface classes of the sheet-metal commands: the sheet-metal input error with its
// table, the preconditions a command checks before it starts, the error panel, the editor and part
// services, the notifications panels and handles send to their commands, the manipulator agents and
// the axis arrow, the translation handle and the feature selector.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorPathElement.h"
#include "QorDialogEngine/QorDialogAgent.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorFrmEditor;
class QorDocument;
class QorRep;
class Qor3DRep;
class Qor3DBagRep;
class Qor3DManipulator;
class QorViewer;

// ---------------------------------------------------------------------------------------------------
// Errors.

// Ids of the sheet-metal input errors (catalogue "QorSheErrorMsg", keys "SheInp<n>"): the low
// hexadecimal digits spell n.
enum : unsigned int {
  QorSheErrNoSheetMetalPart = 0x20001,  // "SheInp1"
  QorSheErrNotFolded = 0x20004,         // "SheInp4"
  QorSheErrEmptyBody = 0x20005,         // "SheInp5"
  QorSheErrNoSwap = 0x20006,            // "SheInp6"
  QorSheErrReferenceWall = 0x20023,     // "SheInp23"
  QorSheErrReferenceExists = 0x20024,   // "SheInp24"
  QorSheErrWallOnEdgeHeight = 0x20025,  // "SheInp25"
  QorSheErrFailedFeature = 0x20026,     // "SheInp26"
  QorSheErrSolidNotLaidFlat = 0x20027   // "SheInp27"
};

class QorSheError : public QorInputError {
  QOR_DECLARE_ERROR(QorSheError)
public:
  explicit QorSheError(unsigned int iId) : QorInputError(iId) {}
  QorSheError(unsigned int iId, const char* iKey, const char* iCatalogue) : QorInputError(iId, iKey, iCatalogue) {}
  QorSheError(const QorSheError&) = default;
  // The error of an id of the table, in the catalogue "QorSheErrorMsg" (key "SheInp<n>").
  static QorSheError* Make(unsigned int iId);
};
// Raises the sheet-metal input error of an id of the table.
#define QOR_SHE_RAISE(id) QOR_RAISE(QorSheError::Make(id))

// The preconditions of a command, asked of the part on the current editor's UI-active path. Each
// check answers 1 or raises its QorSheError.
class QorSheConditionCheck {
public:
  QorSheConditionCheck();
  virtual ~QorSheConditionCheck();
  QorSheConditionCheck(const QorSheConditionCheck&) = delete;
  QorSheConditionCheck& operator=(const QorSheConditionCheck&) = delete;

  // The part has its sheet-metal parameters ("SheInp1"; also without part or without the sheet-metal
  // part interfaces).
  int PartCreated() const;
  // The part shows that view ("SheInp4").
  int CurrentView(int iView) const;
  // The part's current body holds a feature ("SheInp5").
  int CurrentToolNotEmpty() const;
  // The part's reference feature is not of that late type or one derived from it ("SheInp23").
  int CheckReferenceWallType(const char* iLateType) const;
  const QorISpecObject_var& GetPart() const { return _part; }

private:
  QorISpecObject_var _part;
};

// The modal message window in which a command shows the error it caught.
class QorSheErrorPanel : public QorFrmNotify {
  QOR_DECLARE_CLASS(QorSheErrorPanel)
public:
  QorSheErrorPanel();
  ~QorSheErrorPanel() override;
  // Shows the error's message, releases the error and empties the pointer.
  void DisplayError(QorError*& ioError);
  void PushOK(QorCommand* iCommand, QorNotification* iNotification, void* iData);
};

// ---------------------------------------------------------------------------------------------------
// Services of the editor and of a feature's part.

class SheetDesignUIServices {
public:
  explicit SheetDesignUIServices(QorBaseUnknown* iObject);
  SheetDesignUIServices(const SheetDesignUIServices& iOther);
  SheetDesignUIServices& operator=(const SheetDesignUIServices& iOther);
  ~SheetDesignUIServices();

  operator QorISpecObject*() const { return _feature; }
  QorISpecObject* operator->() const { return _feature; }

  QorDocument* Document() const;
  QorIPrtContainer_var Container() const;
  QorIPrtPart_var Part() const;
  QorISpecObject_var CurrentFeature() const;
  QorIBasicTool_var CurrentTool() const;
  QorIBasicTool_var MainTool() const;
  // The feature's path under the editor's UI-active path (without the document), with iChild as leaf
  // when given; one reference for the caller.
  QorPathElement* MakePathElement(QorBaseUnknown* iChild) const;

  static QorFrmEditor* Editor();
  static QorPathElement ActivePath();
  static QorBaseUnknown* ActiveObject();
  static QorBaseUnknown* UIActiveObject();
  // The object of the UI-active path that is a part (empty when none).
  static QorISpecObject_var UIActivePart();
  static void EmptySO();
  static void EmptyCSO();
  static void EmptyHSO();
  static void EmptyPSO();
  static void PutIntoCSO(QorBaseUnknown* iFeature);
  static void RemoveFromCSO(QorBaseUnknown* iFeature);
  static void PutIntoHSO(QorBaseUnknown* iObject);
  static void RemoveFromHSO(QorBaseUnknown* iFeature);
  static void SetActiveObject(QorBaseUnknown* iObject);
  // Tells the UI-active object (the edited part) that it changed, so that it is drawn again.
  static void RefreshUIActiveObject();
  // Asks the current editor to refresh the availability of the headers for the part.
  static void UpdateHeaders(QorBaseUnknown* iPart);
  // A path for any object: the object itself when it is a path; one reference for the caller
  // otherwise.
  static QorPathElement* GivePathElementFrom(QorBaseUnknown* iObject);
  // Flange operations: toggle the user profile of a flange's generator, toggle a guide edge, highlight
  // the guide edges.
  static void InsertRemoveSketch(QorISpecObject_var& ioSketch, QorISpecObject_var& ioFlange);
  static void InsertRemoveElemGuide(QorIREdge_var& ioEdge, QorISpecObject_var iFlange);
  static void HighlightCourbeGuide(QorISpecObject_var iFlange);

private:
  QorISpecObject* _feature = nullptr;  // one reference
};

// ---------------------------------------------------------------------------------------------------
// Notifications: the class is the message.

class QorSheNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorSheNotification)
public:
  QorSheNotification() : QorNotification(-1) {}
  ~QorSheNotification() override;
};

#define QOR_SHE_NOTIFICATION(C, Base, Mode)  \
  class C : public Base {                    \
    QOR_DECLARE_CLASS(C)                     \
  public:                                    \
    C() : Base(Mode) {}                      \
    ~C() override;                           \
  };
#define QOR_SHE_SUB_NOTIFICATION(C)          \
  class C : public QorSheNotification {      \
    QOR_DECLARE_CLASS(C)                     \
  public:                                    \
    C() = default;                           \
    ~C() override;                           \
  };
#define QOR_SHE_NOTIFICATIONS(DIRECT, SUB)                                                            \
  DIRECT(QorSheAutoCornerReliefNotification, -1)                                                      \
  DIRECT(QorSheSelectCornerIconNotification, -1)                                                      \
  DIRECT(QorSheModifNotification, 0)                                                                  \
  DIRECT(QorSheEditNotification, 0)                                                                   \
  DIRECT(QorShePushSamplesAddNotification, -1)                                                        \
  DIRECT(QorSheSelectExtremityIconNotification, -1)                                                   \
  SUB(QorSheAxisSelNotification) SUB(QorSheAxisSelNotification1) SUB(QorSheAxisSelNotification2)      \
  SUB(QorSheModifyLengthNotification) SUB(QorSheModifyLength1Notification)                             \
  SUB(QorSheModifyLength2Notification) SUB(QorSheModifyAngleNotification) SUB(QorSheReverseNotification) \
  SUB(QorSheMirrorNotification) SUB(QorSheSymetricNotification) SUB(QorSheStartDimensionNotification)  \
  SUB(QorSheStartPlaneNotification) SUB(QorSheStartSurfaceNotification) SUB(QorSheLimitsNotification)  \
  SUB(QorSheModifyBodyNotification) SUB(QorSheModifyCuttingFacesNotification)                          \
  SUB(QorSheModifyOpenedFacesNotification) SUB(QorSheModifyEdgeNotification)                           \
  SUB(QorSheModifyMatrixNotification) SUB(QorSheModifyStartSelNotification)
#define QOR_SHE_DECLARE_DIRECT(C, Mode) QOR_SHE_NOTIFICATION(C, QorNotification, Mode)
QOR_SHE_NOTIFICATIONS(QOR_SHE_DECLARE_DIRECT, QOR_SHE_SUB_NOTIFICATION)
#undef QOR_SHE_DECLARE_DIRECT

// Sends a notification made for one event to a panel's or agent's father command; without father the
// notification is released at once.
void QorSheSendToFather(QorCommand* iSender, QorNotification* iNotification);

// ---------------------------------------------------------------------------------------------------
// Manipulator agents.

// A dialog agent owning a 3D manipulator "Manip"; the visualisation extension of its late type draws
// BuildSpec3DBagRep, to whose first bag the manipulator is attached.
class QorSheObjectAgent : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorSheObjectAgent)
public:
  QorSheObjectAgent();
  QorSheObjectAgent(int iStyle1, int iStyle2, const QorString& iName);
  ~QorSheObjectAgent() override;

  // Sends to the father command (nothing without father).
  virtual void Send(QorNotification* iNotification);
  virtual void Initialize();
  virtual void AddManip(Qor3DRep* iRep);
  virtual Qor3DBagRep* GetBagRep() const { return _bag; }
  virtual Qor3DManipulator* GetManipulator() const { return _manipulator; }
  virtual void Preactivate(QorCommand*, QorNotification*, void*) {}
  virtual void EndPreactivate(QorCommand*, QorNotification*, void*) {}
  virtual void ActivateMan(QorCommand*, QorNotification*, void*) {}
  virtual void BeginManipulate(QorCommand*, QorNotification*, void*) {}
  virtual void Manipulate(QorCommand*, QorNotification*, void*) {}
  virtual void EndManipulate(QorCommand*, QorNotification*, void*) {}
  virtual void Context(QorCommand*, QorNotification*, void*) {}
  virtual void EndContext(QorCommand*, QorNotification*, void*) {}
  virtual void Edit(QorCommand*, QorNotification*, void*) {}
  virtual void EndEdit(QorCommand*, QorNotification*, void*) {}
  virtual void Move(QorCommand*, QorNotification*, void*) {}
  virtual Qor3DRep* BuildSpec3DRep() { return nullptr; }
  virtual Qor3DRep* BuildSpec3DOrnamentRep() { return nullptr; }
  virtual Qor3DBagRep* BuildSpec3DBagRep();

private:
  QorCallback _callbacks[11] = {};
  Qor3DManipulator* _manipulator = nullptr;
  int _toAttach = 1;
  Qor3DBagRep* _bag = nullptr;  // owned by the visualisation
};

// An arrow from an origin along a direction, with its number written halfway when not 0.
class QorSheAxisAgent : public QorSheObjectAgent {
public:
  QorSheAxisAgent();
  QorSheAxisAgent(int iStyle1, int iStyle2, const QorString& iName);
  ~QorSheAxisAgent() override;

  virtual QorMathPoint GetOrigin() const;
  virtual void SetOrigin(const QorMathPoint& iOrigin);
  virtual QorMathDirection GetFirstAxis() const;
  virtual void SetFirstAxis(const QorMathDirection& iAxis);
  void SetNum(int iNum) { _num = iNum; }
  int GetNum() const { return _num; }
  virtual void SetLength(double iLength) { _length = iLength; }
  double GetLength() const { return _length; }
  void SetColor(int iColor) { _color = iColor; }
  int GetColor() const { return _color; }
  Qor3DRep* BuildSpec3DRep() override;

protected:
  double _origin[3] = {0., 0., 0.};
  double _axis[3] = {1., 0., 0.};
  int _num = 0;
  double _length = 15.0;
  int _color = 251;
};

// The direction arrow of a sheet-metal prism (a wall, an extrusion): a click sends the axis
// notification of its number.
class QorSheAxis : public QorSheAxisAgent {
public:
  QorSheAxis();
  ~QorSheAxis() override;
  void SetFeature(const QorISpecObject_var& iFeature) { _feature = iFeature; }
  const QorISpecObject_var& GetFeature() const { return _feature; }
  void SetOrient(int iOrient) { _orient = iOrient; }
  // Reverses the first axis and redraws.
  void Invert();
  void SetLength(double iLength) override;
  void Initialize() override;
  void ActivateMan(QorCommand*, QorNotification*, void*) override;

private:
  QorISpecObject_var _feature;
  int _orient = 1;
};

// ---------------------------------------------------------------------------------------------------
// The translation handle: a marker with a text dragged along a line; its parent reads the distance
// snapped to a step and kept away from zero by a minimum.

class QorSheTranslator : public QorCommand {
  QOR_DECLARE_CLASS(QorSheTranslator)
public:
  explicit QorSheTranslator(QorCommand* iParent);
  ~QorSheTranslator() override;
  QorSheTranslator(const QorSheTranslator&) = delete;
  QorSheTranslator& operator=(const QorSheTranslator&) = delete;

  void CreateManipulator();
  void SetLocationPoint(const QorMathPoint& iPoint);
  void SetLineDirection(const QorMathDirection& iDirection);
  void AssociateText(const QorUnicodeString& iText);
  QorMathAxis GetPosition() const;
  void SetPosition(const QorMathAxis& iPosition);
  // The snapped distance of the point from the location along the line; may move the point.
  double GetDistance();
  void SetDistance(double iDistance);
  void SetAbsDistance(double iDistance);
  void TranslationNotif(QorCommand* iCommand, QorNotification* iNotification, void* iData);
  QorViewer* GetCurrent3DViewer();
  void CleanArrows();
  QorNotification* GetModifyNotification() const { return _modif; }
  QorNotification* GetEditNotification() const { return _edit; }
  void SetVisualisation(int iOn) { _visu = iOn; }
  void SetMinDistance(double iDistance) { _min = iDistance; }
  void SetStep(double iStep) { _step = iStep; }
  void Refresh();
  QorMathPoint GetPoint() const { return QorMathPoint(_p[0], _p[1], _p[2]); }
  Qor3DManipulator* GetManipulator() const { return _manipulator; }

  // The snapping rule: d rounded to the nearest multiple of the step (halves away from zero; no
  // rounding for step 0), then kept at least the minimum away from zero on the side of d.
  static double Snap(double iDistance, double iStep, double iMin);

private:
  void PlaceAt(double iDistance);
  QorNotification* _modif;
  QorNotification* _edit;
  double _p[3] = {0., 0., 0.};
  double _d[3] = {1., 0., 0.};
  double _r[3] = {0., 0., 0.};
  Qor3DManipulator* _manipulator = nullptr;
  Qor3DRep* _rep = nullptr;
  QorViewer* _viewer = nullptr;
  QorCommand* _parent;
  std::string _text;
  double _min = 0., _step = 0.;
  int _visu = 1;
  QorCallback _manipulateCB = 0, _editCB = 0, _contextCB = 0;
};

// ---------------------------------------------------------------------------------------------------
// A frame with an optional label "Lab" and a one-line list "Edt" naming one feature (or "No
// Selection"), following the feature's renaming. It owns its rename subscription: not copyable.

class QorSheSelector : public QorDlgFrame {
  QOR_DECLARE_CLASS(QorSheSelector)
public:
  QorSheSelector(QorDialog* iParent, const QorString& iName, unsigned long iFrameStyle, unsigned long iLabel,
                 unsigned long iListStyle);
  ~QorSheSelector() override;
  QorSheSelector(const QorSheSelector&) = delete;
  QorSheSelector& operator=(const QorSheSelector&) = delete;
  QorString GetResourceFilename(int iIndex) override;

  void SetFeature(const QorISpecObject_var& iFeature);
  const QorISpecObject_var& GetFeature() const { return _feature; }
  void SetSelectList();
  void ClearSelectList();
  QorDlgLabel* GetLabel() const { return _label; }
  QorDlgSelectorList* GetEditor() const { return _list; }
  QorCallback GetRenameCallback() const { return _renameCB; }

private:
  void ModifyFtrName();
  void RemoveRenameCallback();
  QorUnicodeString _noSelection;
  QorISpecObject_var _feature;
  QorDlgLabel* _label = nullptr;
  QorDlgSelectorList* _list = nullptr;
  QorCallback _renameCB = 0;
};
#pragma GCC visibility pop

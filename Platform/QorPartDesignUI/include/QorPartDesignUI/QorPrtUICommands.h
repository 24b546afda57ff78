#pragma once
// Commands of the part editor: the part update, the edit of a feature through a sub-command, the
// pocket and pattern creation commands and the edit commands of their features.
//
// Creation commands pick their input, create the feature in the current transaction, then run the
// feature's modify panel as a sub-command: OK updates the part (QorPrtUpdateCom), Cancel undoes
// everything the command did. Edit commands run the same panel on an existing feature.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorStateCommand.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorPathElementAgent;

// Updates the part of a feature synchronously at construction, in the current transaction, then
// asks for its own release at the transaction's end (mode 3). An update failure (QorMfErrUpdate, or
// any QorError of a build) leaves the constructor: the creator catches and shows it.
//   iWholePart 1: the whole part; 0: the feature alone. iInterruptible and iReportErrors are kept.
class QorPrtUpdateCom : public QorCommand {
  QOR_DECLARE_CLASS(QorPrtUpdateCom)
public:
  QorPrtUpdateCom(const QorISpecObject_var& iFeature, int iWholePart = 1, int iInterruptible = 0,
                  int iReportErrors = 1);
  ~QorPrtUpdateCom() override;
  int IsWholePart() const { return _wholePart; }
  int IsInterruptible() const { return _interruptible; }
  int ReportsErrors() const { return _reportErrors; }

private:
  int _wholePart, _interruptible, _reportErrors;
};

// Edit command of a feature (mode 0: starting it cancels the running exclusive command). Its state
// "InitialState" holds the sub-command: the edit ends when the sub-command ends normally and is
// cancelled (its changes undone) when the sub-command ended cancelled or undone. Without a
// sub-command it ends at once. The command owns its sub-command.
class QorPrtEditCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorPrtEditCmd)
public:
  explicit QorPrtEditCmd(const QorISpecObject_var& iFeature, QorStateCommand* iSubCommand = nullptr);
  ~QorPrtEditCmd() override;
  // Replaces the sub-command (the former one is released); to be called before the command starts.
  void SetSubCommand(QorStateCommand* iSubCommand);
  QorStateCommand* GetSubCommand() const { return _sub; }
  const QorISpecObject_var& GetFeature() const { return _feature; }

  void BuildGraph() override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;

protected:
  QorISpecObject_var _feature;
  QorStateCommand* _sub = nullptr;  // owned
};

// Base of the prism creation commands: "ProfileState" waits for a sketch (a selected one values the
// agent at once); the pick calls CreatePrismFeature(part, profile). An error it raises is shown and
// the pick is asked again; an empty result ends the command and undoes it; a feature goes on to its
// modify panel ("ModifyState").
class QorPrtCreatePrismCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorPrtCreatePrismCom)
public:
  explicit QorPrtCreatePrismCom(const QorString& iName = "QorPrtCreatePrismCom");
  ~QorPrtCreatePrismCom() override;

  // Makes and inserts the feature in the part; empty means failure.
  virtual QorISpecObject_var CreatePrismFeature(const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile);
  // The modify panel of the new feature, run as the sub-command of "ModifyState" (owned).
  virtual QorStateCommand* CreateModifyCommand(const QorISpecObject_var& iFeature);

  void BuildGraph() override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;
  const QorISpecObject_var& GetFeature() const { return _feature; }
  QorPathElementAgent* GetProfileAgent() const { return _profileAgent; }

protected:
  bool CreateOnPick(void*);
  bool IsCreationEmpty(void*);
  QorPathElementAgent* _profileAgent;
  QorDialogState* _modifyState = nullptr;
  QorStateCommand* _modify = nullptr;  // owned
  QorISpecObject_var _feature;
  int _empty = 0;
};

// The pocket command: the prism feature is a pocket of the picked profile.
class QorPrtCreatePocketCom : public QorPrtCreatePrismCom {
  QOR_DECLARE_CLASS(QorPrtCreatePocketCom)
public:
  QorPrtCreatePocketCom();
  ~QorPrtCreatePocketCom() override;
  // Creates the pocket of the profile (default lengths) and inserts it at the part's current position.
  virtual QorISpecObject_var CreatePocketFeature(const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile);
  QorISpecObject_var CreatePrismFeature(const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile) override;
};

// Edits a pocket: its modify panel "PocketPanel".
class QorPrtEditPocketCom : public QorPrtEditCmd {
  QOR_DECLARE_CLASS(QorPrtEditPocketCom)
public:
  explicit QorPrtEditPocketCom(const QorISpecObject_var& iFeature);
  ~QorPrtEditPocketCom() override;
};

// Base of the pattern creation commands: "ItemState" waits for a shape feature; once picked,
// ExtractItem answers it, CreatePatternFeature makes and inserts the pattern (false: the command
// ends and is undone), SetModifyCommand runs the pattern's modify panel ("ModifyState").
class QorPrtCreatePatternCommand : public QorStateCommand {
  QOR_DECLARE_CLASS(QorPrtCreatePatternCommand)
public:
  explicit QorPrtCreatePatternCommand(const QorString& iName = "QorPrtCreatePatternCommand");
  ~QorPrtCreatePatternCommand() override;

  virtual bool CreatePatternFeature();
  // The picked feature (empty when nothing is picked).
  QorISpecObject_var ExtractItem();
  // Makes the modify panel of the pattern the sub-command of "ModifyState".
  void SetModifyCommand(const QorISpecObject_var& iPattern);
  const QorISpecObject_var& GetPattern() const { return _pattern; }
  QorPathElementAgent* GetItemAgent() const { return _itemAgent; }

  void BuildGraph() override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;

protected:
  bool CreateOnPick(void*);
  bool IsCreationEmpty(void*);
  QorPathElementAgent* _itemAgent;
  QorDialogState* _modifyState = nullptr;
  QorStateCommand* _modify = nullptr;  // owned
  QorISpecObject_var _pattern;
  int _empty = 0;
};

class QorPrtCreateRectangularPatternCommand : public QorPrtCreatePatternCommand {
  QOR_DECLARE_CLASS(QorPrtCreateRectangularPatternCommand)
public:
  QorPrtCreateRectangularPatternCommand();
  ~QorPrtCreateRectangularPatternCommand() override;
  bool CreatePatternFeature() override;
};

class QorPrtCreateCircularPatternCommand : public QorPrtCreatePatternCommand {
  QOR_DECLARE_CLASS(QorPrtCreateCircularPatternCommand)
public:
  QorPrtCreateCircularPatternCommand();
  ~QorPrtCreateCircularPatternCommand() override;
  bool CreatePatternFeature() override;
};

// Edit a pattern: its modify panel ("RectPatternPanel", "CircPatternPanel").
class QorPrtEditRectPatternCommand : public QorPrtEditCmd {
  QOR_DECLARE_CLASS(QorPrtEditRectPatternCommand)
public:
  explicit QorPrtEditRectPatternCommand(const QorISpecObject_var& iFeature);
  ~QorPrtEditRectPatternCommand() override;
};

class QorPrtEditCircPatternCommand : public QorPrtEditCmd {
  QOR_DECLARE_CLASS(QorPrtEditCircPatternCommand)
public:
  explicit QorPrtEditCircPatternCommand(const QorISpecObject_var& iFeature);
  ~QorPrtEditCircPatternCommand() override;
};

// The modify panel of a pocket or pattern as a command (null for other features): its panel shows
// spinners bound to the feature's values (the pocket's first length; the pattern's counts and
// spacings); OK updates the part (an update error is shown) and ends, Cancel undoes the command's
// changes and ends.
QorStateCommand* QorPrtCreateModifyPanelCommand(const QorISpecObject_var& iFeature);

// The command of the "UpdateHeader" header: updates the part of the current editor's UI-active object
// through QorPrtUpdateCom (outside a part document, the UI-active object updates itself); an update
// error is shown. Its work is done at its creation; it ends at once (shared: a running command goes on).
class QorPrtUpdateHeaderCom : public QorCommand {
  QOR_DECLARE_CLASS(QorPrtUpdateHeaderCom)
public:
  QorPrtUpdateHeaderCom();
  ~QorPrtUpdateHeaderCom() override;
};

// The command of the "SetCurrentFeature" header: "FeatureState" waits for a mechanical feature (a
// selected one values the agent at once) and makes it the current feature of its part. A feature that
// cannot be current (outside the part's bodies) is said ("QorPrtSetCurrentFeature") and another pick
// is asked.
class QorPrtSetCurrentFeatureCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorPrtSetCurrentFeatureCom)
public:
  QorPrtSetCurrentFeatureCom();
  ~QorPrtSetCurrentFeatureCom() override;
  void BuildGraph() override;
  QorPathElementAgent* GetFeatureAgent() const { return _featureAgent; }

protected:
  bool MakeCurrent(void*);
  QorPathElementAgent* _featureAgent;
};

// Commands named by the part editor's headers that this build does not provide: starting one shows
// "The command <class> is not available." (dialog "QorPrtNotAvailable") and ends.
class QorPrtUnavailableCommand : public QorCommand {
  QOR_DECLARE_CLASS(QorPrtUnavailableCommand)
public:
  explicit QorPrtUnavailableCommand(const char* iClassName = "QorPrtUnavailableCommand");
  ~QorPrtUnavailableCommand() override;
};
#define QOR_PRT_UNAVAILABLE_COMMAND(C)                                 \
  class C : public QorPrtUnavailableCommand {                          \
    QOR_DECLARE_CLASS(C)                                               \
  public:                                                              \
    C() : QorPrtUnavailableCommand(#C) {}                              \
  };
QOR_PRT_UNAVAILABLE_COMMAND(QorPrtCreateFilletCommand)
QOR_PRT_UNAVAILABLE_COMMAND(QorPrtCreateVarFilletCommand)
QOR_PRT_UNAVAILABLE_COMMAND(QorPrtCreateFaceFilletCommand)
QOR_PRT_UNAVAILABLE_COMMAND(QorPrtCreateTriFilletCommand)
#pragma GCC visibility pop

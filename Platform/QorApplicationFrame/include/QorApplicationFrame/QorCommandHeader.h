#pragma once
// Command headers: a name, the library and class of the command to start, an argument and state
// flags. A header made under a name is known by that name (the last one made wins; the earlier is
// destroyed). Starting a header loads its library through the dictionary, creates the command by
// class name, hands it the argument and starts it in the current editor's command manager.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorTie.h"

#include <functional>
#include <string>
#include <vector>

class QorCommand;

class QorCommandHeader : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorCommandHeader)
public:
  QorCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass, void* iArgument,
                   int iStateFlags);
  QorCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass, int iStateFlags);
  QorCommandHeader(const QorString& iName, const QorString& iLibrary, int iStateFlags);
  explicit QorCommandHeader(const QorString& iName);
  ~QorCommandHeader() override;

  // A copy known by no name (the registry keeps the header it holds); the caller owns it.
  virtual QorCommandHeader* Clone();
  // Resource files of the header's title, help and icon ("<header>.Title" ...): "" ends the chain.
  virtual QorString GetResourceFile(int iIndex);
  virtual QorString GetFW();

  // Starts the command: the running command, or null when none runs afterwards.
  virtual QorCommand* StartCommand();
  // The command last started through this header (null when none; no reference).
  QorCommand* GetLastCommand() const { return _last; }
  int GetStartCount() const { return _starts; }
  // Why the last start created no command ("" when it did): the library or the class is missing, or
  // the class is no command.
  const std::string& GetStartError() const { return _startError; }

  void SetRepeatability(int iRepeat) { _repeatability = iRepeat; }
  int GetRepeatability() const { return _repeatability; }
  // Availability (never blocks a start in headless mode; recorded and shown in dumps).
  virtual int IsAvailable() { return _available; }
  void SetAvailable(int iAvailable) { _available = iAvailable; }
  // Check state of toggle headers (a plain header has none: ignored, 0).
  virtual void SetCheck(int iState, int iNotify = 1)
  {
    (void)iState;
    (void)iNotify;
  }
  virtual int GetCheck() const { return 0; }

  const QorString& GetName() const { return _name; }
  const QorString& GetLibrary() const { return _library; }
  const QorString& GetCommandClass() const { return _class; }
  void* GetArgument() const { return _argument; }
  int GetStateFlags() const { return _flags; }
  // Title, help and icon from the resource chain (empty when absent).
  QorUnicodeString GetResourceText(const char* iWhat);

  static QorCommandHeader* GetHeaderFromList(const QorString& iName);

protected:
  // Copies a header without registering the copy.
  QorCommandHeader(const QorCommandHeader& iOther);
  void Register();
  QorCommand* StartByClass();
  QorString _name, _library, _class;
  void* _argument = nullptr;
  int _flags = 0;
  int _repeatability = 1;
  int _available = 1;
  int _starts = 0;
  QorCommand* _last = nullptr;
  std::string _startError;
};

// A header whose start runs a function of the frame (platform headers).
class QorFrmFunctionHeader : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorFrmFunctionHeader)
public:
  QorFrmFunctionHeader(const QorString& iName, std::function<QorCommand*()> iStart);
  ~QorFrmFunctionHeader() override;
  QorCommand* StartCommand() override;

private:
  std::function<QorCommand*()> _start;
};

// A header holding a state 0/1: starting it toggles the state.
class QorCheckHeader : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorCheckHeader)
public:
  explicit QorCheckHeader(const QorString& iName, int iState = 0);
  ~QorCheckHeader() override;
  QorCommand* StartCommand() override;
  // Sets the state; iNotify != 0 dispatches "QorCheckHeaderChanged" on the header.
  void SetCheck(int iState, int iNotify = 1) override;
  int GetCheck() const override { return _state; }

private:
  int _state;
};

class QorShapeDesignCheckHeader : public QorCheckHeader {
  QOR_DECLARE_CLASS(QorShapeDesignCheckHeader)
public:
  explicit QorShapeDesignCheckHeader(const QorString& iName);
  ~QorShapeDesignCheckHeader() override;
};

class QorGuiCheckHeader : public QorCheckHeader {
  QOR_DECLARE_CLASS(QorGuiCheckHeader)
public:
  explicit QorGuiCheckHeader(const QorString& iName);
  ~QorGuiCheckHeader() override;
};

// A header offering items by name, one of which is chosen.
class QorFrmRadioHeader : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorFrmRadioHeader)
public:
  explicit QorFrmRadioHeader(const QorString& iName);
  ~QorFrmRadioHeader() override;
  void BeginItem(const QorString& iItem);
  void AddItem(const QorString& iItem);
  void EndItem(const QorString& iItem);
  const std::vector<QorString>& GetItems() const { return _items; }
  void SetCurrentItem(const QorString& iItem) { _current = iItem; }
  const QorString& GetCurrentItem() const { return _current; }

private:
  std::vector<QorString> _items;
  QorString _current;
};

// The mechanical-modeler header: its state flags (40, 41, 2) tell when it is available.
class QorMMUIModelHeader : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorMMUIModelHeader)
public:
  QorMMUIModelHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                     void* iArgument, int iStateFlags);
  ~QorMMUIModelHeader() override;
  QorString GetResourceFile(int iIndex) override;
};

// A header whose availability Update_State recomputes and records.
class QorVaultrixHeader : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorVaultrixHeader)
public:
  QorVaultrixHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                    void* iArgument = nullptr, int iStateFlags = 0);
  ~QorVaultrixHeader() override;
  virtual void Update_State();
  int GetUpdateCount() const { return _updates; }
  // The availability test (available by default).
  void SetAvailabilityTest(std::function<int()> iTest) { _test = std::move(iTest); }

private:
  int _updates = 0;
  std::function<int()> _test;
};

// Refresh of header availability for a part, found on the editor (late type "QorFrmEditor").
#define QorIMMUICmdHeaderManager_OPS(X) X(HRESULT, UpdateHeaders, (QorBaseUnknown* iPart), (iPart), )
QOR_DECLARE_INTERFACE(QorIMMUICmdHeaderManager, QorBaseUnknown, QorIMMUICmdHeaderManager_OPS)
#pragma GCC visibility pop

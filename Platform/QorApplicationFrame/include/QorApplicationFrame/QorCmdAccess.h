#pragma once
// Access trees of workbenches: workbenches, containers (toolbars, icon boxes, menu bars, menus),
// starters (bound to a header by name) and separators. A container's first item is its child, the
// others follow through SetNext. An item owns its child and the items after it: destroying the
// workbench destroys the tree.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorUnicodeString.h"

#include <string>
#include <vector>

class QorCommand;
using ComponentPosition = int;

class QorCmdAccess : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorCmdAccess)
public:
  enum Persistence : int { Transient = 1, Persistent = 2 };
  QorCmdAccess(const QorString& iName, int iPersistence = 1, int iType = 0);
  ~QorCmdAccess() override;

  const QorString& GetName() const { return _name; }
  int GetPersistence() const { return _persistence; }
  // Takes the item over; the former next item is destroyed.
  void SetNext(QorCmdAccess* iNext);
  QorCmdAccess* GetNext() const { return _next; }
  void SetCustomerName(const QorString& iName) { _customer = iName; }
  const QorString& GetCustomerName() const { return _customer; }
  void SetAnchorName(const QorString& iName) { _anchor = iName; }
  const QorString& GetAnchorName() const { return _anchor; }
  void SetTitle(const QorUnicodeString& iTitle, int iFlag = 0) { _title = iTitle; }
  const QorUnicodeString& GetTitle() const { return _title; }

  virtual const char* GetKindName() const { return "Access"; }
  // One line per item of the tree from this one on (its next items included).
  std::string Dump(int iDepth = 0) const;
  virtual std::string GetValueText() const;
  // Detaches the next item without destroying it.
  QorCmdAccess* TakeNext();

protected:
  virtual void DumpChildren(std::string& oText, int iDepth) const {}

private:
  QorString _name;
  int _persistence;
  int _type;
  QorCmdAccess* _next = nullptr;
  QorString _customer, _anchor;
  QorUnicodeString _title;
};

class QorCmdContainer : public QorCmdAccess {
  QOR_DECLARE_CLASS(QorCmdContainer)
public:
  QorCmdContainer(const QorString& iName, int iPersistence = 1);
  ~QorCmdContainer() override;
  // Takes the item over; the former child is destroyed.
  void SetChild(QorCmdAccess* iChild);
  QorCmdAccess* GetChild() const { return _child; }
  void AddView(int iView, ComponentPosition iPosition);
  const std::vector<std::pair<int, int>>& GetViews() const { return _views; }
  const char* GetKindName() const override { return "Container"; }
  std::string GetValueText() const override;
  // The items of the container in order.
  std::vector<QorCmdAccess*> ListItems() const;

protected:
  void DumpChildren(std::string& oText, int iDepth) const override;

private:
  QorCmdAccess* _child = nullptr;
  std::vector<std::pair<int, int>> _views;
};

class QorCmdWorkbench : public QorCmdContainer {
  QOR_DECLARE_CLASS(QorCmdWorkbench)
public:
  QorCmdWorkbench(const QorString& iName, int iPersistence = 1);
  ~QorCmdWorkbench() override;
  void SetPriority(int iPriority) { _priority = iPriority; }
  int GetPriority() const { return _priority; }
  // The menu bar (taken over).
  void SetMenu(QorCmdContainer* iMenu);
  QorCmdContainer* GetMenu() const { return _menu; }
  const char* GetKindName() const override { return "Workbench"; }
  std::string GetValueText() const override;

protected:
  void DumpChildren(std::string& oText, int iDepth) const override;

private:
  int _priority = 0;
  QorCmdContainer* _menu = nullptr;
};

class QorCmdStarter : public QorCmdAccess {
  QOR_DECLARE_CLASS(QorCmdStarter)
public:
  QorCmdStarter(const QorString& iName, int iPersistence = 1);
  ~QorCmdStarter() override;
  void SetCommand(const QorString& iHeader, int iFlag = 0) { _header = iHeader; }
  // The header it starts: the one set, else the header of its own name.
  QorString GetCommand() const { return _header.IsEmpty() ? GetName() : _header; }
  // Starts the header (resolved by name now): the running command, or null.
  QorCommand* Start();
  const char* GetKindName() const override { return "Starter"; }
  std::string GetValueText() const override;

private:
  QorString _header;
};

class QorCmdSeparator : public QorCmdAccess {
  QOR_DECLARE_CLASS(QorCmdSeparator)
public:
  QorCmdSeparator(const QorString& iName, int iPersistence = 1);
  ~QorCmdSeparator() override;
  const char* GetKindName() const override { return "Separator"; }
};

// Fills a container in order: the first item becomes its child, each further one the next of the item
// before. The makers create the item (persistence 1), set what is given (a null text sets nothing), add
// it and answer it.
class QorCmdAccessChain {
public:
  explicit QorCmdAccessChain(QorCmdContainer* iContainer) : _container(iContainer) {}
  QorCmdAccess* Add(QorCmdAccess* iItem);
  // A starter bound to the header (its own name's header when iHeader is null).
  QorCmdStarter* Starter(const char* iName, const char* iHeader = nullptr, const char* iCustomer = nullptr,
                         const char* iAnchor = nullptr);
  QorCmdSeparator* Separator(const char* iName, const char* iAnchor = nullptr);
  QorCmdContainer* Container(const char* iName, const char* iCustomer = nullptr, const char* iAnchor = nullptr);
  QorCmdAccess* GetLast() const { return _last; }

private:
  QorCmdContainer* _container;
  QorCmdAccess* _last = nullptr;
};

// The starter of a tree (first match depth first, menu bar included) of that name, or null.
QorCmdStarter* QorFindStarter(QorCmdAccess* iTree, const char* iName);
#pragma GCC visibility pop

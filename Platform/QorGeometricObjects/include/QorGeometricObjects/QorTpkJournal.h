#pragma once
// Topological journals: what an operation did to cells (and to bodies, curves, surfaces), as an
// ordered list of elements; an element is an item or a nested journal, active or not.
//
// Item types (first list / second list):
//   21 creation      construction objects (may be empty: "made from nothing") / the constructed object
//   23 modification  old objects / new objects
//   24 split         the one old object / its pieces (two or more)
//   25 merge         the old objects / the one object they became
//   26 deletion      deleted objects / (ignored)
//   27 keep          the kept object / the same object
//   22 carries nothing and is skipped by every reader.
// Objects are identities (QorGeometry pointers); an item holds one reference on each object it names.
//
// Searches (FindLasts forward, FindFirsts backward) read active items only, and follow per request:
//   request 0: items 23, 24, 25, 27;
//   request 1: also 21 (a step may change dimension: edge -> face made from it);
//   request 2: also 21, but each step only towards objects of the searched object's dimension.
// Deletion wins over modification. An object the journal never mentions is its own first origin and
// last image. Results: duplicates removed, order of first finding.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeoTypes.h"
#include <iosfwd>
#include <unordered_set>
#include <vector>

enum QorTpkJournalRequest { QorTpkRequestFollow = 0, QorTpkRequestWithCreation = 1, QorTpkRequestSameDimension = 2 };

enum QorTpkJournalType {
  QorTpkCreation = 21,
  QorTpkReserved = 22,
  QorTpkModification = 23,
  QorTpkSplit = 24,
  QorTpkMerge = 25,
  QorTpkDeletion = 26,
  QorTpkKeep = 27
};

// Information number attached to an item (0 lateral / plain, 1 and 2 bottom and top, ...).
class QorTpkJournalInfo {
public:
  explicit QorTpkJournalInfo(int iNumber = 0) : _number(iNumber) {}
  virtual ~QorTpkJournalInfo() = default;
  int GetNumber() const { return _number; }
  void SetNumber(int iNumber) { _number = iNumber; }
  virtual QorTpkJournalInfo* Copy() const { return new QorTpkJournalInfo(_number); }

private:
  int _number;
};

// An element of a journal.
class QorTpkJournal {
public:
  virtual ~QorTpkJournal();
  virtual QorTpkJournalItem* CastToReportItem() { return nullptr; }
  virtual QorTpkJournalList* CastToReportList() { return nullptr; }
  void SetActiveMode(int iActive);
  int GetActiveMode() const { return _active; }
  int IsActive() const { return _active; }

protected:
  QorTpkJournal() = default;
  QorTpkJournal(const QorTpkJournal&) = delete;
  QorTpkJournal& operator=(const QorTpkJournal&) = delete;

private:
  int _active = 1;
};

class QorTpkJournalItem : public QorTpkJournal {
public:
  // Takes one reference on each object; owns iInfo.
  QorTpkJournalItem(int iType, const QorListPtrQorGeometry& iFirst, const QorListPtrQorGeometry& iSecond,
                    QorTpkJournalInfo* iInfo = nullptr);
  ~QorTpkJournalItem() override;
  QorTpkJournalItem* CastToReportItem() override { return this; }

  int GetType() const { return _type; }
  // First and second list whatever the type.
  const QorListPtrQorGeometry& GetFirstObjs() const { return _first; }
  const QorListPtrQorGeometry& GetLastObjs() const { return _second; }
  void GetFirstObjs(QorListPtrQorGeometry& oList) const { oList.Append(_first); }
  void GetLastObjs(QorListPtrQorGeometry& oList) const { oList.Append(_second); }
  // By role (empty lists / null when the type does not match).
  void GetConstructionObjects(QorListPtrQorGeometry& oList) const;
  QorGeometry* GetConstructedObject() const;
  void GetOldObjects(QorListPtrQorGeometry& oList) const;
  void GetNewObjects(QorListPtrQorGeometry& oList) const;
  void GetDeletedObjects(QorListPtrQorGeometry& oList) const;
  QorGeometry* GetKeptObject() const;

  QorTpkJournalInfo* GetAssociatedInfo() const { return _info; }
  // Replaces the information (owned; the former one is deleted).
  void SetAssociatedInfo(QorTpkJournalInfo* iInfo);
  // Removes those objects from both lists; answers the number removed.
  int ForgetObjects(const QorListPtrQorGeometry& iObjects);
  // Empties the construction list of a creation.
  void ForgetConstructionObjects();
  // 1 when both lists are empty.
  int IsEmpty() const { return _first.Size() == 0 && _second.Size() == 0; }
  QorTpkJournalItem* Copy() const;
  void Dump(std::ostream& os) const;

private:
  friend class QorTpkJournalList;
  int Forget(const std::unordered_set<const QorGeometry*>& iObjects);

  int _type;
  QorListPtrQorGeometry _first, _second;
  QorTpkJournalInfo* _info;
};

class QorTpkJournalListIndex;

class QorTpkJournalList : public QorTpkJournal {
public:
  QorTpkJournalList();
  ~QorTpkJournalList() override;
  QorTpkJournalList* CastToReportList() override { return this; }

  // Appends an item. Information: owned by the item (null for none). A deletion's second list is
  // ignored. Answers the item.
  QorTpkJournalItem* Report(int iType, const QorListPtrQorGeometry& iFirst, const QorListPtrQorGeometry& iSecond,
                            QorTpkJournalInfo* iInfo = nullptr);
  QorTpkJournalItem* Report(int iType, QorGeometry* iFirst, QorGeometry* iSecond, QorTpkJournalInfo* iInfo = nullptr);
  // Report(21, origins, [object], info).
  QorTpkJournalItem* ReportCreation(const QorListPtrQorGeometry& iOrigins, QorGeometry* iObject,
                                    QorTpkJournalInfo* iInfo = nullptr);
  QorTpkJournalItem* ReportCreation(const QorListPtrQorGeometry& iOrigins, const QorListPtrQorGeometry& iObjects,
                                    QorTpkJournalInfo* iInfo = nullptr);
  // Report(27, [object], [object]) for each object.
  void ReportKeeping(QorGeometry* iObject);
  void ReportKeeping(const QorListPtrQorGeometry& iObjects);
  // Report(26, objects, []).
  QorTpkJournalItem* ReportDeletion(const QorListPtrQorGeometry& iObjects);

  // Elements in order.
  int GetNumberOfElements() const;
  QorTpkJournal* GetElement(int iPosition) const;
  // Iteration from the start: each call answers the next element, null after the last (the next call
  // then starts again); Reset restarts.
  QorTpkJournal* Next();
  void Reset() { _cursor = 0; }
  // Number of items, nested journals included.
  int GetNumberOfItems() const;

  // Appends a journal as one nested element; the journal takes ownership, its active mode is kept.
  void InsertJournal(QorTpkJournalList* iJournal);
  // Tidy: nested journals replaced by their elements (recursively; items of an inactive journal
  // become inactive), then items left with no object dropped. Order is kept.
  void Tass();
  // Removes the objects from every item (nested journals included); answers the number removed.
  int ForgetObjects(const QorListPtrQorGeometry& iObjects);
  // Appends a copy of every item (flattened: same types, lists, information and active mode).
  void Duplicate(QorTpkJournalList* iTarget) const;
  // Removes every element.
  void Clear();
  // Removes every element after the first iCount (what a step reported and then gave up).
  void KeepFirst(int iCount);

  // Searches (see the header comment). Append to oList; answer the number appended.
  int FindLasts(QorGeometry* iObject, QorListPtrQorGeometry& oList, int iRequest = 0) const;
  int FindFirsts(QorGeometry* iObject, QorListPtrQorGeometry& oList, int iRequest = 0) const;

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  friend class QorTpkJournalListIndex;
  int Forget(const std::unordered_set<const QorGeometry*>& iObjects);
  // Moves every item into oItems (nested journals emptied and deleted); items of an inactive level
  // become inactive.
  void Detach(std::vector<QorTpkJournal*>& oItems, bool iInactive);
  std::vector<QorTpkJournal*> _elements;
  int _cursor = 0;
  mutable QorTpkJournalListIndex* _index = nullptr;
  mutable unsigned long _indexGeneration = 0;
};

// Debug check of a journal against an operation's inputs and result: every face of the result must be
// an input face (input type 0 or 1), a last image (request 1) of an input face, or a constructed
// object; for inputs of type 1 every face must have a last image (request 0) in the result or be
// deleted. Problems are written on the trace "TopCheckJournal".
class QorTopCheckJournal {
public:
  QorTopCheckJournal(QorTpkJournalList* iJournal, QorBody* iResult);
  ~QorTopCheckJournal();
  void AddInputBody(QorBody* iBody, int iType);
  // The number of problems found.
  int Check();

private:
  QorTpkJournalList* _journal;
  QorBody* _result;
  std::vector<std::pair<QorBody*, int>> _inputs;
};
#pragma GCC visibility pop

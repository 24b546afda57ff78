#pragma once
// A path of representations from the top (position 1) to the leaf, with a walk cursor as the editor's
// object paths: InitToLeafElement then NextFatherElement gives the leaf, and so on up to the top. The path
// holds one reference on each representation. Released by its owner (Release).
#pragma GCC visibility push(default)
#include "QorVisualization/QorRep.h"

class QorRepPath : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRepPath)
public:
  QorRepPath();
  ~QorRepPath() override;

  // Appends a representation as the new leaf (null is ignored).
  void AddRep(QorRep* iRep);
  // Puts a representation above the top.
  void AddFatherRep(QorRep* iRep);
  int GetSize() const { return int(_reps.size()); }
  QorRep* GetRep(int iPosition) const;
  QorRep* GetLeaf() const { return _reps.empty() ? nullptr : _reps.back(); }
  QorRep* GetTop() const { return _reps.empty() ? nullptr : _reps.front(); }

  // Walk: the cursor runs over 1..size; outside that range CurrentElement is null.
  void InitToLeafElement() { _cursor = int(_reps.size()) + 1; }
  void InitToTopElement() { _cursor = 0; }
  QorRep* NextFatherElement();
  QorRep* NextChildElement();
  QorRep* CurrentElement() const { return GetRep(_cursor); }

private:
  std::vector<QorRep*> _reps;
  int _cursor = 0;
};
#pragma GCC visibility pop

// Paths of representations.
#include "QorVisualization/QorRepPath.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Holds an ordered path of representations, fathers first, with a cursor that steps along it. Each
// entry is referenced when added and released with the path.
QOR_IMPLEMENT_CLASS(QorRepPath, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")

QorRepPath::QorRepPath() {}

QorRepPath::~QorRepPath()
{
  for (QorRep* r : _reps) r->Release();
}

void QorRepPath::AddRep(QorRep* iRep)
{
  if (!iRep) return;
  iRep->AddRef();
  _reps.push_back(iRep);
}

void QorRepPath::AddFatherRep(QorRep* iRep)
{
  if (!iRep) return;
  iRep->AddRef();
  _reps.insert(_reps.begin(), iRep);
  // The insertion moved every entry up by one, so the cursor follows.
  ++_cursor;
}

QorRep* QorRepPath::GetRep(int iPosition) const
{
  if (iPosition < 1 || iPosition > int(_reps.size())) return nullptr;
  return _reps[std::size_t(iPosition - 1)];
}

QorRep* QorRepPath::NextFatherElement()
{
  if (_cursor > 0) --_cursor;
  return GetRep(_cursor);
}

QorRep* QorRepPath::NextChildElement()
{
  // May stop one past the end, where GetRep returns null.
  if (_cursor <= int(_reps.size())) ++_cursor;
  return GetRep(_cursor);
}

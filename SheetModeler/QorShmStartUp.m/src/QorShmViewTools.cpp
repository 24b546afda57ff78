// View map, procedural attributes and relay.
#include "QorShmViewTools.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"

using Keys = QorShmPrivateStringDefs;

// Only the folded and flat views have a component attribute. Any other view raises, so a map that
// exists has a usable name.
QorShmViewMap::QorShmViewMap(QorShmViewKind iView) : _view(iView), _compAttrName(Keys::strNone)
{
  if (iView == QorShmViewFolded)
    _compAttrName = Keys::strCompFD;
  else if (iView == QorShmViewFlat)
    _compAttrName = Keys::strCompFP;
  else
    QOR_SHM_RAISE();
}

QorShmViewMap::~QorShmViewMap() = default;

QorShmViewKind QorShmViewMap::GetDualView() const
{
  if (_view == QorShmViewFolded) return QorShmViewFlat;
  if (_view == QorShmViewFlat) return QorShmViewFolded;
  QOR_SHM_RAISE();
}

// Input and output names are appended in step, so entry i of one list pairs with entry i of the
// other. Kind 0 gets five pairs, kind 1 four (no FD pair, as its folded view uses ResultIN and
// ResultOUT) and kind 2 only the first.
QorShmProcAttr::QorShmProcAttr(QorISpecObject_var iFeature, QorShmFeatKind iKind) : _feature(iFeature), _kind(iKind)
{
  _inNames.Append(Keys::ResultIN);
  _outNames.Append(Keys::ResultOUT);
  if (iKind == 2) return;
  if (iKind == 0) {
    _inNames.Append(Keys::strShmRI_FD);
    _outNames.Append(Keys::strShmRO_FD);
  }
  _inNames.Append(Keys::strShmRI_FP);
  _outNames.Append(Keys::strShmRO_FP);
  _inNames.Append(Keys::strShmRI_UMFD);
  _outNames.Append(Keys::strShmRO_UMFD);
  _inNames.Append(Keys::strShmRI_UMFP);
  _outNames.Append(Keys::strShmRO_UMFP);
}

QorShmProcAttr::~QorShmProcAttr() = default;

void QorShmProcAttr::List(const QorListVal<QorUnicodeString>& iNames, QorListValQorISpecAttribute_var& oList)
{
  oList.RemoveAll();
  for (int i = 1; i <= iNames.Size(); ++i) {
    // Each listed attribute must exist: the first missing one raises, and oList then holds those
    // found before it.
    QorISpecAttribute_var a = QorShmAttr(_feature, iNames[i]);
    if (!a) QOR_SHM_RAISE();
    oList.Append(a);
  }
}

void QorShmProcAttr::ListINAttributes(QorListValQorISpecAttribute_var& oList) { List(_inNames, oList); }
void QorShmProcAttr::ListOUTAttributes(QorListValQorISpecAttribute_var& oList) { List(_outNames, oList); }

QorUnicodeString QorShmProcAttr::GetINAttrName(QorShmViewKind iView) const
{
  // Kind 2 has no name per view, although its lists hold ResultIN and ResultOUT.
  if (_kind == 2) return Keys::strNone;
  switch (iView) {
    // Folded is the one view whose name depends on the kind: kind 1 reads ResultIN, kind 0
    // strShmRI_FD.
    case QorShmViewFolded: return _kind == 1 ? Keys::ResultIN : Keys::strShmRI_FD;
    case QorShmViewFlat: return Keys::strShmRI_FP;
    case QorShmViewUnmergedFolded: return Keys::strShmRI_UMFD;
    case QorShmViewUnmergedFlat: return Keys::strShmRI_UMFP;
    default: return Keys::strNone;
  }
}

QorUnicodeString QorShmProcAttr::GetOUTAttrName(QorShmViewKind iView) const
{
  if (_kind == 2) return Keys::strNone;
  switch (iView) {
    case QorShmViewFolded: return _kind == 1 ? Keys::ResultOUT : Keys::strShmRO_FD;
    case QorShmViewFlat: return Keys::strShmRO_FP;
    case QorShmViewUnmergedFolded: return Keys::strShmRO_UMFD;
    case QorShmViewUnmergedFlat: return Keys::strShmRO_UMFP;
    default: return Keys::strNone;
  }
}

QorShmRelay::QorShmRelay(QorISpecObject_var& iRelay) : _relay(iRelay)
{
  // SetFeature uses _relay without testing it and relies on this check.
  if (!_relay || !_relay->IsSubTypeOf(Keys::strShmRelay)) QOR_SHM_RAISE();
}

QorShmRelay::~QorShmRelay() = default;

HRESULT QorShmRelay::SetFeature(const QorIShmAutoFeature_var& iAutoFeature)
{
  QorShmTraceNote(" -> <- QorShmRelay::SetFeature");
  if (!iAutoFeature) QOR_SHM_RAISE();
  QorISpecAttribute_var base = QorShmAttr(_relay, Keys::strBase);
  if (!base) base = QorISpecAttribute_var(_relay->AddAttribute(Keys::strBase, 23, 1), QorAdopt);
  if (!base) QOR_SHM_RAISE();
  // The first feature set stays: with a base already holding A, a call with B leaves A and still
  // returns S_OK.
  if (!base->IsValuated()) base->SetSpecObject(iAutoFeature, 0, 0, 0);
  return S_OK;
}

// The translation handle: a marker and a text dragged along a line, reporting drags and edit requests
// to its parent command, and the snapping of the dragged distance.
#include "SheetDesignUI/QorSheTools.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorManipulator.h"
#include "QorVisualization/QorViewer.h"

#include <cmath>

// Shows a point with a text, lets it be moved along a line and tells the parent command about it.
// Three vectors carry the state: _r is where the distance is zero, _p is the present point and _d
// the direction, so the distance is (_p - _r) times _d. SetLocationPoint and SetLineDirection give
// the line, and GetDistance then reads and snaps the distance. A change of place ends in Refresh,
// which drops the display and builds it again.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSheTranslator, QorCommand, QorKindClass, "QorNull", "SheetDesignUI")

QorSheTranslator::QorSheTranslator(QorCommand* iParent)
    : QorCommand(), _modif(new QorSheModifNotification), _edit(new QorSheEditNotification), _parent(iParent)
{
  // The viewer may be null and is not counted here, so its uses are tested and the destructor does
  // not release it.
  _viewer = GetCurrent3DViewer();
}

QorSheTranslator::~QorSheTranslator()
{
  // The display goes first, while the handle it is attached to still exists; the callbacks are
  // then removed before the handle is released.
  CleanArrows();
  if (_manipulator) {
    if (_manipulateCB) RemoveAnalyseNotificationCB(_manipulateCB);
    if (_editCB) RemoveAnalyseNotificationCB(_editCB);
    if (_contextCB) RemoveAnalyseNotificationCB(_contextCB);
    _manipulator->Release();
  }
  _modif->Release();
  _edit->Release();
}

QorViewer* QorSheTranslator::GetCurrent3DViewer() { return QorViewer::GetCurrentViewer(); }

void QorSheTranslator::CreateManipulator()
{
  // The setters call this freely, as the handle is made once. The last argument of a callback
  // tells TranslationNotif what happened: 1 is a drag, 2 an edit or a context request.
  if (_manipulator) return;
  _manipulator = new Qor3DManipulator(this, "Translator", nullptr, 1, 0);
  _manipulateCB = AddAnalyseNotificationCB(_manipulator, _manipulator->GetManipulateNotification(),
                                           &QorSheTranslator::TranslationNotif, reinterpret_cast<void*>(1));
  _editCB = AddAnalyseNotificationCB(_manipulator, _manipulator->GetEditNotification(),
                                     &QorSheTranslator::TranslationNotif, reinterpret_cast<void*>(2));
  _contextCB = AddAnalyseNotificationCB(_manipulator, _manipulator->GetContextNotification(),
                                        &QorSheTranslator::TranslationNotif, reinterpret_cast<void*>(2));
}

void QorSheTranslator::SetLocationPoint(const QorMathPoint& iPoint)
{
  // Start and present point become the same, so the distance is zero again after this call.
  _r[0] = _p[0] = iPoint.GetX();
  _r[1] = _p[1] = iPoint.GetY();
  _r[2] = _p[2] = iPoint.GetZ();
  CreateManipulator();
  _manipulator->SetPosition(QorMathAxis(iPoint, QorMathDirection(1., 0., 0.), QorMathDirection(0., 1., 0.),
                                        QorMathDirection(0., 0., 1.)));
  Refresh();
}

void QorSheTranslator::SetLineDirection(const QorMathDirection& iDirection)
{
  _d[0] = iDirection.GetX();
  _d[1] = iDirection.GetY();
  _d[2] = iDirection.GetZ();
  CreateManipulator();
  _manipulator->SetTranslationDirection(iDirection);
  Refresh();
}

void QorSheTranslator::AssociateText(const QorUnicodeString& iText) { _text = iText.ToUtf8(); }

QorMathAxis QorSheTranslator::GetPosition() const { return _manipulator ? _manipulator->GetPosition() : QorMathAxis(); }

void QorSheTranslator::SetPosition(const QorMathAxis& iPosition)
{
  CreateManipulator();
  _manipulator->SetPosition(iPosition);
  const QorMathPoint& o = iPosition.GetOrigin();
  // The start point _r stays, so the move shows up as a distance.
  _p[0] = o.GetX();
  _p[1] = o.GetY();
  _p[2] = o.GetZ();
  Refresh();
}

double QorSheTranslator::Snap(double iDistance, double iStep, double iMin)
{
  // With step 5, 12.4 gives 5 * round(2.48) = 10. With step 5 and minimum 2, 1.2 rounds to 0,
  // which is too small, so it becomes 5, and -1.2 becomes -5. Step 0 skips the rounding, and a
  // distance of exactly 0 below the minimum goes to the positive side.
  const double e = iStep != 0. ? iStep * std::round(iDistance / iStep) : iDistance;
  if (std::fabs(e) >= iMin) return e;
  const double away = std::fmax(std::fabs(iStep), iMin);
  return iDistance < 0. ? -away : away;
}

double QorSheTranslator::GetDistance()
{
  // Reading can move the marker: from start (0,0,0) along x, a point at (12.4,3,0) measures 12.4,
  // and with step 5 it is put at (10,0,0), back on the line.
  const double d = (_p[0] - _r[0]) * _d[0] + (_p[1] - _r[1]) * _d[1] + (_p[2] - _r[2]) * _d[2];
  const double result = Snap(d, _step, _min);
  if (result != d) PlaceAt(result);
  return result;
}

void QorSheTranslator::PlaceAt(double iDistance)
{
  for (int i = 0; i < 3; ++i) _p[i] = _r[i] + iDistance * _d[i];
  if (_manipulator) {
    // The handle keeps its axes, and just the origin is replaced.
    QorMathAxis position = _manipulator->GetPosition();
    position.SetOrigin(QorMathPoint(_p[0], _p[1], _p[2]));
    _manipulator->SetPosition(position);
  }
  Refresh();
}

void QorSheTranslator::SetDistance(double iDistance)
{
  // This distance is added to the present point: from 10, SetDistance(5) leads to 15, whereas
  // SetAbsDistance(5) leads to 5.
  for (int i = 0; i < 3; ++i) _p[i] += iDistance * _d[i];
  if (_manipulator) {
    QorMathAxis position = _manipulator->GetPosition();
    position.SetOrigin(QorMathPoint(_p[0], _p[1], _p[2]));
    _manipulator->SetPosition(position);
  }
  Refresh();
}

void QorSheTranslator::SetAbsDistance(double iDistance) { PlaceAt(iDistance); }

void QorSheTranslator::TranslationNotif(QorCommand*, QorNotification*, void* iData)
{
  const auto which = reinterpret_cast<intptr_t>(iData);
  // The message carries no distance and _p is not touched here; SetPosition is what brings a
  // handle's place into _p.
  if (!_parent) return;
  if (which == 1)
    SendNotification(_parent, _modif);
  else if (which == 2)
    SendNotification(_parent, _edit);
}

// The former display leaves the viewer and the handle; it is destroyed even without viewer so that
// no refresh leaks it.
void QorSheTranslator::CleanArrows()
{
  if (_rep) {
    if (_manipulator) _manipulator->DetachFrom(_rep);
    if (_viewer) _viewer->RemoveRep(_rep);
  }
  if (_viewer && _manipulator) _viewer->Draw();
  if (_rep) {
    _rep->Destroy();
    _rep = nullptr;
  }
}

void QorSheTranslator::Refresh()
{
  CleanArrows();
  // The old display is already gone at this point, so any value of _visu but 1 hides the marker.
  if (_visu != 1) return;
  QorGraphicAttributeSet attributes;
  attributes.SetColor(246);
  attributes.SetOpacity(255);
  const float at[3] = {float(_p[0]), float(_p[1]), float(_p[2])};
  auto* rep = new Qor3DCustomRep(new Qor3DMarkerGP(at, 1, 3), attributes);
  rep->AddGP(new Qor3DAnnotationTextGP(at, _text.c_str(), 8, 0, 0), attributes);
  _rep = rep;
  if (_manipulator) _manipulator->AttachTo(_rep);
  if (_viewer) {
    _viewer->AddRep(_rep);
    _viewer->Draw();
  }
}

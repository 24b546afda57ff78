// The area's contextual menu items and its select/move with X, Y and Z arrows and a point handle in its XY plane.
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorILayoutArea.h"
#include "Plantpick/QorArrSnapHandle.h"
#include "Plantuiitf/QorIArrEdit.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorIRouProduct.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIVisu.h"

// Extends the layout area with a chain of contextual commands and with interactive moving by
// handles. For a move, Init creates the handles, BeginMove records the starting frames, Move
// previews a displacement on the representation, and EndMove writes the position to the product.
// BeginMove must come before Move and EndMove, which reuse the frames it stored. End releases the
// handles and can be repeated.
class QorELayoutAreaContextualMenu : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorELayoutAreaContextualMenu)
public:
  // Inclusion, attach view, [detach view when the area has views], recentre axis.
  int AppendMenuItems(QorCmdAccess* iAccess)
  {
    QorILayoutArea_var area(GetImpl());
    if (!iAccess) return 0;
    auto* inclusion = new QorCmdStarter("InclusionHdr", 2);
    iAccess->SetNext(inclusion);
    auto* attach = new QorCmdStarter("AttachViewHdr", 2);
    inclusion->SetNext(attach);
    // Tracks the tail of the chain. Without views the recentre starter follows attach; with one or
    // more views it follows detach. A null area counts as having no views.
    QorCmdAccess* last = attach;
    QorListValQorIView_var views;
    if (area) area->ListViews(views);
    if (views.Size() >= 1) {
      auto* detach = new QorCmdStarter("DetachViewHdr", 2);
      attach->SetNext(detach);
      last = detach;
    }
    last->SetNext(new QorCmdStarter("RecenterAxisHdr", 2));
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorELayoutAreaContextualMenu, QorBaseUnknown, QorKindDataExtension, "LayoutArea", "QorPlantArrangementUI")
QOR_TIE_PLAIN(QorIArrContextualMenu, QorELayoutAreaContextualMenu)

class QorELayoutAreaSelectMove : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorELayoutAreaSelectMove)
public:
  ~QorELayoutAreaSelectMove() override { End(); }

  int Init(QorBaseUnknown* iOwner)
  {
    // Runs before _visu is replaced, because End uses the old one to reset the pick mode and drops
    // handles left from an earlier Init.
    End();
    _object = QorIProduct_var(GetImpl());
    _visu = QorI3DGeoVisu_var(GetImpl());
    // Captured once per Init; a later change of the current axis has no effect on this object
    // until Init runs again.
    _axis = QorArrUIServices::GetCurrentAxis();
    QorMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    if (_axis) {
      QorMathTransformation t;
      int context = 0;
      if (SUCCEEDED(_axis->GetPosition(t, _axis, context, 1))) {
        double c[12];
        t.GetCoef(c);
        // The first nine coefficients are taken in threes as the X, Y and Z directions; the last
        // three are not read. Without an axis, or if the call fails, the unit vectors above
        // remain.
        x = QorMathVector(c[0], c[1], c[2]);
        y = QorMathVector(c[3], c[4], c[5]);
        z = QorMathVector(c[6], c[7], c[8]);
      }
    }
    _directions[0] = QorMathDirection(x);
    _directions[1] = QorMathDirection(y);
    _directions[2] = QorMathDirection(z);
    QorI3DCustomHandleManager_var owner(iOwner);
    const char* names[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
      _arrows[i] = new QorArrSnapArrowHandle(nullptr);
      _arrows[i]->AddElement(_object, _directions[i], _directions[2], names[i]);
      _arrowManagers[i] = new QorArrSnapHandleManager(_arrows[i], _object, iOwner);
      // If iOwner does not provide the handle manager interface, the handles are still created but
      // not added to it.
      if (owner) owner->AddHandleManager(_arrowManagers[i]);
    }
    _point = new QorArrSnapPointHandle(nullptr);
    _point->AddElement(_object, QorMathPlane(QorMathPoint(0, 0, 0), x, y));
    _pointManager = new QorArrSnapHandleManager(_point, _object, iOwner);
    if (owner) owner->AddHandleManager(_pointManager);
    if (QorRep* rep = _visu ? _visu->GetRep() : nullptr) rep->SetPickMode(1);
    return 0;
  }
  int End()
  {
    // Remembers whether Init had made handles, so the pick mode is reset only then and a second
    // End, such as the one from the destructor, changes nothing.
    bool had = _pointManager || _point;
    for (int i = 0; i < 3; ++i) {
      // The manager was built on the arrow, so it is released first. Clearing the pointers
      // afterwards lets RefreshHandles skip them.
      if (_arrowManagers[i]) _arrowManagers[i]->Release();
      if (_arrows[i]) _arrows[i]->RequestDelayedDestruction();
      _arrowManagers[i] = nullptr;
      _arrows[i] = nullptr;
    }
    if (_pointManager) _pointManager->Release();
    if (_point) _point->RequestDelayedDestruction();
    _pointManager = nullptr;
    _point = nullptr;
    if (had)
      if (QorRep* rep = _visu ? _visu->GetRep() : nullptr) rep->SetPickMode(0);
    return 0;
  }
  // iMove is the whole displacement since BeginMove, not a step: with a start at x = 50, moves of
  // 100 and then 120 give 170, not 270. Only the displayed matrix changes here; the product keeps
  // its position until EndMove.
  int Move(const QorMathTransformation& iMove)
  {
    _moved = iMove * _start;
    // _moved is relative to the axis, while p is relative to the father: axis frame to absolute,
    // then absolute to father. With pure translations in x, start 50, move 100, axis at 1000 and
    // father at 400 give _moved = 150 and p = 150 + 1000 - 400 = 750.
    const QorMathTransformation p = _fatherInverse * (_axisPosition * (iMove * _start));
    if (QorRep* rep = _visu ? _visu->GiveRep() : nullptr)
      if (auto* bag = dynamic_cast<Qor3DBagRep*>(rep)) bag->SetMatrix(QorArrUIServices::ConvertTransfTo4x4(p));
    RefreshHandles(0);
    return 0;
  }
  int BeginMove(const QorMathTransformation& iMove)
  {
    _axisPosition = QorMathTransformation();
    if (_axis) _axis->GetAbsPosition(_axisPosition);
    _father = QorIProduct_var(_object ? _object->GetFatherProduct() : nullptr, QorAdopt);
    QorIMovable_var father(static_cast<QorBaseUnknown*>(_father));
    // Stays the identity when there is no movable father, so p is then an absolute position.
    _fatherPosition = QorMathTransformation();
    if (father) father->GetAbsPosition(_fatherPosition);
    _fatherInverse = _fatherPosition.Inverse();
    // Set for the duration of the move and put back to 0 by EndMove, so each BeginMove needs a
    // matching EndMove.
    if (QorRep* rep = QorArrVisuServices::GetAssemblyBaseRep(_object)) rep->SetShowMode(1, 0);
    QorIMovable_var movable(static_cast<QorBaseUnknown*>(_object));
    int context = 0;
    _start = QorMathTransformation();
    // Read in the same axis whose absolute position was stored above; Move relies on that when it
    // multiplies the two.
    if (movable) movable->GetPosition(_start, _axis, context, 1);
    return Move(iMove);
  }
  int EndMove(const QorMathTransformation& iMove)
  {
    if (QorRep* rep = QorArrVisuServices::GetAssemblyBaseRep(_object)) rep->SetShowMode(0, 0);
    _moved = iMove * _start;
    // Computed again from iMove, so the final position does not depend on the last preview.
    const QorMathTransformation p = _fatherInverse * (_axisPosition * (iMove * _start));
    QorIRouProduct_var product(static_cast<QorBaseUnknown*>(_object));
    if (product) product->SetPosition(QorIMovable_var(static_cast<QorBaseUnknown*>(_father)), p);
    // Comes after SetPosition and before the handles are refreshed, so that they are rebuilt from
    // the updated object.
    QorArrUIServices::UpdateObject(_object, 1);
    RefreshHandles(1);
    return 0;
  }
  // With 0 the handles follow _moved during a drag; otherwise they refresh their own axis,
  // representation and snap points after the position was written.
  void RefreshHandles(int iFlag)
  {
    QorArrSnapHandle* handles[4] = {_arrows[0], _arrows[1], _arrows[2], _point};
    for (QorArrSnapHandle* h : handles) {
      if (!h) continue;
      if (iFlag) {
        h->RefreshLocalAxis();
        h->ModifyRep();
        h->UpdateSnapRefPoints();
      } else {
        h->SetPosition(_moved);
        h->ModifyRep();
      }
    }
  }

private:
  QorArrSnapHandleManager* _arrowManagers[3] = {nullptr, nullptr, nullptr};
  QorArrSnapArrowHandle* _arrows[3] = {nullptr, nullptr, nullptr};
  QorArrSnapHandleManager* _pointManager = nullptr;
  QorArrSnapPointHandle* _point = nullptr;
  QorIProduct_var _object, _father;
  QorI3DGeoVisu_var _visu;
  QorIMovable_var _axis;
  // All but _moved are fixed by BeginMove and stay constant during the drag; _moved is recomputed
  // by Move and EndMove.
  QorMathTransformation _axisPosition, _moved, _start, _fatherPosition, _fatherInverse;
  QorMathDirection _directions[3];
};
QOR_IMPLEMENT_CLASS(QorELayoutAreaSelectMove, QorBaseUnknown, QorKindDataExtension, "LayoutArea", "QorPlantArrangementUI")
QOR_TIE(QorIArrSelectMove3D, QorELayoutAreaSelectMove)

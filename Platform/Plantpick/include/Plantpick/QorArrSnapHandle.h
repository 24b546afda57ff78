#pragma once
// Snap handles of arrangement objects. A handle is a representation in a bag placed by the handle's position,
// made draggable by a manipulator ("edgeManipulator" for the box handles) inside a visualisation handle; its
// snapper keeps the reference points by which a dragged object snaps (recorded only: a headless session applies
// no snapping).
//
// The drag belongs to the handle's manager (QorArrSnapHandleManager), which follows the manipulator:
//   - a handle bound to a corner or an edge of a box data moves that corner (its two sides) or that edge (its
//     side) of the box by the drag, refreshes the box's panel and the handles of the same box at every step,
//     and writes the box into its element (SendDataToModel with an update) when the drag ends;
//   - any other handle moves its object through the object's select-and-move (QorIArrSelectMove3D:
//     BeginMove, Move, EndMove with the translation since the start).
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorCommand.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorVisualization/QorManipulator.h"

#include <vector>

class Qor3DBagRep;
class Qor3DVisuHandle;
class QorArrBoundingBoxData;
class QorRep;

// The snapper of a manipulator: the reference points of the dragged object.
class QorArrSnapper {
public:
  void AddReferencePoint(const QorMathPoint& iPoint) { _points.push_back(iPoint); }
  // Replaces the point of that index (0-based); false when there is none.
  bool ReplaceReferencePoint(int iIndex, const QorMathPoint& iPoint);
  const std::vector<QorMathPoint>& GetReferencePoints() const { return _points; }

private:
  std::vector<QorMathPoint> _points;
};

class QorArrSnapManipulator;

class QorArrSnapHandle : public QorCommand {
  QOR_DECLARE_CLASS(QorArrSnapHandle)
public:
  explicit QorArrSnapHandle(QorCommand* iFather = nullptr);
  ~QorArrSnapHandle() override;

  virtual int BeginMove(const QorMathTransformation& iMove);
  virtual int Move(const QorMathTransformation& iMove);
  virtual int EndMove(const QorMathTransformation& iMove);
  // Places the representation; answers what the derived handle says (0 by default).
  virtual int ModifyRep();

  void SetPosition(const QorMathTransformation& iPosition) { _position = iPosition; }
  const QorMathTransformation& GetPosition() const { return _position; }
  // The handle's frame put back at its object's current position (its representation follows at ModifyRep).
  void RefreshLocalAxis();
  // The snap reference points recomputed at the next ModifyRep.
  void UpdateSnapRefPoints();
  int SnapPointsNeedUpdating() const { return _snapUpdate; }
  int SnapRefPointsRefreshed();
  void RequestUpdateForSnapPoints() { _snapUpdate = 1; }
  void GetColor(int& oRed, int& oGreen, int& oBlue) const;

  Qor3DBagRep* GetBagRep() const { return _bag; }
  QorManipulator* GetManipulator() const;
  Qor3DVisuHandle* GetVisuHandle() const { return _visuHandle; }
  QorBaseUnknown* GetObject() const { return _object; }
  // The box element the handle stands for (null, or a corner 0-3 or a box edge).
  QorArrBoundingBoxData* GetBox() const { return _box; }
  int IsCorner() const { return _corner; }
  int GetBoxNumber() const { return _number; }
  // The live handles bound to a box, in creation order.
  static std::vector<QorArrSnapHandle*> HandlesOf(const QorArrBoundingBoxData* iBox);

protected:
  // The representation shown in the bag and the manipulator that drags it (style 1: along a direction,
  // style 2: in a plane), named iName, inside a visualisation handle "edgeHandle".
  void SetHandleRep(QorRep* iRep, int iStyle, const char* iName);
  void BindBox(QorArrBoundingBoxData* iBox, int iCorner, int iNumber);
  void SetObject(QorBaseUnknown* iObject);

  QorMathTransformation _position;
  QorArrSnapper* _snapper = nullptr;  // the manipulator's, taken at the first SetSnapRefPoint

private:
  Qor3DBagRep* _bag = nullptr;
  QorArrSnapManipulator* _manipulator = nullptr;
  Qor3DVisuHandle* _visuHandle = nullptr;
  QorBaseUnknown* _object = nullptr;  // held
  QorArrBoundingBoxData* _box = nullptr;
  int _corner = 0, _number = -1;
  int _snapUpdate = 1;
};

// An arrow along a direction of an object (X, Y or Z of the current axis), dragged along it.
class QorArrSnapArrowHandle : public QorArrSnapHandle {
  QOR_DECLARE_CLASS(QorArrSnapArrowHandle)
public:
  explicit QorArrSnapArrowHandle(QorCommand* iFather = nullptr);
  ~QorArrSnapArrowHandle() override;
  void AddElement(QorBaseUnknown* iProduct, const QorMathDirection& iDirection, const QorMathDirection& iSecond,
                  const char* iName);
  int ModifyRep() override;
  const QorMathDirection& GetDirection() const { return _direction; }

private:
  QorMathDirection _direction, _second;
};

// A point of an object dragged in a plane.
class QorArrSnapPointHandle : public QorArrSnapHandle {
  QOR_DECLARE_CLASS(QorArrSnapPointHandle)
public:
  explicit QorArrSnapPointHandle(QorCommand* iFather = nullptr);
  ~QorArrSnapPointHandle() override;
  void AddElement(QorBaseUnknown* iProduct, const QorMathPlane& iPlane);
  int ModifyRep() override;
  const QorMathPlane& GetPlane() const { return _plane; }

private:
  QorMathPlane _plane;
};

// Follows the drags of one handle's manipulator for the object it belongs to (see above) and stands, for the
// select-and-move owner, for the handle.
class QorArrSnapHandleManager : public QorCommand {
  QOR_DECLARE_CLASS(QorArrSnapHandleManager)
public:
  QorArrSnapHandleManager(QorArrSnapHandle* iHandle, QorBaseUnknown* iObject, QorBaseUnknown* iOwner);
  ~QorArrSnapHandleManager() override;
  QorArrSnapHandle* GetHandle() const { return _handle; }

private:
  void OnBegin(QorCommand*, QorNotification*, void*);
  void OnStep(QorCommand*, QorNotification*, void*);
  void OnEnd(QorCommand*, QorNotification*, void*);
  QorMathVector Delta() const;
  void Resize(const QorMathVector& iDelta);
  QorArrSnapHandle* _handle;  // held
  QorBaseUnknown* _object;    // not held: the object ends its managers
  QorManipulator* _manipulator = nullptr;
  QorMathPoint _start;
  QorMathTransformation _boxPosition;
  double _boxExtents[6] = {0, 0, 0, 0, 0, 0};
  bool _moving = false;
};

// The manipulator of snap handles: a 3D manipulator with its snapper.
class QorArrSnapManipulator : public Qor3DManipulator {
  QOR_DECLARE_CLASS(QorArrSnapManipulator)
public:
  QorArrSnapManipulator(const QorString& iName, QorRep* iRep, int iStyle, int iArg1, int iArg2);
  ~QorArrSnapManipulator() override;
  QorArrSnapper* GetSnapper() { return &_snapper; }

private:
  QorArrSnapper _snapper;
};
#pragma GCC visibility pop

#pragma once
// Editing a rectangle contour: its snap handles, its edit command and its extensions.
//   QorArrSnapRectCornerHandle: a point handle on corner 0-3 of the rectangle data, dragged in the current
//     product's plane; QorArrSnapRectangleHandle: a line handle on a side, bound with 0-3 and standing for box
//     edge 1-4. Both are "edgeManipulator" handles whose snap reference points are their corner or edge ends.
//   QorArrRectangleEditCmd: the rectangle panel ("QorRouRectangleDlg") on the arrangement edit command; the
//     rectangle's arrangement edit does the work.
//   QorEArrRectangleEdit (QorIEdit), QorEArrRectangleArrEdit (QorIArrEdit, four edge planes),
//   QorEArrRectangleSelectMove (QorIArrSelectMove3D, eight handles) on "RoutableRectangle".
#include "Plantpick/QorArrEditCmd.h"
#include "Plantpick/QorArrSnapHandle.h"
#include "QorArrRectangleData.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QOR_VISIBLE_FOR_TESTS QorArrSnapRectCornerHandle : public QorArrSnapHandle {
  QOR_DECLARE_CLASS(QorArrSnapRectCornerHandle)
public:
  explicit QorArrSnapRectCornerHandle(QorCommand* iFather = nullptr);
  ~QorArrSnapRectCornerHandle() override;
  int BeginMove(const QorMathTransformation& iMove) override;
  int Move(const QorMathTransformation& iMove) override;
  int EndMove(const QorMathTransformation& iMove) override;
  int ModifyRep() override;
  void AddElement(int iNumber, QorArrRectangleData* iData);
  void SetSnapRefPoint();
  int GetPointNumber() const { return _pointNumber; }

private:
  QorArrRectangleData* _pRect = nullptr;
  int _pointNumber = -1;
  QorRep* _rep = nullptr;
};

class QOR_VISIBLE_FOR_TESTS QorArrSnapRectangleHandle : public QorArrSnapHandle {
  QOR_DECLARE_CLASS(QorArrSnapRectangleHandle)
public:
  explicit QorArrSnapRectangleHandle(QorCommand* iFather = nullptr);
  ~QorArrSnapRectangleHandle() override;
  int BeginMove(const QorMathTransformation& iMove) override;
  int Move(const QorMathTransformation& iMove) override;
  int EndMove(const QorMathTransformation& iMove) override;
  int ModifyRep() override;
  void AddElement(int iNumber, QorArrRectangleData* iData);
  void SetSnapRefPoint();
  int GetEdgeNumber() const { return _edgeNumber; }

private:
  QorArrRectangleData* _pRect = nullptr;
  int _edgeNumber = 0;
  QorRep* _rep = nullptr;
};

class QOR_VISIBLE_FOR_TESTS QorArrRectangleEditCmd : public QorArrEditCmd {
  QOR_DECLARE_CLASS(QorArrRectangleEditCmd)
public:
  QorArrRectangleEditCmd();
  explicit QorArrRectangleEditCmd(const QorISpecObject_var& iObject);
  ~QorArrRectangleEditCmd() override;
  QorDialog* CreatePanel() override;
  void BuildPanel() override;
  void Clean() override;
  bool Modify() override;
  QorArrRectanglePanel* GetRectanglePanel() const { return _rectPanel; }

private:
  QorArrRectanglePanel* _rectPanel = nullptr;
  QorIArrEdit_var _edit;
  QorISpecObject_var _object;
};

#pragma once
// The working data of a rectangle contour being edited and the rectangle panel.
//   QorArrRectangleData: the rectangle's position (its corner frame relative to the current axis) and its
//     lengths as a flat box (Xmin = Ymin = 0 and Zmin = Zmax = 0 after loading and after every SetDimension,
//     so Xmax and Ymax are the lengths); shown as the outline of its four sides. SendDataToModel writes it
//     into the rectangle: lengths of 0.01 or less are refused ("ZeroLengthError") and the data goes back to
//     the rectangle.
//   QorArrRectanglePanel: name, position (X, Y, Z, rotation about Z) and lengths (metres and radians in its
//     unit editors), filled from the rectangle or from the working data.
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "Kernbase/QorDictionary.h"
#include "Plantpick/QorArrBoundingBoxData.h"
#include "QorIRouRectangle.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"

class QorArrRectanglePanel;
class QorRweUnitFrame;

class QOR_VISIBLE_FOR_TESTS QorArrRectangleData : public QorArrBoundingBoxData {
  QOR_DECLARE_CLASS(QorArrRectangleData)
public:
  QorArrRectangleData();
  ~QorArrRectangleData() override;
  QorRep* BuildRep() override;
  void InitData(QorBaseUnknown* iProduct) override;
  void InitData(const QorIRouRectangle_var& iRectangle);
  const QorIRouRectangle_var& GetRectangle() const { return _rectangle; }
  QorMathVector GetOrigin() override;
  void SetDimension(int iSide, double iValue) override;
  void SetPosition(const QorMathTransformation& iPosition) override;
  void SendDataToModel(int iUpdate) override;
  void RegisterPanel(QorDialog* iPanel) override;
  void RefreshPanel() override;

private:
  QorIRouRectangle_var _rectangle;
  QorArrRectanglePanel* _panel = nullptr;  // not owned
};

// Updates a rectangle's feature and the prisms that use it.
void QorArrUpdateRectangle(const QorIRouRectangle_var& iRectangle, int iRedisplay);

class QOR_VISIBLE_FOR_TESTS QorArrRectanglePanel : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorArrRectanglePanel)
public:
  QorArrRectanglePanel(QorDialog* iParent, const QorString& iName, const QorIRouRectangle_var& iRectangle);
  QorArrRectanglePanel(QorDialog* iParent, const QorString& iName);
  ~QorArrRectanglePanel() override;
  QorString GetResourceFilename(int iIndex) override;
  // The edit panel applies its values without closing.
  int HasApply() const override { return _rectangle ? 1 : 0; }
  void Build();
  void SetValues();
  void SetValues(QorArrRectangleData* iData);

  // The live panel of a rectangle (null when none shows it): the handles' data refreshes it too.
  static QorArrRectanglePanel* Find(const QorIRouRectangle_var& iRectangle);

  QorUnicodeString GetName() const;
  // Metres and radians (0 for a control not built).
  double GetX() const;
  double GetY() const;
  double GetZ() const;
  double GetRotation() const;
  double GetXLength() const;
  double GetYLength() const;

private:
  QorIRouRectangle_var _rectangle;
  QorIRweMagnitude_var _length, _angle;
  QorDlgEditor* _name = nullptr;
  QorRweUnitFrame* _position[3] = {nullptr, nullptr, nullptr};
  QorRweUnitFrame* _rotation = nullptr;
  QorRweUnitFrame* _xLength = nullptr;
  QorRweUnitFrame* _yLength = nullptr;
};

#pragma once
// Panels of the plant-layout commands. Lengths in the unit editors are metres (the "LENGTH" magnitude),
// the rotation radians; the settings and the model hold millimetres and degrees.
//   QorArrContourAddPanel: the creation mode (four radio buttons, in mode order) and the rectangle lengths.
//   QorLayoutAreaPanel: the area in creation mode (no area: mode, lengths, height, display, type, axis
//     option, new document) or in edit mode (name, type, position, rotation, height, display, contour
//     commands).
#include "Dlgpanel/QorDlgControls.h"
#include "Kernbase/QorDictionary.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "Plantitf/QorILayoutArea.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"

class QorRweUnitFrame;
class QorArrObjTypeWidget;
class QorArrNewDocDlgFrame;

class QOR_VISIBLE_FOR_TESTS QorArrContourAddPanel : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorArrContourAddPanel)
public:
  QorArrContourAddPanel(QorDialog* iParent, QorCommand* iCommand, const QorString& iName, int iStyle);
  ~QorArrContourAddPanel() override;
  QorString GetResourceFilename(int iIndex) override;
  virtual void Build();
  virtual void SetValues();

  // The mode of the first radio button that is on, in mode order (the stored mode until built).
  int GetMode() const { return _mode; }
  // Reads the mode from the radio buttons; shows the X and Y lengths in mode 1 only; true when it changed.
  bool RefreshMode();
  // A mode button the user switched: on, it turns the other mode buttons off. Then RefreshMode.
  bool TakeModeButton(QorCommand* iSender);
  QorDlgRadioButton* GetModeButton(int iMode) const { return iMode >= 1 && iMode <= 4 ? _modes[iMode - 1] : nullptr; }
  // Editor values in metres (0 without the editor).
  double GetXLength() const;
  double GetYLength() const;

  void ChangeType(QorCommand* iSender, QorNotification* iNotification, void* iData);
  void CloseWindow(QorCommand* iSender, QorNotification* iNotification, void* iData);

protected:
  void BuildModeFrame();
  void BuildLengths(QorDlgFrame* iFrame, int iFirstRow);
  void SetModeOn(int iMode, int iNotify);

  int _mode = 1;
  QorIRweMagnitude_var _length, _angle;
  QorDlgFrame* _modeFrame = nullptr;
  QorDlgLabel* _modeLabel = nullptr;
  QorDlgRadioButton* _modes[4] = {nullptr, nullptr, nullptr, nullptr};
  QorDlgFrame* _sizeFrame = nullptr;
  QorDlgLabel* _xLabel = nullptr;
  QorDlgLabel* _yLabel = nullptr;
  QorRweUnitFrame* _xEditor = nullptr;
  QorRweUnitFrame* _yEditor = nullptr;
};

class QOR_VISIBLE_FOR_TESTS QorLayoutAreaPanel : public QorArrContourAddPanel {
  QOR_DECLARE_CLASS(QorLayoutAreaPanel)
public:
  // Creation mode.
  QorLayoutAreaPanel(QorDialog* iParent, QorCommand* iCommand, const QorString& iName);
  // Edit mode.
  QorLayoutAreaPanel(QorDialog* iParent, QorCommand* iCommand, const QorString& iName, const QorILayoutArea_var& iArea);
  ~QorLayoutAreaPanel() override;
  QorString GetResourceFilename(int iIndex) override;
  void Build() override;
  void SetValues() override;
  // The edit panel applies its values without closing.
  int HasApply() const override { return _area ? 1 : 0; }

  QorUnicodeString GetSelectedType() const;
  bool IsShowNameOn() const { return On(_nameCheck); }
  bool IsShowSizeOn() const { return On(_sizeCheck); }
  bool IsSolidOn() const { return On(_solid); }
  bool IsAxisOptionOn() const { return On(_axisOption); }
  int GetNewDocMode() const;
  QorUnicodeString GetNewDocName() const;
  double GetHeight() const;  // metres
  const QorILayoutArea_var& GetArea() const { return _area; }
  // Edit mode: the name typed, the position (metres, 0 without its editor) and rotation (radians), the
  // contour push buttons (0 add, 1 remove, 2 show).
  QorUnicodeString GetNameText() const;
  double GetPosition(int iAxis) const;
  double GetRotation() const;
  QorDlgPushButton* GetContourButton(int iButton) const { return iButton >= 0 && iButton < 3 ? _contourButtons[iButton] : nullptr; }

private:
  static bool On(const QorDlgCheckButton* iButton) { return iButton && iButton->GetState() == 0x40000; }
  void ChangeVisuMode(QorCommand* iSender, QorNotification* iNotification, void* iData);
  void SetSolid(bool iSolid);
  QorILayoutArea_var _area;
  QorArrObjTypeWidget* _type = nullptr;
  QorDlgCheckButton* _axisOption = nullptr;
  QorDlgEditor* _nameEditor = nullptr;
  QorRweUnitFrame* _position[3] = {nullptr, nullptr, nullptr};
  QorRweUnitFrame* _rotation = nullptr;
  QorRweUnitFrame* _height = nullptr;
  QorDlgRadioButton* _solid = nullptr;
  QorDlgRadioButton* _flat = nullptr;
  QorDlgCheckButton* _nameCheck = nullptr;
  QorDlgCheckButton* _sizeCheck = nullptr;
  QorArrNewDocDlgFrame* _document = nullptr;
  QorDlgPushButton* _contourButtons[3] = {nullptr, nullptr, nullptr};
};

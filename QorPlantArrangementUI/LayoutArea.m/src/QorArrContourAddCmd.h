#pragma once
// Adds one contour for an area being edited: a rectangle placed by a point (lengths from the panel) or by two
// corners, or a lines loop around a point or through boundaries picked one by one, made under the product
// that holds the area's contours (the area itself is not touched). Reused for every press of the edit
// panel's Add button: ResetValue before each run; GetAddedContour after it.
#include "QorArrCreationModeCmd.h"
#include "Plantitf/QorILayoutArea.h"
#include "QorIRouContour.h"

class QOR_VISIBLE_FOR_TESTS QorArrContourAddCmd : public QorArrCreationModeCmd {
  QOR_DECLARE_CLASS(QorArrContourAddCmd)
public:
  // A command with no panel (made by the dictionary): not usable for creation.
  QorArrContourAddCmd();
  QorArrContourAddCmd(const QorILayoutArea_var& iArea, QorArrContourAddPanel* iPanel);
  ~QorArrContourAddCmd() override;
  QorString GetResourceFilename(int iIndex) override;
  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Desactivate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;
  void BuildGraph() override;
  void ResetValue();
  void GetAddedContour(QorIRouContour_var& oContour) const { oContour = _added; }
  // The product that holds the area's contours: the father of its first contour, else the current product.
  QorIProduct_var GetContourProduct() const;

protected:
  QorArrContourAddPanel* ModePanel() const override { return _panel; }
  QorMathPlane CreationPlane() override;
  bool CreateFromLoop(const QorListValQorIRouLineConnector_var& iConnectors) override;
  bool CreateRectangle(const QorMathPoint& iCentre, const QorMathPoint& iAnchor, double iX, double iY) override;

private:
  void FinishContour(const QorIRouContour_var& iContour, const char* iClassName, const QorIProduct_var& iHolder);
  QorILayoutArea_var _area;
  QorIRouContour_var _added;
  QorArrContourAddPanel* _panel = nullptr;
  QorDialogAgent* _panelCancel = nullptr;
  QorDialogAgent* _panelClose = nullptr;
  QorArrErrCommand* _errorCommand = nullptr;
};

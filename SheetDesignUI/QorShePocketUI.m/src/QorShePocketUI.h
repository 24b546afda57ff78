#pragma once
// The cut-out command of the workshop's "ShePocket" header and the pattern commands of its
// "SheRectangularPattern" and "SheCircularPattern" headers: part design's pocket and pattern commands
// whose feature is made by the sheet-metal factory.
#include "QorSheFeatureCom.h"

#include "QorPartDesignUI/QorPrtUICommands.h"

class QorSheCreateShePocketCom : public QorPrtCreatePocketCom {
  QOR_DECLARE_CLASS(QorSheCreateShePocketCom)
public:
  QorSheCreateShePocketCom();
  ~QorSheCreateShePocketCom() override;
  QorString GetResourceFilename(int iIndex) override;
  // The sheet-metal cut-out of the profile, inserted in the part; an error (no sheet-metal part, an
  // empty body, the factory's) is passed on with nothing made.
  QorISpecObject_var CreatePocketFeature(const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile) override;
};

class QorSheCreateSheRectPattCom : public QorPrtCreateRectangularPatternCommand {
  QOR_DECLARE_CLASS(QorSheCreateSheRectPattCom)
public:
  QorSheCreateSheRectPattCom();
  ~QorSheCreateSheRectPattCom() override;
  QorString GetResourceFilename(int iIndex) override;
  // The sheet-metal rectangular pattern of the picked item; false, with the error shown, when the
  // factory made none.
  bool CreatePatternFeature() override;

private:
  QorSheErrorPanel* _error;
};

class QorSheCreateSheCircPattCom : public QorPrtCreateCircularPatternCommand {
  QOR_DECLARE_CLASS(QorSheCreateSheCircPattCom)
public:
  QorSheCreateSheCircPattCom();
  ~QorSheCreateSheCircPattCom() override;
  QorString GetResourceFilename(int iIndex) override;
  bool CreatePatternFeature() override;

private:
  QorSheErrorPanel* _error;
};

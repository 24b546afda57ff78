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

// The pattern of the item the command picked, made by the sheet-metal factory, which the command goes
// on to modify. A failure of the factory is shown and answers false: nothing is made.
bool QorSheCreatePattern(QorPrtCreatePatternCommand& ioCommand, QorSheErrorPanel* iError, QorISpecObject_var& oPattern,
                         bool iCircular);

// Part design's pattern command Base whose pattern the sheet-metal factory makes.
template <class Base, bool Circular>
class QorShePatternCom : public Base {
public:
  // iBaseName: the resource file of the part-design command.
  QorShePatternCom(const char* iName, const char* iBaseName) : _baseName(iBaseName), _error(new QorSheErrorPanel)
  {
    this->SetName(iName);
    this->_pattern = QorISpecObject_var();
    this->SetRepeatMode(0);
  }
  ~QorShePatternCom() override { _error->Release(); }
  QorString GetResourceFilename(int iIndex) override
  {
    return QorSheResourceFile(iIndex, {this->IsA(), _baseName},
                              [this](int i) { return this->QorDialogAgent::GetResourceFilename(i); });
  }
  bool CreatePatternFeature() override { return QorSheCreatePattern(*this, _error, this->_pattern, Circular); }

private:
  const char* _baseName;
  QorSheErrorPanel* _error;
};

class QorSheCreateSheRectPattCom : public QorShePatternCom<QorPrtCreateRectangularPatternCommand, false> {
  QOR_DECLARE_CLASS(QorSheCreateSheRectPattCom)
public:
  QorSheCreateSheRectPattCom();
};

class QorSheCreateSheCircPattCom : public QorShePatternCom<QorPrtCreateCircularPatternCommand, true> {
  QOR_DECLARE_CLASS(QorSheCreateSheCircPattCom)
public:
  QorSheCreateSheCircPattCom();
};

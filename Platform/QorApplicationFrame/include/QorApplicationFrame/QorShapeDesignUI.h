#pragma once
// Shape-design user-interface pieces that workbenches reach: the shape-design settings, the argument
// objects its command headers hand to their commands, and the addin interface of the shape-design
// workshop.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"

// The shape-design settings (repository "ShapeDesign").
class QorWsmUISettings {
public:
  // The process's settings object; never null.
  static QorWsmUISettings* GetWsmUISettings();
  // The key "Version", read from the repository at each call: 4 when the key is missing or holds no
  // integer. Versions 4 and above select the newer headers and layout.
  int GetShapeDesignVersion() const;

private:
  QorWsmUISettings() = default;
};

// Argument of the shape-design creation commands: the datum mode (1: the result is a datum, without
// history).
class QorWsmUIStateCmdInfo {
public:
  QorWsmUIStateCmdInfo() = default;
  explicit QorWsmUIStateCmdInfo(int iDatumMode) : _datumMode(iDatumMode) {}
  int GetDatumMode() const { return _datumMode; }

private:
  int _datumMode = 0;
};

// Argument of the template and user-feature commands: the header type (0 templates, 1 user features).
class QorUdfCmdHeaderInfo {
public:
  QorUdfCmdHeaderInfo() = default;
  explicit QorUdfCmdHeaderInfo(int iHeaderType) : _type(iHeaderType) {}
  int GetHeaderType() const { return _type; }

private:
  int _type = 0;
};

// Implemented by the addins of the shape-design workbench.
#define QorIShapeDesignWorkshopAddin_OPS(X)
QOR_DECLARE_INTERFACE(QorIShapeDesignWorkshopAddin, QorIWorkbenchAddin, QorIShapeDesignWorkshopAddin_OPS)
#pragma GCC visibility pop

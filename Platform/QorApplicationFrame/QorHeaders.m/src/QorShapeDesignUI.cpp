// Shape-design settings and addin interface.
#include "QorApplicationFrame/QorShapeDesignUI.h"
#include "Kernbase/QorSettingRepository.h"

// Defines the addin interface and supplies one lazily created settings object that reads the
// shape-design version.
QOR_IMPLEMENT_INTERFACE(QorIShapeDesignWorkshopAddin, QorIWorkbenchAddin, "{3C8A5E71-D24F-4B09-96E3-A1F7B2C48D50}",
                        "QorApplicationFrame")

QorWsmUISettings* QorWsmUISettings::GetWsmUISettings()
{
  static QorWsmUISettings* settings = new QorWsmUISettings;
  return settings;
}

int QorWsmUISettings::GetShapeDesignVersion() const
{
  int version = 4;
  // Setting 4 again covers a failed read that has already written to version.
  if (FAILED(QorSettingRepository::GetRepository("ShapeDesign")->ReadSetting("Version", &version))) version = 4;
  return version;
}

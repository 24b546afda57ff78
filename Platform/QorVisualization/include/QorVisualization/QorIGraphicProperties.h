#pragma once
// Graphic properties of objects.
//   QorIGraphicProperties (specification objects): show state (1 shown, 0 hidden: hidden objects are not
//   drawn) and check mode (yes/no: a sketch in check mode is drawn with its constraint diagnosis).
//   (The point symbol of sketch points, QorIPointGraphicProperties, is the sketcher's.)
//   QorILineicGraphicProperties: colour, line type, thickness, show and pick modes of lineic objects.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

class QorGraphicAttributeSet;

#define QorIGraphicProperties_OPS(X)                                \
  X(int, GetShowState, (), (), )                                   \
  X(HRESULT, SetShowState, (int iState), (iState), )               \
  X(int, GetCheckMode, (), (), )                                   \
  X(HRESULT, SetCheckMode, (int iMode), (iMode), )
QOR_DECLARE_INTERFACE(QorIGraphicProperties, QorBaseUnknown, QorIGraphicProperties_OPS)

#define QorILineicGraphicProperties_OPS(X)                                                              \
  X(HRESULT, SetColor, (int iRed, int iGreen, int iBlue), (iRed, iGreen, iBlue), )                     \
  X(HRESULT, GetColor, (int& oRed, int& oGreen, int& oBlue), (oRed, oGreen, oBlue), )                  \
  X(HRESULT, SetLineType, (int iType), (iType), )                                                      \
  X(HRESULT, GetLineType, (int& oType), (oType), )                                                     \
  X(HRESULT, SetThickness, (int iThickness), (iThickness), )                                           \
  X(HRESULT, GetThickness, (int& oThickness), (oThickness), )                                          \
  X(HRESULT, SetShowMode, (int iMode), (iMode), )                                                      \
  X(HRESULT, GetShowMode, (int& oMode), (oMode), )                                                     \
  X(HRESULT, SetPickMode, (int iMode), (iMode), )                                                      \
  X(HRESULT, GetPickMode, (int& oMode), (oMode), )                                                     \
  X(HRESULT, SetValue, (const QorGraphicAttributeSet& iAttributes), (iAttributes), )                   \
  X(HRESULT, MigrateToVisProperties, (), (), )
QOR_DECLARE_INTERFACE(QorILineicGraphicProperties, QorBaseUnknown, QorILineicGraphicProperties_OPS)

// Base of lineic graphic-property extensions: keeps the values per extended object. Defaults: colour
// (255, 255, 255), line type 1, thickness 1, show mode 1 (shown), pick mode 1. Setting a value dispatches
// QorModify through the object's model events when it has them, so its display follows.
#include "Kernbase/QorImplementationAdapter.h"
class QorExtILineicGraphicProperties : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorExtILineicGraphicProperties)
public:
  QorExtILineicGraphicProperties();
  ~QorExtILineicGraphicProperties() override;
  HRESULT SetColor(int iRed, int iGreen, int iBlue);
  HRESULT GetColor(int& oRed, int& oGreen, int& oBlue);
  HRESULT SetLineType(int iType);
  HRESULT GetLineType(int& oType);
  HRESULT SetThickness(int iThickness);
  HRESULT GetThickness(int& oThickness);
  HRESULT SetShowMode(int iMode);
  HRESULT GetShowMode(int& oMode);
  HRESULT SetPickMode(int iMode);
  HRESULT GetPickMode(int& oMode);
  // Colour (when the set gives one), line type, thickness and show mode from an attribute set.
  HRESULT SetValue(const QorGraphicAttributeSet& iAttributes);
  // Nothing to migrate: S_OK.
  HRESULT MigrateToVisProperties();

private:
  void Changed();
  int _rgb[3] = {255, 255, 255};
  int _lineType = 1, _thickness = 1, _show = 1, _pick = 1;
};
#pragma GCC visibility pop

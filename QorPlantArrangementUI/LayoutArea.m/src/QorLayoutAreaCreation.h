#pragma once
// The area creation shared by the area commands: an area under the current product from the last-used
// settings (height, display, type, axis placement), with its first contour. Each creation either leaves an
// area with its contour or nothing: a contour that cannot be made takes its area away again. The messages
// ("AreaCreationError", "RectangleCreationError", "ContourCreationError") go through the arrangement error
// handler.
#include "Kernbase/QorString.h"
#include "Plantitf/QorILayoutArea.h"
#include "QorIRouContour.h"
#include "QorIRouLineConnector.h"

class QorArrAreaCreation {
public:
  QorArrAreaCreation(int iNewDocument, const QorString& iDocumentFile);
  // The current product's translation relative to the current axis.
  static QorMathPoint CurrentTranslation();
  // The nomenclature type of a class (empty when it has none).
  static QorUnicodeString GetNomenclatureType(const char* iClassName);
  // An area placed at iPosition with an X by Y rectangle whose first corner is iOrigin (both relative to the
  // current axis).
  QorILayoutArea_var CreateRectangleArea(const QorMathPoint& iPosition, const QorMathPoint& iOrigin, double iX, double iY);
  // An area whose lines loop runs along the connectors; the area moves to the loop's centre unless the
  // axis stays with the current product.
  QorILayoutArea_var CreateLoopArea(const QorListValQorIRouLineConnector_var& iConnectors);
  const QorIRouContour_var& GetContour() const { return _contour; }

private:
  QorILayoutArea_var CreateArea(const QorMathPoint& iPosition);
  void FinishContour(const QorILayoutArea_var& iArea, const QorIRouContour_var& iContour, const char* iClassName);
  void Discard(const QorILayoutArea_var& iArea);
  void Announce(const QorILayoutArea_var& iArea);

  int _newDocument;
  QorString _documentFile;
  QorIRouContour_var _contour;
};

#pragma once
// Services of the current editor for the arrangement commands.
//   GetCurrentProduct: the last product on the UI-active path, else the root product of the editor's
//     document; empty without an editor.
//   GetCurrentAxis: the current product as a movable (its position is the axis system).
//   GetProductMathPlane: the plane of a product's absolute position (origin its translation, directions
//     its first two columns); GetCurrentProductMathPlane that of the current product.
//   SetAutoUserName: the instance name "<reference name>.<n>" with the first n free under the father.
//   CreateEventW: announces a new object under its father (model events of the father).
//   GetNomenclatureInfo: the types of a class and their names; the count (0 when none).
//   GetSelectedObj: the leaf object of a path.
//   UpdateObject: updates the object's feature; with iRedisplay, announces the change. 0, or -1 on failure.
//   DeleteProduct: removes a product from under its father (its reference goes too when it lives in the
//     same document and has no other instance).
//   CreatePath: the path root product, ..., the product (a new path, one reference for the caller).
//   GetArrEditorData: the arrangement display data of the current editor (one per editor, display mode 0
//     at creation); empty without an editor.
//   ConvertTransfTo4x4: the matrix of a representation placed by the transformation.
// QorArrVisuServices::GetAssemblyBaseRep: the representation an object's visualisation keeps (null before
//   its first display).
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorUnicodeString.h"
#include "Plantitf/QorILayoutArea.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathSingle.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"

class QorPathElement;
class QorRep;

class QorArrUIServices {
public:
  static QorIProduct_var GetCurrentProduct();
  static QorIMovable_var GetCurrentAxis();
  static QorMathPlane GetCurrentProductMathPlane();
  static QorMathPlane GetProductMathPlane(const QorIProduct_var& iProduct);
  static void SetAutoUserName(const QorIProduct_var& iProduct);
  static void CreateEventW(QorBaseUnknown* iObject, QorBaseUnknown* iFather);
  static int GetNomenclatureInfo(int iMode, const QorString& iClassName, const QorString& iClassName2,
                                 QorListValQorUnicodeString& oTypes, QorListValQorUnicodeString& oNames);
  static QorBaseUnknown_var GetSelectedObj(const QorPathElement* iPath);
  static int UpdateObject(QorBaseUnknown* iObject, int iRedisplay);
  static void DeleteProduct(const QorIProduct_var& iProduct);
  static QorPathElement* CreatePath(QorBaseUnknown* iProduct);
  static QorIArrVisuData_var GetArrEditorData();
  static Qor4x4Matrix ConvertTransfTo4x4(const QorMathTransformation& iTransformation);
};

class QorArrVisuServices {
public:
  static QorRep* GetAssemblyBaseRep(QorBaseUnknown* iObject);
};
#pragma GCC visibility pop

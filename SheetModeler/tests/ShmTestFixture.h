#pragma once
// A part document with its feature container, the modeler's factories on it, and the families the tests
// create (a plain wall family, an automatic family).
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmFactory.h"
#include "QorIShmStartUpFactory.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

// The message key of the platform error the call raises, "" when it raises none.
std::string RaisedKey(const std::function<void()>& iCall);

QorShmObjDef Def(const char* iName, const char* iParent);
QorShmObjDef NoDef();
QorShmAttrMap RefMap(int iFirstPlace, const char* iFirst, int iSecondPlace, const char* iSecond);

class ShmPartTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  void Bind(QorDocument* iDocument);

  // Wall/Wall_FD/Wall_FP in view iView with the caller's maps.
  QorISpecObject_var CreateWall(int iView = 0, const QorListValQorShmAttrMap& iMaps = QorListValQorShmAttrMap());
  QorISpecObject_var CreateAuto();
  QorISpecObject_var StartUp(const char* iName);
  // Startups the feature container holds itself (not those of its catalogues).
  int OwnStartUpCount();
  // The attribute of the feature and the owner of the attribute it is linked to, with its name.
  std::string LinkOf(const QorISpecObject_var& iFeature, const char* iName);
  QorISpecObject_var Held(const QorISpecObject_var& iFeature, const char* iName);

  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part;
  QorIShmFactory_var factory;
  QorIShmStartUpFactory_var startUps;
};

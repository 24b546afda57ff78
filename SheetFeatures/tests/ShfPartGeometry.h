#pragma once
// The geometry helpers of the operator tests (boxes, faces) working in a part's geometry factory.
#include "ShmGeoFixture.h"

struct ShfPartGeometry : ShmGeoTest {
  explicit ShfPartGeometry(QorGeoFactory* iFactory) { f = QorGeoFactory_var(iFactory); }
  void TestBody() override {}
  using ShmGeoTest::Box;
  using ShmGeoTest::Rect;
};

#pragma once
// A geometry factory and the bodies the operator tests build on it with the platform's operators: boxes,
// rectangles, wires through points, journal item searches.
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

class ShmGeoTest : public ::testing::Test {
protected:
  void SetUp() override;
  // A wire body through the points (closed when asked).
  QorBody* Wire(const std::vector<QorMathPoint>& iPoints, bool iClosed);
  // A planar face bounded by the closed polygon, oriented along the plane normal (plane through the first
  // three points).
  QorBody* Face(const std::vector<QorMathPoint>& iPoints);
  // The rectangle [x0, x1] x [y0, y1] at height z, normal +z.
  QorBody* Rect(double x0, double y0, double x1, double y1, double z = 0.0);
  // The box [x0, x1] x [y0, y1] x [z0, z1].
  QorBody* Box(double x0, double y0, double z0, double x1, double y1, double z1);
  QorGeoFactory_var f;
};

// Items of a journal (nested journals entered) matching a predicate.
std::vector<QorTpkJournalItem*> Items(QorTpkJournalList* iJournal,
                                      const std::function<bool(QorTpkJournalItem*)>& iPredicate = nullptr);
int InfoOf(QorTpkJournalItem* iItem);
QorListPtrQorCell Cells(QorBody* iBody, int iDimension);
QorListPtrQorGeometry AsGeometries(const QorListPtrQorCell& iCells);

#pragma once
// Test walls and bends for the mapping: features of late type "MapTestFeat" made in a part's container,
// answering QorIShmMapRequirements and QorIShmMapServices from data the tests set. The part's graph is
// the nodes (in order) and the links the tests declare.
#pragma GCC visibility push(default)
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorShmGraph.h"

#include "QorMathematics/QorMathAxis.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include "QorGeometricObjects/QorBody.h"

#include <utility>
#include <vector>

struct ShmMapTestData {
  QorISpecObject_var wall1, wall2;
  double angle = 0.0;   // degrees
  double length = 0.0;  // developed length of the bend zone
  QorMathAxis axis;
  QorIShmMapListTransfo_var list;
  // Rolled wall: neutral-fibre radius, extent radius, angle (radians), extrusion lengths, sheet thickness.
  double rho = 0.0, extent = 0.0, theta = 0.0, e1 = 0.0, e2 = 0.0, thickness = 0.0;
  // Flange: guide references, profile sketch, sweep fraction, reference direction, folded component.
  QorListValQorISpecObject_var guides;
  QorISpecObject_var sketch, component;
  double sweep = 0.0;
  QorMathDirection reference;
  // Component: its input result. Geometry holders: their bodies, naming scope and sketch axis; edge
  // references: the cells they designate.
  QorISpecObject_var result;
  QorBody* body = nullptr;
  QorBaseUnknown* scope = nullptr;
  QorMathAxis sketchAxis;
  std::vector<QorCell*> cells;
};

struct ShmMapTestPart {
  std::vector<QorISpecObject_var> nodes;
  std::vector<std::pair<int, int>> links;  // positions in nodes, from 0
  std::vector<std::pair<int, std::vector<int>>> softLinks;  // a node hung softly on the root of the targets
};

// Data of a test feature (made on first use).
ShmMapTestData& ShmMapTestDataOf(const QorISpecObject_var& iFeature);
ShmMapTestPart& ShmMapTestPartDef();
// Forgets every feature and the graph.
void ShmMapTestReset();
// A new test feature in the container with its own transformation list; it joins the graph's nodes.
QorISpecObject_var ShmMapTestCreate(const QorIContainer_var& iContainer);
// A helper object outside the graph: "MapTestComp" (a component, aggregated under its owner when one is
// given), "MapTestGeom" (a result holding a body and a scope, or a sketch), "MapTestEdgeRef".
QorISpecObject_var ShmMapTestCreateHelper(const QorIContainer_var& iContainer, const char* iType,
                                          const QorISpecObject_var& iOwner = QorISpecObject_var());
#pragma GCC visibility pop

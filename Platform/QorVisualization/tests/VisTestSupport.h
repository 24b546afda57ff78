#pragma once
// Fixtures of the visualisation tests: a small tree of display objects with a visualisation extension,
// model events and graphic properties; kernel boxes; image helpers.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorVisualization/QorVisualization.h"

#include <string>
#include <vector>

// A displayed object: children below it (not held), its father (model events go up to it).
class VisTestNode : public QorImplementationAdapter {
public:
  explicit VisTestNode(const char* iName);
  ~VisTestNode() override;
  void AddKid(VisTestNode* iKid);

  std::string name;
  std::vector<VisTestNode*> kids;
  VisTestNode* father = nullptr;
  int showState = 1;
  int checkMode = 0;
  // Drawn as a box of this size at this place (0: a bag of the kids only).
  double size = 0.0;
  double origin[3] = {0, 0, 0};
  int rgb[3] = {-1, -1, -1};
};

// Names of the nodes whose BuildRep ran, in order.
std::vector<std::string>& VisTestBuildLog();

// Dispatches a notification through a node's model events (mode 0: the caller keeps it).
void VisTestDispatch(VisTestNode* iNode, QorNotification* iEvent);

// A surfacic representation of a box (kernel primitive), corner at the origin.
QorSurfacicRep* VisTestBoxRep(double iDx, double iDy, double iDz, double iX = 0, double iY = 0, double iZ = 0);

// Pixels of a region (inclusive bounds, clipped) that differ from a colour by more than a tolerance.
int VisTestCountNot(const QorPixelImage& iImage, int iX0, int iY0, int iX1, int iY1, int iR, int iG, int iB,
                    int iTolerance = 24);
// Pixels whose colour is "mostly" a given hue: red, green or blue ('r', 'g', 'b'), orange ('o').
int VisTestCountHue(const QorPixelImage& iImage, char iHue);
// Bounding box of the pixels that differ from white; false when all are white.
bool VisTestInkBox(const QorPixelImage& iImage, int& oX0, int& oY0, int& oX1, int& oY1);
// A fresh path in the test's temporary folder.
std::string VisTestPath(const char* iName);

#pragma once
// Walk of a representation tree into flat drawing primitives in world coordinates, with the graphic
// attributes resolved (inheritance, highlight and preselection looks, transparency), and their bounds.
#include "QorMathematics/QorMathSingle.h"
#include "QorVisualization/QorGraphicAttributeSet.h"

#include <string>
#include <vector>

class QorRep;
class Qor3DFaceGP;

struct QorVisRGBA {
  float r = 0.82f, g = 0.82f, b = 0.82f, a = 1.0f;
};

// Affine map: rows of [linear | translation].
struct QorVisAffine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  void Apply(const float p[3], double o[3]) const;
  void Apply(const double p[3], double o[3]) const;
  void ApplyLinear(const double v[3], double o[3]) const;
  QorVisAffine Then(const QorVisAffine& local) const; // this * local
};

class QorVisCollector {
public:
  struct Tri {
    double p[3][3];
    QorVisRGBA c;
    bool shade;
  };
  struct Seg {
    double a[3], b[3];
    QorVisRGBA c;
    int width;
    int lineType;
  };
  struct Mark {
    double p[3];
    int symbol;
    QorVisRGBA c;
  };
  struct TextItem {
    double p[3];
    double up[3]; // model-sized texts: the text's height vector in world coordinates
    std::string text;
    int anchor;
    int pixelHeight; // screen-sized texts (0 for model-sized ones)
    QorVisRGBA c;
  };
  struct ArrowItem {
    double o[3], d[3];
    int length, head;
    QorVisRGBA c;
  };

  // Options (set before the walk).
  double allowedSag = 0.0;    // > 0: surfacic representations draw the level of detail it allows
  bool drawEdges = true;
  QorVisRGBA defaultColour;   // colour of what gives none
  QorVisRGBA highlightColour{1.0f, 0.55f, 0.0f, 1.0f};
  QorVisRGBA preselectColour{0.35f, 0.75f, 1.0f, 1.0f};

  // Results.
  std::vector<Tri> tris;
  std::vector<Seg> segs;
  std::vector<Mark> marks;
  std::vector<TextItem> texts;
  std::vector<ArrowItem> arrows;
  double bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
  bool hasBounds = false;

  QorVisCollector();

  // Walks a tree from its root, starting from a placement.
  void Add(const QorRep* iRoot, const QorVisAffine& iPlacement = QorVisAffine());

  // Representation side. Enter answers false for a hidden representation (nothing is pushed then);
  // every successful Enter is paired with a Leave.
  bool Enter(const QorRep& iRep);
  void Leave();
  // Placements, paired with PopPlacement.
  void PushMatrix(const Qor4x4Matrix& iMatrix);
  void PushMatrix(const Qor3x3Matrix& iMatrix);
  void PushPlane(const QorMathPointf& iOrigin, const QorMathDirectionf& iFirst, const QorMathDirectionf& iSecond);
  void PopPlacement();

  // Primitives in the current local coordinates, with an element attribute set (may be null).
  void Face(const Qor3DFaceGP& iFace, const QorGraphicAttributeSet* iAttr, bool iShade = true);
  void Triangle(const double a[3], const double b[3], const double c[3], const QorGraphicAttributeSet* iAttr,
                bool iShade);
  void Segment(const double a[3], const double b[3], const QorGraphicAttributeSet* iAttr, bool iEdge = false);
  void Polyline(const std::vector<double>& iXYZ, bool iClosed, const QorGraphicAttributeSet* iAttr,
                bool iEdge = false);
  void Marker(const double p[3], int iSymbol, const QorGraphicAttributeSet* iAttr);
  // Screen-sized text (iPixelHeight > 0) or model-sized text of height iModelHeight along local y.
  void Text(const double p[3], const std::string& iText, int iAnchor, int iPixelHeight, double iModelHeight,
            const QorGraphicAttributeSet* iAttr);
  void Arrow(const double o[3], const double d[3], int iLength, int iHead, const QorGraphicAttributeSet* iAttr);

  // Grows the bounds by a local point (also used by primitives drawn at a fixed size).
  void Bound(const double p[3]);

private:
  struct State {
    QorVisAffine place;
    QorVisRGBA colour;
    bool hasColour = false;
    bool forced = false;
    bool highlight = false;
    bool preselect = false;
    int thickness = 0;
    int lineType = 0;
    float opacity = 1.0f;
  };
  // Colour and opacity of an element; false when the element is hidden.
  bool Resolve(const QorGraphicAttributeSet* iAttr, QorVisRGBA& oColour) const;
  int Width(const QorGraphicAttributeSet* iAttr) const;
  int LineType(const QorGraphicAttributeSet* iAttr) const;
  void World(const double p[3], double o[3]);
  std::vector<State> _stack;
};

// The colour of an attribute set (0-1 components); false when it gives none.
bool QorVisColourOf(const QorGraphicAttributeSet& iAttr, QorVisRGBA& oColour);

// Where the anchor point lies on a text box, as fractions of its width and height from its bottom-left
// corner (anchors 0-8: rows bottom, middle, top; columns left, centre, right; others: bottom-left).
void QorVisAnchorOffsets(int iAnchor, double& oFx, double& oFy);
// Width of a text of a given height in the built-in font (UTF-8 characters counted once).
double QorVisTextWidth(const std::string& iText, double iHeight);

#pragma once
// A part document with its feature container and the sheet-metal feature factory on it.
#include "QorIFlangeSketchGenerator.h"
#include "QorIShfFactory.h"
#include "QorIShfStartUpFactory.h"
#include "QorShfItfTypes.h"

#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

class QorBody;
class QorISketch;
class QorMathPoint;
class QorMathDirection;

// Bodies of the part's geometry that a test makes, removed last made first.
struct ShfOwnedBodies {
  std::vector<QorBody*> bodies;
  ShfOwnedBodies() = default;
  ShfOwnedBodies(const ShfOwnedBodies&) = delete;
  ShfOwnedBodies& operator=(const ShfOwnedBodies&) = delete;
  ~ShfOwnedBodies();
  QorBody* Keep(QorBody* iBody)
  {
    if (iBody) bodies.push_back(iBody);
    return iBody;
  }
};

// The message key of the platform error the call raises, "" when it raises none.
std::string RaisedKey(const std::function<void()>& iCall);

class QorMathPoint;
class QorMathDirection;
// A w x h rectangle sketch with its corner at the origin of the plane (origin, h, v), not inserted.
QorISpecObject_var ShfRectangleSketch(const QorIContainer_var& iContainer, const QorMathPoint& iOrigin,
                                      const QorMathDirection& iH, const QorMathDirection& iV, double iWidth,
                                      double iHeight);

class ShfPartTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  void Bind(QorDocument* iDocument);
  // The document saved to iPath, every document closed and that file opened in their place; the last feature of
  // the type iType (e.g. "Stamp") its part holds, empty when none. iChange, when given, changes the file in between.
  QorISpecObject_var SaveAndReopen(const std::string& iPath, const char* iType,
                                   const std::function<void(const std::string&)>& iChange = nullptr);

  QorISpecObject_var MakeShePart();
  // The document's feature of that type and name; null when there is none.
  QorISpecObject_var FeatureNamed(const char* iType, const QorUnicodeString& iName);
  QorISpecObject_var Held(const QorISpecObject_var& iFeature, const char* iName);
  // The parameter an attribute holds.
  QorIRweParm_var Parm(const QorISpecObject_var& iFeature, const char* iName);
  double Stored(const QorISpecObject_var& iFeature, const char* iName);
  // Names of the startup's attributes among iNames, in the startup's order.
  std::vector<std::string> AttributesAmong(const QorISpecObject_var& iStartUp, const std::vector<std::string>& iNames);
  QorISpecObject_var StartUp(const char* iName);
  // Features and startups the feature container holds itself.
  int MemberCount();
  // The diagnostic of the update error the part's update raises, "" when it raises none.
  std::string Update();
  // The diagnostic of the update error the feature carries, "" when none.
  static std::string ErrorOf(const QorISpecObject_var& iFeature);
  // Bodies held by the part's geometry.
  int BodyCount();
  // A sheet-metal feature's component of a view (0 folded, 1 flattened) and a component's output result.
  static QorISpecObject_var Component(const QorISpecObject_var& iFeature, int iView);
  static QorISpecObject_var ResultOut(const QorISpecObject_var& iComponent, int iView);
  // The feature's unmerged folded pieces replaced by iBody (a sheet: pieces that cannot be put together); the
  // holder of its folded view (made when read), null when the feature has none of both.
  static QorISpecObject_var PiecesReplacedBy(const QorISpecObject_var& iFeature, QorBody* iBody);
  // Every result the container's objects store marked as stored under the naming rule before the current one (4),
  // as an earlier version stored it.
  static void StoredUnderTheRuleBefore(const QorIContainer_var& iContainer);
  // A flange of the generator kind on the guide edge: radius 1, length 4, square; its generator.
  QorIFlangeSketchGenerator_var SquareFlange(int iKind, const QorISpecObject_var& iGuide, QorISpecObject_var& oFlange);
  // The transformations a stored list holds.
  static int TransformationCount(const QorIShmMapListTransfo_var& iList);
  // A feature that is no bend answers the unfolding's bend questions with nothing: 0, no wall, zero values.
  static void ExpectNoBendAnswers(const QorISpecObject_var& iFeature);
  // A body of one domain of the source, sharing its cells.
  static QorBody* DomainBody(QorBody* iSource, int iPosition);
  // A view's pieces put together by one fuse, as the part's assembly does them (volume -1: the fuse failed).
  struct Assembled {
    double volume = -1.0;
    int solids = 0, faces = 0, edges = 0, glued = 0;
  };
  static Assembled Assemble(QorBody* iPieces);
  // Each piece of an unmerged view is a solid, and the pieces, put together by the glued fuse, are the merged
  // view's solid: volume, solids, faces and edges.
  static void ExpectPiecesAssembleTo(QorBody* iPieces, QorBody* iMerged);
  // A sketch of the part's container in the plane (origin, h, v), drawn, closed and updated.
  QorISpecObject_var DrawSketch(const QorMathPoint& iOrigin, const QorMathDirection& iH, const QorMathDirection& iV,
                                const std::function<void(QorISketch*)>& iDraw);

  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part;
  QorIShfFactory_var factory;
  QorIShfStartUpFactory_var startUps;
};

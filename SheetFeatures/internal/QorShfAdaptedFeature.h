#pragma once
// Part-design features living in a sheet-metal part (the cut-out, the rectangular and circular patterns):
// part design's build in the definition view, then the other views derived from it; copy/paste that asks
// the sheet-metal paste rules before part design's.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

#include <functional>

class QorEShfAdaptedSpec : public QorPrtSpec {
  QOR_DECLARE_CLASS(QorEShfAdaptedSpec)
public:
  // Clears the update error, runs the first build, then the dual build; 0 (failures are raised).
  int Build() override;
  // Part design's shape build; a build that made nothing is an update error, not a success.
  int BuildShape() override;
  virtual int BuildDual();

protected:
  // The feature's name in the texts of its update errors ("Cut Out", "Rectangular Pattern", ...).
  virtual const char* FeatureName();
  // The build of the definition view: part design's.
  virtual void FirstBuild();
  // Raised before part design's shape build when the inputs cannot give a sound result.
  virtual void CheckShapeInputs();
  // Runs the call; a platform error becomes the feature's update error and is raised again.
  void Protect(const std::function<void()>& iCall);
  [[noreturn]] void RaiseUpdate(const char* iProblem);
};

// The rectangular and circular patterns: a pattern of stamps is stamped instance by instance into the pieces;
// a pattern of cut-outs cuts the pieces with the copies of the cut-out's prism, its views derived as a
// cut-out's; any other item is patterned by part design.
class QorEShfPatternSpec : public QorEShfAdaptedSpec {
  QOR_DECLARE_CLASS(QorEShfPatternSpec)
public:
  int BuildDual() override;

protected:
  void FirstBuild() override;

private:
  // The pattern's item; empty when the pattern gives none.
  QorISpecObject_var Item();
  // The copies of a cut-out's prism at the instances, to cut the pieces with, when the pattern cuts the pieces
  // (pieces stand before it, it is active); null otherwise.
  QorBody* CopiesOnPieces();
  // The copies the first build made, handed to the dual build; null on part design's path.
  QorBody* _copies = nullptr;
};

// Copy/paste of the cut-out and the patterns: the paste context is asked of the sheet-metal rules first.
class QorEShfAdaptedCCP : public QorPrtCCP {
  QOR_DECLARE_CLASS(QorEShfAdaptedCCP)
public:
  int IsElementValidForPaste(QorPathElement* iPath) override;
  HRESULT SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination) override;
};
#pragma GCC visibility pop

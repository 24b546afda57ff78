// Copy and paste of walls: the sketches of the profile go with the wall, a wall on edge is never pasted,
// the anchor and normal are those of the profile's first element.
#include "QorEShmCCP.h"

#include "QorIShfPrism.h"
#include "QorIWall.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"

// Answers the copy and paste questions for a wall by reading its profile through the prism
// interface at each call; the class keeps no state of its own. The anchor point and the normal
// both go through one lookup of the profile's first element, so they come from the same source.
// The list of sketches walks the whole profile instead, and the paste check adds a wall-specific
// refusal to the base class's answer.
class QorEShfWallCCP : public QorEShmCCP {
  QOR_DECLARE_CLASS(QorEShfWallCCP)
public:
  QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications() override;
  int IsElementValidForPaste(QorPathElement* iPath) override;
  QorMathPoint GetAnchorPoint() override;
  QorMathDirection GetReferenceNormal() override;

private:
  QorISpecObject_var Profile();
  // The copy/paste answers of the profile's first element; empty without a platform profile.
  QorIMechanicalCCP_var FirstElement();
};

QOR_IMPLEMENT_CLASS(QorEShfWallCCP, QorEShmCCP, QorKindDataExtension, "Wall", "SheetFeatures")
QOR_TIE(QorIMechanicalCCP, QorEShfWallCCP)

QorISpecObject_var QorEShfWallCCP::Profile()
{
  QorIShfPrism_var prism(GetImpl());
  QorISpecObject_var profile;
  if (prism) prism->GetProfile(profile);
  return profile;
}

QorIMechanicalCCP_var QorEShfWallCCP::FirstElement()
{
  QorIPrtProfile_var profile(static_cast<QorBaseUnknown*>(Profile()));
  // Elements count from 1, so an empty profile has to be turned away before element 1 is read.
  if (!profile || profile->GetElementCount() < 1) return QorIMechanicalCCP_var();
  return QorIMechanicalCCP_var(static_cast<QorBaseUnknown*>(profile->GetElement(1)));
}

QorListValQorISpecObject_var QorEShfWallCCP::GiveMeYourFavoriteSpecifications()
{
  QorListValQorISpecObject_var sketches;
  QorISpecObject_var profileFeature = Profile();
  // Without a profile the list is empty, and the prism's own sketch is not tried.
  if (!profileFeature) return sketches;
  QorIPrtProfile_var profile(static_cast<QorBaseUnknown*>(profileFeature));
  if (profile) {
    for (int i = 1; i <= profile->GetElementCount(); ++i) {
      QorISpecObject_var element = profile->GetElement(i);
      // Elements that are not sketches are skipped. With three elements of which the second is no
      // sketch, the first and third are listed, in that order.
      if (QorISketch_var(static_cast<QorBaseUnknown*>(element))) sketches.Append(element);
    }
    return sketches;
  }
  // Reached only when the profile feature is not a platform profile: the prism's single sketch
  // then stands in.
  QorIShfPrism_var prism(GetImpl());
  QorISpecObject_var sketch;
  if (prism) prism->GetSketch(sketch);
  if (QorISketch_var(static_cast<QorBaseUnknown*>(sketch))) sketches.Append(sketch);
  return sketches;
}

int QorEShfWallCCP::IsElementValidForPaste(QorPathElement* iPath)
{
  if (!QorEShmCCP::IsElementValidForPaste(iPath)) return 0;
  QorIWall_var wall(GetImpl());
  // Starts at 0, so an object that does not answer as a wall keeps the base class's acceptance.
  unsigned char onEdge = 0;
  if (wall) wall->IsWallOnEdge(onEdge);
  return onEdge ? 0 : 1;
}

QorMathPoint QorEShfWallCCP::GetAnchorPoint()
{
  QorIMechanicalCCP_var first = FirstElement();
  // The origin is the fallback when there is no first element or it has no copy and paste answers.
  return first ? first->GetAnchorPoint() : QorMathPoint(0, 0, 0);
}

QorMathDirection QorEShfWallCCP::GetReferenceNormal()
{
  QorIMechanicalCCP_var first = FirstElement();
  // The fallback must still be a usable direction, hence the unit X vector and not zeros.
  return first ? first->GetReferenceNormal() : QorMathDirection(1, 0, 0);
}

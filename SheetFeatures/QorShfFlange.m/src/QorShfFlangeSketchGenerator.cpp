// The flange profile generator: its numbers (angle, radius, length, kind), the guides and support it
// reads through the flange, and its build, which draws the profile in the plane square to the first
// guide edge at its middle and keeps the tags of the drawn elements from one build to the next.
#include "QorShfBuild.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorShfFlangeProfile.h"
#include "QorShfInternal.h"

#include "QorIFlangeSketchGenerator.h"
#include "QorShmTopoTools.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <set>
#include <vector>

// Computes a bend-and-leg profile in 2D and redraws it in a sketch at each build that has a kind
// from 1 to 3. The generator class reads and writes the inputs as attributes of its object. The
// build class reaches them through the QorIFlangeSketchGenerator interface, turns them into points
// with QorShfFlangeProfilePoints, places the sketch from the guide edge and support body, and
// replaces the former elements with new ones. KeepTag then carries the recorded tags over to the
// new elements. A sketch made by the build is stored in the profile attribute only at the end,
// once it is fully drawn.
int QorShfFlangeProfilePoints(int iKind, double iRadius, double iLength, double iAngle, QorShfFlangeProfile& oProfile)
{
  const double R = iRadius, L = iLength;
  QorShfFlangeProfile p;
  switch (iKind) {
    case 1: {
      // At 180 degrees the general formulas put p1 on the bend's start, an arc of no extent, so
      // the bend becomes a straight piece. With R = 2 and L = 10, p1 is (2, 0) and p2 is (12, 0).
      if (iAngle == 180.0) {
        p.arc = false;
        p.p1[0] = R;
        p.p2[0] = R + L;
        break;
      }
      // The arc is centred at (0, R) and sweeps 180 degrees less the angle, with pm halfway along
      // it; the leg leaves p1 along the tangent. With R = 2, L = 10 and 90 degrees, pm is about
      // (1.41, 0.59), p1 is (2, 2) and p2 is (2, 12).
      const double a = iAngle * QorDegreeToRadian;
      p.pm[0] = R * std::cos(a / 2);
      p.pm[1] = R * (1 - std::sin(a / 2));
      p.p1[0] = R * std::sin(a);
      p.p1[1] = R * (1 + std::cos(a));
      p.p2[0] = p.p1[0] - L * std::cos(a);
      p.p2[1] = p.p1[1] + L * std::sin(a);
      break;
    }
    case 2:
      // A half circle with the leg folded back parallel to the start, the same points that kind 1
      // gives at 0 degrees; the angle is not read.
      p.pm[0] = p.pm[1] = R;
      p.p1[1] = 2 * R;
      p.p2[0] = -L;
      p.p2[1] = 2 * R;
      break;
    case 3: {
      // This theta makes the tangent leg of length L end exactly at height 0, so p2's second
      // coordinate can be set to 0 directly. With R = 3 and L = 4, the sine is 0.96 and the cosine
      // 0.28, p1 is (-2.88, 3.84) and p2 is (-4, 0). Here pm is a point on the arc, not its
      // middle.
      const double theta = 2 * std::atan2(R, L);
      p.pm[0] = p.pm[1] = R;
      p.p1[0] = -R * std::sin(theta);
      p.p1[1] = R * (1 + std::cos(theta));
      p.p2[0] = p.p1[0] - L * std::cos(theta);
      p.p2[1] = 0.0;
      break;
    }
    default: return 0;
  }
  // The result is copied out only for a known kind; for another kind the caller's profile stays as
  // it was.
  oProfile = p;
  return 1;
}

class QorShfFlangeSketchGenerator : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfFlangeSketchGenerator)
public:
  int SetSketchGeneratorAngle(const double& iAngle) { return SetParm(Keys().SketchGeneratorAngle, iAngle); }
  int GetSketchGeneratorAngleParm(QorISpecObject_var& oParm) { return Held(Keys().SketchGeneratorAngle, oParm); }
  int GetSketchGeneratorAngle(double& oAngle) { return GetParm(Keys().SketchGeneratorAngle, oAngle); }
  int SetSketchGeneratorRadius(const double& iRadius) { return SetParm(Keys().SketchGeneratorRadius, iRadius); }
  int GetSketchGeneratorRadiusParm(QorISpecObject_var& oParm) { return Held(Keys().SketchGeneratorRadius, oParm); }
  int GetSketchGeneratorRadius(double& oRadius) { return GetParm(Keys().SketchGeneratorRadius, oRadius); }
  int SetSketchGeneratorLength(const double& iLength) { return SetParm(Keys().SketchGeneratorLength, iLength); }
  int GetSketchGeneratorLengthParm(QorISpecObject_var& oParm) { return Held(Keys().SketchGeneratorLength, oParm); }
  int GetSketchGeneratorLength(double& oLength) { return GetParm(Keys().SketchGeneratorLength, oLength); }
  int SetSketchGeneratorDirection(const int& iDirection);
  int GetSketchGeneratorDirection(int& oDirection);
  int SetSketchGeneratorType(const int& iType);
  int GetSketchGeneratorType(int& oType);
  int SetSketchGeneratorProfile(const QorISpecObject_var& iSketch);
  int ClearSketchGeneratorProfile();
  int GetSketchGeneratorProfile(QorISpecObject_var& oSketch) { return Held(Keys().SketchGeneratorProfile, oSketch); }
  int GetListGuideCurve(QorListValQorISpecObject_var& oCurves);
  int GetSupport(QorISpecObject_var& oSupport) { return Held(Keys().Support, oSupport); }

private:
  static const QorShfAttributeNames<QorUnicodeString>& Keys() { return ShfAttributeNameTable; }
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  QorISpecAttribute_var Attr(const QorUnicodeString& iName) const { return QorShmAttr(Self(), iName); }
  int Held(const QorUnicodeString& iName, QorISpecObject_var& oObject) const
  {
    oObject = QorShfGetObject(Self(), iName);
    return 1;
  }
  // The value goes into the parameter object that the attribute points to, and the attribute
  // itself is not changed. Without such a parameter nothing is stored, and the return is still 1.
  int SetParm(const QorUnicodeString& iName, double iValue) const
  {
    QorIParmAsStored_var parm(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), iName)));
    if (parm) parm->SetStoredValue(iValue);
    return 1;
  }
  // oValue keeps its former content when there is no parameter, so the caller must initialise it,
  // as Draw does with 0.0.
  int GetParm(const QorUnicodeString& iName, double& oValue) const
  {
    QorIParmAsStored_var parm(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), iName)));
    if (parm) oValue = parm->GetStoredValue();
    return 0;
  }
};

QOR_IMPLEMENT_CLASS(QorShfFlangeSketchGenerator, QorExtensionAdapter, QorKindDataExtension, "SketchGenerator",
                    "SheetFeatures")
QOR_TIE(QorIFlangeSketchGenerator, QorShfFlangeSketchGenerator)

int QorShfFlangeSketchGenerator::SetSketchGeneratorDirection(const int& iDirection)
{
  if (QorISpecAttribute_var a = Attr(Keys().SketchGeneratorDirection)) a->SetInteger(iDirection, 0);
  return 1;
}

int QorShfFlangeSketchGenerator::GetSketchGeneratorDirection(int& oDirection)
{
  if (QorISpecAttribute_var a = Attr(Keys().SketchGeneratorDirection)) oDirection = a->GetInteger(0);
  return 1;
}

int QorShfFlangeSketchGenerator::SetSketchGeneratorType(const int& iType)
{
  QorISpecAttribute_var a = Attr(Keys().SketchGeneratorType);
  if (!a) return 0;
  a->SetInteger(iType, 0);
  return 1;
}

int QorShfFlangeSketchGenerator::GetSketchGeneratorType(int& oType)
{
  // A missing attribute reads as kind 0, for which Build draws nothing.
  oType = 0;
  if (QorISpecAttribute_var a = Attr(Keys().SketchGeneratorType)) oType = a->GetInteger(0);
  return 1;
}

// Replaces the profile held by the attribute. For kinds other than 4 the former sketch is emptied
// of its curves, and a first sketch is placed under the generator; a kind 4 sketch gets neither
// treatment. Draw calls this only when it found no sketch to reuse.
int QorShfFlangeSketchGenerator::SetSketchGeneratorProfile(const QorISpecObject_var& iSketch)
{
  QorISpecAttribute_var profile = Attr(Keys().SketchGeneratorProfile);
  if (!profile) return 1;
  int kind = 0;
  GetSketchGeneratorType(kind);
  QorISpecObject_var former(profile->GetSpecObject(0), QorAdopt);
  // Until a first profile is drawn the attribute may reach the generator itself (through the flange).
  QorISketch_var formerSketch(static_cast<QorBaseUnknown*>(former));
  if (kind != 4 && formerSketch) {
    QorListValQorBaseUnknown_var curves;
    formerSketch->GetGeometry("QorI2DCurve", curves);
    QorI2DWFFactory_var wf = formerSketch->GetWFFactory();
    for (int i = 1; wf && i <= curves.Size(); ++i) {
      QorI2DWFGeometry_var curve(curves[i]);
      // The Exists test skips a curve that is already gone when the loop reaches it.
      if (curve && curve->Exists()) wf->Remove(curves[i]);
    }
  }
  profile->SetSpecObject(iSketch, 0, 0, 0);
  // Only a first profile is moved under the generator. If the change of father fails, the sketch
  // is added as a descendant instead.
  if (kind != 4 && !formerSketch && iSketch && FAILED(iSketch->ChangeFather("", Self(), "_FtrList")))
    QorShfAddDescendant(Self(), iSketch);
  return 1;
}

int QorShfFlangeSketchGenerator::ClearSketchGeneratorProfile()
{
  if (QorISpecAttribute_var a = Attr(Keys().SketchGeneratorProfile)) a->Unset();
  return 1;
}

int QorShfFlangeSketchGenerator::GetListGuideCurve(QorListValQorISpecObject_var& oCurves)
{
  // The list is emptied first, so a missing attribute gives an empty list and not the caller's
  // former content. Both lists count from 1.
  oCurves.RemoveAll();
  QorISpecAttribute_var list = Attr(Keys().ListGuideCurve);
  for (int i = 1; list && i <= list->Size(); ++i) oCurves.Append(QorISpecObject_var(list->GetSpecObject(i), QorAdopt));
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// The build.

class QorShfFlangeSketchGenerator_FD : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorShfFlangeSketchGenerator_FD)
public:
  int Build() override;

private:
  void Draw(const QorIFlangeSketchGenerator_var& iGenerator, int iKind);
};

QOR_IMPLEMENT_CLASS(QorShfFlangeSketchGenerator_FD, QorSpecObjectExt, QorKindDataExtension, "SketchGenerator",
                    "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfFlangeSketchGenerator_FD)

namespace {
// A straight bend has its own key, so that a profile passing from arc to line, or back, does not
// give one element the tag of the other.
const char* const kBendLineKey = "BendLine";

// Gives the element its recorded tag, or records the element's tag when none is recorded yet.
void KeepTag(const QorISpecObject_var& iSketch, const QorUnicodeString& iKey, const QorBaseUnknown_var& iElement)
{
  // An element that reports no identifiers through this interface is left untagged, without an
  // error.
  QorI2DGeomReport_var report(iElement);
  if (!report) return;
  QorISpecAttribute_var tag = QorShmAttr(iSketch, iKey);
  // Once a tag is recorded it wins over the new element's own identifier. The elements are drawn
  // anew in each build, so this is what keeps their identity stable.
  if (tag && tag->IsValuated()) {
    QorRawCollint ids;
    ids.Append(tag->GetInteger(0));
    report->SetIdentifiers(ids);
    return;
  }
  QorRawCollint ids;
  report->GetIdentifiers(ids);
  // With no identifier to record, the attribute is not created, and a later build can still record
  // one. Only the first identifier is kept.
  if (ids.Size() < 1) return;
  tag = QorShfAttrOrAdd(iSketch, iKey, 28, 1);
  if (tag) tag->SetInteger(ids[1], 0);
}
}  // namespace

int QorShfFlangeSketchGenerator_FD::Build()
{
  QorIFlangeSketchGenerator_var generator(GetImpl());
  if (!generator) return 0;
  int kind = 0;
  generator->GetSketchGeneratorType(kind);
  if (kind < 1 || kind > 3) return 0;  // a user profile, or a kind that draws nothing
  // A guide that names no edge of the part: the profile stays as drawn, the flange's build names it.
  if (QorMfReadsLostReference(QorISpecObject_var(GetImpl()))) return 0;
  try {
    Draw(generator, kind);
  } catch (QorError* error) {
    // An update error goes on to the caller with its own message. Any other error is flushed and
    // replaced by the general message below.
    if (error->IsAKindOf("QorMfErrUpdate")) error->Throw();
    error->Flush();
    QOR_SHF_UPDATE_FAIL("Build of Flange Profile : the profile could not be drawn.");
  }
  return 0;
}

// Everything the profile depends on (guide edge, support body, plane) is obtained before the
// sketch is touched, so a missing input fails with the former profile still in place.
void QorShfFlangeSketchGenerator_FD::Draw(const QorIFlangeSketchGenerator_var& iGenerator, int iKind)
{
  const auto& keys = ShfAttributeNameTable;
  QorISpecObject_var self(GetImpl());
  QorIContainer_var container(self->GetFeatContainer(), QorAdopt);
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(container));
  if (!sketches) QOR_SHF_UPDATE_FAIL("Build of Flange Profile : no sketch factory.");

  double R = 0.0, L = 0.0, A = 0.0;
  iGenerator->GetSketchGeneratorRadius(R);
  iGenerator->GetSketchGeneratorLength(L);
  iGenerator->GetSketchGeneratorAngle(A);
  QorShfFlangeProfile points;
  // The return value can be ignored because Build lets only kinds 1 to 3 through, and each of
  // these fills the points.
  QorShfFlangeProfilePoints(iKind, R, L, A, points);

  // The guide edge and the body that carries it.
  QorListValQorISpecObject_var guides;
  iGenerator->GetListGuideCurve(guides);
  QorIMfBRep_var guide(guides.Size() > 0 ? static_cast<QorBaseUnknown*>(guides[1]) : nullptr);
  QorListPtr<QorCell> cells;
  if (guide) guide->GetCells(QorISpecObject_var(), cells);
  // Only the first cell of the first guide places the profile. The cast gives null when that cell
  // is not an edge, which ends in the same failure as having no guide.
  QorEdge* edge = cells.Size() > 0 ? dynamic_cast<QorEdge*>(cells[1]) : nullptr;
  if (!edge) QOR_SHF_UPDATE_FAIL("Build of Flange Profile : no guide edge.");
  QorISpecObject_var support;
  iGenerator->GetSupport(support);
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(support));
  QorBody* body = element ? element->GetBody() : nullptr;
  if (!body) QOR_SHF_UPDATE_FAIL("Build of Flange Profile : no support body.");

  double o[3], x[3], y[3];
  QorShmTopoTools::CreatePerpendicularPlaneFromEdge(QorGeoFactory_var(), QorEdge_var(edge), QorBody_var(body), support,
                                                    o, x, y);
  const QorMathPoint origin(o[0], o[1], o[2]);
  const QorMathDirection first(x[0], x[1], x[2]), second(y[0], y[1], y[2]);

  QorISpecObject_var profile;
  iGenerator->GetSketchGeneratorProfile(profile);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(profile));
  // The test is on the sketch interface and not on the object, because the attribute may hold
  // something that is not a sketch.
  const bool created = !sketch;
  if (created) {
    profile = sketches->CreateSketch(origin, first, second, QorISpecObject_var());
    sketch = QorISketch_var(static_cast<QorBaseUnknown*>(profile));
    if (!sketch) QOR_SHF_UPDATE_FAIL("Build of Flange Profile : the profile sketch was not created.");
  } else {
    // A reused sketch is moved to the newly computed plane, so the profile follows the guide edge
    // when the part has changed.
    sketch->SetAbsoluteAxis(origin, first, second);
  }

  // The new curves are drawn before the former ones go, so that a failure leaves the former profile.
  QorListValQorBaseUnknown_var former;
  // This list must be taken before anything is drawn; taken later it would include the new
  // elements, and the loop that clears the former ones would remove them too.
  sketch->GetGeometry("QorI2DWFGeometry", former);
  sketch->OpenEdition();
  QorI2DWFFactory_var wf = sketch->GetWFFactory();
  QorI2DPoint_var p0 = wf->CreatePoint(points.p0[0], points.p0[1]);
  QorI2DPoint_var p1 = wf->CreatePoint(points.p1[0], points.p1[1]);
  QorI2DPoint_var p2 = wf->CreatePoint(points.p2[0], points.p2[1]);
  // The leg and the bend are built on the same p1, which joins them into one chain from p2 through
  // p1 to p0.
  QorI2DLine_var leg = wf->CreateLine(p2, p1);
  QorBaseUnknown_var bend;
  if (points.arc) {
    QorI2DPoint_var pm = wf->CreatePoint(points.pm[0], points.pm[1]);
    bend = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(wf->CreateArc(p1, pm, p0, 1)));
    // pm only tells the arc where to pass, so it is removed once the arc exists and does not stay
    // in the profile as a loose point.
    if (pm) wf->Remove(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pm)));
  } else {
    bend = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(wf->CreateLine(p1, p0)));
  }
  if (!leg || !bend) {
    for (QorBaseUnknown* made : {static_cast<QorBaseUnknown*>(p0), static_cast<QorBaseUnknown*>(p1),
                                 static_cast<QorBaseUnknown*>(p2)})
      if (made) wf->Remove(QorBaseUnknown_var(made));
    // The edition is closed before the failure is raised, so that the sketch is not left open.
    sketch->CloseEdition(0);
    QOR_SHF_UPDATE_FAIL("Build of Flange Profile : the profile's curves could not be drawn.");
  }
  for (int i = 1; i <= former.Size(); ++i) {
    QorI2DWFGeometry_var old(former[i]);
    if (old && old->Exists()) wf->Remove(former[i]);
  }
  sketch->CloseEdition(0);

  KeepTag(profile, keys.Line, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(leg)));
  KeepTag(profile, points.arc ? QorUnicodeString(keys.Cercle) : QorUnicodeString(kBendLineKey), bend);
  // Point1 is the free end of the leg and Point2 the start of the bend. The joint p1 gets no tag.
  KeepTag(profile, keys.Point1, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(p2)));
  KeepTag(profile, keys.Point2, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(p0)));

  if (created) iGenerator->SetSketchGeneratorProfile(profile);
}

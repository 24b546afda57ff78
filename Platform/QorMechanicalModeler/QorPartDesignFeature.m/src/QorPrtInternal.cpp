// Helpers shared by the part-design features.
#include "QorPrtInternal.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"

#include "Kernbase/QorSettingRepository.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

using namespace QorMf;

// Looks for a startup named after the type and, failing that, derives one from the parent's
// startup before instantiating it under the given name. An existing startup is used as it is,
// whatever parent is passed. If neither is found, it throws an error carrying the parent name.
QorISpecObject_var QorMf::MakeIn(const QorIContainer_var& c, const char* type, const char* parent, const char* name)
{
  QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", type, type, c));
  if (!su) {
    QorISpecObject_var p = Spec(FindStartUp("QorISpecObject", parent, parent, c));
    if (!p) (new QorMfErrNullPointerAccess(parent))->Throw(__FILE__, __LINE__);
    su = Spec(CreateStartUp(type, type, "QorISpecObject", c, parent, p));
  }
  return Spec(su->Instanciate(name, c, 0));
}

namespace prt {


// Aborts a build by throwing an update error with the text as diagnostic. The feature, when not
// null, is listed as sick so the error points to it. Callers need no return after it.
[[noreturn]] void Fail(const QorISpecObject_var& f, const char* text)
{
  auto* e = new QorMfErrUpdate();
  e->SetDiagnostic(1, text);
  if (f) e->AddSickFeature(f);
  e->Throw(__FILE__, __LINE__);
}

// A missing attribute and one without a value are treated alike: both give the default.
double Dbl(const QorISpecObject_var& f, const char* n, double def)
{
  auto a = QorMfAttr(f, n);
  return a && a->IsValuated() ? a->GetDouble(0) : def;
}
int Int(const QorISpecObject_var& f, const char* n, int def)
{
  auto a = QorMfAttr(f, n);
  return a && a->IsValuated() ? a->GetInteger(0) : def;
}
void SetDbl(const QorISpecObject_var& f, const char* n, double v)
{
  QorMfEnsureAttr(f, n, tk_double)->SetDouble(v, 0);
}
void SetInt(const QorISpecObject_var& f, const char* n, int v)
{
  QorMfEnsureAttr(f, n, tk_integer)->SetInteger(v, 0);
}
// The quality is handed over for creating the attribute. A null value is accepted by callers that
// want the attribute present but empty.
void SetObj(const QorISpecObject_var& f, const char* n, const QorISpecObject_var& v, int quality)
{
  QorMfEnsureAttr(f, n, tk_specobject, quality)->SetSpecObject(v, 0, 0, 0);
}

// Returns the default unless the list holds exactly three values; a list of two is ignored rather
// than padded. The list is indexed from 1 and is owned by this function once fetched, hence the
// delete.
QorMathVector Vec(const QorISpecObject_var& f, const char* n, const QorMathVector& def)
{
  auto a = QorMfAttr(f, n);
  QorListValdouble* v = a && a->IsValuated() ? a->GetListDouble() : nullptr;
  QorMathVector r = def;
  if (v && v->Size() == 3) r = QorMathVector((*v)[1], (*v)[2], (*v)[3]);
  delete v;
  return r;
}
void SetVec(const QorISpecObject_var& f, const char* n, double x, double y, double z)
{
  QorISpecAttribute_var a = QorMfEnsureAttr(f, n, tk_list, QorAttrNeutral, tk_double);
  QorListValdouble v;
  v.Append(x);
  v.Append(y);
  v.Append(z);
  a->SetListDouble(v);
}

// Tries three sources in order: a plane interface, the first planar face of a B-Rep, then a
// profile's own plane. A failing plane interface falls through to the next source instead of
// ending the search.
bool PlaneOf(const QorISpecObject_var& e, QorMathPlane& oPlane)
{
  if (!e) return false;
  if (QorIWsmPlane_var p{static_cast<QorBaseUnknown*>(e)})
    if (SUCCEEDED(p->GetPlane(oPlane))) return true;
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) {
    // The cells are read from the result, so a stale element is updated first.
    if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    for (int k = 1; k <= cells.Size(); ++k)
      if (cells[k]->GetDimension() == 2)
        if (auto* pl = dynamic_cast<QorPlane*>(static_cast<QorFace*>(cells[k])->GetSurface())) {
          // The surface cast filters out curved faces, so the first face on a real plane wins.
          oPlane = pl->GetMathPlane();
          return true;
        }
  }
  if (QorIPrtProfile_var prof{static_cast<QorBaseUnknown*>(e)}) return SUCCEEDED(prof->GetProfilePlane(oPlane));
  return false;
}

// Accepts an axis, an edge or a plane, in that order. The vector is not normalised, and oDir may
// have been overwritten even when false is returned. oPoint is optional.
bool DirectionOf(const QorISpecObject_var& e, QorMathVector& oDir, QorMathPoint* oPoint)
{
  if (!e) return false;
  if (QorIPrtAxis1_var ax{static_cast<QorBaseUnknown*>(e)}) {
    QorMathPoint o;
    // An axis with no usable direction ends the search; it does not fall back to edges or planes.
    if (FAILED(ax->GetDirection(oDir)) || oDir.Norm() < 1e-12) return false;
    ax->GetOrigin(o);
    if (oPoint) *oPoint = o;
    return true;
  }
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) {
    if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    for (int k = 1; k <= cells.Size(); ++k)
      if (cells[k]->GetDimension() == 1) {
        auto* edge = static_cast<QorEdge*>(cells[k]);
        if (!edge->GetStartVertex() || !edge->GetEndVertex()) continue;
        QorMathPoint a = edge->GetStartVertex()->GetMathPoint(), z = edge->GetEndVertex()->GetMathPoint();
        // Uses the chord between the end vertices: from (0,0,0) to (0,0,5) gives (0,0,5). A closed
        // edge starting and ending at one vertex gives zero length and is skipped.
        oDir = z - a;
        if (oDir.Norm() < 1e-9) continue;
        if (oPoint) *oPoint = a;
        return true;
      }
  }
  // Reached when no edge qualified, so a face alone still yields its normal.
  QorMathPlane pl;
  if (PlaneOf(e, pl)) {
    oDir = pl.GetNormal().GetVector();
    if (oPoint) *oPoint = pl.GetOrigin();
    return true;
  }
  return false;
}

// Returns the fallback when the repository is absent or the read fails, ignoring anything the
// failed read left in v.
double DefaultValue(const QorUnicodeString& name, double fallback)
{
  double v = fallback;
  QorSettingRepository* r = QorSettingRepository::GetRepository("PartDesign");
  if (!r || FAILED(r->ReadSetting(name.ToUtf8().c_str(), &v, 1))) return fallback;
  return v;
}

// Subtracts the tool from the input or unites the two, logging into the given journal. A null
// return means the operation failed, so callers must test it.
QorBody* Apply(QorGeoFactory* fac, QorBody* input, QorBody* tool, bool remove, QorTpkJournalList* j)
{
  QorDynCreateBoolean op(fac, remove ? QorBooleanSubtraction : QorBooleanUnion, input, tool, j);
  if (op.Run() != 0) return nullptr;
  return op.GetResult();
}

// Prefers the input given by the current context; a failed call or a null answer falls back to the
// object held in "ResultIN".
QorISpecObject_var BuildInput(const QorISpecObject_var& f)
{
  QorISpecObject_var in;
  if (QorIShapeInOutAccess_var access{static_cast<QorBaseUnknown*>(f)})
    if (SUCCEEDED(access->GetFeatureInOnCurrentContext(in)) && in) return in;
  return QorMfHeld(QorMfAttr(f, "ResultIN"));
}

QorISpecObject_var BuildOutput(const QorISpecObject_var& f)
{
  QorISpecObject_var out;
  if (QorIShapeInOutAccess_var access{static_cast<QorBaseUnknown*>(f)})
    if (SUCCEEDED(access->GetFeatureOutOnCurrentContext(out)) && out) return out;
  return ResultOut(f, true);
}

// Takes the first body of the input result, since the list counts from 1. Null means no input, no
// bodies, or a first entry that is not a QorBody.
QorBody* BuildInputBody(const QorISpecObject_var& f)
{
  QorISpecObject_var in = BuildInput(f);
  if (!in) return nullptr;
  QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(in);
  return bodies.Size() ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr;
}

void StoreBuildResult(Report& report, const QorISpecObject_var& f, QorBody* result)
{
  QorISpecObject_var out = BuildOutput(f);
  // The output object is passed along only when it differs from the feature's own result;
  // otherwise the report is stored without one.
  if (!out || out == ResultOut(f, false)) report->StoreProcReport(result, 1, 1);
  else report->StoreProcReport(result, 1, 2, out);
}
}  // namespace prt

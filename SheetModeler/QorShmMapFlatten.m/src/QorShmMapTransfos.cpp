// Stored transformations: the base (linked feature and type), the rigid kind (12 coefficients applied by the
// transformation manager), the cylindrical kind (axes, angle and length applied by the cylinder mapping) and
// the swept kind (guides, profile and spline surfaces of the swept-wall mapping).
#include "QorShmMapTransfos.h"
#include "QorShmMapTools.h"
#include "QorShmMapTrace.h"

#include "QorIShmMapTransfoCyl.h"
#include "QorIShmMapTransfoRig.h"
#include "QorIShmMapTransfoSwept.h"

#include "Foldmapops/QorMapOperators.h"
#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorCopies.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTopBodyTools.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

#include <cmath>
#include <cstdio>
#include <memory>

// --- Base ---

QorShmMapTransfo::~QorShmMapTransfo() = default;

// The extension sits on the transformation feature itself, so the object it extends is queried for
// its feature interface; the result is empty if that object does not offer it.
QorISpecObject_var QorShmMapTransfo::Feature() const { return QorISpecObject_var(GetImpl()); }

// Common access path of the stored values: each getter and setter below asks for its attribute by
// key and must test the result, since a missing feature or key comes back as an empty handle.
QorISpecAttribute_var QorShmMapTransfo::Attribute(const char* iName) const
{
  QorISpecObject_var feature = Feature();
  if (!feature) return QorISpecAttribute_var();
  // QorAdopt takes over the reference that comes with the returned pointer; wrapping it without
  // that flag would count it twice and leak the attribute.
  return QorISpecAttribute_var(feature->GetAttribute(iName), QorAdopt);
}

// The status is 1 even when nothing is linked, so callers have to test oFeature itself.
int QorShmMapTransfo::GetLinkedFeature(QorISpecObject_var& oFeature)
{
  QorISpecAttribute_var a = Attribute("_linkedFeature");
  // oFeature is overwritten in both cases, so a handle reused by the caller cannot keep an earlier
  // feature.
  oFeature = a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
  return 1;
}

int QorShmMapTransfo::SetLinkedFeature(const QorISpecObject_var& iFeature)
{
  QorISpecAttribute_var a = Attribute("_linkedFeature");
  if (a) a->SetSpecObject(iFeature.Ptr(), 0, 0, 0);
  return 1;
}

// A missing attribute reads as type 0 with status 1; the status alone does not tell a stored type
// from an absent one.
int QorShmMapTransfo::GetType(QorShmMapTransfoType& oType)
{
  QorISpecAttribute_var a = Attribute("_transfoType");
  oType = a ? a->GetInteger(0) : 0;
  return 1;
}

int QorShmMapTransfo::SetType(QorShmMapTransfoType iType)
{
  QorISpecAttribute_var a = Attribute("_transfoType");
  if (a) a->SetInteger(iType, 0);
  return 1;
}

// Collects the sub-features to be deleted with a swept transformation. Asking for the swept
// interface is what singles out the kind, so rigid and cylindrical transformations give an empty
// list.
QorListValQorBaseUnknown_var QorShmMapTransfoOwnGeometry(const QorISpecObject_var& iTransfo)
{
  QorListValQorBaseUnknown_var own;
  if (!QorIShmMapTransfoSwept_var(iTransfo)) return own;
  for (const char* key : {"_FormGuide", "_FlatGuide", "_FormProfile", "_FormSpline", "_FlatSpline"}) {
    // Both handles adopt what they receive, so the walk over the five keys leaves no extra
    // reference on a feature that is about to be deleted.
    QorISpecAttribute_var a(iTransfo->GetAttribute(key), QorAdopt);
    QorISpecObject_var held(a ? a->GetSpecObject(0) : nullptr, QorAdopt);
    // A profile given as a feature of the part is only referenced.
    if (!held || !held->IsSubTypeOf(MfSolidGeom()) || QorISpecObject_var(held->GetFather(), QorAdopt)) continue;
    // The cast picks one base of the interface pointer, which the untyped list needs. What gets
    // here is of the solid geometry type and has no father, hence belongs to no tree that would
    // delete it.
    own.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(held)));
  }
  return own;
}

// --- Rigid ---

class QorShmMapTransfoRig : public QorShmMapTransfo {
  // The class has no data members: the coefficients live in the feature's "_matrix" attribute, so
  // they follow the feature and each call reads them afresh.
  QOR_DECLARE_CLASS(QorShmMapTransfoRig)
public:
  int GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult, QorTpkJournalList* iJournal,
                    QorListPtrQorFace* ioFaces1, QorListPtrQorFace* ioFaces2, QorListPtrQorFace* ioFaces3,
                    QorListPtrQorSurface* ioSurfaces) override;
  int Dump() override;
  // Takes 12 coefficients in the order QorMathTransformation reads them; a null pointer or a
  // feature without "_matrix" gives 0 and writes nothing.
  virtual int SetMatrix(const double* iMatrix);
  // Fills an array of at least 12 doubles supplied by the caller, which stays untouched when the
  // status is 0.
  virtual int GetMatrix(double* oMatrix);
};

QOR_IMPLEMENT_CLASS(QorShmMapTransfoRig, QorExtensionAdapter, QorKindCodeExtension, "MapTransfoRig", "SheetModeler")
QOR_TIE(QorIShmMapTransfoRig, QorShmMapTransfoRig)

int QorShmMapTransfoRig::SetMatrix(const double* iMatrix)
{
  QorISpecAttribute_var a = Attribute("_matrix");
  if (!a || !iMatrix) return 0;
  for (int i = 0; i < 12; ++i) a->SetDouble(iMatrix[i], 0);
  return 1;
}

int QorShmMapTransfoRig::GetMatrix(double* oMatrix)
{
  QorISpecAttribute_var a = Attribute("_matrix");
  if (!a || !oMatrix) return 0;
  // The attribute's list counts from 1 and the array from 0: value 1 goes to oMatrix[0] and value
  // 12 to oMatrix[11].
  for (int i = 1; i <= 12; ++i) oMatrix[i - 1] = a->GetDouble(i);
  return 1;
}

// Moves a copy of the body by the stored matrix for the folded view, or by its inverse for the
// other one. The source body stays as it is, and oResult is written only on success. The first two
// face lists play no part in a rigid move.
int QorShmMapTransfoRig::GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult,
                                       QorTpkJournalList* iJournal, QorListPtrQorFace*, QorListPtrQorFace*,
                                       QorListPtrQorFace* ioFaces3, QorListPtrQorSurface* ioSurfaces)
{
  if (!iBody) return 0;
  QorGeoFactory* factory = iBody->GetGeoFactory();
  double c[12] = {};
  GetMatrix(c);
  // Coefficients no larger than QorEpsg in size become exact zeros, so the rounding residue of
  // multiplied rotations does not tilt the moved geometry.
  for (double& v : c)
    if (std::fabs(v) <= QorEpsg) v = 0.0;
  QorMathTransformation t(c);
  QorMathTransformation applied = t;
  // The matrix is stored in the folded-to-flat sense. If it shifts a wall by +10 along x, a body
  // given in the flat view is shifted by -10 and lands back on the folded wall.
  if (iView != QorShmViewFolded) applied = t.Inverse();
  QorTransfoManager manager(applied, factory, 0);
  if (ioFaces3 && ioSurfaces) {
    // The two lists are read in parallel, face i going with surface i, and the loop stops at the
    // end of the shorter one.
    for (int i = 1; i <= ioFaces3->Size() && i <= ioSurfaces->Size(); ++i) {
      QorFace* face = (*ioFaces3)[i];
      // Faces may lie on a surface derived from another; the reference surface is the one compared
      // with the target and declared to the manager.
      QorSurface* s = face && face->GetSurface() ? face->GetSurface()->GetReferenceSurface() : nullptr;
      QorSurface* target = (*ioSurfaces)[i];
      if (!s) continue;
      // Imposes the image of a surface before the run, so that the moved face lies on the target
      // surface already in the model instead of on a fresh copy of it. Under the identity, or when
      // the target is the same surface, s is its own image.
      manager.Add(s, (s == target || t.IsIdentity() || !target) ? s : target);
    }
  }
  manager.Add(iBody.Ptr());
  // The manager needs the surface pairs and the body before it runs, and images can be read only
  // afterwards.
  if (manager.Run() != 0) return 0;
  QorBody* image = dynamic_cast<QorBody*>(manager.ReadImage(iBody.Ptr()));
  // An empty image is no result: the caller's build raises its error.
  if (!image || image->GetNumberOfDomains() == 0) return 0;
  oResult = image;
  image->Completed(0, "");
  // The journal ties each source face to its moved image as a modification, which is how later
  // steps find the counterpart of a face.
  if (iJournal) {
    QorListPtrQorCell faces;
    iBody->GetAllCells(faces, 2);
    for (QorCell* face : faces) {
      QorListPtrQorGeometry first, second;
      first.Append(face);
      // A face without image is still reported, with an empty second list.
      if (QorGeometry* im = manager.ReadImage(face)) second.Append(im);
      iJournal->Report(QorTpkModification, first, second, new QorTpkJournalInfo(0));
    }
  }
  return 1;
}

int QorShmMapTransfoRig::Dump()
{
  QorISpecAttribute_var a = Attribute("_matrix");
  if (!a) return 0;
  QorTrace& t = QorShmMapTrace();
  t.TraPrint(1, " --- Dump de la Matrice de la Transfo Rigide. --- ");
  for (int row = 0; row < 4; ++row) {
    for (int k = 1; k <= 3; ++k) {
      char text[64];
      // Values are stored three to a row and counted from 1: row 2, k = 3 reads value 9, and the
      // last one read is 3 * 3 + 3 = 12.
      std::snprintf(text, sizeof text, "(%g) ", static_cast<double>(static_cast<float>(a->GetDouble(3 * row + k))));
      t.TraPutText(text);
    }
    t.TraEndLine();
  }
  t.TraPrint(1, " ------------------------------------------------ ");
  return 1;
}

// --- Cylindrical ---

class QorShmMapTransfoCyl : public QorShmMapTransfo {
  QOR_DECLARE_CLASS(QorShmMapTransfoCyl)
public:
  // Develops or folds back a bend zone by running the cylinder operator on the stored axes, angle
  // and length.
  int GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult, QorTpkJournalList* iJournal,
                    QorListPtrQorFace* ioFaces1, QorListPtrQorFace* ioFaces2, QorListPtrQorFace* ioFaces3,
                    QorListPtrQorSurface* ioSurfaces) override;
  // The base class asks for a dump without argument; it goes to the overload below with an empty
  // container, which that overload does not read.
  int Dump() override { return Dump(QorITpkContainer_var()); }
  // The eight accessors differ only in their attribute key; the private helpers do the reading and
  // writing, so a setter and its getter must keep the same key.
  virtual int SetFDAxis(const QorMathAxis& iAxis) { return SetAxis("_FDAxis", iAxis); }
  virtual int SetFPAxis(const QorMathAxis& iAxis) { return SetAxis("_FPAxis", iAxis); }
  virtual int SetBendAngle(double iAngle) { return SetScalar("_BendAngle", iAngle); }
  virtual int SetBendLength(double iLength) { return SetScalar("_BendLength", iLength); }
  virtual int GetFDAxis(QorMathAxis& oAxis) { return GetAxis("_FDAxis", oAxis); }
  virtual int GetFPAxis(QorMathAxis& oAxis) { return GetAxis("_FPAxis", oAxis); }
  virtual int GetBendAngle(double& oAngle) { return GetScalar("_BendAngle", oAngle); }
  virtual int GetBendLength(double& oLength) { return GetScalar("_BendLength", oLength); }
  virtual int Dump(const QorITpkContainer_var& iContainer);

private:
  // Flattens the axis into a list of doubles through ComputeBlocMat and replaces the whole
  // attribute list in one call; the layout is the one RestoreBlocMat reads back in GetAxis.
  int SetAxis(const char* iName, const QorMathAxis& iAxis);
  int GetAxis(const char* iName, QorMathAxis& oAxis);
  int SetScalar(const char* iName, double iValue);
  int GetScalar(const char* iName, double& oValue);
};

QOR_IMPLEMENT_CLASS(QorShmMapTransfoCyl, QorExtensionAdapter, QorKindDataExtension, "MapTransfoCyl", "SheetModeler")
QOR_TIE(QorIShmMapTransfoCyl, QorShmMapTransfoCyl)

int QorShmMapTransfoCyl::SetAxis(const char* iName, const QorMathAxis& iAxis)
{
  QorISpecAttribute_var a = Attribute(iName);
  if (!a) return 0;
  QorRawColldouble values;
  QorShmMapTools().ComputeBlocMat(iAxis, values);
  QorListValdouble list;
  for (double v : values) list.Append(v);
  return SUCCEEDED(a->SetListDouble(list)) ? 1 : 0;
}

// Reverse of SetAxis; the status is that of RestoreBlocMat once the list is found.
int QorShmMapTransfoCyl::GetAxis(const char* iName, QorMathAxis& oAxis)
{
  QorISpecAttribute_var a = Attribute(iName);
  if (!a) return 0;
  // GetListDouble hands over a list the caller must delete, hence the unique_ptr.
  std::unique_ptr<QorListValdouble> list(a->GetListDouble());
  if (!list) return 0;
  QorRawColldouble values;
  for (double v : *list) values.Append(v);
  return QorShmMapTools().RestoreBlocMat(values, oAxis);
}

int QorShmMapTransfoCyl::SetScalar(const char* iName, double iValue)
{
  QorISpecAttribute_var a = Attribute(iName);
  return a && SUCCEEDED(a->SetDouble(iValue, 0)) ? 1 : 0;
}

// Leaves oValue alone when the attribute is missing, so the caller's initial value stands.
int QorShmMapTransfoCyl::GetScalar(const char* iName, double& oValue)
{
  QorISpecAttribute_var a = Attribute(iName);
  if (!a) return 0;
  oValue = a->GetDouble(0);
  return 1;
}

// The status is 1 only for a body with at least one domain; otherwise oResult keeps what it held.
// The caller's journal and lists are handed straight to the operator.
int QorShmMapTransfoCyl::GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult,
                                       QorTpkJournalList* iJournal, QorListPtrQorFace* ioFaces1,
                                       QorListPtrQorFace* ioFaces2, QorListPtrQorFace* ioFaces3,
                                       QorListPtrQorSurface* ioSurfaces)
{
  if (!iBody || !iBody->GetGeoFactory()) return 0;
  QorMathAxis fd, fp;
  double angle = 0.0, length = 0.0;
  GetFDAxis(fd);
  GetFPAxis(fp);
  GetBendAngle(angle);
  GetBendLength(length);
  // The flag 0 develops from the folded view and 1 goes the other way. In the unbending, ioFaces3
  // holds the zone's linked faces and ioSurfaces, index for index, the surfaces they must land on,
  // so that zone and walls meet on shared geometry.
  std::unique_ptr<QorMapOperCyl> op(CreateQorMapOperCyl(iBody->GetGeoFactory(), iBody.Ptr(),
                                                         iView == QorShmViewFolded ? 0 : 1, fd, fp, angle, length,
                                                         iJournal, ioFaces1, ioFaces2, ioFaces3, ioSurfaces));
  // Run returns 0 on success, the reverse of the 1 for success used by the methods here.
  if (!op || op->Run() != 0) return 0;
  QorBody* image = op->GetResult();
  if (!image || image->GetNumberOfDomains() == 0) return 0;
  oResult = image;
  return 1;
}

// Reads the values through the same getters as the mapping does, so the trace shows what
// GetResultBody would use; a scalar that is absent prints as 0.
int QorShmMapTransfoCyl::Dump(const QorITpkContainer_var&)
{
  QorTrace& t = QorShmMapTrace();
  QorMathAxis fd, fp;
  double angle = 0.0, length = 0.0;
  GetFDAxis(fd);
  GetFPAxis(fp);
  GetBendAngle(angle);
  GetBendLength(length);
  t.TraPrint(1, " -------------- Dump de la Transfo Cylindrique-------------------------- ");
  t.TraPutText("  hTransfoCyl = ").TraPutHex(static_cast<const void*>(this));
  t.TraEndLine();
  // Pairs each label with its axis so that both are printed by one loop; the pointers refer to the
  // locals above.
  for (const auto& [label, axis] : {std::pair<const char*, QorMathAxis*>{"- FDMathAxis - ", &fd}, {"- FPMathAxis - ", &fp}}) {
    t.TraPrint(1, label);
    double c[12];
    axis->GetCoef(c);
    for (int k = 0; k < 4; ++k) {
      // Row k takes coefficients 3k to 3k + 2, so the four rows cover c[0] to c[11].
      t.TraPutDouble(c[3 * k]).TraPutText(" ").TraPutDouble(c[3 * k + 1]).TraPutText(" ").TraPutDouble(c[3 * k + 2]);
      t.TraEndLine();
    }
  }
  t.TraPutText("  BendAngle = ").TraPutDouble(angle);
  t.TraEndLine();
  t.TraPutText("  BendLength = ").TraPutDouble(length);
  t.TraEndLine();
  t.TraPrint(1, " ----------------------------------------------------------------------- ");
  return 1;
}

// --- Swept ---

class QorShmMapTransfoSwept : public QorShmMapTransfo {
  QOR_DECLARE_CLASS(QorShmMapTransfoSwept)
public:
  // Builds the swept wall itself from the stored guides and profile, and stores the two spline
  // surfaces found on the way.
  int GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult, QorTpkJournalList* iJournal,
                    QorListPtrQorFace* ioFaces1, QorListPtrQorFace* ioFaces2, QorListPtrQorFace* ioFaces3,
                    QorListPtrQorSurface* ioSurfaces) override;
  int Dump() override { return 1; }
  // Maps another body through the spline surfaces already stored. It needs an earlier successful
  // run of the operator by the overload above, or surfaces set by the caller.
  virtual int GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult,
                            const QorBody_var& iSecondBody, QorTpkJournalList* iJournal);
  // Bodies are kept in the sub-feature held by the attribute, one key per role. The overloads
  // taking features first join their edges into one wire and then come back to the body overload.
  virtual int SetFormGuide(const QorBody_var& iGuide) { return StoreBody("_FormGuide", iGuide); }
  virtual int SetFormGuide(const QorListValQorISpecObject_var& iGuide);
  virtual int SetFlatGuide(const QorBody_var& iGuide) { return StoreBody("_FlatGuide", iGuide); }
  virtual int SetFlatGuide(const QorListValQorISpecObject_var& iGuide);
  virtual int SetFormProfile(const QorBody_var& iProfile) { return StoreBody("_FormProfile", iProfile); }
  // Links the given feature rather than copying its body, so a later read gets the body that
  // feature holds at that time.
  virtual int SetFormProfile(const QorISpecObject_var& iProfile);
  // The journal argument is not stored; only the body is kept.
  virtual int SetFormSplineSurf(const QorBody_var& iBody, QorTpkJournalList*) { return StoreBody("_FormSpline", iBody); }
  virtual int SetFlatSplineSurf(const QorBody_var& iBody, QorTpkJournalList*) { return StoreBody("_FlatSpline", iBody); }
  virtual int SetViewNormal(const QorMathDirection& iFirst, const QorMathDirection& iSecond);
  virtual int SetThickDir(const QorMathVector& iDirection, double iThickness);
  // A status of 1 means the holding sub-feature was found, not that it has a body: callers test
  // oBody as well.
  virtual int GetFormGuide(QorBody_var& oBody) { return ReadBody("_FormGuide", oBody); }
  virtual int GetFormProfile(QorBody_var& oBody) { return ReadBody("_FormProfile", oBody); }
  virtual int GetFlatGuide(QorBody_var& oBody) { return ReadBody("_FlatGuide", oBody); }
  virtual int GetFormSplineSurf(QorBody_var& oBody) { return ReadBody("_FormSpline", oBody); }
  virtual int GetFlatSplineSurf(QorBody_var& oBody) { return ReadBody("_FlatSpline", oBody); }
  virtual int GetViewNormal(QorMathDirection& oFirst, QorMathDirection& oSecond);
  virtual int GetThickDir(QorMathVector& oDirection, double& oThickness);
  // A wire body of the edges of the features' bodies; 1 when at least one edge was found.
  int CreateAWireFromList(const QorListValQorISpecObject_var& iFeatures, QorBody*& oBody);

private:
  // Writes the body as the result of the sub-feature the attribute points to. That sub-feature
  // must exist already, as none is made here; without it the status is 0.
  int StoreBody(const char* iName, const QorBody_var& iBody);
  int ReadBody(const char* iName, QorBody_var& oBody);
  QorGeoFactory* Factory();
};

QOR_IMPLEMENT_CLASS(QorShmMapTransfoSwept, QorExtensionAdapter, QorKindDataExtension, "MapTransfoSwept",
                    "SheetModeler")
QOR_TIE(QorIShmMapTransfoSwept, QorShmMapTransfoSwept)

int QorShmMapTransfoSwept::StoreBody(const char* iName, const QorBody_var& iBody)
{
  if (!iBody) return 1;  // an empty body changes nothing
  QorISpecAttribute_var a = Attribute(iName);
  QorISpecObject_var sub = a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
  QorIGeometricalElement_var element(sub);
  if (!element) return 0;
  // SetResult takes a list, so the single body is wrapped in a list of one.
  QorListValQorBaseUnknown_var bodies;
  bodies.Append(QorBaseUnknown_var(iBody.Ptr()));
  return SUCCEEDED(element->SetResult(bodies)) ? 1 : 0;
}

int QorShmMapTransfoSwept::ReadBody(const char* iName, QorBody_var& oBody)
{
  QorISpecAttribute_var a = Attribute(iName);
  QorISpecObject_var sub = a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
  QorIGeometricalElement_var element(sub);
  if (!element) return 0;
  oBody = element->GetBody();
  return 1;
}

// The factory comes from the geometric container of the part holding the feature, and is null if
// the feature's container is not a part container.
QorGeoFactory* QorShmMapTransfoSwept::Factory()
{
  QorISpecObject_var feature = Feature();
  QorIContainer_var container = feature ? QorIContainer_var(feature->GetFeatContainer(), QorAdopt) : QorIContainer_var();
  QorIPrtContainer_var part(container);
  return part ? part->GetGeometricContainer() : nullptr;
}

// Only the first body of each feature and the first domain of that body are read. Empty handles
// and features without a body are skipped, so a partly filled list still gives a wire from the
// rest.
int QorShmMapTransfoSwept::CreateAWireFromList(const QorListValQorISpecObject_var& iFeatures, QorBody*& oBody)
{
  oBody = nullptr;
  QorGeoFactory* factory = Factory();
  if (!factory) return 0;
  QorListPtrQorCell edges;
  QorRawCollint orientations;
  for (const QorISpecObject_var& feature : iFeatures) {
    if (!feature) continue;
    // The returned list belongs to the caller and is freed at each turn; the cells kept in edges
    // belong to their bodies, not to this list.
    std::unique_ptr<QorListValQorBaseUnknown_var> values(feature->GetImplementationValue("QorBody"));
    if (!values || values->Size() == 0) continue;
    QorBody* body = dynamic_cast<QorBody*>((*values)[1].Ptr());
    QorDomain* domain = body ? body->GetDomain(1) : nullptr;
    for (int c = 1; domain && c <= domain->GetNumberOfCells(); ++c) {
      // GetCell writes the orientation of the cell within its domain; 1 is the value used if it
      // writes nothing.
      short o = 1;
      QorCell* cell = domain->GetCell(c, &o);
      // Vertices and faces are passed over. Edge and orientation are appended together, so that
      // both lists stay aligned index for index as BuildBody reads them.
      if (cell && cell->GetDimension() == 1) {
        edges.Append(cell);
        orientations.Append(o);
      }
    }
  }
  // Without edges there is nothing to build, and oBody stays null as set on entry.
  if (edges.Size() == 0) return 0;
  oBody = QorTopBodyTools::BuildBody(factory, edges, orientations, 1);
  return oBody ? 1 : 0;
}

// Returns 0 before touching the stored guide if no wire can be made, so a failed call keeps the
// former one.
int QorShmMapTransfoSwept::SetFormGuide(const QorListValQorISpecObject_var& iGuide)
{
  QorBody* body = nullptr;
  if (!CreateAWireFromList(iGuide, body)) return 0;
  return SetFormGuide(QorBody_var(body));
}

int QorShmMapTransfoSwept::SetFlatGuide(const QorListValQorISpecObject_var& iGuide)
{
  QorBody* body = nullptr;
  if (!CreateAWireFromList(iGuide, body)) return 0;
  return SetFlatGuide(QorBody_var(body));
}

// Here the attribute itself is redirected to another feature, whereas the body overload leaves the
// link alone and changes the result of the feature behind it.
int QorShmMapTransfoSwept::SetFormProfile(const QorISpecObject_var& iProfile)
{
  QorISpecAttribute_var a = Attribute("_FormProfile");
  if (!a || !iProfile) return 0;
  return SUCCEEDED(a->SetSpecObject(iProfile.Ptr(), 0, 0, 0)) ? 1 : 0;
}

// Both normals go into one list of six values, first x, y, z and then second x, y, z: (0, 0, 1)
// and (1, 0, 0) are stored as 0, 0, 1, 1, 0, 0.
int QorShmMapTransfoSwept::SetViewNormal(const QorMathDirection& iFirst, const QorMathDirection& iSecond)
{
  QorISpecAttribute_var a = Attribute("_ViewDir");
  if (!a) return 0;
  QorListValdouble values;
  for (const QorMathDirection* d : {&iFirst, &iSecond}) {
    values.Append(d->GetX());
    values.Append(d->GetY());
    values.Append(d->GetZ());
  }
  return SUCCEEDED(a->SetListDouble(values)) ? 1 : 0;
}

int QorShmMapTransfoSwept::GetViewNormal(QorMathDirection& oFirst, QorMathDirection& oSecond)
{
  QorISpecAttribute_var a = Attribute("_ViewDir");
  std::unique_ptr<QorListValdouble> v(a ? a->GetListDouble() : nullptr);
  // A shorter list means the normals were not stored in full; the outputs are then left as they
  // were.
  if (!v || v->Size() < 6) return 0;
  // The list counts from 1, so the first normal is read from 1 to 3 and the second from 4 to 6.
  oFirst = QorMathDirection((*v)[1], (*v)[2], (*v)[3]);
  oSecond = QorMathDirection((*v)[4], (*v)[5], (*v)[6]);
  return 1;
}

// Direction and thickness share one list of four values: (0, 0, 1) with thickness 2 is stored as
// 0, 0, 1, 2. The vector is written with the length it has.
int QorShmMapTransfoSwept::SetThickDir(const QorMathVector& iDirection, double iThickness)
{
  QorISpecAttribute_var a = Attribute("_ThickDir");
  if (!a) return 0;
  QorListValdouble values;
  values.Append(iDirection.GetX());
  values.Append(iDirection.GetY());
  values.Append(iDirection.GetZ());
  values.Append(iThickness);
  return SUCCEEDED(a->SetListDouble(values)) ? 1 : 0;
}

int QorShmMapTransfoSwept::GetThickDir(QorMathVector& oDirection, double& oThickness)
{
  QorISpecAttribute_var a = Attribute("_ThickDir");
  std::unique_ptr<QorListValdouble> v(a ? a->GetListDouble() : nullptr);
  // Fewer than four values would leave the thickness unread, so the list is refused as a whole.
  if (!v || v->Size() < 4) return 0;
  oDirection = QorMathVector((*v)[1], (*v)[2], (*v)[3]);
  oThickness = (*v)[4];
  return 1;
}

// iBody serves only to find the factory and may be empty, since the wall is made from the guides
// and the profile. The face and surface lists are not used for this kind.
int QorShmMapTransfoSwept::GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult,
                                         QorTpkJournalList* iJournal, QorListPtrQorFace*, QorListPtrQorFace*,
                                         QorListPtrQorFace*, QorListPtrQorSurface*)
{
  QorGeoFactory* factory = iBody ? iBody->GetGeoFactory() : Factory();
  if (!factory) return 0;
  QorBody_var formGuide, flatGuide, profile;
  GetFormGuide(formGuide);
  GetFlatGuide(flatGuide);
  GetFormProfile(profile);
  // The getters report success for a sub-feature without body, so the bodies are tested rather
  // than the statuses.
  if (!formGuide || !flatGuide || !profile) return 0;
  QorMathVector direction;
  double thickness = 0.0;
  QorMathDirection n1, n2;
  GetThickDir(direction, thickness);
  GetViewNormal(n1, n2);
  // The view decides which of the two positions the operator returns, 0 for a folded input and 1
  // for a flat one.
  QorMapOperSweptWall* op = CreateQorMapOperSweptWall(factory, formGuide.Ptr(), flatGuide.Ptr(), profile.Ptr(),
                                                      iView == QorShmViewFolded ? 0 : 1, n1, n2, thickness, iJournal);
  if (!op) return 0;
  int rc = 0;
  if (op->Run() == 0) {
    QorBody* form = op->GetFormSplineSurface();
    QorBody* flat = op->GetFlatSplineSurface();
    // The surfaces are stored as soon as the run succeeds, even if the result turns out empty,
    // because the other overload maps bodies with them. A null surface leaves the stored one in
    // place.
    SetFormSplineSurf(QorBody_var(form), op->GetFormJournal());
    SetFlatSplineSurf(QorBody_var(flat), op->GetFlatJournal());
    QorBody* result = op->GetResult();
    if (result && result->GetNumberOfDomains() > 0) {
      oResult = result;
      rc = 1;
    }
  }
  // The factory made the operator, so it is removed through the factory and not deleted; this
  // comes after its surfaces and result have been read.
  factory->Remove(op);
  return rc;
}

// Carries a body lying along the wall to the other view with the stored pair of surfaces, without
// computing the wall again. The operator is created in its short form, with no guides or profile.
int QorShmMapTransfoSwept::GetResultBody(QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult,
                                         const QorBody_var& iSecondBody, QorTpkJournalList* iJournal)
{
  if (!iBody || !iBody->GetGeoFactory()) return 0;
  QorGeoFactory* factory = iBody->GetGeoFactory();
  const int flag = iView == QorShmViewFolded ? 0 : 1;
  QorBody_var form, flat;
  GetFormSplineSurf(form);
  GetFlatSplineSurf(flat);
  // Both surfaces are needed, one for where the body lies and one for where it goes; until the
  // wall has been mapped once, the status is 0.
  if (!form || !flat) return 0;
  QorMapOperSweptWall* op = CreateQorMapOperSweptWall(factory, flag, iJournal);
  if (!op) return 0;
  QorBody* mapped = op->MapBody(iBody.Ptr(), form.Ptr(), flat.Ptr(), iSecondBody.Ptr(), flag);
  factory->Remove(op);
  // The operator is already gone at this point on success and failure alike, so this early return
  // leaves nothing behind in the factory but what MapBody made.
  if (!mapped || mapped->GetNumberOfDomains() == 0) return 0;
  oResult = mapped;
  return 1;
}

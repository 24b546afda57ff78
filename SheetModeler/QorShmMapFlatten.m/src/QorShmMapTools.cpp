// Tools of the mapping layer: marks, domain copies, journals, shells, axis encodings, dumps, fusion.
#include "QorShmMapTools.h"
#include "QorShmMapAttribute.h"
#include "QorShmMapTrace.h"

#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <memory>

QorShmMapTools::~QorShmMapTools() = default;

namespace {
// The lookup goes by the attribute id of the definition, so it finds a mark set in this session as
// well as one read back from a stream. The cast gives null for a domain without a mark, which
// callers take as "no feature".
QorShmMapAttribute* MarkOf(QorDomain* iDomain)
{
  if (!iDomain) return nullptr;
  return dynamic_cast<QorShmMapAttribute*>(iDomain->GetAttribute(QorShmMapAttribute::Definition()->GetAttrId()));
}
}  // namespace

// --- Marks ---

int QorShmMapTools::SetFeature(QorDomain* iDomain, const QorISpecObject_var& iFeature)
{
  if (!iDomain) return 0;
  // A domain carries one mark: a former one is replaced.
  if (QorShmMapAttribute* old = MarkOf(iDomain)) iDomain->ReleaseAttribute(old);
  // The mark keeps both the feature and its persistent tag. With a null feature the tag is 0, so
  // the domain carries a mark that resolves to no feature.
  QorShmMapAttribute* mark = new QorShmMapAttribute(iFeature);
  HRESULT hr = iDomain->PutAttribute(mark);  // the domain takes over the new attribute's reference
  return SUCCEEDED(hr) ? 1 : 0;
}

// Overload for handles: it traces the two pointers when the topology trace is on, then leaves the
// work, and the test for a null domain, to the pointer overload.
int QorShmMapTools::SetFeature(const QorDomain_var& iDomain, const QorISpecObject_var& iFeature)
{
  QorTrace& t = QorShmTopoTrace();
  if (t.IsActive()) {
    t.TraPutText("SetFeature : ").TraPutText(" Domain = ( ").TraPutHex(static_cast<const void*>(iDomain.Ptr()));
    t.TraPutText(" Feature = ( ").TraPutHex(static_cast<const void*>(iFeature.Ptr()));
    t.TraEndLine();
  }
  return SetFeature(iDomain.Ptr(), iFeature);
}

// The container matters only for a mark read back from a stream: such a mark holds just the tag,
// and needs a naming context to find its feature the first time. A mark that already holds its
// feature answers without one. On an unmarked domain oFeature is cleared and 0 returned.
int QorShmMapTools::GetFeature(const QorIContainer_var& iContainer, const QorDomain_var& iDomain,
                               QorISpecObject_var& oFeature)
{
  QorShmMapAttribute* mark = MarkOf(iDomain.Ptr());
  if (!mark) {
    oFeature = QorISpecObject_var();
    return 0;
  }
  return mark->GetFeature(iContainer.Ptr(), oFeature);
}

// The return code is dropped here: an unmarked domain and a mark that can't be resolved both come
// back as a null feature.
QorISpecObject_var QorShmMapTools::GetFeature(const QorIContainer_var& iContainer, QorDomain* iDomain)
{
  QorISpecObject_var feature;
  GetFeature(iContainer, QorDomain_var(iDomain), feature);
  return feature;
}

int QorShmMapTools::GetFeature(const QorIContainer_var& iContainer, const QorBody_var& iBody, int iPosition,
                               QorISpecObject_var& oFeature)
{
  // Positions count from 1 to the number of domains. Outside that range, or without a body,
  // oFeature is cleared so that no earlier value is taken for the answer.
  if (!iBody || iPosition < 1 || iPosition > iBody->GetNumberOfDomains()) {
    oFeature = QorISpecObject_var();
    return 0;
  }
  return GetFeature(iContainer, QorDomain_var(iBody->GetDomain(iPosition)), oFeature);
}

// Copies into oBody the domains of iBody whose mark is iFeature. The caller must supply oBody: it
// is not created here, and a null one gives 0. The result is also 0 when no domain bears the
// feature.
int QorShmMapTools::GetBody(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                            QorBody_var iBody, QorBody_var& oBody, unsigned char iKeepMark)
{
  if (!oBody || !iBody) return 0;
  int rc = 0;
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) {
    QorISpecObject_var mark = GetFeature(iContainer, iBody->GetDomain(i));
    // Features are compared by pointer, after the mark has been resolved in the container. A
    // domain without a resolvable mark is passed over, even when iFeature is null.
    if (!mark || mark.Ptr() != iFeature.Ptr()) continue;
    // The copy is a new domain and has no mark unless one is given: with iKeepMark at 0 a null
    // feature is passed and the copy stays unmarked.
    rc = AddDomain(iBody, i, oBody, iKeepMark ? iFeature : QorISpecObject_var(), nullptr);
  }
  return rc;
}

// Adds to ioTarget a new domain of the same definition as the source one, listing the very same
// cells with the same orientations. The cells are shared, not duplicated, so their identity and
// tags are those of the source. The journal and the mark are both optional.
int QorShmMapTools::AddDomain(const QorBody_var& iSource, int iPosition, QorBody_var& ioTarget,
                              QorISpecObject_var iFeature, QorTpkJournalList* iJournal)
{
  if (!iSource || !ioTarget) return 0;
  QorDomain* source = iSource->GetDomain(iPosition);
  if (!source) return 0;
  int dimension = 0, kind1 = 3, kind2 = 3;
  source->GetDefinition(dimension, kind1, kind2);
  QorDomain* domain = ioTarget->CreateDomain(dimension, kind1, kind2);
  if (!domain) return 0;
  for (int c = 1; c <= source->GetNumberOfCells(); ++c) {
    // GetCell gives the orientation of the cell within this domain through its second argument. It
    // has to be passed on to AddCell, or a reversed cell would enter the copy the wrong way round.
    short orientation = 1;
    QorCell* cell = source->GetCell(c, &orientation);
    domain->AddCell(cell, orientation);
  }
  if (!ioTarget->AddDomain(domain)) return 0;
  if (iJournal) {
    QorTrace& t = QorShmTopoTrace();
    if (t.IsActive()) {
      t.TraPutText("NbVolumes = ").TraPutLong(domain->GetNumberOfCells());
      t.TraEndLine();
    }
    // The report goes one level below the cells of the domain: for a domain of volumes, these are
    // the faces of their shells. Each is reported as kept, with itself as its image, since the
    // copy uses the same cells. A face bounding two volumes of the domain is reported twice.
    for (int c = 1; c <= domain->GetNumberOfCells(); ++c) {
      QorCell* cell = domain->GetCell(c);
      for (int b = 1; b <= cell->GetNumberOfBoundingDomains(); ++b) {
        QorDomain* bounding = cell->GetBoundingDomain(b);
        for (int f = 1; f <= bounding->GetNumberOfCells(); ++f) {
          QorCell* face = bounding->GetCell(f);
          iJournal->Report(QorTpkKeep, face, face);
        }
      }
    }
  }
  // The mark belongs to the domain and not to its cells, so sharing the cells doesn't bring it
  // along; it must be set on the new domain.
  if (iFeature) {
    QorTrace& t = QorShmTopoTrace();
    if (t.IsActive()) {
      t.TraPutText(" Body   = ").TraPutLong(static_cast<long>(ioTarget->GetPersistentTag()));
      t.TraPutText(" Domain = ").TraPutLong(static_cast<long>(domain->GetPersistentTag()));
      t.TraEndLine();
    }
    SetFeature(domain, iFeature);
  }
  return 1;
}

// Copies all the domains of iSource into ioTarget through AddDomain. A null source counts as
// nothing to add and gives 1.
int QorShmMapTools::AddDomains(const QorIContainer_var& iContainer, const QorBody_var& iSource, QorBody_var& ioTarget,
                               QorISpecObject_var iFeature, QorTpkJournalList* iJournal)
{
  if (!iSource) return 1;
  for (int i = 1; i <= iSource->GetNumberOfDomains(); ++i) {
    // A given feature marks every copy, whatever the source domains carried. Without one, each
    // copy takes over the mark of its own source domain, if that mark can be resolved in
    // iContainer.
    QorISpecObject_var mark = iFeature ? iFeature : GetFeature(iContainer, iSource->GetDomain(i));
    AddDomain(iSource, i, ioTarget, mark, iJournal);
  }
  return 1;
}

// Compares the bodies by cell identity, not by geometry: domains must match in number, definition
// and order, and the cells in each must be the same objects at the same positions with the same
// orientations. The same cells listed in another order give false, as does a null body.
bool QorShmMapTools::SameCells(QorBody* iFirst, QorBody* iSecond)
{
  if (!iFirst || !iSecond || iFirst->GetNumberOfDomains() != iSecond->GetNumberOfDomains()) return false;
  for (int d = 1; d <= iFirst->GetNumberOfDomains(); ++d) {
    QorDomain *a = iFirst->GetDomain(d), *b = iSecond->GetDomain(d);
    int da = 0, ka1 = 0, ka2 = 0, db = 0, kb1 = 0, kb2 = 0;
    a->GetDefinition(da, ka1, ka2);
    b->GetDefinition(db, kb1, kb2);
    if (da != db || ka1 != kb1 || ka2 != kb2 || a->GetNumberOfCells() != b->GetNumberOfCells()) return false;
    for (int c = 1; c <= a->GetNumberOfCells(); ++c) {
      short oa = 1, ob = 1;
      if (a->GetCell(c, &oa) != b->GetCell(c, &ob) || oa != ob) return false;
    }
  }
  return true;
}

// Gives a new body whose domains list the cells of iBody. No container is passed, so a mark is
// carried over only if it already holds its feature; one that knows just its tag leaves the copied
// domain unmarked. A null iBody gives an empty body.
QorBody_var QorShmMapTools::SharingCells(QorGeoFactory* iFactory, const QorBody_var& iBody)
{
  QorBody_var copy = iFactory->CreateBody();
  AddDomains(QorIContainer_var(), iBody, copy, QorISpecObject_var(), nullptr);
  copy->Freeze();  // cells of a completed body
  return copy;
}

// --- Journals ---

int QorShmMapTools::DuplicateTpkJournalLine(QorTpkJournalItem* iItem, QorTpkJournalList* iTarget, int iMode, int iLine)
{
  if (!iItem || !iTarget) return 0;
  const int type = iItem->GetType();
  // Both lists are filled according to the type, then reported in one call. A deletion leaves the
  // results empty, and a kept object stands in both lists as its own image. A type not listed is
  // skipped with 1, so that copying a whole journal goes on.
  QorListPtrQorGeometry origins, results;
  switch (type) {
  case QorTpkCreation:
    iItem->GetConstructionObjects(origins);
    if (QorGeometry* g = iItem->GetConstructedObject()) results.Append(g);
    break;
  case QorTpkModification:
  case QorTpkSplit:
  case QorTpkMerge:
    iItem->GetOldObjects(origins);
    iItem->GetNewObjects(results);
    break;
  case QorTpkDeletion: iItem->GetDeletedObjects(origins); break;
  case QorTpkKeep:
    if (QorGeometry* g = iItem->GetKeptObject()) {
      origins.Append(g);
      results.Append(g);
    }
    break;
  default: return 1;
  }
  // The target gets its own copy of the info, leaving the source item with the one it has. An item
  // without info gives null.
  auto info = [&]() -> QorTpkJournalInfo* {
    QorTpkJournalInfo* own = iItem->GetAssociatedInfo();
    return own ? own->Copy() : nullptr;
  };
  // Mode 1 leaves out deletions. Mode 2 drops the info of modifications. Mode 3 replaces the info
  // of creations with one holding iLine, so that a creation can be traced back to its entry in the
  // source journal. Other modes copy the item as it is.
  switch (iMode) {
  case 1:
    if (type == QorTpkDeletion) return 1;
    iTarget->Report(type, origins, results, info());
    break;
  case 2: iTarget->Report(type, origins, results, type == QorTpkModification ? nullptr : info()); break;
  case 3:
    iTarget->Report(type, origins, results, type == QorTpkCreation ? new QorTpkJournalInfo(iLine) : info());
    break;
  default: iTarget->Report(type, origins, results, info()); break;
  }
  return 1;
}

namespace {
// Items of a journal in order (nested journals walked), each with its entry number.
void Items(QorTpkJournalList* iJournal, std::vector<QorTpkJournalItem*>& oItems)
{
  // Nested lists are walked at the place where they stand, which keeps the order of the entries
  // and flattens the journal.
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iJournal->GetElement(i);
    if (QorTpkJournalItem* item = e->CastToReportItem()) oItems.push_back(item);
    else if (QorTpkJournalList* list = e->CastToReportList()) Items(list, oItems);
  }
}
}  // namespace

// Flattens the source journal and writes its items one by one to the target, after whatever the
// target already holds. The nesting of the source is not reproduced.
int QorShmMapTools::DuplicateTpkJournal(QorTpkJournalList* iSource, QorTpkJournalList* iTarget, int iMode)
{
  if (!iSource || !iTarget) return 0;
  std::vector<QorTpkJournalItem*> items;
  Items(iSource, items);
  int rc = 1, line = 0;
  for (QorTpkJournalItem* item : items) {
    // Numbers start at 1 and run on through nested journals. For an item, a nested list of two
    // items and a last item, the lines are 1, 2, 3 and 4. Items that the mode leaves out still use
    // up their number.
    ++line;
    rc = DuplicateTpkJournalLine(item, iTarget, iMode, line);
    if (!rc) break;
  }
  return rc;
}

// Follows each face through the journal to its last images and appends those that are faces.
// Without a journal nothing is appended, not even the faces given.
int QorShmMapTools::GetFacesFromTpkJournal(const QorListPtrQorFace& iFaces, QorTpkJournalList* iJournal,
                                           QorListPtrQorFace& oFaces, int iRequest)
{
  if (!iJournal) return 1;
  for (QorFace* face : iFaces) {
    QorListPtrQorGeometry lasts;
    iJournal->FindLasts(face, lasts, iRequest);
    for (QorGeometry* g : lasts)
      if (QorFace* f = dynamic_cast<QorFace*>(g)) oFaces.Append(f);
  }
  // Two faces merged into one lead to the same image, hence the removal of duplicates. It works on
  // the whole list, including what the caller had in it before.
  oFaces.RemoveDuplicates();
  return 1;
}

// Completes the journal with the faces of iA that have no image left in iB: each is reported as
// deleted. Neither body is changed. If one of the three arguments is null, nothing is done and 1
// is returned.
int QorShmMapTools::UnCopyBody(QorBody_var iA, QorBody_var iB, QorTpkJournalList* iJournal)
{
  if (!iA || !iB || !iJournal) return 1;
  QorTrace& t = QorShmTopoTrace();
  const std::string rule(29, '=');
  t.TraPrint(1, rule);
  t.TraPrint(1, "UnCopyBody");
  t.TraPrint(1, rule);
  QorListPtrQorCell faces;
  iA->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    QorCell* f = faces[i];
    if (t.IsActive()) {
      t.TraPutText("Face : ").TraPutLong(i).TraPutText(" / ").TraPutLong(faces.Size());
      t.TraPutText(" tag = ").TraPutLong(static_cast<long>(f->GetPersistentTag()));
      t.TraEndLine();
    }
    QorListPtrQorGeometry lasts;
    iJournal->FindLasts(f, lasts, 0);
    bool inB = false;
    for (int j = 1; j <= lasts.Size(); ++j) {
      QorCell* image = dynamic_cast<QorCell*>(lasts[j]);
      // An image counts only if it is a cell of dimension 2 that iB contains. One such image is
      // enough: of a face split in three with one piece left in iB, no deletion is reported. A
      // face for which the journal gives no image at all is reported.
      const bool ok = image && image->GetDimension() == 2 && iB->Contains(image);
      inB = inB || ok;
      if (t.IsActive()) {
        t.TraPutText("    NewFace : ").TraPutLong(j).TraPutText(" / ").TraPutLong(lasts.Size());
        t.TraPutText(" tag = ").TraPutLong(static_cast<long>(lasts[j]->GetPersistentTag()));
        t.TraPutText(ok ? " : OK " : " : -- ");
        t.TraEndLine();
      }
    }
    if (!inB) {
      t.TraPrint(1, "     >>>>Face effacee ");
      iJournal->Report(QorTpkDeletion, f, f);
    }
  }
  return 1;
}

// Gives the first of the last images of the face. The return is 1 even when there is none, so the
// caller has to test oFace, which is cleared beforehand.
int QorShmMapTools::GetDualFace(QorFace_var iFace, QorTpkJournalList* iJournal, QorFace_var& oFace)
{
  oFace = QorFace_var();
  if (!iFace || !iJournal) return 1;
  QorListPtrQorGeometry lasts;
  iJournal->FindLasts(iFace.Ptr(), lasts, 0);
  if (lasts.Size() > 0) oFace = QorFace_var(static_cast<QorBaseUnknown*>(lasts[1]));
  return 1;
}

// --- Shells and orientations ---

int QorShmMapTools::CreateShell(QorGeoFactory* iFactory, QorFace_var iFace, int iOrientation, QorBody_var& ioBody)
{
  // The factory is needed only when ioBody is null. The body created then goes back to the caller
  // through ioBody, which lets successive calls gather their shells in one body.
  if (!ioBody) {
    if (!iFactory) return 0;
    ioBody = iFactory->CreateBody();
  }
  QorDomain* shell = ioBody->CreateDomain(2, 3, 3);
  if (!shell) return 0;
  ioBody->AddDomain(shell);
  if (iOrientation != 1 && iOrientation != -1) return 0;
  return shell->AddCell(iFace.Ptr(), static_cast<short>(iOrientation)) ? 1 : 0;
}

// Every face gets a shell of its own, all in the same body, with one orientation for all. The loop
// stops at the first face refused, and the shells made before it stay in ioBody. An empty list
// gives 1 and creates no body.
int QorShmMapTools::CreateShell(QorGeoFactory* iFactory, const QorListPtrQorFace& iFaces, int iOrientation,
                                QorBody_var& ioBody)
{
  int rc = 1;
  for (QorFace* face : iFaces) {
    rc = CreateShell(iFactory, QorFace_var(face), iOrientation, ioBody);
    if (!rc) break;
  }
  return rc;
}

int QorShmMapTools::CreateShell(QorGeoFactory* iFactory, const QorListPtrQorFace& iFaces,
                                const QorRawCollint& iOrientations, QorBody_var& ioBody)
{
  int rc = 1;
  for (int i = 1; i <= iFaces.Size(); ++i) {
    // Orientations are matched to faces by position. A face beyond the end of that list gets 0,
    // which is neither 1 nor -1 and is therefore refused: the loop ends there with 0.
    rc = CreateShell(iFactory, QorFace_var(iFaces[i]), i <= iOrientations.Size() ? iOrientations[i] : 0, ioBody);
    if (!rc) break;
  }
  return rc;
}

// Orientation of a cell relative to the one cell it bounds in iBody.
int QorShmMapTools::GetCellOrientationInACell(QorCell* iCell, QorBody* iBody, short& oOrientation)
{
  oOrientation = 0;
  if (!iCell || !iBody) return 0;
  QorListPtrQorCell bounded;
  QorRawCollint orientations;
  iCell->GetBoundedCells(iBody, bounded, &orientations);
  // The answer is defined only when a single cell is bounded. A face between two volumes bounds
  // both, and a free face none: in these cases 0 is returned and oOrientation stays 0.
  if (bounded.Size() != 1) return 0;
  oOrientation = static_cast<short>(orientations[1]);
  return 1;
}

// Orientation of a cell listed directly in a domain of iBody, taken from the first domain that
// holds it. When none does, 0 is returned and oOrientation keeps the caller's value, unlike in
// GetCellOrientationInACell.
int QorShmMapTools::GetCellOrientationInADomain(QorCell* iCell, QorBody* iBody, short& oOrientation)
{
  if (!iCell || !iBody) return 0;
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) {
    int position = 0;
    short orientation = 0;
    iBody->GetDomain(i)->GetCellPosition(iCell, position, orientation);
    if (position) {
      oOrientation = orientation;
      return 1;
    }
  }
  return 0;
}

// --- Feature faces ---

int QorShmMapTools::GetFaces(const QorISpecObject_var& iFeature, short iSide, const QorISpecObject_var& iResult,
                             QorListPtrQorFace& oFaces)
{
  // Side 1 reads the faces named "Bottom" and side -1 those named "Top"; another value is refused
  // rather than taken for one of them.
  if (iSide != 1 && iSide != -1) return 0;
  return GetFaces(iFeature, iSide == 1 ? "Bottom" : "Top", iResult, oFaces);
}

int QorShmMapTools::GetFaces(const QorISpecObject_var& iFeature, const QorUnicodeString& iLabel,
                             const QorISpecObject_var& iResult, QorListPtrQorFace& oFaces)
{
  QorListPtr<QorCell> cells;
  // A failed decoding and an empty answer are both 0. Cells that are not faces are then skipped,
  // so 1 says that the name was found, not how many faces were appended.
  if (!iFeature || !iResult || FAILED(QorBRepDecodeNamed(iFeature, iLabel, iResult, cells)) || cells.Size() == 0) return 0;
  for (QorCell* c : cells)
    if (QorFace* face = dynamic_cast<QorFace*>(c)) oFaces.Append(face);
  return 1;
}

// --- Encodings ---

int QorShmMapTools::ComputeBlocMat(const QorMathAxis& iAxis, QorRawColldouble& oValues)
{
  // The 12 coefficients are appended in the order RestoreBlocMat reads them: the origin, then the
  // three directions. The list isn't emptied first, so the caller must pass an empty one to get
  // exactly 12 values; SameAxis in the transformation list compares that count.
  double c[12];
  iAxis.GetCoef(c);
  for (double v : c) oValues.Append(v);
  return 1;
}

int QorShmMapTools::ComputeBlocMat(const QorListPtrQorSurface& iSurfaces, QorRawCollint& oTags)
{
  // A null surface is written as tag 0 instead of being left out, so that the positions in oTags
  // match those in iSurfaces.
  for (QorSurface* s : iSurfaces) oTags.Append(s ? static_cast<int>(s->GetPersistentTag()) : 0);
  return 1;
}

int QorShmMapTools::ComputeBlocMat(const QorListPtrQorFace& iFaces, QorRawCollint& oTags)
{
  for (QorFace* f : iFaces) oTags.Append(f ? static_cast<int>(f->GetPersistentTag()) : 0);
  return 1;
}

int QorShmMapTools::RestoreBlocMat(const QorRawColldouble& iValues, QorMathAxis& oAxis)
{
  // With fewer than 12 values oAxis is left as it was, and the return is still 1.
  if (iValues.Size() < 12) return 1;
  QorMathPoint origin(iValues[1], iValues[2], iValues[3]);
  QorMathDirection d[3];
  for (int k = 0; k < 3; ++k) {
    // Values are counted from 1, the origin taking 1 to 3. The direction for k = 0 is read from 4
    // to 6, for k = 1 from 7 to 9 and for k = 2 from 10 to 12.
    const double x = iValues[4 + 3 * k], y = iValues[5 + 3 * k], z = iValues[6 + 3 * k];
    // A null vector can't be normalized into a direction, so it leaves the default direction in
    // place.
    if (x * x + y * y + z * z > 0.0) d[k] = QorMathDirection(x, y, z);
  }
  oAxis = QorMathAxis(origin, d[0], d[1], d[2]);
  return 1;
}

namespace {
// Reverse of the tag encodings. Each tag yields one entry, null when the tag is 0, is unknown to
// the container or belongs to an object of another type. Tags 12, 0, 15 thus give three entries
// with a null in the middle, and lists stored side by side stay aligned.
template <class T>
void RestoreTags(const QorRawCollint& iTags, const QorITpkContainer_var& iContainer, QorListPtr<T>& oList)
{
  for (int tag : iTags) {
    QorITpkObject* o = iContainer && tag > 0 ? iContainer->FindObjectFromTag(static_cast<unsigned long>(tag)) : nullptr;
    oList.Append(dynamic_cast<T*>(o));
  }
}
}  // namespace

int QorShmMapTools::RestoreBlocMat(const QorRawCollint& iTags, const QorITpkContainer_var& iContainer,
                                   QorListPtrQorSurface& oSurfaces)
{
  RestoreTags(iTags, iContainer, oSurfaces);
  return 1;
}

int QorShmMapTools::RestoreBlocMat(const QorRawCollint& iTags, const QorITpkContainer_var& iContainer,
                                   QorListPtrQorFace& oFaces)
{
  RestoreTags(iTags, iContainer, oFaces);
  return 1;
}

// --- Dumps ---

int QorShmMapTools::Dump(QorBody* iBody, long iLevel) { return Dump(iBody, iLevel, std::string()); }
int QorShmMapTools::Dump(QorDomain* iDomain, long iLevel) { return Dump(iDomain, iLevel, std::string()); }
int QorShmMapTools::Dump(QorCell* iCell, long iLevel) { return Dump(iCell, iLevel, std::string()); }

int QorShmMapTools::Dump(QorBody* iBody, long iLevel, const std::string& iIndent)
{
  // A null object ends the dump with 0, and the callers up the recursion stop as well, so the
  // trace may end partway through a body.
  if (!iBody) return 0;
  QorTrace& t = QorShmTopoTrace();
  t.TraPutText(iIndent.c_str()).TraPutText("Body ( ").TraPutHex(static_cast<const void*>(iBody));
  t.TraPutText(" ), tag = ").TraPutLong(static_cast<long>(iBody->GetPersistentTag()));
  t.TraEndLine();
  t.TraPutText(" , est un ").TraPutText(iBody->IsA()).TraPutText(" contient ");
  t.TraPutLong(iBody->GetNumberOfDomains()).TraPutText(" domains.");
  t.TraEndLine();
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i)
    if (!Dump(iBody->GetDomain(i), iLevel, iIndent + "  ")) return 0;
  return 1;
}

int QorShmMapTools::Dump(QorDomain* iDomain, long iLevel, const std::string& iIndent)
{
  if (!iDomain) return 0;
  QorTrace& t = QorShmTopoTrace();
  t.TraPutText(iIndent.c_str()).TraPutText("Domain ( ").TraPutHex(static_cast<const void*>(iDomain));
  t.TraPutText(" ), tag = ").TraPutLong(static_cast<long>(iDomain->GetPersistentTag()));
  t.TraEndLine();
  t.TraPutText(" , est un ").TraPutText(iDomain->IsA()).TraPutText(" contient ");
  t.TraPutLong(iDomain->GetNumberOfCells()).TraPutText(" cellules.");
  t.TraEndLine();
  for (int i = 1; i <= iDomain->GetNumberOfCells(); ++i)
    if (!Dump(iDomain->GetCell(i), iLevel, iIndent + "  ")) return 0;
  return 1;
}

int QorShmMapTools::Dump(QorCell* iCell, long iLevel, const std::string& iIndent)
{
  if (!iCell) return 0;
  QorTrace& t = QorShmTopoTrace();
  t.TraPutText(iIndent.c_str()).TraPutText("Cell ( ").TraPutHex(static_cast<const void*>(iCell));
  t.TraPutText(" ), tag = ").TraPutLong(static_cast<long>(iCell->GetPersistentTag()));
  t.TraPutText(" , est un ").TraPutText(iCell->IsA());
  if (iCell->GetDimension() == 2) {
    QorSurface* s = static_cast<QorFace*>(iCell)->GetSurface();
    t.TraPutText(" , repose sur (").TraPutHex(static_cast<const void*>(s)).TraPutText(" ) ");
    t.TraPutLong(s ? static_cast<long>(s->GetPersistentTag()) : 0);
    t.TraEndLine();
    t.TraPutText(" : ").TraPutText(s ? s->IsA() : "");
  }
  // iLevel is the dimension at which the descent stops. With 2, a volume (dimension 3) is opened
  // and its faces are written without their edges; with 0, the dump goes down to the vertices.
  if (iCell->GetDimension() > iLevel) {
    t.TraPutText(" contient ").TraPutLong(iCell->GetNumberOfBoundingDomains()).TraPutText(" domains.");
    t.TraEndLine();
    for (int i = 1; i <= iCell->GetNumberOfBoundingDomains(); ++i)
      if (!Dump(iCell->GetBoundingDomain(i), iLevel, iIndent + "  ")) return 0;
  } else {
    t.TraPrint(1, ".");
  }
  return 1;
}

// --- Fusion ---

int QorShmMapTools::Simplify(const QorIContainer_var& iContainer, QorBody_var iBody, QorBody_var& oBody,
                             QorTpkJournalList* iJournal)
{
  if (!iBody) return 1;
  QorGeoFactory* factory = iBody->GetGeoFactory();
  // A body given by the caller is added to, not replaced.
  if (!oBody) oBody = factory->CreateBody();
  QorBody* accumulator = nullptr;
  for (int d = 1; d <= iBody->GetNumberOfDomains(); ++d) {
    QorDomain* domain = iBody->GetDomain(d);
    int dimension = 0, kind1 = 3, kind2 = 3;
    domain->GetDefinition(dimension, kind1, kind2);
    for (int c = 1; c <= domain->GetNumberOfCells(); ++c) {
      // Each cell is wrapped in a completed body of its own because the union takes two bodies.
      // These bodies are only working objects and are removed once used. Three cells thus need
      // three such bodies and two unions, all of them reported to the same journal.
      QorBody* single = factory->CreateBody();
      QorDomain* lump = single->CreateDomain(3, kind1, kind1);
      lump->AddCell(domain->GetCell(c), 1);
      single->AddDomain(lump);
      single->Complete();
      // The first cell starts the accumulator as it is: a body with a single cell goes through no
      // union.
      if (!accumulator) {
        accumulator = single;
        continue;
      }
      QorDynCreateBoolean fuse(factory, QorBooleanUnion, accumulator, single, iJournal);
      // The result is fetched before the two operands are removed, and then serves as first
      // operand of the next union.
      QorBody* fused = fuse.Run() == 0 ? fuse.GetResult() : nullptr;
      factory->Remove(accumulator, 1);
      factory->Remove(single, 1);
      accumulator = fused;
    }
  }
  if (accumulator) {
    // The domains are listed in oBody before the working body is removed, as they are read from
    // it. No feature is given, so a domain of the result keeps the mark it carries, if it has one.
    AddDomains(iContainer, QorBody_var(accumulator), oBody, QorISpecObject_var(), nullptr);
    factory->Remove(accumulator, 1);
  }
  return 1;
}

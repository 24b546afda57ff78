// Build records of shape features.
#include "QorPrtInternal.h"

#include <map>

namespace {
struct BuildRecord {
  // A fresh record has report = 1 and shape = 0, so ReportNecessity and ShapeNecessity both answer
  // 1 until told otherwise.
  int report = 1, shape = 0, multi = 0, both = 0;
  // These are borrowed pointers: erasing or overwriting a record frees none of them, so their
  // owners must keep them alive while they can be read here.
  QorBody *body = nullptr, *operand = nullptr, *toPattern = nullptr, *boolean = nullptr;
  QorTpkJournalList *journal = nullptr, *booleanJournal = nullptr;
  QorMathTransformation sketch;
};
// The map is created on first use and never destroyed, so records stay reachable even while static
// objects are torn down.
std::map<QorBaseUnknown*, BuildRecord>& Records()
{
  static auto* m = new std::map<QorBaseUnknown*, BuildRecord>;
  return *m;
}
}  // namespace

// Records are keyed by address, so one must be dropped when its object goes; otherwise a new
// object at the same address would inherit old flags and pointers. Erasing an absent key does
// nothing.
void QorMfForgetBuildRecord(QorBaseUnknown* iObject) { Records().erase(iObject); }

QOR_IMPLEMENT_CLASS(QorPrtManageFeatBuildExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIPrtManageFeatBuild, QorPrtManageFeatBuildExt)
QorPrtManageFeatBuildExt::QorPrtManageFeatBuildExt() = default;
QorPrtManageFeatBuildExt::~QorPrtManageFeatBuildExt() = default;
// Keying on GetImpl() makes extension instances on the same object share one record. operator[]
// inserts a default record when none exists, so even a getter creates one.
#define MF_REC Records()[GetImpl()]
// Asks the feature itself rather than the record; a null object counts as needing no build.
int QorPrtManageFeatBuildExt::BuildNecessity()
{
  QorISpecObject_var s(GetImpl());
  return s && !s->IsUpToDate(QorIDomain_var()) ? 1 : 0;
}
void QorPrtManageFeatBuildExt::ReportIsNecessary() { MF_REC.report = 1; }
void QorPrtManageFeatBuildExt::ReportIsNotNecessary() { MF_REC.report = 0; }
int QorPrtManageFeatBuildExt::ReportNecessity() { return MF_REC.report; }
void QorPrtManageFeatBuildExt::ShapeIsUpToDate() { MF_REC.shape = 1; }
void QorPrtManageFeatBuildExt::ShapeIsNotUpToDate() { MF_REC.shape = 0; }
// Inverts the stored flag: shape = 1 means up to date, hence 0 here.
int QorPrtManageFeatBuildExt::ShapeNecessity() { return MF_REC.shape ? 0 : 1; }
void QorPrtManageFeatBuildExt::SetBody(QorBody* b) { MF_REC.body = b; }
QorBody* QorPrtManageFeatBuildExt::GetBody() { return MF_REC.body; }
void QorPrtManageFeatBuildExt::SetCurrentJournal(QorTpkJournalList* j) { MF_REC.journal = j; }
QorTpkJournalList* QorPrtManageFeatBuildExt::GetCurrentJournal() { return MF_REC.journal; }
void QorPrtManageFeatBuildExt::SetOperand(QorBody* b) { MF_REC.operand = b; }
QorBody* QorPrtManageFeatBuildExt::GetOperand() { return MF_REC.operand; }
void QorPrtManageFeatBuildExt::SetMultiBody(int m) { MF_REC.multi = m; }
int QorPrtManageFeatBuildExt::GetMultiBody() { return MF_REC.multi; }
void QorPrtManageFeatBuildExt::SetBodyToPattern(QorBody* b) { MF_REC.toPattern = b; }
QorBody* QorPrtManageFeatBuildExt::GetBodyToPattern() { return MF_REC.toPattern; }
void QorPrtManageFeatBuildExt::SetLocalSketchTransfo(const QorMathTransformation& t) { MF_REC.sketch = t; }
QorMathTransformation QorPrtManageFeatBuildExt::GetLocalSketchTransfo() { return MF_REC.sketch; }
void QorPrtManageFeatBuildExt::SetBothMode(int b) { MF_REC.both = b; }
int QorPrtManageFeatBuildExt::IsBothMode() { return MF_REC.both; }
void QorPrtManageFeatBuildExt::SetBooleanBody(QorBody* b) { MF_REC.boolean = b; }
QorBody* QorPrtManageFeatBuildExt::GetBooleanBody() { return MF_REC.boolean; }
void QorPrtManageFeatBuildExt::SetBooleanJournal(QorTpkJournalList* j) { MF_REC.booleanJournal = j; }
QorTpkJournalList* QorPrtManageFeatBuildExt::GetBooleanJournal() { return MF_REC.booleanJournal; }
#undef MF_REC

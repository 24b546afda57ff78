#pragma once
// Copy, cut, paste and deletion.
//
// Protocol: a copy runs BoundaryExtract on each selected object (with the running boundary as
// "already in the boundary"), then Extract of the boundary (a detached deep copy: values, links and
// references inside the boundary remapped, owned objects copied), then Paste into a destination
// container (startups found by name there, the source's catalogues opened first), then Update on
// each pasted object with the associations (pasted -> source). A cut is a copy followed by the
// deletion of the source. Deletion is BoundaryRemove (fills everything the deletion removes: each
// object, then recursively what is aggregated under it) then Remove (LifeCycleObject::remove(0) once
// per object, QorDelete through its model events, then every reference and link to it elsewhere is
// unset and it leaves its container).
//
// Formats: a null format is the default copy (links and references to objects outside the boundary
// are kept); "QorSpecBreakLink" unsets them in the copy. BoundaryExtract and BoundaryRemove answer 0
// when done and 1 when the object refuses; Paste, Create and Update answer 1 on success, 0 on failure;
// Remove answers 0.
#pragma GCC visibility push(default)
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <string>
#include <utility>
#include <vector>

// A named copy/paste format; formats live for the whole process.
class QorFormat {
public:
  // The format of that name (made on first request).
  static QorFormat* Get(const char* iName);
  // "QorSpecBreakLink".
  static QorFormat* BreakLink();
  const QorString& GetName() const { return _name; }
  // 1 when the format has that name.
  int IsNamed(const char* iName) const { return _name == iName; }

private:
  explicit QorFormat(const char* iName) : _name(iName) {}
  QorString _name;
};

// Sources of pasted objects.
class QorBaseUnknown_Associations {
public:
  QorBaseUnknown_Associations();
  ~QorBaseUnknown_Associations();
  QorBaseUnknown_Associations(const QorBaseUnknown_Associations&) = delete;
  QorBaseUnknown_Associations& operator=(const QorBaseUnknown_Associations&) = delete;
  void Add(QorBaseUnknown* iPasted, QorBaseUnknown* iSource);
  // The source object a pasted object was made from (its implementation object), or null.
  QorBaseUnknown* WasAssociatedTo(QorBaseUnknown* iPasted) const;
  int Size() const { return int(_pairs.size()); }

private:
  std::vector<std::pair<QorBaseUnknown*, QorBaseUnknown*>> _pairs;  // one reference each
};

#define QorICutAndPastable_OPS(X)                                                                                 \
  X(QorListPtrQorFormat, ListExtractFormats, (), (), )                                                            \
  X(int, BoundaryExtract, (QorListValQorBaseUnknown_var & ioObjects,                                              \
                           const QorListValQorBaseUnknown_var* iAlreadyInBoundary, const QorFormat* iFormat),     \
    (ioObjects, iAlreadyInBoundary, iFormat), )                                                                   \
  X(QorBaseUnknown*, Extract, (QorListValQorBaseUnknown_var & ioBoundary, const QorFormat* iFormat),              \
    (ioBoundary, iFormat), )                                                                                      \
  X(QorListPtrQorFormat, ListPasteFormats, (), (), )                                                              \
  X(QorListValQorBaseUnknown_var*, Paste, (QorBaseUnknown * iExtract, QorBaseUnknown* iDestination,               \
                                           const QorFormat* iFormat, QorBaseUnknown* iPath),                      \
    (iExtract, iDestination, iFormat, iPath), )                                                                   \
  X(int, Create, (QorBaseUnknown * iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,              \
                  QorListValQorBaseUnknown_var& oCreated),                                                        \
    (iExtract, iDestination, iFormat, oCreated), )                                                                \
  X(int, Update, (QorBaseUnknown_Associations & iAssociations, const QorFormat* iFormat,                          \
                  QorListValQorBaseUnknown_var& iPasted),                                                         \
    (iAssociations, iFormat, iPasted), )                                                                          \
  X(QorListPtrQorFormat, ListLinkFormats, (), (), )                                                               \
  X(int, Link, (QorBaseUnknown * iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat),               \
    (iExtract, iDestination, iFormat), )                                                                          \
  X(QorListPtrQorFormat, ListRemoveFormats, (), (), )                                                             \
  X(int, BoundaryRemove, (QorListValQorBaseUnknown_var & ioBoundary, const QorListValQorBaseUnknown_var* iObjects, \
                          const QorFormat* iFormat),                                                              \
    (ioBoundary, iObjects, iFormat), )                                                                            \
  X(int, Remove, (QorListValQorBaseUnknown_var & iObjects, const QorFormat* iFormat), (iObjects, iFormat), )
QOR_DECLARE_INTERFACE(QorICutAndPastable, QorBaseUnknown, QorICutAndPastable_OPS)

// Ready-made copy/paste of plain specification objects (the default of every specification object
// and, for deletion, of containers). Extensions derive it and override what they change.
class ObjectCCP_SPEC : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ObjectCCP_SPEC)
public:
  ObjectCCP_SPEC();
  ~ObjectCCP_SPEC() override;
  virtual QorListPtrQorFormat ListExtractFormats();
  // Appends each object not yet in the boundary, then what is aggregated under it.
  virtual int BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects, const QorListValQorBaseUnknown_var* iAlreadyInBoundary,
                              const QorFormat* iFormat);
  virtual QorBaseUnknown* Extract(QorListValQorBaseUnknown_var& ioBoundary, const QorFormat* iFormat);
  virtual QorListPtrQorFormat ListPasteFormats();
  virtual QorListValQorBaseUnknown_var* Paste(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination,
                                               const QorFormat* iFormat, QorBaseUnknown* iPath);
  virtual int Create(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
                     QorListValQorBaseUnknown_var& oCreated);
  virtual int Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat,
                     QorListValQorBaseUnknown_var& iPasted);
  virtual QorListPtrQorFormat ListLinkFormats();
  virtual int Link(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat);
  virtual QorListPtrQorFormat ListRemoveFormats();
  // iObjects null: this extension's object.
  virtual int BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary, const QorListValQorBaseUnknown_var* iObjects,
                             const QorFormat* iFormat);
  virtual int Remove(QorListValQorBaseUnknown_var& iObjects, const QorFormat* iFormat);
};

// Products: copies a product with the objects its instances hold.
class ObjectCCP_ASM : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(ObjectCCP_ASM)
public:
  ObjectCCP_ASM();
  ~ObjectCCP_ASM() override;
  int BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects, const QorListValQorBaseUnknown_var* iAlreadyInBoundary,
                      const QorFormat* iFormat) override;
  QorListValQorBaseUnknown_var* Paste(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
                                       QorBaseUnknown* iPath) override;
  int Create(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
             QorListValQorBaseUnknown_var& oCreated) override;
  int Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat,
             QorListValQorBaseUnknown_var& iPasted) override;
};

// Early spec objects: copied with their record, removed with their holder.
class ObjectCCP_EARLYSPEC : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(ObjectCCP_EARLYSPEC)
public:
  ObjectCCP_EARLYSPEC();
  ~ObjectCCP_EARLYSPEC() override;
  int Create(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
             QorListValQorBaseUnknown_var& oCreated) override;
  int Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat,
             QorListValQorBaseUnknown_var& iPasted) override;
  int BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary, const QorListValQorBaseUnknown_var* iObjects,
                     const QorFormat* iFormat) override;
};

// Drivers of the protocol (what the copy, cut, paste and delete commands run).
// A copy of the objects with what must go with them; empty when there is nothing to copy or an
// object refuses.
QorBaseUnknown_var QorSpecCopy(const QorListValQorBaseUnknown_var& iObjects, const QorFormat* iFormat);
// Pastes an extract into a destination container (or into the container of a destination object):
// S_OK with the pasted objects in oPasted; E_FAIL when there is no extract or destination, or the
// paste is refused (oPasted empty then).
[[nodiscard]] HRESULT QorSpecPaste(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
                                   QorListValQorBaseUnknown_var& oPasted);
// A copy followed by the deletion of the objects: S_OK with the copy in oExtract; E_FAIL when the
// copy or the deletion is refused (nothing deleted, oExtract empty then).
[[nodiscard]] HRESULT QorSpecCut(const QorListValQorBaseUnknown_var& iObjects, const QorFormat* iFormat,
                                 QorBaseUnknown_var& oExtract);
// Deletes the objects through their containers' BoundaryRemove and Remove: S_OK when done, E_FAIL
// when an object refused (nothing deleted then).
[[nodiscard]] HRESULT QorSpecDelete(const QorListValQorBaseUnknown_var& iObjects);

// The session's clipboard: the extract of the last copy or cut. Opening then closing the clipboard
// without putting anything in it releases what it holds.
void QorOpenClipboard();
void QorCloseClipboard();
// Puts an extract on the clipboard (one reference taken); null empties it.
void QorSetClipboard(QorBaseUnknown* iExtract);
// The extract on the clipboard (no reference added), or null.
QorBaseUnknown* QorGetClipboard();
// 1 when the clipboard holds a copy made from that document.
int QorClipIsDocSource(QorDocument* iDocument);
#pragma GCC visibility pop

// Tree nodes of mechanical features (children, looks) and the constraint display events.
#include "QorPartDesignUI/QorPrtNavigation.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

namespace {
// Gives an empty handle for a null object, so callers need only test the result.
QorISpecObject_var SpecOf(QorBaseUnknown* iObject) { return iObject ? QorISpecObject_var(iObject) : QorISpecObject_var(); }
// Compares the implementation objects, since two interface pointers to one object may differ. A
// null on either side gives false, so two nulls do not count as the same.
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }
}  // namespace

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorPrtGraphNavigId, QorExtensionAdapter, QorKindDataExtension, "Pocket", "QorPartDesignUI")
QOR_EXTENSION_OF(QorPrtGraphNavigId, "Pad")
QOR_EXTENSION_OF(QorPrtGraphNavigId, "RectPattern")
QOR_EXTENSION_OF(QorPrtGraphNavigId, "CircPattern")
QOR_TIE(QorINavigateObject, QorPrtGraphNavigId)

QorPrtGraphNavigId::QorPrtGraphNavigId() = default;
QorPrtGraphNavigId::~QorPrtGraphNavigId() = default;

// The node is identified by the feature's name alone. The list is newly allocated at each call and
// not kept here; it stays empty when the object is no specification object.
QorListValQorUnicodeString* QorPrtGraphNavigId::GetIdentificators()
{
  auto* list = new QorListValQorUnicodeString;
  if (QorISpecObject_var self = SpecOf(GetImpl())) list->Append(self->GetName());
  return list;
}

// The children are the features this one takes as input and that also belong under it: it is their
// father, or it is the one that uses them. Other inputs are only references and stay out. The
// result is never null, only empty.
QorListValQorBaseUnknown_var* QorPrtGraphNavigId::GetChildren()
{
  auto* children = new QorListValQorBaseUnknown_var;
  QorISpecObject_var self = SpecOf(GetImpl());
  if (!self) return children;
  QorListValQorISpecAttribute_var* attributes = self->ListAttributes();
  if (!attributes) return children;
  // These lists count from 1, so the last index is Size() itself.
  for (int i = 1; i <= attributes->Size(); ++i) {
    QorISpecAttribute_var a = (*attributes)[i];
    // Only links to other objects that serve as input can give a child; numbers such as a length
    // or a count are passed over.
    if (!a || a->GetKind() != tk_specobject || a->GetQuality() != QorAttrIn) continue;
    QorISpecObject_var input = QorMfHeld(a);
    if (!input) continue;
    // GetFather() hands over a reference, released once the comparison is done.
    QorISpecObject* father = input->GetFather();
    bool aggregated = Same(father, self);
    if (father) father->Release();
    QorIMechanicalFeature_var mech(static_cast<QorBaseUnknown*>(input));
    // Catches an input that sits elsewhere in the specification tree but is used by this feature.
    // An input whose user is another feature, and whose father is not this one, is not listed.
    bool consumed = mech && Same(mech->GetUsedBy(), self);
    if (aggregated || consumed) children->Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(input)));
  }
  // The attribute list belongs to this method, as the children list belongs to the caller.
  delete attributes;
  return children;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorPrtGraphModify, QorExtensionAdapter, QorKindDataExtension, "Pocket_node", "QorPartDesignUI")
QOR_EXTENSION_OF(QorPrtGraphModify, "Pad_node")
QOR_EXTENSION_OF(QorPrtGraphModify, "RectPattern_node")
QOR_EXTENSION_OF(QorPrtGraphModify, "CircPattern_node")
QOR_TIE(QorINavigModify, QorPrtGraphModify)

QorPrtGraphModify::QorPrtGraphModify(const char* iIcon) : _icon(iIcon ? iIcon : "") {}
QorPrtGraphModify::~QorPrtGraphModify() = default;

// Fills in icon, mask and mark from the state of the feature behind the node. The arguments arrive
// with values, and a step that does not apply leaves its argument alone.
void QorPrtGraphModify::GetLook(QorNavigInstance* iInstance, QorUnicodeString& oIcon, QorUnicodeString& oMask,
                                int& ioMark)
{
  // An extension made without an icon keeps the one passed in.
  if (!_icon.IsEmpty()) oIcon = _icon;
  QorBaseUnknown* object = iInstance ? iInstance->GetObject() : nullptr;
  if (!object) return;
  QorIMechanicalProperties_var props(object);
  QorIUpdateError_var error(object);
  // Inactive is tested first, so a feature that is both inactive and in error shows the inactive
  // mask.
  if (props && props->IsInactive())
    oMask = QorUnicodeString("I_MaskInactive");
  else if (error && error->IsInError())
    oMask = QorUnicodeString("I_MaskUnresolved");
  // Without a part there is no current feature to compare with, and the mark stays as it came.
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(QorMfGetPart(object)));
  if (!part) return;
  QorISpecObject_var current = part->GetCurrentFeature();
  // The current feature gets mark 1; for another feature an incoming -1 becomes 0.
  if (current && Same(current, object))
    ioMark = 1;
  else if (ioMark == -1)
    ioMark = 0;
}

// Reads the node's look, lets GetLook() adjust it, then writes it back. Starting from the present
// values matters because GetLook() may leave some of them unset.
void QorPrtGraphModify::UpdateElem(QorNavigInstance* iInstance)
{
  if (!iInstance) return;
  QorUnicodeString icon = iInstance->GetIcon(), mask = iInstance->GetMask();
  int mark = iInstance->GetCurrentMark();
  GetLook(iInstance, icon, mask, mark);
  // The node shows the feature's alias.
  if (QorIAlias_var alias{iInstance->GetObject()}) {
    QorUnicodeString text = alias->GetAlias();
    // An empty alias would blank the node, so the former text is kept.
    if (!text.IsEmpty()) iInstance->SetText(text);
  }
  iInstance->SetIcon(icon);
  iInstance->SetMask(mask);
  iInstance->SetCurrentMark(mark);
}

void QorPrtGraphModify::SelectElem(QorNavigInstance* iInstance, int iSelected)
{
  if (iInstance) iInstance->SetSelected(iSelected);
}

int QorPrtGraphModify::IsElemSelected(QorNavigInstance* iInstance) { return iInstance ? iInstance->IsSelected() : 0; }

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorMuiAppendConstraint, QorModify, QorKindClass, "QorNull", "QorPartDesignUI")
QorMuiAppendConstraint::QorMuiAppendConstraint(const CLSID& iClassId, int iFlag, QorBaseUnknown* iObject, int iMode)
    : QorModify(iObject, iClassId, iFlag, iMode)
{
}
QorMuiAppendConstraint::~QorMuiAppendConstraint() = default;

// Carries the same data as the append event; the class itself is what tells the two apart.
// QorModify takes the object first and the class id second, unlike these constructors.
QOR_IMPLEMENT_CLASS_NOCREATE(QorMuiRemoveConstraint, QorModify, QorKindClass, "QorNull", "QorPartDesignUI")
QorMuiRemoveConstraint::QorMuiRemoveConstraint(const CLSID& iClassId, int iFlag, QorBaseUnknown* iObject, int iMode)
    : QorModify(iObject, iClassId, iFlag, iMode)
{
}
QorMuiRemoveConstraint::~QorMuiRemoveConstraint() = default;

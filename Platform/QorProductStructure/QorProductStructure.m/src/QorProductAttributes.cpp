// Product attributes (part number, definition, nomenclature, reference description, source) kept as
// attributes of the reference product, or of a part document's root feature.
#include "Automation/QorOleTypes.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"
#include "QorProductStructure/QorIAProduct.h"

namespace {
// Keeps the descriptive values of a product as named attributes on a feature and serves them
// through automation getters and setters. Reads look the attribute up and fall back to a default
// without creating anything; writes go through Ensure, which adds the attribute the first time.
// Both start from Owner, which redirects an instance to its reference, so the instances of one
// reference share a single set of values. The derived class at the end reuses all of this for a
// second feature type.
const char* const kPartNumber = "_PartNumber";
const char* const kDefinition = "_Definition";
const char* const kNomenclature = "_Nomenclature";
const char* const kDescriptionRef = "_DescriptionRef";
const char* const kSource = "_Source";
} // namespace

class QorEPrdAttributes : public QorBaseObject {
  QOR_DECLARE_CLASS(QorEPrdAttributes)
public:
  HRESULT get_PartNumber(BSTR& oText) { return GetText(kPartNumber, oText); }
  HRESULT put_PartNumber(const BSTR& iText) { return PutText(kPartNumber, iText); }
  HRESULT get_Definition(BSTR& oText) { return GetText(kDefinition, oText); }
  HRESULT put_Definition(const BSTR& iText) { return PutText(kDefinition, iText); }
  HRESULT get_Nomenclature(BSTR& oText) { return GetText(kNomenclature, oText); }
  HRESULT put_Nomenclature(const BSTR& iText) { return PutText(kNomenclature, iText); }
  HRESULT get_DescriptionRef(BSTR& oText) { return GetText(kDescriptionRef, oText); }
  HRESULT put_DescriptionRef(const BSTR& iText) { return PutText(kDescriptionRef, iText); }
  HRESULT get_Source(long& oSource)
  {
    oSource = 0;
    QorISpecObject_var owner = Owner();
    if (!owner) return E_FAIL;
    QorISpecAttribute_var a(owner->GetAttribute(kSource), QorAdopt);
    // A source that was not set reads as 0 with S_OK; failure is reported only when there is no
    // owner.
    if (a && a->IsValuated()) oSource = a->GetInteger(0);
    return S_OK;
  }
  HRESULT put_Source(long iSource)
  {
    QorISpecAttribute_var a = Ensure(kSource, tk_integer);
    return a && a->SetInteger(int(iSource), 0) == S_OK ? S_OK : E_FAIL;
  }

  // QorIABase (the rest as QorBaseObject answers)
  HRESULT get_Name(BSTR& oName)
  {
    QorISpecObject_var owner = Owner();
    // A string is allocated even when there is no owner, so the caller has one to free along with
    // the E_FAIL.
    oName = QorSysAllocString(owner ? owner->GetName() : QorUnicodeString());
    return owner ? S_OK : E_FAIL;
  }

private:
  // The object holding the attributes: the reference of an instance, else the object itself.
  QorISpecObject_var Owner()
  {
    QorISpecObject_var self(GetImpl());
    if (!self) return self;
    QorISpecObject_var ref(self->GetReference(), QorAdopt);
    // A reference product can itself report a start-up as its reference. That counts as having
    // none, otherwise its values would be written to the start-up.
    return ref && !ref->IsStartUp() ? ref : self;
  }
  // Gives the existing attribute when there is one, so kind matters only on first creation. The
  // result is null without an owner or when the attribute cannot be added, and the setters turn
  // that into E_FAIL.
  QorISpecAttribute_var Ensure(const char* name, int kind)
  {
    QorISpecObject_var owner = Owner();
    if (!owner) return QorISpecAttribute_var();
    QorISpecAttribute_var a(owner->GetAttribute(name), QorAdopt);
    if (!a) a = QorISpecAttribute_var(owner->AddAttribute(name, kind, 0), QorAdopt);
    return a;
  }
  HRESULT GetText(const char* name, BSTR& oText)
  {
    // Cleared first so that the failure return below leaves no stale pointer with the caller.
    oText = nullptr;
    QorISpecObject_var owner = Owner();
    if (!owner) return E_FAIL;
    QorISpecAttribute_var a(owner->GetAttribute(name), QorAdopt);
    QorUnicodeString text;
    // An unset part number falls back to the owner's name, the other texts to an empty string.
    // That test compares pointers, not characters, so callers must pass the kPartNumber constant
    // itself and not a literal with the same text.
    if (a && a->IsValuated()) text = a->GetString(0);
    else if (name == kPartNumber) text = owner->GetName();
    oText = QorSysAllocString(text);
    return S_OK;
  }
  HRESULT PutText(const char* name, const BSTR& iText)
  {
    QorISpecAttribute_var a = Ensure(name, tk_string);
    return a && a->SetString(QorBstrToString(iText), 0) == S_OK ? S_OK : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorEPrdAttributes, QorBaseObject, QorKindCodeExtension, "ASMPRODUCT", "QorProductStructure")
QOR_TIE(QorIAProduct, QorEPrdAttributes)

// A part document's root feature stands for its product.
class QorEPrdPartAttributes : public QorEPrdAttributes {
  // The body stays empty because only the feature type it is registered for differs.
  QOR_DECLARE_CLASS(QorEPrdPartAttributes)
};
QOR_IMPLEMENT_CLASS(QorEPrdPartAttributes, QorEPrdAttributes, QorKindCodeExtension, "MechanicalPart",
                    "QorProductStructure")
QOR_TIE(QorIAProduct, QorEPrdPartAttributes)

// Document properties and the title block: PDM attributes to and from the document's knowledge parameters.
#include "QorVltDocumentSave.h"

#include "QorVaultrixIntegration/QorVltConnection.h"
#include "QorVaultrixIntegration/QorVltMembers.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <cstdio>

using namespace QorVlt;

namespace {

// The parameter of that name published by the document's first root, else by its literals root.
QorIRweParm_var QorGetRweParmOfDocument(QorDocument* document, const QorUnicodeString& name)
{
  QorVltTrace("--> QorGetRweParmOfDocument");
  QorIRweParm_var parm;
  if (document) {
    QorListValQorBaseUnknown_var roots = document->GetRoots();
    // The first root's own parameters are searched first, so they take precedence over a
    // document-level parameter of the same name.
    if (roots.Size() > 0)
      if (QorIParmPublisher_var publisher = QorKweServices::GetPublisher(roots[1].Ptr()))
        parm = QorParmDictionary::FindParm(publisher, name, true);
    if (!parm) {
      // The document-level parameters: those of its literals root, else every parameter of its container.
      QorIContainer_var container(document->GetSpecContainer(), QorAdopt);
      QorILiteralsRoot_var literals(static_cast<QorBaseUnknown*>(container));
      if (literals)
        if (QorIParmPublisher_var publisher = literals->GetParmPublisher())
          parm = QorParmDictionary::FindParm(publisher, name, true);
      // Last resort, reached when there is no literals root or when it does not publish the name.
      if (!parm && container)
        if (QorIParmPublisher_var publisher = QorKweServices::GetPublisher(container))
          parm = QorParmDictionary::FindParm(publisher, name, true);
    }
  }
  QorVltTrace("<-- QorGetRweParmOfDocument");
  return parm;
}

// The mapping collection of the title block of a document class: 0, else 3.
int16_t GetTitleBlockMapping(const QorUnicodeString& documentClass, QorDispatchDriver& mappings)
{
  // Goes down from the application settings to the title block definitions, the definition for the
  // class, its list, the first entry and that entry's mappings. Any missing link gives 3, and
  // entries after the first are not looked at.
  QorDispatchDriver definitions, definition, list, entry;
  // GetApplicationSettings has to succeed before QorVltApplicationSettings is used; the || keeps
  // the two in that order.
  if (GetApplicationSettings() || QorVltChild(QorVltApplicationSettings(), SettingsTitleBlocks, definitions)) return 3;
  if (QorVltChild(definitions, QorVltMember{"TitleBlocks", 2, kM, VT_DISPATCH, 1, {VT_BSTR}}, definition, documentClass)) return 3;
  if (QorVltChild(definition, QorVltMember{"TitleDefinition", 4, kG, VT_DISPATCH, 0, {}}, list)) return 3;
  int32_t count = 0;
  QorVltCall(list, QorVltMember{"TitleList", 1, kG, VT_I4, 0, {}}, &count);
  if (count <= 0) return 3;
  // This member is declared with a kVar argument, so the index travels in a VARIANT and not as a
  // plain int32_t.
  VARIANT index = BuildVariant(int32_t(0));
  if (QorVltChild(list, QorVltMember{"TitleList", 2, kG, VT_DISPATCH, 1, {kVar}}, entry, &index)) return 3;
  return QorVltChild(entry, QorVltMember{"TitleEntry", 4, kG, VT_DISPATCH, 0, {}}, mappings) ? 3 : 0;
}

// Each entry holds the object name, member id, call kind, result type, argument count and argument
// types. QorVltInvoke compares the last two with the actual arguments, so a changed call needs its
// entry changed as well.
const QorVltMember MappingsCount{"TitleMappings", 1, kG, VT_I4, 0, {}};
const QorVltMember MappingsItem{"TitleMappings", 2, kG, VT_DISPATCH, 1, {kVar}};
const QorVltMember MappingProperty{"TitleMapping", 1, kG, VT_BSTR, 0, {}};
const QorVltMember MappingAtLoad{"TitleMapping", 3, kG, VT_BOOL, 0, {}};
const QorVltMember MappingFields{"TitleMapping", 5, kG, VT_DISPATCH, 0, {}};
const QorVltMember FieldsCount{"TitleFieldList", 1, kG, VT_I4, 0, {}};
const QorVltMember FieldsItem{"TitleFieldList", 2, kG, VT_DISPATCH, 1, {VT_I4}};
const QorVltMember EntryField{"TitleFieldEntry", 2, kG, VT_DISPATCH, 0, {}};
const QorVltMember EntryAtSave{"TitleFieldEntry", 3, kG, VT_BOOL, 0, {}};
const QorVltMember EntryMaxLength{"TitleFieldEntry", 5, kG, VT_I2, 0, {}};
const QorVltMember FieldColumn{"TitleField", 5, kG, VT_BSTR, 0, {}};
const QorVltMember FieldNumberA{"TitleField", 2, kG, VT_I2, 0, {}};
const QorVltMember FieldNumberB{"TitleField", 3, kG, VT_I2, 0, {}};
const QorVltMember FieldLookup{"TitleField", 11, kG, VT_I4, 0, {}};
const QorVltMember LookupText1{"Lookup", 1, kG, VT_BSTR, 0, {}};
const QorVltMember LookupText2{"Lookup", 2, kM, VT_BSTR, 1, {VT_BOOL}};
const QorVltMember LookupId{"Lookup", 4, kG, VT_I4, 0, {}};

// The first field of a mapping, with the entry's maximum text length and its "used at save" flag: 0, else 3.
int16_t FirstTitleBlockField(QorDispatchDriver& mapping, QorDispatchDriver& field, int16_t& maxLength, bool& atSave)
{
  QorDispatchDriver fields, entry;
  if (QorVltChild(mapping, MappingFields, fields)) return 3;
  int32_t count = 0;
  QorVltCall(fields, FieldsCount, &count);
  // The || chain stops at the first failure, so the item is requested only when the list has one,
  // and the field only when its entry was obtained.
  if (count <= 0 || QorVltChild(fields, FieldsItem, entry, int32_t(0)) || QorVltChild(entry, EntryField, field)) return 3;
  QorVltCall(entry, EntryMaxLength, &maxLength);
  QorVltCall(entry, EntryAtSave, &atSave);
  return 0;
}

void Session(QorDispatchDriver& session) { QorVltChild(QorVltCadInterface(), CadSession, session); }

// A PDM value as the document shows it: a lookup id as its object's text, cut to the maximum length.
QorUnicodeString ToDocumentText(QorDispatchDriver& field, const QorUnicodeString& text, int16_t maxLength)
{
  // The result starts as the raw text, so a lookup that cannot be resolved shows the stored value
  // unchanged.
  QorUnicodeString out = text;
  int32_t lookup = 0;
  QorVltCall(field, FieldLookup, &lookup);
  // The answer has 32 bits, but class ids are passed as int16_t, so only the low half counts. For
  // example 0x8001 becomes -32767 and the field is treated as plain text.
  if (int16_t(lookup) > 0) {
    // Stays 0 when the text does not start with a number.
    long id = 0;
    std::sscanf(text.CastToCharPtr(), "%ld", &id);
    QorDispatchDriver session, metadata, cls, factory, object;
    Session(session);
    QorVltChild(session, SessionMetadata, metadata);
    QorVltChild(session, SessionFactory, factory);
    int32_t kind = 0;
    if (QorVltChild(metadata, MetaClassById, cls, int16_t(lookup)) == 0) QorVltCall(cls, ClassKind, &kind);
    // The class kind decides how the object is fetched and which member gives its text: kinds 1 to
    // 3 go through FactoryLookupObject and LookupText2, kind 9 through FactoryKind9Object and
    // LookupText1. Other kinds keep the id as text.
    if (kind >= 1 && kind <= 3) {
      if (QorVltChild(factory, FactoryLookupObject, object, int16_t(lookup), int32_t(id), int16_t(0x8001)) == 0)
        QorVltCall(object, LookupText2, &out, false);
    } else if (kind == 9) {
      if (QorVltChild(factory, FactoryKind9Object, object, int16_t(lookup), int32_t(id)) == 0) QorVltCall(object, LookupText1, &out);
    }
  }
  // A negative maximum means no limit. With a maximum of 6, "Flange cover" becomes "Flange". The
  // cut comes last so that it applies to the looked-up text and not to the id.
  if (maxLength >= 0 && out.GetLengthInChar() > maxLength)
    out = QorUnicodeString(out.ToU16String().substr(0, size_t(maxLength)));
  return out;
}

// A document value into the record: text as is, a lookup as the id of the object of that text.
void FromDocumentText(QorDispatchDriver& mapping, const QorUnicodeString& value, QorDispatchDriver& record)
{
  QorDispatchDriver field;
  int16_t maxLength = 0;
  bool atSave = false;
  // A mapping without a field, or one not marked for use at save, leaves the record as it is.
  if (FirstTitleBlockField(mapping, field, maxLength, atSave) || !atSave) return;
  QorUnicodeString column;
  int16_t a = 0, b = 0;
  int32_t lookup = 0;
  QorVltCall(field, FieldColumn, &column);
  QorVltCall(field, FieldNumberA, &a);
  QorVltCall(field, FieldNumberB, &b);
  // The column is created first, with the field's own two numbers, because the put calls below
  // address it by name.
  EnsureRecordColumn(record, column.CastToCharPtr(), a, int32_t(b));
  QorVltCall(field, FieldLookup, &lookup);
  if (int16_t(lookup) < 1) {
    QorVltCall(record, RecPutPlainText, nullptr, column, int32_t(0), QorUnicodeString(), value);
    return;
  }
  QorDispatchDriver session, metadata, cls, factory, object;
  Session(session);
  QorVltChild(session, SessionMetadata, metadata);
  QorVltChild(session, SessionFactory, factory);
  int32_t kind = 0;
  if (QorVltChild(metadata, MetaClassById, cls, int16_t(lookup)) == 0) QorVltCall(cls, ClassKind, &kind);
  // Reverses the lookup: the text is searched as an object of the class and that object's id is
  // stored. If "Steel" belongs to object 42, the column receives 42. With another kind, or no
  // object of that text, no value is put.
  if ((kind == 1 || kind == 5 || kind == 9) &&
      QorVltChild(factory, FactoryObjectByText, object, int16_t(lookup), value) == 0) {
    int32_t id = 0;
    QorVltCall(object, LookupId, &id);
    QorVltCall(record, RecPutInteger, nullptr, column, int32_t(0), id);
  }
}

} // namespace

// Returns 0 and the parameter's text, or E_FAIL with the caller's value left unchanged when the
// parameter is not found.
long QorReadDocumentProperty(QorDocument* document, const QorUnicodeString& name, QorUnicodeString& value)
{
  QorVltTrace("--> QorReadDocumentProperty : Nom du parametre    = ", name);
  QorIRweParm_var parm = QorGetRweParmOfDocument(document, name);
  long rc = E_FAIL;
  if (parm) {
    value = parm->GetValueText();
    QorVltTrace("--> QorReadDocumentProperty : Valeur du parametre dans Orvex = ", value);
    rc = 0;
  }
  QorVltTrace("<-- QorReadDocumentProperty");
  return rc;
}

long QorWriteDocumentProperty(QorDocument* document, const QorUnicodeString& name, const QorUnicodeString& value)
{
  QorVltTrace("--> QorWriteDocumentProperty : Nom du parametre    = ", name);
  QorVltTrace("--> QorWriteDocumentProperty : Valeur du parametre = ", value);
  QorIRweParm_var parm = QorGetRweParmOfDocument(document, name);
  // The parameter itself interprets the text, so E_FAIL can mean either that it does not exist or
  // that it refused the value.
  long rc = parm ? (SUCCEEDED(parm->SetValueFromText(value)) ? 0 : E_FAIL) : E_FAIL;
  QorVltTrace("<-- QorWriteDocumentProperty");
  return rc;
}

// Carries PDM attributes into the document: finds the object's ids, reads its attributes, then
// writes one document parameter for each mapping marked for loading. The document is const in the
// signature, yet its parameters are changed through a const_cast.
int VaultrixLoadTitleBlock(const QorDocument* document)
{
  if (!document || !QorVltApp().m_connected) return 1;
  try {
    QorDispatchDriver record, empty, attributes, mappings;
    if (DocumentRecord(document, record)) return 1;
    int32_t objectId = 0;
    int16_t classId = 0, rc = 1;
    QorVltCall(QorVltCadInterface(), CadObjectIds, &rc, record.Get(), &objectId, &classId);
    // A refusal by the PDM is returned with its own code, while the other failures in this
    // function give 1.
    if (rc != 0) return rc;
    QorDispatchDriver session;
    Session(session);
    // The record list is passed as created, with no columns added here, so LoadAttributes has no
    // selection from this function to work with.
    if (CreateRecordList(empty) || LoadAttributes(session, empty, objectId, classId, attributes)) return 1;
    if ((rc = GetTitleBlockMapping(document->GetDocumentType(), mappings)) != 0) return 1;
    int32_t count = 0;
    QorVltCall(mappings, MappingsCount, &count);
    for (int32_t i = 0; i < count; ++i) {
      QorDispatchDriver mapping, field;
      VARIANT index = BuildVariant(i);
      // A mapping that cannot be fetched is passed over, and the remaining ones are still handled.
      if (QorVltChild(mappings, MappingsItem, mapping, &index)) continue;
      QorUnicodeString property, column, text;
      bool atLoad = false, atSave = false;
      int16_t maxLength = 0;
      QorVltCall(mapping, MappingProperty, &property);
      QorVltCall(mapping, MappingAtLoad, &atLoad);
      // The mapping's own flag decides about loading. The field's atSave flag is filled in by the
      // same helper but plays no part in this direction.
      if (!atLoad || FirstTitleBlockField(mapping, field, maxLength, atSave)) continue;
      QorVltCall(field, FieldColumn, &column);
      QorVltCall(attributes, AttrFormatted, &text, column, QorUnicodeString());
      rc = int16_t(QorWriteDocumentProperty(const_cast<QorDocument*>(document), property,
                                            ToDocumentText(field, text, maxLength)) == 0 ? 0 : 1);
    }
    return rc == 0 ? 0 : 1;
  } catch (const QorOleException& e) {
    QorVltTrace((std::string("VaultrixLoadTitleBlock: ") + e.what()).c_str());
    return 1;
  }
}

// The opposite direction: each mapped document parameter is read and placed in the document's
// record by FromDocumentText, which also decides whether the mapping takes part in a save.
int VaultrixSaveTitleBlock(const QorDocument* document)
{
  if (!document || !QorVltApp().m_connected) return 1;
  try {
    QorDispatchDriver record, mappings;
    if (DocumentRecord(document, record)) return 1;
    if (GetTitleBlockMapping(document->GetDocumentType(), mappings) != 0) return 1;
    int32_t count = 0;
    QorVltCall(mappings, MappingsCount, &count);
    for (int32_t i = 0; i < count; ++i) {
      QorDispatchDriver mapping;
      VARIANT index = BuildVariant(i);
      if (QorVltChild(mappings, MappingsItem, mapping, &index)) continue;
      QorUnicodeString property, value;
      QorVltCall(mapping, MappingProperty, &property);
      QorReadDocumentProperty(const_cast<QorDocument*>(document), property, value);
      FromDocumentText(mapping, value, record);
    }
    // The mappings above only change the record in memory. This single CadSave sends them all to
    // the PDM, and since rc starts at 1, only an explicit 0 counts as success.
    int16_t rc = 1;
    QorVltCall(QorVltCadInterface(), CadSave, &rc, record.Get());
    return rc == 0 ? 0 : 1;
  } catch (const QorOleException& e) {
    QorVltTrace((std::string("VaultrixSaveTitleBlock: ") + e.what()).c_str());
    return 1;
  }
}

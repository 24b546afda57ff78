/*
 * Describes a late-bound COM object model as constant data and supplies the templates that call
 * it. An entry is picked by name and passed to QorVltCall, which packs the C++ arguments into a
 * list for QorVltInvoke. Where the result is another object, QorVltChild makes the same call and
 * moves the returned pointer into a holder, so deeper objects are reached by chaining it from
 * holder to holder. The tables hold no state, and the compiler cannot compare them with the
 * server: a wrong id, kind or type shows up only when the member is called.
 */
#pragma once
// The PDM's automation members: for every object the integration reaches, the members it calls with their
// DISPID, invoke kind, argument types in call order and result type. Every call goes through QorVltCall,
// which checks the arguments against the member before invoking it.
#pragma GCC visibility push(default)
#include "Automation/QorDispatchDriver.h"

// The entries below are filled by position, so reordering or inserting a field shifts the meaning
// of every table row.
struct QorVltMember {
  const char* object;
  // An id has meaning only together with its object: 18 is a property of PdmObject and also an
  // unrelated one of RecordList. Calling an entry on a holder of another kind of object can
  // therefore reach a different member instead of failing.
  DISPID id;
  WORD kind;
  // Decides what the untyped result pointer of a call must point to: an IDispatch* for
  // VT_DISPATCH, a 16-bit integer for VT_I2. VT_EMPTY marks a member that gives nothing back, as
  // with all the property puts here.
  VARTYPE result;
  // The number of leading slots of args that count. It is written by hand, so it has to change
  // together with the list beside it; slots beyond it are zero-initialized.
  unsigned argCount;
  // Four is the longest list used (QueryCopy and RecPutPlainText fill it). A member with five
  // arguments needs a larger array, otherwise its initializer does not compile.
  VARTYPE args[4];
};

namespace QorVlt {
// The kind is needed because one id can serve both a read and a write: Config's 16 is ConfigGet
// with kG and ConfigPut with kP.
constexpr WORD kM = DISPATCH_METHOD, kG = DISPATCH_PROPERTYGET, kP = DISPATCH_PROPERTYPUT;
// By-reference types are for arguments the server writes into, so the caller passes the address of
// a variable of exactly that width, and it must stay alive during the call.
constexpr VARTYPE kRefI2 = VT_BYREF | VT_I2, kRefI4 = VT_BYREF | VT_I4, kVar = VT_BYREF | VT_VARIANT;

// Application ("Vaultrix.Application").
inline constexpr QorVltMember AppEngine{"Application", 1, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember AppSwitchTo{"Application", 2, kM, VT_EMPTY, 1, {VT_DISPATCH}};
inline constexpr QorVltMember AppGuiServices{"Application", 3, kM, VT_DISPATCH, 1, {VT_DISPATCH}};
inline constexpr QorVltMember AppNewRecordList{"Application", 4, kM, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember AppSwitchShow{"Application", 8, kM, VT_EMPTY, 0, {}};
inline constexpr QorVltMember AppQuit{"Application", 10, kM, VT_EMPTY, 0, {}};
inline constexpr QorVltMember AppCadInterface{"Application", 11, kM, VT_DISPATCH, 1, {VT_DISPATCH}};
// Engine and its entries.
inline constexpr QorVltMember EngineEntry{"Engine", 2, kG, VT_DISPATCH, 1, {VT_I4}};
inline constexpr QorVltMember EngineNewSession{"Engine", 5, kM, VT_DISPATCH, 2, {VT_BSTR, VT_BSTR}};
inline constexpr QorVltMember EntryText1{"EngineEntry", 1, kG, VT_BSTR, 0, {}};
inline constexpr QorVltMember EntryText7{"EngineEntry", 7, kG, VT_BSTR, 0, {}};
// Session.
inline constexpr QorVltMember SessionOpen{"Session", 6, kM, VT_DISPATCH, 3, {VT_BSTR, VT_BSTR, VT_BOOL}};
inline constexpr QorVltMember SessionMetadata{"Session", 9, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember SessionConfig{"Session", 10, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember SessionFactory{"Session", 12, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember SessionServices{"Session", 15, kG, VT_DISPATCH, 0, {}};
// CAD interface ("VzxCAD.VzxCADInterface").
inline constexpr QorVltMember CadOpen{"CAD", 1, kM, VT_I2, 1, {VT_BSTR}};
inline constexpr QorVltMember CadClose{"CAD", 2, kM, VT_EMPTY, 0, {}};
inline constexpr QorVltMember CadSession{"CAD", 3, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember CadTreeChildren{"CAD", 6, kM, VT_I2, 2, {VT_DISPATCH, VT_DISPATCH}};
inline constexpr QorVltMember CadGeneralChildren{"CAD", 7, kM, VT_I2, 2, {VT_DISPATCH, VT_DISPATCH}};
inline constexpr QorVltMember CadCompareTreeLinks{"CAD", 8, kM, VT_I2, 2, {VT_DISPATCH, VT_DISPATCH}};
// Takes three objects where CadCompareTreeLinks takes two, so the two comparisons cannot be
// swapped by changing only the entry.
inline constexpr QorVltMember CadCompareGeneralLinks{"CAD", 9, kM, VT_I2, 3, {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH}};
inline constexpr QorVltMember CadSave{"CAD", 10, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadRegister{"CAD", 13, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadCheckOut{"CAD", 14, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadCheckIn{"CAD", 15, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadApprove{"CAD", 16, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadNewRelease{"CAD", 17, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadObsolete{"CAD", 18, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadLocate{"CAD", 20, kM, VT_I2, 1, {VT_DISPATCH}};
// Besides its return code this gives two values through its arguments, a 32-bit one and then a
// 16-bit one. They are the widths of ObjectId and ObjectClassId; swapping the two variables is a
// type mismatch.
inline constexpr QorVltMember CadObjectIds{"CAD", 21, kM, VT_I2, 3, {VT_DISPATCH, kRefI4, kRefI2}};
inline constexpr QorVltMember CadState{"CAD", 22, kM, VT_I2, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CadDefaultProject{"CAD", 25, kM, VT_I2, 2, {VT_I4, VT_I2}};
inline constexpr QorVltMember CadDefaultParent{"CAD", 26, kM, VT_I2, 2, {VT_I4, VT_I2}};
inline constexpr QorVltMember CadSettingsCatalogue{"CAD", 30, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember CadAdministration{"CAD", 31, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember CadWhereUsed{"CAD", 32, kM, VT_I2, 1, {VT_DISPATCH}};
// The middle argument is by reference and the last by value although both are 16-bit, so the
// second needs an address and the third a plain value.
inline constexpr QorVltMember CadSaveAsked{"CAD", 33, kM, VT_I2, 3, {VT_DISPATCH, kRefI2, VT_I2}};
inline constexpr QorVltMember CadReady{"CAD", 35, kM, VT_I2, 3, {VT_BSTR, VT_BSTR, VT_BSTR}};
// GUI services, query object and selection.
inline constexpr QorVltMember GuiQuery{"GuiServices", 11, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember QueryFindByQuery{"Query", 0x60020005, kM, VT_DISPATCH, 1, {VT_I4}};
inline constexpr QorVltMember QueryFindByAttributes{"Query", 8, kM, VT_DISPATCH, 1, {VT_I4}};
inline constexpr QorVltMember QueryFindByExample{"Query", 7, kM, VT_DISPATCH, 1, {VT_I4}};
inline constexpr QorVltMember QuerySelection{"Query", 4, kM, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember QueryCopy{"Query", 14, kM, VT_I4, 4, {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_BOOL}};
inline constexpr QorVltMember SelectionCount{"Selection", 1, kG, VT_I4, 0, {}};
// Id 0 is DISPID_VALUE, the default member of an automation object; here it takes a 32-bit index.
// RegistryService uses the same id with a text key.
inline constexpr QorVltMember SelectionItem{"Selection", 0, kG, VT_DISPATCH, 1, {VT_I4}};
// PDM object and its attribute record.
inline constexpr QorVltMember ObjectId{"PdmObject", 18, kG, VT_I4, 0, {}};
// Shares id 18 with ObjectId; only the invoke kind separates writing from reading.
inline constexpr QorVltMember ObjectSetId{"PdmObject", 18, kP, VT_EMPTY, 1, {VT_I4}};
inline constexpr QorVltMember ObjectClassId{"PdmObject", 20, kG, VT_I2, 0, {}};
inline constexpr QorVltMember ObjectAskAttribute{"PdmObject", 4, kM, VT_EMPTY, 1, {VT_BSTR}};
inline constexpr QorVltMember ObjectAskAll{"PdmObject", 3, kM, VT_EMPTY, 0, {}};
inline constexpr QorVltMember ObjectRead{"PdmObject", 46, kM, VT_EMPTY, 0, {}};
inline constexpr QorVltMember ObjectAttributes{"PdmObject", 6, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember AttrInteger{"AttributeRecord", 7, kG, VT_I4, 1, {VT_BSTR}};
inline constexpr QorVltMember AttrText{"AttributeRecord", 19, kG, VT_BSTR, 1, {VT_BSTR}};
inline constexpr QorVltMember AttrFormatted{"AttributeRecord", 30, kG, VT_BSTR, 2, {VT_BSTR, VT_BSTR}};
// Configuration ("VzxApplic.VzxConfig").
inline constexpr QorVltMember ConfigIniFile{"Config", 2, kP, VT_EMPTY, 1, {VT_BSTR}};
inline constexpr QorVltMember ConfigGet{"Config", 16, kG, VT_BSTR, 1, {VT_BSTR}};
// In a property put the new value comes last, after the arguments that select what is written:
// ConfigGet takes one text, and this takes that same text followed by the value.
inline constexpr QorVltMember ConfigPut{"Config", 16, kP, VT_EMPTY, 2, {VT_BSTR, VT_BSTR}};
// Record list ("VzxRecList.VzxRecordList").
inline constexpr QorVltMember RecRows{"RecordList", 14, kG, VT_I4, 0, {}};
inline constexpr QorVltMember RecColumns{"RecordList", 15, kG, VT_I4, 0, {}};
inline constexpr QorVltMember RecAddColumn{"RecordList", 20, kM, VT_EMPTY, 3, {VT_BSTR, VT_I2, VT_I4}};
// The counterpart of RecColumnName: this one turns a text into a 32-bit number, the other a 32-bit
// number into a text.
inline constexpr QorVltMember RecColumnIndex{"RecordList", 54, kG, VT_I4, 1, {VT_BSTR}};
inline constexpr QorVltMember RecColumnName{"RecordList", 55, kG, VT_BSTR, 1, {VT_I4}};
// Both selecting arguments are 32-bit numbers here, whereas RecPutInteger and RecPutText take a
// text first.
inline constexpr QorVltMember RecPutShort{"RecordList", 17, kP, VT_EMPTY, 3, {VT_I4, VT_I4, VT_I2}};
inline constexpr QorVltMember RecGetInteger{"RecordList", 18, kG, VT_I4, 2, {VT_BSTR, VT_I4}};
inline constexpr QorVltMember RecPutInteger{"RecordList", 18, kP, VT_EMPTY, 3, {VT_BSTR, VT_I4, VT_I4}};
inline constexpr QorVltMember RecGetText{"RecordList", 59, kG, VT_BSTR, 2, {VT_BSTR, VT_I4}};
inline constexpr QorVltMember RecPutText{"RecordList", 59, kP, VT_EMPTY, 3, {VT_BSTR, VT_I4, VT_BSTR}};
inline constexpr QorVltMember RecPutPlainText{"RecordList", 94, kP, VT_EMPTY, 4, {VT_BSTR, VT_I4, VT_BSTR, VT_BSTR}};
// Metadata, classes and descriptors.
inline constexpr QorVltMember MetaDescriptor{"Metadata", 11, kG, VT_DISPATCH, 1, {VT_BSTR}};
// The class id is 16-bit, as ObjectClassId returns it, so that result can be passed on without a
// conversion.
inline constexpr QorVltMember MetaClassById{"Metadata", 19, kG, VT_DISPATCH, 1, {VT_I2}};
inline constexpr QorVltMember MetaClassByName{"Metadata", 20, kG, VT_DISPATCH, 1, {VT_BSTR}};
inline constexpr QorVltMember DescriptorId{"Descriptor", 1, kG, VT_I2, 0, {}};
inline constexpr QorVltMember ClassHasAttribute{"Class", 6, kM, VT_BOOL, 1, {VT_BSTR}};
inline constexpr QorVltMember ClassKind{"Class", 11, kG, VT_I4, 0, {}};
inline constexpr QorVltMember ClassName{"Class", 2, kG, VT_BSTR, 0, {}};
// Object factory.
inline constexpr QorVltMember FactoryCollection{"Factory", 8, kM, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember CollectionAdd{"Collection", 8, kM, VT_I4, 1, {VT_DISPATCH}};
inline constexpr QorVltMember FactoryNewObject{"Factory", 18, kM, VT_DISPATCH, 1, {VT_I2}};
inline constexpr QorVltMember FactoryKind9Object{"Factory", 20, kM, VT_DISPATCH, 2, {VT_I2, VT_I4}};
inline constexpr QorVltMember FactoryObjectByText{"Factory", 21, kM, VT_DISPATCH, 2, {VT_I2, VT_BSTR}};
// The 16-bit argument comes first and the 32-bit one second, the reverse of the order in
// CadObjectIds and CadDefaultProject.
inline constexpr QorVltMember FactoryLookupObject{"Factory", 22, kM, VT_DISPATCH, 3, {VT_I2, VT_I4, VT_I2}};
// Service registry and utility service.
inline constexpr QorVltMember RegistryService{"Registry", 0, kG, VT_DISPATCH, 1, {VT_BSTR}};
inline constexpr QorVltMember RegistryAdd{"Registry", 1, kM, VT_I4, 2, {VT_BSTR, VT_DISPATCH}};
inline constexpr QorVltMember UtilityAllowed{"Utility", 13, kM, VT_BOOL, 3, {VT_DISPATCH, VT_DISPATCH, VT_BOOL}};
// Settings catalogue, application entries and settings, file types.
inline constexpr QorVltMember CatalogueLink{"Catalogue", 8, kM, VT_DISPATCH, 1, {VT_DISPATCH}};
inline constexpr QorVltMember CatalogueSettings{"Catalogue", 10, kG, VT_DISPATCH, 1, {VT_BSTR}};
inline constexpr QorVltMember CatalogueNewApplication{"Catalogue", 12, kM, VT_DISPATCH, 2, {VT_BSTR, VT_BSTR}};
inline constexpr QorVltMember CatalogueKnows{"Catalogue", 13, kM, VT_BOOL, 1, {VT_BSTR}};
inline constexpr QorVltMember AppEntryAddFileType{"AppEntry", 6, kM, VT_EMPTY, 1, {VT_BSTR}};
inline constexpr QorVltMember AppEntryStore{"AppEntry", 4, kM, VT_EMPTY, 0, {}};
inline constexpr QorVltMember LinkSetClass{"FileTypeLink", 1, kP, VT_EMPTY, 1, {VT_DISPATCH}};
inline constexpr QorVltMember LinkSetFlag{"FileTypeLink", 2, kP, VT_EMPTY, 1, {VT_BOOL}};
inline constexpr QorVltMember LinkStore{"FileTypeLink", 3, kM, VT_EMPTY, 0, {}};
inline constexpr QorVltMember LinkClass{"FileTypeLink", 1, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember SettingsFileTypes{"AppSettings", 15, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember SettingsTitleBlocks{"AppSettings", 1, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember FileTypesCount{"FileTypes", 4, kG, VT_I4, 0, {}};
inline constexpr QorVltMember FileTypesItem{"FileTypes", 3, kG, VT_DISPATCH, 1, {VT_I4}};
inline constexpr QorVltMember FileTypesByName{"FileTypes", 1, kM, VT_DISPATCH, 1, {VT_BSTR}};
// Gives an object and not a text: the name takes a second call, FileTypeHolderName, on the object
// returned here.
inline constexpr QorVltMember FileTypeHolder{"FileType", 2, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember FileTypeHolderName{"FileTypeName", 2, kG, VT_BSTR, 0, {}};
inline constexpr QorVltMember FileTypeLink{"FileType", 8, kG, VT_DISPATCH, 0, {}};
// Administration.
inline constexpr QorVltMember AdminStep1{"Administration", 1, kM, VT_EMPTY, 1, {VT_BSTR}};
inline constexpr QorVltMember AdminStep9{"Administration", 9, kM, VT_EMPTY, 1, {VT_BSTR}};
inline constexpr QorVltMember AdminProperties{"Administration", 2, kG, VT_DISPATCH, 0, {}};
inline constexpr QorVltMember PropertiesRefresh{"PropertiesManager", 10, kM, VT_EMPTY, 2, {VT_BSTR, VT_I4}};
} // namespace QorVlt

// Calls `member` on the holder's object: the arguments must match the member's types (else
// QorOleDispatchException with DISP_E_BADPARAMCOUNT or DISP_E_TYPEMISMATCH, nothing invoked); an empty
// holder calls nothing. Failures of the call throw as QorDispatchDriver::InvokeArgs does.
void QorVltInvoke(QorDispatchDriver& object, const QorVltMember& member, void* result,
                  std::initializer_list<QorInvokeArg> args);
// The C++ type of each argument selects its QorInvokeArg conversion, so it matters whether a
// 16-bit or a 32-bit integer is passed. Nothing is checked at compile time.
template <class... A>
void QorVltCall(QorDispatchDriver& object, const QorVltMember& member, void* result, const A&... args)
{
  // The braces build the arguments left to right and keep the temporaries alive until the call
  // returns. For example, RecGetInteger with only a text gives one argument against an argCount of
  // 2, so DISP_E_BADPARAMCOUNT is thrown; with no arguments the list is simply empty.
  QorVltInvoke(object, member, result, {QorInvokeArg(args)...});
}

// Takes a DISPATCH member of `from` into `out`: 0, or 1 when the holder is empty or the member answers null.
template <class... A>
int16_t QorVltChild(QorDispatchDriver& from, const QorVltMember& member, QorDispatchDriver& out, const A&... args)
{
  // Returning here leaves `out` as it was, unlike a null answer from the server, which still
  // reaches AttachDispatch.
  if (from.IsEmpty()) return 1;
  // Starts as null so that a call that stores nothing is reported as 1 and not read as a stray
  // pointer. The member must have a VT_DISPATCH result, since the address of an IDispatch* is what
  // gets filled.
  IDispatch* p = nullptr;
  // A failed call throws from here, before `out` is touched, so callers that answer with codes
  // have to catch it themselves.
  QorVltCall(from, member, &p, args...);
  // The returned reference is handed to the holder, and this function does not release it. A null
  // answer is attached too, so `out` no longer refers to its earlier object when 1 is returned.
  out.AttachDispatch(p);
  return p ? 0 : 1;
}
#pragma GCC visibility pop

// Early-binding records and early spec objects.
#include "QorSpecInternal.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorICreateInstance.h"
#include "Kernbase/QorSystemHelpers.h"

#include <cstring>

using namespace QorSpm;

// ---------------------------------------------------------------------------------------------
QorEarlyData::QorEarlyData() = default;

QorEarlyData::QorEarlyData(const QorEarlyData& o)
    : _integers(o._integers), _integerCount(o._integerCount), _doubles(o._doubles), _doubleCount(o._doubleCount),
      _strings(o._strings), _octets(o._octets), _octetCount(o._octetCount), _booleans(o._booleans),
      _booleanCount(o._booleanCount), _externals(o._externals), _specObjects(o._specObjects),
      _components(o._components), _flag(o._flag)
{
}

// The destructor frees the arrays with delete[], so arrays handed to the setters must come from
// new[], and the lists from plain new.
QorEarlyData::~QorEarlyData()
{
  delete[] _integers;
  delete[] _doubles;
  delete _strings;
  delete[] _octets;
  delete[] _booleans;
  // The externals list holds raw pointers that each carry one reference, so the entries are
  // released before the list goes. The other lists hold values or handles and need no such loop.
  if (_externals) {
    for (QorBaseUnknown* e : *_externals)
      if (e) e->Release();
    delete _externals;
  }
  delete _specObjects;
  delete _components;
}

// Only the name is passed on; a null description is accepted and nothing happens.
void QorEarlyData::StoreValueDescriptions(const QorUnicodeString& iAttributeName, QorEarlySpecDescription* iDescription)
{
  if (iDescription) iDescription->AddAttributeName(iAttributeName);
}

// The four array kinds do nothing here, so their pointers stay null until a Set...ListRef call
// installs an array. The list kinds below create an empty list on the first call and keep an
// existing one on later calls.
void QorEarlyData::AllocateInteger() {}
void QorEarlyData::AllocateDouble() {}
void QorEarlyData::AllocateString() { if (!_strings) _strings = new QorListValQorUnicodeString; }
void QorEarlyData::AllocateOctet() {}
void QorEarlyData::AllocateBoolean() {}
void QorEarlyData::AllocateExternal() { if (!_externals) _externals = new QorListPtr<QorBaseUnknown>; }
void QorEarlyData::AllocateSpecObject() { if (!_specObjects) _specObjects = new QorListValQorISpecObject_var; }
void QorEarlyData::AllocateComponent() { if (!_components) _components = new QorListValQorISpecObject_var; }

// The Get...ListRef methods hand out the record's own pointer, not a copy, so writes through it
// change the record. They return 1 even when the pointer is null, so callers have to test the
// pointer as well as the result.
int QorEarlyData::GetIntegerListRef(int*& a, int& n) { a = _integers; n = _integerCount; return 1; }
// The Set...ListRef methods take over the pointer without freeing the one they replace. A caller
// that replaces data must fetch the old pointer first and free it afterwards, as Copy does.
void QorEarlyData::SetIntegerListRef(int* a, int n) { _integers = a; _integerCount = n; }
int QorEarlyData::GetDoubleListRef(double*& a, int& n) { a = _doubles; n = _doubleCount; return 1; }
void QorEarlyData::SetDoubleListRef(double* a, int n) { _doubles = a; _doubleCount = n; }
int QorEarlyData::GetStringListRef(QorListValQorUnicodeString*& l) { l = _strings; return 1; }
void QorEarlyData::SetStringListRef(QorListValQorUnicodeString* l) { _strings = l; }
int QorEarlyData::GetOctetListRef(unsigned char*& a, int& n) { a = _octets; n = _octetCount; return 1; }
void QorEarlyData::SetOctetListRef(unsigned char* a, int n) { _octets = a; _octetCount = n; }
int QorEarlyData::GetBooleanListRef(unsigned char*& a, int& n) { a = _booleans; n = _booleanCount; return 1; }
void QorEarlyData::SetBooleanListRef(unsigned char* a, int n) { _booleans = a; _booleanCount = n; }
int QorEarlyData::GetExternalListRef(QorListPtr<QorBaseUnknown>*& l) { l = _externals; return 1; }
void QorEarlyData::SetExternalListRef(QorListPtr<QorBaseUnknown>* l) { _externals = l; }
int QorEarlyData::GetSpecObjectListRef(QorListValQorISpecObject_var*& l) { l = _specObjects; return 1; }
void QorEarlyData::SetSpecObjectListRef(QorListValQorISpecObject_var* l) { _specObjects = l; }
int QorEarlyData::GetComponentListRef(QorListValQorISpecObject_var*& l) { l = _components; return 1; }
void QorEarlyData::SetComponentListRef(QorListValQorISpecObject_var* l) { _components = l; }

// A new list is made with the same handles in it; the spec objects themselves are not duplicated.
// A null list gives null, which keeps "no list" distinct from "empty list".
QorListValQorISpecObject_var* QorEarlyData::CopySpecObjects(QorISpecAttribute*, QorListValQorISpecObject_var* iList)
{
  return iList ? new QorListValQorISpecObject_var(*iList) : nullptr;
}

// Copying the list copies only raw pointers, so every non-null entry gets a reference for the new
// list. The destructor gives back exactly that reference.
QorListPtr<QorBaseUnknown>* QorEarlyData::CopyExternals(QorEarlySpecAttr*, QorListPtr<QorBaseUnknown>* iList)
{
  if (!iList) return nullptr;
  auto* r = new QorListPtr<QorBaseUnknown>(*iList);
  for (QorBaseUnknown* e : *r)
    if (e) e->AddRef();
  return r;
}

QorListValQorISpecObject_var* QorEarlyData::CopyComponents(QorEarlySpecAttr*, QorISpecAttribute*,
                                                           QorListValQorISpecObject_var* iList)
{
  return iList ? new QorListValQorISpecObject_var(*iList) : nullptr;
}

// Copy makes a fresh record of the same name through its factory, then replaces whatever the
// factory put in it with copies of this record's data. The caller owns the result, which is null
// when no factory makes the name. The mode decides only how spec objects and components are
// carried over: mode 1 copies both lists, while mode 3 copies the spec objects and leaves the
// components null.
QorEarlyData* QorEarlyData::Copy(QorEarlySpecAttr* iEarlySpec, QorISpecAttribute* iAttribute, int iCopyMode)
{
  QorEarlyData* r = QorCreateEarlyData(GetName());
  if (!r) return nullptr;
  r->SetFlag(GetFlag());
  // The old array is read before the set and deleted after it, because the setter frees nothing
  // and the factory may already have given the new record an array.
  auto replaceArray = [](auto* src, int n, auto get, auto set, QorEarlyData* dst) {
    using T = std::remove_pointer_t<decltype(src)>;
    T* old = nullptr;
    int oldN = 0;
    (dst->*get)(old, oldN);
    T* a = nullptr;
    if (src) {
      // At least one element is allocated, so an array that exists but is empty stays non-null in
      // the copy. With n = 0 the copy gets a one-element buffer and a count of 0; with a null
      // source it gets null and 0.
      a = new T[n > 0 ? size_t(n) : 1];
      if (n > 0) std::memcpy(a, src, sizeof(T) * size_t(n));
    }
    (dst->*set)(a, src ? n : 0);
    delete[] old;
  };
  int* ia; int ic; GetIntegerListRef(ia, ic);
  replaceArray(ia, ic, &QorEarlyData::GetIntegerListRef, &QorEarlyData::SetIntegerListRef, r);
  double* da; int dc; GetDoubleListRef(da, dc);
  replaceArray(da, dc, &QorEarlyData::GetDoubleListRef, &QorEarlyData::SetDoubleListRef, r);
  unsigned char* oa; int oc; GetOctetListRef(oa, oc);
  replaceArray(oa, oc, &QorEarlyData::GetOctetListRef, &QorEarlyData::SetOctetListRef, r);
  unsigned char* ba; int bc; GetBooleanListRef(ba, bc);
  replaceArray(ba, bc, &QorEarlyData::GetBooleanListRef, &QorEarlyData::SetBooleanListRef, r);
  QorListValQorUnicodeString* sl; GetStringListRef(sl);
  QorListValQorUnicodeString* old = nullptr;
  r->GetStringListRef(old);
  r->SetStringListRef(sl ? new QorListValQorUnicodeString(*sl) : nullptr);
  delete old;
  QorListPtr<QorBaseUnknown>* el; GetExternalListRef(el);
  QorListPtr<QorBaseUnknown>* oldE = nullptr;
  r->GetExternalListRef(oldE);
  // The new list comes with its own references, taken in CopyExternals, so the copy and this
  // record can be destroyed in either order.
  r->SetExternalListRef(CopyExternals(iEarlySpec, el));
  // A list the factory left in the new record is dropped the way the destructor does it:
  // references first, then the list.
  if (oldE) {
    for (QorBaseUnknown* e : *oldE)
      if (e) e->Release();
    delete oldE;
  }
  QorListValQorISpecObject_var* spl; GetSpecObjectListRef(spl);
  QorListValQorISpecObject_var* oldS = nullptr;
  r->GetSpecObjectListRef(oldS);
  // Modes 0 and 3 go through CopySpecObjects, which receives the attribute; the other modes copy
  // the list directly.
  r->SetSpecObjectListRef(iCopyMode == 0 || iCopyMode == 3 ? CopySpecObjects(iAttribute, spl)
                                                            : (spl ? new QorListValQorISpecObject_var(*spl) : nullptr));
  delete oldS;
  QorListValQorISpecObject_var* cl; GetComponentListRef(cl);
  QorListValQorISpecObject_var* oldC = nullptr;
  r->GetComponentListRef(oldC);
  // The list stays null unless mode 0 or 1 fills it, so modes 2 and 3 also clear any component
  // list made by the factory.
  QorListValQorISpecObject_var* nc = nullptr;
  if (iCopyMode == 0) nc = CopyComponents(iEarlySpec, iAttribute, cl);
  else if (iCopyMode == 1 && cl) nc = new QorListValQorISpecObject_var(*cl);
  r->SetComponentListRef(nc);
  delete oldC;
  return r;
}

// Lists are counted by the size of the list object alone; their entries are not added. Arrays are
// counted by element.
std::size_t QorEarlyData::GetSizeInBytes() const
{
  std::size_t n = RealMemCost(this, sizeof(*this));
  // A negative count is raised to 0 first, since converting it to size_t would give a huge size.
  n += RealMemCost(_integers, sizeof(int) * size_t(std::max(_integerCount, 0)));
  n += RealMemCost(_doubles, sizeof(double) * size_t(std::max(_doubleCount, 0)));
  n += RealMemCost(_octets, size_t(std::max(_octetCount, 0)));
  n += RealMemCost(_booleans, size_t(std::max(_booleanCount, 0)));
  if (_strings) n += RealMemCost(_strings, sizeof(*_strings));
  if (_externals) n += RealMemCost(_externals, sizeof(*_externals));
  if (_specObjects) n += RealMemCost(_specObjects, sizeof(*_specObjects));
  if (_components) n += RealMemCost(_components, sizeof(*_components));
  return n;
}

QorEasyEarlyData::QorEasyEarlyData() = default;
QorEasyEarlyData::QorEasyEarlyData(const QorEasyEarlyData& o) : QorEarlyData(o) {}
QorEasyEarlyData::~QorEasyEarlyData() = default;

QOR_IMPLEMENT_CLASS(QorEarlyDataFactory, QorBaseUnknown, QorKindClass, "QorNULL", "QorObjectSpecsModeler")
QorEarlyDataFactory::QorEarlyDataFactory() = default;
QorEarlyDataFactory::QorEarlyDataFactory(const QorEarlyDataFactory& o) : QorBaseUnknown(o) {}
QorEarlyDataFactory& QorEarlyDataFactory::operator=(const QorEarlyDataFactory&) { return *this; }
QorEarlyDataFactory::~QorEarlyDataFactory() = default;
// The base factory makes no record. QorCreateEarlyData passes that null on to its caller, so a
// factory class has to supply its own CreateData to be of use.
QorEarlyData* QorEarlyDataFactory::CreateData() { return nullptr; }

namespace {
// The object made by the creation extension of that class name (one reference), or null.
QorBaseUnknown* CreateByClassName(const std::string& iClassName)
{
  // The probe serves only to reach the creation extension registered for the class name; it is
  // released below and is not the object returned.
  QorBaseUnknown* probe = QorCreateLateTypedObject(iClassName.c_str());
  if (!probe) return nullptr;
  QorBaseUnknown* made = nullptr;
  void* ci = nullptr;
  if (SUCCEEDED(probe->QueryInterface(IID_QorICreateInstance, &ci)) && ci) {
    // CreateInstance returns an untyped pointer that is cast straight back to QorBaseUnknown, so
    // an extension must store a QorBaseUnknown pointer in it. A pointer of another base type could
    // end up at the wrong address.
    void* inst = nullptr;
    if (SUCCEEDED(static_cast<QorICreateInstance*>(ci)->CreateInstance(&inst)) && inst)
      made = static_cast<QorBaseUnknown*>(inst);
    // This gives back the reference that QueryInterface added; the probe's own reference is
    // released separately.
    static_cast<QorBaseUnknown*>(ci)->Release();
  }
  probe->Release();
  return made;
}
}  // namespace

// The factory is found by name: record name "Abc" leads to class "QorEarlyDataFactoryAbc". An
// empty name, an unknown class or an object that is not a QorEarlyDataFactory gives null.
QorEarlyData* QorCreateEarlyData(const QorUnicodeString& iRecordName)
{
  if (iRecordName.IsEmpty()) return nullptr;
  QorBaseUnknown* made = CreateByClassName("QorEarlyDataFactory" + iRecordName.ToUtf8());
  if (!made) return nullptr;
  QorEarlyData* data = nullptr;
  // The factory is needed only for this one call and is released right after it. The record is a
  // separate object that belongs to the caller.
  if (auto* factory = dynamic_cast<QorEarlyDataFactory*>(made->GetImpl())) data = factory->CreateData();
  made->Release();
  return data;
}

namespace QorSpm {
// The result is null unless the created object is an early object, has no container yet and is of
// exactly the requested class. The caller receives one reference.
Obj* NewEarly(const std::string& className)
{
  if (className.empty()) return nullptr;
  QorBaseUnknown* made = CreateByClassName(className);
  if (!made) return nullptr;
  Obj* result = nullptr;
  auto* e = dynamic_cast<QorEarlySpecAttr*>(made->GetImpl());
  // The class made must be the one asked for (not an ancestor answering for it).
  if (e && e->Data()->role == Role::Early && !e->Data()->container && className == e->GetMetaObject()->IsA()) {
    // This reference is the caller's. It has to be taken before the release below, which gives up
    // the one from creation; a rejected object gets no second reference and goes with that
    // release.
    e->AddRef();
    result = e;
  }
  made->Release();
  return result;
}

// The copy is detached, because Init gets no container. A source that is not a QorEarlySpecAttr
// gives a plain object of the early role instead.
Obj* NewEarlyCopy(Obj* o)
{
  auto* src = dynamic_cast<QorEarlySpecAttr*>(o);
  if (!src) return NewObject(Role::Early);
  Obj* c = NewEarly(o->GetMetaObject()->IsA());
  // When the class cannot be made by name, the base class stands in, so type name and record are
  // still carried over.
  auto* e = c ? static_cast<QorEarlySpecAttr*>(c) : new QorEarlySpecAttr;
  QorEarlyData* data = src->GetData();
  // Mode 1 keeps both the spec object and the component handles, so the copy refers to the same
  // objects as the source.
  e->Init(src->GetTypeName(), nullptr, data ? data->Copy(e, nullptr, 1) : nullptr);
  return e;
}
}  // namespace QorSpm

// ---------------------------------------------------------------------------------------------
QorEarlySpecDescription::QorEarlySpecDescription() = default;
QorEarlySpecDescription::~QorEarlySpecDescription() = default;

// Names are appended as they come; a name added twice is listed twice.
void QorEarlySpecDescription::AddAttributeName(const QorUnicodeString& iName) { _attributes.push_back(iName); }

void QorEarlySpecDescription::AddValueDescription(const QorUnicodeString& iAttributeName, int iKind, int iPosition,
                                                  const QorUnicodeString& iValueName, unsigned char iFlag)
{
  _values.push_back({iAttributeName, iKind, iPosition, iValueName, iFlag});
}

// The wrapper holds one reference on the container for its whole life and accepts null.
QorEarlyFeatContainer::QorEarlyFeatContainer(QorIContainer* iContainer) : _container(iContainer)
{
  if (_container) _container->AddRef();
}

QorEarlyFeatContainer::~QorEarlyFeatContainer()
{
  if (_container) _container->Release();
}

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorEarlySpecAttr, QorSpecObjectImpl, QorKindClass, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorIEarlySpec, QorEarlySpecAttr)

// Objects of the base class itself are made again by their class name like any early class.
class QorEarlySpecAttrCreate : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorEarlySpecAttrCreate)
public:
  // The cast to QorBaseUnknown comes before the conversion to void*, which matches the cast back
  // in CreateByClassName. The new object's reference passes to the caller.
  HRESULT CreateInstance(void** oInstance)
  {
    if (!oInstance) return E_FAIL;
    *oInstance = static_cast<QorBaseUnknown*>(new QorEarlySpecAttr);
    return S_OK;
  }
};
// Registering the class as a code extension of "QorEarlySpecAttr" is what lets NewEarly find it
// under that name.
QOR_IMPLEMENT_CLASS(QorEarlySpecAttrCreate, QorBaseUnknown, QorKindCodeExtension, "QorEarlySpecAttr",
                    "QorObjectSpecsModeler")
QOR_TIE(QorICreateInstance, QorEarlySpecAttrCreate)

QorEarlySpecAttr::QorEarlySpecAttr() : QorSpecObjectImpl() {}

// Without a container the object only gets its type name; it has no record until SetData or a
// later Init.
QorEarlySpecAttr::QorEarlySpecAttr(const QorUnicodeString& iTypeName, QorEarlyFeatContainer* iContainer)
    : QorSpecObjectImpl()
{
  Init(iTypeName, iContainer ? iContainer->GetContainer() : nullptr);
}

// The base part is built fresh instead of being copied, so the new object does not take over the
// source's place in a container. If the source is attached, the copy is attached to the same
// container as a new object; otherwise it only receives the copied record.
QorEarlySpecAttr::QorEarlySpecAttr(const QorEarlySpecAttr& o) : QorSpecObjectImpl()
{
  _typeName = o._typeName;
  QorEarlyData* copy = o._data ? o._data->Copy(this, nullptr, 3) : nullptr;
  QorSpecContainer* c = o.Data()->container;
  if (c && o.Data()->attached) {
    QorIContainer* ci = ContainerItf(c);
    Init(o._typeName, ci, copy);
    // ContainerItf hands over a reference, which is given back once Init is done.
    if (ci) ci->Release();
  } else {
    _data = copy;
  }
}

QorEarlySpecAttr::~QorEarlySpecAttr() { QorEarlyData::Erase(_data); }

// Type name and record are set even when the object cannot be attached, so Init also serves
// detached objects. A given record passes into the object's ownership.
void QorEarlySpecAttr::Init(const QorUnicodeString& iTypeName, QorIContainer* iContainer, QorEarlyData* iData)
{
  _typeName = iTypeName;
  if (iData) SetData(iData);
  QorSpecContainer* c = AsContainer(iContainer);
  // A catalogue is replaced by its owner, so the object is attached to the container behind it.
  if (c && c->IsCatalog()) c = c->Owner();
  // An object that already has a container stays where it is; a second Init cannot move it.
  if (!c || Data()->container) return;
  // A default record is made only if none is there, and before attaching, so the object has its
  // data in place when it enters the container.
  if (!_data) _data = QorCreateEarlyData(iTypeName);
  AttachNew(this, c, QorUnicodeString());
}

void QorEarlySpecAttr::SetData(QorEarlyData* iData)
{
  // Setting the record already held must do nothing: erasing it first would leave the object
  // pointing at freed memory.
  if (iData == _data) return;
  QorEarlyData::Erase(_data);
  _data = iData;
}

QorEarlySpecAttr* QorEarlySpecAttr::Copy() { return new QorEarlySpecAttr(*this); }

// One description is shared by all objects that use this method. It is made on first use and stays
// until the process ends.
QorEarlySpecDescription* QorEarlySpecAttr::GetDescription()
{
  static auto* d = new QorEarlySpecDescription;
  return d;
}

int QorEarlySpecAttr::IsVolatil() { return 0; }

std::size_t QorEarlySpecAttr::GetSizeInBytes()
{
  return RealMemCost(this, sizeof(*this)) + (_data ? _data->GetSizeInBytes() : 0);
}

namespace {
// A change of an early record's value, recorded for undo.
template <class T>
struct EarlyValueEntry : Entry {
  // The counted reference keeps the object alive as long as the undo entry exists. The setters
  // capture only a raw pointer to it and depend on this.
  Ref<Obj> o;
  std::function<void(const T&)> set;
  T from, to;
  void Undo() override
  {
    set(from);
    Touch(o.Get());
  }
  void Redo() override
  {
    set(to);
    Touch(o.Get());
  }
};

// The setters of QorEarlySpecAttr do not write values themselves: the first write happens here,
// through the same Redo that is used later, so doing and redoing cannot differ.
template <class T>
void RecordEarly(Obj* o, std::function<void(const T&)> set, const T& from, const T& to)
{
  auto e = std::make_unique<EarlyValueEntry<T>>();
  e->doc = DocOf(o);
  e->o = o;
  e->set = std::move(set);
  // Both values are copied before Redo runs. The reference passed as "from" can point into the
  // very slot being overwritten, so copying it later would record the new value as the old one.
  e->from = from;
  e->to = to;
  e->Redo();
  Record(std::move(e));
}
}  // namespace

// Positions start at 1. The returned pointer carries a reference that the caller must release;
// null means a bad position, a missing list or an empty slot.
QorISpecObject* QorEarlySpecAttr::GetSpecObject(int iPosition)
{
  QorListValQorISpecObject_var* l = nullptr;
  if (!_data || !_data->GetSpecObjectListRef(l) || !l || iPosition < 1 || iPosition > l->Size()) return nullptr;
  QorISpecObject* p = (*l)[iPosition];
  if (p) p->AddRef();
  return p;
}

HRESULT QorEarlySpecAttr::SetSpecObject(QorBaseUnknown* iValue, int iPosition, int, int)
{
  QorListValQorISpecObject_var* l = nullptr;
  if (!_data || !_data->GetSpecObjectListRef(l) || !l || iPosition < 1 || iPosition > l->Size()) return E_FAIL;
  QorISpecObject_var v(iValue);
  // Null is allowed and clears the slot, but a non-null value that does not convert to a spec
  // object is refused.
  if (iValue && !v) return E_FAIL;
  QorEarlySpecAttr* self = this;
  int pos = iPosition;
  RecordEarly<QorISpecObject_var>(
      this,
      [self, pos](const QorISpecObject_var& x) {
        // The list is fetched anew on each undo or redo, because SetData may have replaced the
        // record since. A position that no longer exists is skipped.
        QorListValQorISpecObject_var* list = nullptr;
        QorEarlyData* data = self->GetData();
        if (data && data->GetSpecObjectListRef(list) && list && pos <= list->Size()) (*list)[pos] = x;
      },
      (*l)[iPosition], v);
  return S_OK;
}

// Position 1 is the first value, so position 3 of 4 reads a[2]. A bad position gives 0.0, which
// the caller cannot tell from a stored zero.
double QorEarlySpecAttr::GetDouble(int iPosition)
{
  double* a = nullptr;
  int n = 0;
  if (!_data || !_data->GetDoubleListRef(a, n) || !a || iPosition < 1 || iPosition > n) return 0.0;
  return a[iPosition - 1];
}

HRESULT QorEarlySpecAttr::SetDouble(double iValue, int iPosition)
{
  double* a = nullptr;
  int n = 0;
  // SetDouble changes existing values only: a position outside 1..n fails, and the array does not
  // grow.
  if (!_data || !_data->GetDoubleListRef(a, n) || !a || iPosition < 1 || iPosition > n) return E_FAIL;
  QorEarlySpecAttr* self = this;
  int pos = iPosition;
  RecordEarly<double>(
      this,
      [self, pos](const double& x) {
        // The array is looked up again at each call, since the one seen when the change was
        // recorded may have been freed with its record.
        double* arr = nullptr;
        int cnt = 0;
        QorEarlyData* data = self->GetData();
        if (data && data->GetDoubleListRef(arr, cnt) && arr && pos <= cnt) arr[pos - 1] = x;
      },
      a[iPosition - 1], iValue);
  return S_OK;
}

int QorEarlySpecAttr::GetInteger(int iPosition)
{
  int* a = nullptr;
  int n = 0;
  // As with GetDouble, an invalid position or a missing array reads as zero, without an error.
  if (!_data || !_data->GetIntegerListRef(a, n) || !a || iPosition < 1 || iPosition > n) return 0;
  return a[iPosition - 1];
}

HRESULT QorEarlySpecAttr::SetInteger(int iValue, int iPosition)
{
  int* a = nullptr;
  int n = 0;
  if (!_data || !_data->GetIntegerListRef(a, n) || !a || iPosition < 1 || iPosition > n) return E_FAIL;
  QorEarlySpecAttr* self = this;
  int pos = iPosition;
  RecordEarly<int>(
      this,
      [self, pos](const int& x) {
        // Capturing the array pointer instead of the object would leave the undo entry with a
        // dangling pointer after SetData.
        int* arr = nullptr;
        int cnt = 0;
        QorEarlyData* data = self->GetData();
        if (data && data->GetIntegerListRef(arr, cnt) && arr && pos <= cnt) arr[pos - 1] = x;
      },
      a[iPosition - 1], iValue);
  return S_OK;
}

int QorEarlySpecAttr::GetBoolean(int iPosition)
{
  unsigned char* a = nullptr;
  int n = 0;
  if (!_data || !_data->GetBooleanListRef(a, n) || !a || iPosition < 1 || iPosition > n) return 0;
  // Any non-zero byte reads as 1, so callers can compare the result with 1.
  return a[iPosition - 1] ? 1 : 0;
}

HRESULT QorEarlySpecAttr::SetBoolean(int iValue, int iPosition)
{
  unsigned char* a = nullptr;
  int n = 0;
  if (!_data || !_data->GetBooleanListRef(a, n) || !a || iPosition < 1 || iPosition > n) return E_FAIL;
  QorEarlySpecAttr* self = this;
  int pos = iPosition;
  // The change is recorded as int and reduced to 0 or 1 on both sides. Setting 5 stores 1, and
  // undoing a change of a byte that held 7 writes back 1, which GetBoolean reads the same way.
  RecordEarly<int>(
      this,
      [self, pos](const int& x) {
        unsigned char* arr = nullptr;
        int cnt = 0;
        QorEarlyData* data = self->GetData();
        if (data && data->GetBooleanListRef(arr, cnt) && arr && pos <= cnt) arr[pos - 1] = x ? 1 : 0;
      },
      int(a[iPosition - 1] ? 1 : 0), iValue ? 1 : 0);
  return S_OK;
}

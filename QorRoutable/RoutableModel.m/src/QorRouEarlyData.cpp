// Early-bound records of routable features, their factories (found by record name), the early spec
// classes (found by class name) and the early factory.
#include "QorRouEarlyData.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorICreateInstance.h"
#include "Kernbase/QorMetaClass.h"

#include <new>

// Gives routable records storage of fixed size and names for their values, and makes records,
// factories and early specs creatable by class name. A record's constructor passes its sizes and
// value table to this base and then calls AllocateAll, which therefore finds the sizes set. A
// record is reached in steps: the creation extension makes the factory, and the factory's
// CreateData makes the record. QorRouEarlyFactory makes early specs directly, inside the container
// it owns.
QorRouEarlyRecord::QorRouEarlyRecord(int iLinks, int iDoubles, int iIntegers, int iBooleans, const Value* iValues,
                                     int iValueCount)
    : _links(iLinks), _doubleSize(iDoubles), _integerSize(iIntegers), _booleanSize(iBooleans), _values(iValues),
      _valueCount(iValueCount)
{
}

// Storage of every kind, in the fixed order.
void QorRouEarlyRecord::AllocateAll()
{
  // Integers, doubles, booleans and spec objects use the sizes given to the constructor. For
  // strings, octets, externals and components the records pass no size.
  AllocateInteger();
  AllocateDouble();
  AllocateString();
  AllocateOctet();
  AllocateBoolean();
  AllocateExternal();
  AllocateSpecObject();
  AllocateComponent();
}

void QorRouEarlyRecord::AllocateSpecObject()
{
  // A record without links leaves the allocation to the base class; the other three kinds treat a
  // size of 0 the same way.
  if (!_links) return QorEasyEarlyData::AllocateSpecObject();
  _specObjects = new QorListValQorISpecObject_var;
  // Filled with null objects so that each position exists before it is set: a NodeIN record starts
  // with three empty links.
  for (int i = 0; i < _links; ++i) _specObjects->Append(QorISpecObject_var());
}
void QorRouEarlyRecord::AllocateDouble()
{
  if (!_doubleSize) return QorEasyEarlyData::AllocateDouble();
  // The trailing parentheses set the values to zero; without them the array would start with
  // undefined contents.
  _doubles = new double[_doubleSize]();
  // The count has to match the array just allocated, since the array itself carries no length.
  _doubleCount = _doubleSize;
}
void QorRouEarlyRecord::AllocateInteger()
{
  if (!_integerSize) return QorEasyEarlyData::AllocateInteger();
  // Zeroed too, so SetPoint of a segment and PrismVisuMode of a prism start at 0.
  _integers = new int[_integerSize]();
  _integerCount = _integerSize;
}
void QorRouEarlyRecord::AllocateBoolean()
{
  if (!_booleanSize) return QorEasyEarlyData::AllocateBoolean();
  // One byte per flag, starting at 0: SpecIsBroken of a new node is false.
  _booleans = new unsigned char[_booleanSize]();
  _booleanCount = _booleanSize;
}

void QorRouEarlyRecord::StoreValueDescriptions(const QorUnicodeString& iAttributeName,
                                               QorEarlySpecDescription* iDescription)
{
  // Without a description there is nowhere to register names, and the call does nothing.
  if (!iDescription) return;
  // The attribute name is registered before the values, which are filed under it.
  iDescription->AddAttributeName(iAttributeName);
  // Walks the record's value table, so a value gets its name by an entry there. Storage is
  // separate: it comes from the sizes passed to the constructor.
  for (int i = 0; i < _valueCount; ++i)
    iDescription->AddValueDescription(iAttributeName, _values[i].kind, _values[i].position, _values[i].name, 0);
}

std::size_t QorRouEarlyRecord::GetSizeInBytes() const
{
  // Adds to the base figure just the bytes this class has beyond its base; adding the full size
  // would count the base part twice. Arrays allocated above are not added here.
  return QorEasyEarlyData::GetSizeInBytes() + sizeof(QorRouEarlyRecord) - sizeof(QorEasyEarlyData);
}

namespace {
// Positions start at 1 and must stay within the sizes given to QOR_ROU_EARLY_RECORD_IMPL, here
// three links. Copying a node reads TurnRadius by its position 3.
const QorRouEarlyRecord::Value kNodeIN[] = {{tk_specobject, 1, "Segment1"}, {tk_specobject, 2, "Segment2"},
                                            {tk_specobject, 3, "TurnRadius"}};
// Positions count separately for each kind, which is why Angle and SpecIsBroken can both have
// position 1.
const QorRouEarlyRecord::Value kNodeOUT[] = {{tk_specobject, 1, "Angle"}, {tk_boolean, 1, "SpecIsBroken"}};
// Three links, three doubles and one integer, matching the sizes 3, 3, 1, 0 passed for SegmentIN
// below.
const QorRouEarlyRecord::Value kSegmentIN[] = {
    {tk_specobject, 1, "SupportCtr"}, {tk_specobject, 2, "OrientationCtr"}, {tk_specobject, 3, "Section"},
    {tk_double, 1, "PositionX"},      {tk_double, 2, "PositionY"},          {tk_double, 3, "PositionAngle"},
    {tk_integer, 1, "SetPoint"}};
const QorRouEarlyRecord::Value kSegmentOUT[] = {{tk_specobject, 1, "Node1"}, {tk_specobject, 2, "Node2"}};
// Two links and one integer, so Prism is declared with the sizes 2, 0, 1, 0.
const QorRouEarlyRecord::Value kPrism[] = {{tk_specobject, 1, "TopPlaneCtr"}, {tk_specobject, 2, "BottomPlaneCtr"},
                                           {tk_integer, 1, "PrismVisuMode"}};
// Deduces the length from the array type, so a table can grow without a separate count to update.
// A plain pointer would not compile here.
template <class T, int N>
constexpr int Count(const T (&)[N])
{
  return N;
}

// Creation extension answering QorICreateInstance with a new T.
template <class T>
class QorRouCreator : public QorBaseUnknown {
public:
  // Failed allocation gives a null object and E_FAIL instead of an exception. The cast to
  // QorBaseUnknown fixes which base address the untyped pointer holds.
  HRESULT CreateInstance(void** oObject)
  {
    *oObject = static_cast<QorBaseUnknown*>(new (std::nothrow) T);
    return *oObject ? S_OK : E_FAIL;
  }
};
}  // namespace

// Record C named N: links, doubles, integers, booleans and its value table; its factory and the
// factory's creation extension, found by the factory's class name.
#define QOR_ROU_EARLY_RECORD_IMPL(C, N, L, D, I, B, V)                                                        \
  C::C() : QorRouEarlyRecord(L, D, I, B, V, Count(V)) { AllocateAll(); }                                      \
  QorEarlyData* C::Create() { return new (std::nothrow) C; }                                                   \
  QorUnicodeString C::GetName() const { return #N; }                                                            \
  class QorEarlyDataFactory##N : public QorEarlyDataFactory {                                                  \
    QOR_DECLARE_CLASS(QorEarlyDataFactory##N)                                                                  \
  public:                                                                                                      \
    QorEarlyData* CreateData() override { return C::Create(); }                                                \
  };                                                                                                           \
  QOR_IMPLEMENT_CLASS(QorEarlyDataFactory##N, QorEarlyDataFactory, QorKindClass, "QorNULL", "QorRoutable")     \
  class QorEarlyDataFactoryExt##N : public QorRouCreator<QorEarlyDataFactory##N> {                             \
    QOR_DECLARE_CLASS(QorEarlyDataFactoryExt##N)                                                               \
  };                                                                                                           \
  QOR_IMPLEMENT_CLASS(QorEarlyDataFactoryExt##N, QorBaseUnknown, QorKindCodeExtension, "QorEarlyDataFactory" #N, \
                      "QorRoutable")                                                                           \
  QOR_TIE(QorICreateInstance, QorEarlyDataFactoryExt##N)

// The numbers are links, doubles, integers and booleans, in that order. Nothing compares them with
// the value table, so a new table entry with a higher position needs its number raised here as
// well.
QOR_ROU_EARLY_RECORD_IMPL(QorEarlyDataNodeIN, NodeIN, 3, 0, 0, 0, kNodeIN)
QOR_ROU_EARLY_RECORD_IMPL(QorEarlyDataNodeOUT, NodeOUT, 1, 0, 0, 1, kNodeOUT)
QOR_ROU_EARLY_RECORD_IMPL(QorEarlyDataSegmentIN, SegmentIN, 3, 3, 1, 0, kSegmentIN)
QOR_ROU_EARLY_RECORD_IMPL(QorEarlyDataSegmentOUT, SegmentOUT, 2, 0, 0, 0, kSegmentOUT)
QOR_ROU_EARLY_RECORD_IMPL(QorEarlyDataPrism, Prism, 2, 0, 1, 0, kPrism)

// Early spec class C: its shared description and its creation extension, found by C's name.
#define QOR_ROU_EARLY_SPEC_IMPL(C)                                                                  \
  QorEarlySpecDescription* C::GetDescription()                                                      \
  {                                                                                                 \
    static QorEarlySpecDescription* description = new QorEarlySpecDescription;                     \
    return description;                                                                             \
  }                                                                                                 \
  QOR_IMPLEMENT_CLASS(C, QorEarlySpecAttr, QorKindClass, "QorNull", "QorRoutable")                  \
  class C##Create : public QorRouCreator<C> {                                                       \
    QOR_DECLARE_CLASS(C##Create)                                                                    \
  };                                                                                                \
  QOR_IMPLEMENT_CLASS(C##Create, QorBaseUnknown, QorKindCodeExtension, #C, "QorRoutable")           \
  QOR_TIE(QorICreateInstance, C##Create)

QOR_ROU_EARLY_SPEC_IMPL(QorEarlySpecNode)
QOR_ROU_EARLY_SPEC_IMPL(QorEarlySpecSegment)
QOR_ROU_EARLY_SPEC_IMPL(QorEarlySpecPrism)

QorRouEarlyFactory::QorRouEarlyFactory(QorIContainer* iContainer) : _container(new QorEarlyFeatContainer(iContainer)) {}
// The container was created in the constructor and belongs to this factory, so it ends with it.
QorRouEarlyFactory::~QorRouEarlyFactory() { delete _container; }

namespace {
template <class C>
QorIEarlySpec* MakeEarly(const QorUnicodeString& iTypeName, QorEarlyFeatContainer* iContainer)
{
  C* made = new C(iTypeName, iContainer);
  // Starts as null, so that a query which sets nothing returns a null interface to the caller.
  QorIEarlySpec* spec = nullptr;
  made->QueryInterface(IID_QorIEarlySpec, reinterpret_cast<void**>(&spec));
  made->Release();  // the container keeps the object; the caller owns the interface's reference
  return spec;
}
}  // namespace

// The three Create methods differ in the class they instantiate; the name is passed through
// unchanged as the new spec's type name.
QorIEarlySpec* QorRouEarlyFactory::CreateSegment(const QorUnicodeString& iName)
{
  return MakeEarly<QorEarlySpecSegment>(iName, _container);
}
QorIEarlySpec* QorRouEarlyFactory::CreateNode(const QorUnicodeString& iName)
{
  return MakeEarly<QorEarlySpecNode>(iName, _container);
}
// Uses the same container as segments and nodes, so specs of the three classes made by one factory
// share it.
QorIEarlySpec* QorRouEarlyFactory::CreatePrism(const QorUnicodeString& iName)
{
  return MakeEarly<QorEarlySpecPrism>(iName, _container);
}

#pragma once
// Early-bound records of routable nodes, segments and prisms (exported by RoutableModel), the early spec
// classes that carry them and the factory that makes those on a container. Values by kind and position:
//   "NodeDataIN"     record "NodeIN":     links 1 "Segment1", 2 "Segment2", 3 "TurnRadius"
//   "NodeDataOUT"    record "NodeOUT":    link 1 "Angle"; boolean 1 "SpecIsBroken"
//   "SegmentDataIN"  record "SegmentIN":  links 1 "SupportCtr", 2 "OrientationCtr", 3 "Section";
//                                         doubles 1 "PositionX", 2 "PositionY", 3 "PositionAngle"; integer 1 "SetPoint"
//   "SegmentDataOUT" record "SegmentOUT": links 1 "Node1", 2 "Node2"
//   "PrismData"      record "Prism":      links 1 "TopPlaneCtr", 2 "BottomPlaneCtr"; integer 1 "PrismVisuMode"
// Records are copied only through Copy, which gives the copy storage of its own.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorEarlyData.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

// A record with nLinks feature links, nDoubles doubles, nIntegers integers and nBooleans booleans, all
// empty or zero when made.
class QorRouEarlyRecord : public QorEasyEarlyData {
public:
  struct Value {
    int kind;
    int position;
    const char* name;
  };
  QorRouEarlyRecord(const QorRouEarlyRecord&) = delete;
  QorRouEarlyRecord& operator=(const QorRouEarlyRecord&) = delete;
  void StoreValueDescriptions(const QorUnicodeString& iAttributeName, QorEarlySpecDescription* iDescription) override;
  std::size_t GetSizeInBytes() const override;

protected:
  QorRouEarlyRecord(int iLinks, int iDoubles, int iIntegers, int iBooleans, const Value* iValues, int iValueCount);
  void AllocateSpecObject() override;
  void AllocateDouble() override;
  void AllocateInteger() override;
  void AllocateBoolean() override;
  void AllocateAll();

private:
  int _links, _doubleSize, _integerSize, _booleanSize;
  const Value* _values;
  int _valueCount;
};

#define QOR_ROU_EARLY_RECORD(C)                        \
  class C : public QorRouEarlyRecord {                 \
  public:                                              \
    static QorEarlyData* Create();                     \
    QorUnicodeString GetName() const override;         \
                                                       \
  private:                                             \
    C();                                               \
  };
QOR_ROU_EARLY_RECORD(QorEarlyDataNodeIN)
QOR_ROU_EARLY_RECORD(QorEarlyDataNodeOUT)
QOR_ROU_EARLY_RECORD(QorEarlyDataSegmentIN)
QOR_ROU_EARLY_RECORD(QorEarlyDataSegmentOUT)
QOR_ROU_EARLY_RECORD(QorEarlyDataPrism)
#undef QOR_ROU_EARLY_RECORD

#define QOR_ROU_EARLY_SPEC(C)                                                          \
  class C : public QorEarlySpecAttr {                                                  \
    QOR_DECLARE_CLASS(C)                                                               \
  public:                                                                              \
    C() = default;                                                                     \
    C(const QorUnicodeString& iTypeName, QorEarlyFeatContainer* iContainer)            \
        : QorEarlySpecAttr(iTypeName, iContainer) {}                                   \
    C(const C& iOther) : QorEarlySpecAttr(iOther) {}                                   \
    QorEarlySpecAttr* Copy() override { return new (std::nothrow) C(*this); }         \
    QorEarlySpecDescription* GetDescription() override;                                \
    int IsVolatil() override { return 0; }                                             \
  };
QOR_ROU_EARLY_SPEC(QorEarlySpecNode)
QOR_ROU_EARLY_SPEC(QorEarlySpecSegment)
QOR_ROU_EARLY_SPEC(QorEarlySpecPrism)
#undef QOR_ROU_EARLY_SPEC

// Makes early spec objects of routable features on a container. The factory owns its early container and
// is not copied. Each creation gives one reference the caller releases.
class QorRouEarlyFactory {
public:
  explicit QorRouEarlyFactory(QorIContainer* iContainer);
  virtual ~QorRouEarlyFactory();
  QorRouEarlyFactory(const QorRouEarlyFactory&) = delete;
  QorRouEarlyFactory& operator=(const QorRouEarlyFactory&) = delete;
  virtual QorIEarlySpec* CreateSegment(const QorUnicodeString& iName);
  virtual QorIEarlySpec* CreateNode(const QorUnicodeString& iName);
  virtual QorIEarlySpec* CreatePrism(const QorUnicodeString& iName);

private:
  QorEarlyFeatContainer* _container;
};
#pragma GCC visibility pop

// Automation types, the dispatch holder over a served object, and the class registry.
#include "Automation/QorComRuntime.h"
#include "Automation/QorDispatchDriver.h"
#include "Automation/QorDispatchObject.h"
#include "QorTestSupport.h"
#include "WinCompat/QorWinRegistry.h"

#include <gtest/gtest.h>
#include <list>
#include <sys/stat.h>

namespace {

// Each variant is built, read back and cleared, so the cases cover ownership of the text as well
// as its value.
TEST(Variant, ValuesRoundTripAndCoerceWhereTheyFit)
{
  const std::u16string long300(300, u'x');
  struct TextCase {
    QorUnicodeString text;
  } texts[] = {{QorUnicodeString()}, {QorUnicodeString("Orvex Part")}, {QorUnicodeString("Prüfteil €")},
               {QorUnicodeString(long300)}};
  for (auto& c : texts) {
    VARIANT v = BuildVariant(c.text);
    EXPECT_EQ(v.vt, VT_BSTR);
    // The length is in UTF-16 characters, not bytes: "Prüfteil €" counts 10 here, though its UTF-8
    // form takes 13 bytes.
    EXPECT_EQ(SysStringLen(v.bstrVal), uint32_t(c.text.GetLengthInChar()));
    QorUnicodeString back;
    EXPECT_TRUE(QorVariantToText(v, back));
    EXPECT_EQ(back.ToUtf8(), c.text.ToUtf8());
    VARIANT copy;
    VariantInit(&copy);
    EXPECT_EQ(VariantCopy(&copy, &v), S_OK);
    // The copy must own a text of its own, because both variants are cleared below. For the empty
    // text this also demands a real, non-null BSTR, since two null pointers would compare equal.
    EXPECT_NE(copy.bstrVal, v.bstrVal);
    VariantClear(&copy);
    VariantClear(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
  }
  EXPECT_EQ(QorBstrToString(nullptr).GetLengthInChar(), 0);
  EXPECT_EQ(SysStringLen(nullptr), 0u);

  // The flags are the expected return values of the coercions, not the converted values: 0
  // converts to BOOL, so its row says true. 32767 is the largest value that fits I2 and 32768 the
  // first that does not. A BOOL converts to neither number type.
  struct NumberCase {
    VARIANT v;
    bool i2;
    int16_t i2Value;
    bool i4;
    bool boolean;
  } numbers[] = {{BuildVariant(int16_t(-7)), true, -7, true, true},   {BuildVariant(int32_t(32767)), true, 32767, true, true},
                 {BuildVariant(int32_t(32768)), false, 0, true, true}, {BuildVariant(int32_t(-40000)), false, 0, true, true},
                 {BuildVariant(int32_t(0)), true, 0, true, true},      {BuildVariantBool(true), false, 0, false, true}};
  for (auto& c : numbers) {
    int16_t s = 0;
    int32_t l = 0;
    bool b = false;
    EXPECT_EQ(QorVariantToI2(c.v, s), c.i2);
    if (c.i2) {
      EXPECT_EQ(s, c.i2Value);
    }
    EXPECT_EQ(QorVariantToI4(c.v, l), c.i4);
    EXPECT_EQ(QorVariantToBool(c.v, b), c.boolean);
    QorUnicodeString text;
    EXPECT_FALSE(QorVariantToText(c.v, text));
  }
  // VARIANT_TRUE is -1, not 1, so a comparison with 1 would fail for a true variant.
  VARIANT t = BuildVariantBool(true), f = BuildVariantBool(false);
  EXPECT_EQ(t.boolVal, VARIANT_TRUE);
  EXPECT_EQ(f.boolVal, VARIANT_FALSE);

  // By-reference values read through, and a VARIANT by reference holding an index.
  int16_t shortOut = 5;
  int32_t longOut = 70000;
  VARIANT refShort, refLong, index = BuildVariant(int32_t(3)), refVar;
  VariantInit(&refShort);
  VariantInit(&refLong);
  VariantInit(&refVar);
  // The type and the pointer are set by hand, as no BuildVariant overload makes a by-reference
  // value. These variants only borrow the locals they point to, so there is nothing to clear.
  refShort.vt = VT_BYREF | VT_I2;
  refShort.piVal = &shortOut;
  refLong.vt = VT_BYREF | VT_I4;
  refLong.plVal = &longOut;
  refVar.vt = VT_BYREF | VT_VARIANT;
  refVar.pvarVal = &index;
  int32_t l = 0;
  int16_t s = 0;
  EXPECT_TRUE(QorVariantToI2(refShort, s));
  EXPECT_EQ(s, 5);
  // The range check applies behind the reference too: 70000 does not fit I2, so the coercion fails
  // although the same value would be accepted as I4.
  EXPECT_FALSE(QorVariantToI2(refLong, s));
  EXPECT_TRUE(QorVariantToI4(refVar, l));
  EXPECT_EQ(l, 3);
}

TEST(Variant, ArraysOfTextsCopyAndBoundTheirIndex)
{
  const QorUnicodeString texts[] = {"Orvex Product", "Orvex Part", "Orvex Model"};
  VARIANT v = BuildSafeArrayVariant(texts, 3);
  ASSERT_EQ(v.vt, VT_ARRAY | VT_BSTR);
  int32_t upper = 0;
  // Dimensions count from 1, and the upper bound is the last valid index: 3 texts give 2.
  EXPECT_EQ(SafeArrayGetUBound(v.parray, 1, &upper), S_OK);
  EXPECT_EQ(upper, 2);
  for (int32_t i = 0; i < 3; ++i) {
    BSTR item = nullptr;
    EXPECT_EQ(SafeArrayGetElement(v.parray, &i, &item), S_OK);
    EXPECT_EQ(QorBstrToString(item).ToUtf8(), texts[i].ToUtf8());
    // Each element read is a new BSTR that belongs to the reader, so it is freed here and not with
    // the array.
    SysFreeString(item);
  }
  int32_t bad = 3;
  BSTR item = nullptr;
  EXPECT_EQ(SafeArrayGetElement(v.parray, &bad, &item), DISP_E_BADINDEX);
  // The index is signed, so both ends are tested: 3 is one past the last element and -1 lies
  // before the first.
  bad = -1;
  EXPECT_EQ(SafeArrayPutElement(v.parray, &bad, nullptr), DISP_E_BADINDEX);
  VARIANT copy;
  VariantInit(&copy);
  VariantCopy(&copy, &v);
  // The original is cleared before the copy is read; a copy that shared the array or its texts
  // would now point to freed memory.
  VariantClear(&v);
  int32_t one = 1;
  EXPECT_EQ(SafeArrayGetElement(copy.parray, &one, &item), S_OK);
  EXPECT_EQ(QorBstrToString(item).ToUtf8(), "Orvex Part");
  SysFreeString(item);
  VariantClear(&copy);
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 2), nullptr);
}

// A served object: member 1 (method, I2, BSTR) → I4; member 2 (get) → itself; member 3 (method, I4&) sets 42.
class Served : public QorDispatchObject {
public:
  // Counts the living objects, so a test can tell a leaked reference (above 0 at the end) from a
  // balanced one.
  static int live;
  Served() { ++live; }
  ~Served() override { --live; }

protected:
  void OnInvoke(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    // The number and the kind are matched together: member 2 called as a method passes every test
    // here and ends in NoMember, just like an unknown number.
    if (id == 1 && kind == DISPATCH_METHOD) {
      // The count is checked before any argument is read, so a call with too few answers
      // DISP_E_BADPARAMCOUNT.
      a.Expect(2);
      return QorSetResult(r, int32_t(a.I2(0) + a.Text(1).GetLengthInChar()));
    }
    // The cast selects the IDispatch* setter, which adds a reference; the caller must release the
    // object it gets back.
    if (id == 2 && kind == DISPATCH_PROPERTYGET) return a.Expect(0), QorSetResult(r, static_cast<IDispatch*>(this));
    // RefI4 yields the caller's own variable, so the assignment is the out-parameter's result and
    // no return value is set.
    if (id == 3 && kind == DISPATCH_METHOD) return a.Expect(1), void(a.RefI4(0) = 42);
    NoMember(id, kind);
  }
};
int Served::live = 0;

TEST(Dispatch, TheHolderCallsMembersAndTurnsFailuresIntoExceptions)
{
  {
    // The holder takes over the reference that `new` created, so the test itself must not release
    // the object.
    QorDispatchDriver d(new Served);
    int32_t sum = 0;
    // 5 plus the 3 characters of "abc" gives 8.
    d.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &sum, int16_t(5), "abc");
    EXPECT_EQ(sum, 8);
    IDispatch* self = nullptr;
    d.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_DISPATCH, &self);
    EXPECT_EQ(self, d.Get());
    // The property handed out a second reference besides the holder's; without this release the
    // object would outlive the block and the count below would stay at 1.
    self->Release();
    int32_t out = 0;
    d.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, &out);
    EXPECT_EQ(out, 42);

    // The calls are wrapped in functions so that they run inside the try block below, not while
    // the table is built.
    struct Bad {
      const char* what;
      HRESULT code;
      std::function<void()> call;
    } bad[] = {
      {"unknown member", DISP_E_MEMBERNOTFOUND, [&] { d.InvokeHelper(9, DISPATCH_METHOD, VT_EMPTY, nullptr); }},
      {"wrong kind", DISP_E_MEMBERNOTFOUND, [&] { d.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr); }},
      {"missing argument", DISP_E_BADPARAMCOUNT, [&] { d.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &sum, int16_t(1)); }},
      {"text for a number", DISP_E_TYPEMISMATCH, [&] { d.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &sum, "x", "y"); }},
      {"I4 out of I2 range", DISP_E_TYPEMISMATCH, [&] { d.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &sum, int32_t(70000), "y"); }},
      {"value for a reference", DISP_E_TYPEMISMATCH, [&] { d.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, int32_t(1)); }},
      {"result of another type", DISP_E_TYPEMISMATCH, [&] {
         // The arguments are valid and the member answers an I4 (1 + 1 = 2); the mismatch comes
         // only from asking for that result as VT_BSTR.
         QorUnicodeString text;
         d.InvokeHelper(1, DISPATCH_METHOD, VT_BSTR, &text, int16_t(1), "y");
       }},
    };
    for (auto& b : bad) {
      try {
        b.call();
        ADD_FAILURE() << b.what << ": no exception";
      } catch (const QorOleDispatchException& e) {
        EXPECT_EQ(e.GetCode(), b.code) << b.what;
      }
    }
    // The 8 is left from the first call: three of the failing calls were given `sum` as their
    // result and must not have written to it.
    EXPECT_EQ(sum, 8) << "a failed call leaves the result untouched";
  }
  EXPECT_EQ(Served::live, 0);

  QorDispatchDriver empty;
  int32_t untouched = 7;
  empty.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &untouched, int16_t(1), "a");
  EXPECT_EQ(untouched, 7);
}

TEST(Dispatch, DetachGivesThePointerUpWithoutReleasingIt)
{
  auto* s = new Served;
  {
    QorDispatchDriver d(s);
    EXPECT_EQ(d.DetachDispatch(), s);
    EXPECT_TRUE(d.IsEmpty());
  }
  // The holder is already destroyed at this point, so a live count of 1 shows that its destructor
  // left the detached pointer alone; the reference is the test's again.
  EXPECT_EQ(Served::live, 1);
  s->Release();
  EXPECT_EQ(Served::live, 0);
}

TEST(ClassRegistry, ProgIdsAreLookedUpInTheRegistryOnly)
{
  // Known.Class has a well-formed CLSID but a library path that does not exist, so its lookup
  // succeeds and its creation fails. Broken.Class has a key whose value cannot be parsed.
  QorRegistryParseText("[HKEY_CLASSES_ROOT\\Known.Class\\CLSID]\n@=\"{6B1E0001-51A2-4C7E-9D10-3A5500000009}\"\n"
                       "[HKEY_CLASSES_ROOT\\Broken.Class\\CLSID]\n@=\"not a clsid\"\n"
                       "[HKEY_CLASSES_ROOT\\CLSID\\{6B1E0001-51A2-4C7E-9D10-3A5500000009}\\InprocServer32]\n"
                       "@=\"/no/such/library.so\"\n");
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"Known.Class", &clsid), S_OK);
  EXPECT_EQ(clsid.Data1, 0x6B1E0001u);
  EXPECT_EQ(CLSIDFromProgID(u"Unknown.Class", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(u"Broken.Class", &clsid), CO_E_CLASSSTRING);
  // A ProgID cannot reach another key of the registry.
  EXPECT_EQ(CLSIDFromProgID(u"CLSID\\{6B1E0001-51A2-4C7E-9D10-3A5500000009}\\..\\..\\Known.Class", &clsid),
            CO_E_CLASSSTRING);
  EXPECT_EQ(QorCLSIDFromProgID("Known.Class/../x", &clsid), CO_E_CLASSSTRING);
  IDispatch* p = nullptr;
  QorCLSIDFromProgID("Known.Class", &clsid);
  // A registered library that cannot be loaded answers the same code as a class with no server at
  // all, and the out pointer stays null.
  EXPECT_EQ(QorCoCreateInstance(clsid, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  QorDispatchDriver d;
  // The two throw at different stages: the known ProgID resolves and fails at creation, the
  // unknown one fails at the lookup.
  EXPECT_THROW(d.CreateDispatch("Known.Class"), QorOleException);
  EXPECT_THROW(d.CreateDispatch("Unknown.Class"), QorOleException);
  // Either answer is accepted because the thread may have been initialised before this test. At
  // least one call has been made after this line, so the next must answer S_FALSE.
  EXPECT_EQ(CoInitialize(nullptr) == S_OK || CoInitialize(nullptr) == S_FALSE, true);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  QorRegistryUseFile();
}

} // namespace

// ---- The server side of a connection, fed messages directly.
#include "QorWire.h"

namespace {

// These helpers copy the value as it lies in memory, so the bytes are little-endian on a
// little-endian host. The parameter type fixes the width written.
std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string Le64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string FrameOf(uint32_t kind, uint32_t sequence, const std::string& payload)
{
  // The length counts the kind, the sequence and the payload but not itself: an empty payload
  // gives a length of 8 in a frame of 12 bytes.
  return Le32(uint32_t(8 + payload.size())) + Le32(kind) + Le32(sequence) + payload;
}
std::string InvokeOf(uint32_t sequence, uint64_t object, int32_t dispid, uint16_t kind, const std::string& args,
                     uint16_t count)
{
  // Sixteen bytes precede the arguments: object 8, member 4, kind 2 and count 2. The count is
  // passed separately, so it must be kept in step with the encoded arguments by hand.
  return FrameOf(2, sequence, Le64(object) + Le32(uint32_t(dispid)) + Le16(kind) + Le16(count) + args);
}
// The HRESULT of the reply with that sequence in `out`.
HRESULT ReplyCode(const std::string& out, uint32_t sequence)
{
  size_t pos = 0;
  // A reply is read only when its first 16 bytes are there: length, kind, sequence and HRESULT, 4
  // bytes each.
  while (pos + 16 <= out.size()) {
    uint32_t length, kind, seq, hr;
    std::memcpy(&length, out.data() + pos, 4);
    std::memcpy(&kind, out.data() + pos + 4, 4);
    std::memcpy(&seq, out.data() + pos + 8, 4);
    std::memcpy(&hr, out.data() + pos + 12, 4);
    if (kind == 4 && seq == sequence) return HRESULT(hr);
    // The length field does not include its own 4 bytes, hence the extra 4 to reach the next
    // frame.
    pos += 4 + length;
  }
  // Stands for "no such reply"; none of the tests expects S_FALSE from a call, so a missing answer
  // cannot pass for a result.
  return S_FALSE;
}

TEST(WireServer, BadCallsAnswerAnErrorAndTheConnectionGoesOn)
{
  auto* root = new Served;
  {
    QorWire::ServerConnection connection(root);
    std::string out;
    // The 12 is the whole size of a frame without payload. This first message makes the root
    // available as object 1, which the calls below address.
    ASSERT_TRUE(connection.Feed(reinterpret_cast<const uint8_t*>(FrameOf(1, 1, "").data()), 12, out));
    EXPECT_EQ(ReplyCode(out, 1), S_OK);
    EXPECT_EQ(connection.ExportedCount(), 1u);
    // The prefix is a byte length: 6 for three UTF-16 characters. The explicit 6 for std::string
    // keeps the zero bytes, at which a plain C string would end.
    std::string text = Le16(VT_BSTR) + Le32(6) + std::string("a\0b\0c\0", 6);
    struct Case {
      const char* what;
      std::string frame;
      HRESULT code;
    } cases[] = {
      {"good call", InvokeOf(2, 1, 1, DISPATCH_METHOD, Le16(VT_I2) + Le16(4) + text, 2), S_OK},
      {"unknown object", InvokeOf(3, 99, 1, DISPATCH_METHOD, Le16(VT_I2) + Le16(4) + text, 2), DISP_E_EXCEPTION},
      {"unknown member", InvokeOf(4, 1, 77, DISPATCH_METHOD, "", 0), DISP_E_MEMBERNOTFOUND},
      {"wrong argument type", InvokeOf(5, 1, 1, DISPATCH_METHOD, text + text, 2), DISP_E_TYPEMISMATCH},
      {"reference to an unknown object", InvokeOf(6, 1, 1, DISPATCH_METHOD, Le16(VT_DISPATCH) + std::string(1, '\1') + Le64(42) + text, 2), DISP_E_EXCEPTION},
    };
    for (const Case& c : cases) {
      out.clear();
      EXPECT_TRUE(connection.Feed(reinterpret_cast<const uint8_t*>(c.frame.data()), c.frame.size(), out)) << c.what;
      uint32_t sequence;
      // The sequence lies at offset 8, after the length and the kind.
      std::memcpy(&sequence, c.frame.data() + 8, 4);
      EXPECT_EQ(ReplyCode(out, sequence), c.code) << c.what;
    }
    // A message cut in two is answered once whole.
    std::string frame = InvokeOf(7, 1, 1, DISPATCH_METHOD, Le16(VT_I2) + Le16(4) + text, 2);
    out.clear();
    // Ten bytes end in the middle of the sequence field, so the connection must hold them back,
    // answer nothing and still report success.
    EXPECT_TRUE(connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), 10, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()) + 10, frame.size() - 10, out));
    EXPECT_EQ(ReplyCode(out, 7), S_OK);
    // Malformed: a truncated text inside a whole message, then an oversize length: the connection closes.
    std::string bad = InvokeOf(8, 1, 1, DISPATCH_METHOD, Le16(VT_BSTR) + Le32(1000), 1);
    EXPECT_FALSE(connection.Feed(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), out));
    // This very frame was answered above; it is refused now only because the connection has
    // closed.
    EXPECT_FALSE(connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out)) << "closed";
  }
  {
    QorWire::ServerConnection other(root);
    // Only the 4 bytes of the length are sent, one above the limit, so the refusal must come
    // without waiting for a body.
    std::string out, huge = Le32(QorWire::kMaxMessage + 1);
    EXPECT_FALSE(other.Feed(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), out));
  }
  root->Release();
  EXPECT_EQ(Served::live, 0) << "a closed connection releases what it handed out";
}

// A keeper of texts for its callers: member 5 (method, BSTR) keeps the text, member 6 (method) lets all go; member 7
// (method, BSTR, DISPATCH) keeps the text and a reference to the object until the caller leaves.
class Keeper : public QorDispatchObject {
public:
  static int live;
  Keeper() { ++live; }
  ~Keeper() override
  {
    --live;
    // Entries whose caller has left are already off the list, so each object still listed is
    // released exactly once.
    for (Held& h : _untilLeft)
      if (h.object) h.object->Release();
  }

protected:
  void OnInvoke(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT*) override
  {
    if (id == 5 && kind == DISPATCH_METHOD) {
      a.Expect(1);
      // The charge is stored with the keeper, not with the call: its bytes count until the vector
      // is cleared or the keeper is destroyed. One byte is charged per character, so 4000 bytes of
      // text charge 2000.
      _kept.push_back(QorCallerCharge::OfCaller());
      _kept.back().Set(size_t(a.Text(0).GetLengthInChar()));
      return;
    }
    if (id == 6 && kind == DISPATCH_METHOD) return a.Expect(0), _kept.clear();
    if (id == 7 && kind == DISPATCH_METHOD) {
      a.Expect(2);
      Held& h = _untilLeft.emplace_back();
      h.charge = QorCallerCharge::OfCaller();
      h.charge.Set(size_t(a.Text(0).GetLengthInChar()));
      // The argument is only borrowed for the duration of the call, so keeping it needs a
      // reference of its own; null is kept as "no object".
      if ((h.object = a.Dispatch(1))) h.object->AddRef();
      h.charge.UntilCallerLeaves([this, at = std::prev(_untilLeft.end())] {
        // The pointer is taken out first because erasing destroys the entry. The entry must be
        // gone before the release: if that ends this keeper, its destructor would otherwise find
        // the object listed and release it again.
        IDispatch* object = at->object;
        _untilLeft.erase(at);
        if (object) object->Release(); // last: it may be this keeper
      });
      return;
    }
    NoMember(id, kind);
  }

private:
  struct Held {
    QorCallerCharge charge;
    IDispatch* object = nullptr;
  };
  std::vector<QorCallerCharge> _kept;
  // A list, because each callback holds an iterator to its entry, which must stay valid while
  // other entries are added and erased.
  std::list<Held> _untilLeft;
};
int Keeper::live = 0;

// What an object keeps for a caller counts for that caller's connection, as held by it, until the object lets it go:
// also once that connection ended (for the server's total), and never for another connection.
TEST(WireServer, WhatObjectsKeepForACallerCountsForItsConnection)
{
  auto* keeper = new Keeper;
  QorWire::ServerBounds bounds;
  bounds.objectBytes = 10000;
  const std::string text = Le16(VT_BSTR) + Le32(4000) + std::string(4000, 'k');
  auto keep = [&](QorWire::ServerConnection& connection, uint32_t sequence) {
    std::string out, frame = InvokeOf(sequence, 1, 5, DISPATCH_METHOD, text, 1);
    connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out);
    return ReplyCode(out, sequence);
  };
  auto create = [](QorWire::ServerConnection& connection) {
    std::string out, frame = FrameOf(1, 1, "");
    connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out);
  };
  {
    QorWire::ServerConnection first(keeper, &bounds), second(keeper, &bounds);
    create(first);
    create(second);
    int kept = 0;
    // Sequence 1 was used by `create`. The fourth text would bring the kept bytes only to 8,000,
    // yet it is refused: the 4 kB of the call being served count towards the limit too.
    for (uint32_t sequence = 2; sequence < 10 && keep(first, sequence) == S_OK; ++sequence) ++kept;
    EXPECT_EQ(kept, 3) << "texts of 2,000 characters (4 kB calls) kept within 10,000 bytes";
    EXPECT_EQ(first.KeptBytes(), 6000u);
    EXPECT_EQ(keep(second, 2), S_OK) << "another connection is not charged what the first one put";
    EXPECT_EQ(second.KeptBytes(), 2000u);
    EXPECT_EQ(*bounds.kept, 8000u);
  }
  EXPECT_EQ(*bounds.kept, 8000u) << "kept past the connections' end, and counted until let go";
  EXPECT_EQ(bounds.objectsHeld, 0u);
  // The temporary holder takes over the test's reference, so this statement both clears the kept
  // texts and releases the keeper at its end.
  QorDispatchDriver(keeper).InvokeHelper(6, DISPATCH_METHOD, VT_EMPTY, nullptr);
  EXPECT_EQ(*bounds.kept, 0u);
}

// Connections that each keep a little (far below their own share) in a shared object and close: what they leave kept
// counts against the budget, and once it filled the budget a newcomer's own share is refused too, so what closed
// connections left grows no further; once let go, newcomers are served again.
TEST(WireServer, WhatClosedConnectionsLeftKeptCountsAgainstTheOwnShareToo)
{
  auto* keeper = new Keeper;
  QorWire::ServerBounds bounds;
  // This bounds the server's total, whereas the previous test bounded a single connection.
  bounds.objectBudget = 10000;
  const std::string text = Le16(VT_BSTR) + Le32(4000) + std::string(4000, 'k');
  auto closedAfterKeeping = [&] {
    QorWire::ServerConnection connection(keeper, &bounds);
    // Both messages go in with one Feed, and the connection closes on return while the keeper
    // still holds the text.
    std::string out, frame = FrameOf(1, 1, "") + InvokeOf(2, 1, 5, DISPATCH_METHOD, text, 1);
    connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out);
    return ReplyCode(out, 2);
  };
  std::vector<HRESULT> codes;
  for (int i = 0; i < 8; ++i) codes.push_back(closedAfterKeeping());
  // Three rounds leave 6,000 bytes behind; a further 4 kB call no longer fits into 10,000. Refused
  // rounds keep nothing, so the total stays at 6,000.
  const std::vector<HRESULT> expected = {S_OK, S_OK, S_OK, DISP_E_EXCEPTION, DISP_E_EXCEPTION,
                                         DISP_E_EXCEPTION, DISP_E_EXCEPTION, DISP_E_EXCEPTION};
  EXPECT_EQ(codes, expected) << "calls of 4 kB keeping 2,000 bytes each, within a budget of 10,000 bytes";
  EXPECT_EQ(*bounds.kept, 6000u);
  EXPECT_EQ(*bounds.leftBehind, 6000u);
  // A named holder keeps the keeper alive for the last round, which needs it as its root.
  QorDispatchDriver holder(keeper);
  holder.InvokeHelper(6, DISPATCH_METHOD, VT_EMPTY, nullptr);
  EXPECT_EQ(*bounds.leftBehind, 0u);
  EXPECT_EQ(closedAfterKeeping(), S_OK);
}

// What an object keeps for a caller until it leaves goes when the caller's connection closes, in any number, and
// with it what only that kept alive: a keeper holding itself for the caller ends, and with it what it kept otherwise.
TEST(WireServer, WhatAnObjectKeepsUntilItsCallerLeavesGoesWhenTheConnectionCloses)
{
  auto* keeper = new Keeper;
  QorWire::ServerBounds bounds;
  const std::string text = Le16(VT_BSTR) + Le32(2000) + std::string(2000, 'k');
  // A reference is a presence byte and an 8-byte object number; `self` names object 1, the keeper,
  // and `none` is a null object, written as nine zero bytes.
  const std::string self = Le16(VT_DISPATCH) + std::string(1, '\1') + Le64(1), none = Le16(VT_DISPATCH) + std::string(9, '\0');
  {
    QorWire::ServerConnection connection(keeper, &bounds);
    std::string out, frame = FrameOf(1, 1, "");
    ASSERT_TRUE(connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out));
    keeper->Release(); // kept alive by the connection, then by what it keeps for it alone
    uint32_t sequence = 2;
    for (const std::string* object : {&self, &none, &self})
      for (int i = 0; i < 1000; ++i) {
        out.clear();
        frame = InvokeOf(sequence, 1, 7, DISPATCH_METHOD, text + *object, 2);
        ASSERT_TRUE(connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out));
        ASSERT_EQ(ReplyCode(out, sequence++), S_OK);
      }
    out.clear();
    // Member 5 sets no callback for the caller's leaving, so this text goes only when the keeper
    // itself is destroyed.
    frame = InvokeOf(sequence, 1, 5, DISPATCH_METHOD, text, 1);
    ASSERT_TRUE(connection.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out));
    // 3 rounds of 1000 calls keep 1000 characters each, which makes 3,000,000, and the last text
    // adds 1,000.
    EXPECT_EQ(*bounds.kept, 3001000u);
    EXPECT_EQ(Keeper::live, 1);
  }
  EXPECT_EQ(Keeper::live, 0) << "the keeper kept alive only by what it kept for the closed connection";
  EXPECT_EQ(*bounds.kept, 0u);
}

} // namespace

// ---- The client side reading what a server sends back.
#include "QorOutOfProcess.h"

namespace {
TEST(WireClient, RepliesAreReadOrRefusedWithoutHanging)
{
  auto frame = [](uint32_t kind, uint32_t sequence, const std::string& payload) {
    return Le32(uint32_t(8 + payload.size())) + Le32(kind) + Le32(sequence) + payload;
  };
  std::string text = Le16(VT_BSTR) + Le32(8) + std::string("d\0o\0n\0e\0", 8);
  // The reply to sequence 1, handing out the root as object 1; each non-empty case starts with it,
  // and the code under test belongs to sequence 2.
  std::string root = frame(4, 1, Le32(0) + Le16(VT_DISPATCH) + std::string(1, '\1') + Le64(1) + Le16(0) + Le32(0));
  // After the text result comes a count of 2 followed by the two values 7 and 9; the other replies
  // have a count of 0 there and no values.
  std::string done = frame(4, 2, Le32(0) + text + Le16(2) + Le32(7) + Le32(9) + Le32(0));
  std::string refused = frame(4, 2, Le32(uint32_t(DISP_E_MEMBERNOTFOUND)) + Le16(0) + Le16(0) + Le32(0));
  struct Case {
    const char* what;
    std::string bytes;
    HRESULT code;
  } cases[] = {
    {"answered", root + done, S_OK},
    {"refused by the server", root + refused, DISP_E_MEMBERNOTFOUND},
    {"cut short", root + done.substr(0, done.size() - 3), RPC_E_DISCONNECTED},
    {"another sequence", root + frame(4, 9, Le32(0) + Le16(0) + Le16(0) + Le32(0)), RPC_E_DISCONNECTED},
    {"bytes left over", root + frame(4, 2, Le32(0) + Le16(0) + Le16(0) + Le32(0) + "x"), RPC_E_SERVERFAULT},
    {"nothing", "", RPC_E_DISCONNECTED},
  };
  // A stream that ends early or answers another sequence counts as a lost server. The extra "x" is
  // included in its frame's length, so that message arrives whole and is refused for its content
  // instead.
  for (const Case& c : cases)
    EXPECT_EQ(QorAutomationReadReplyForTests(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.code)
      << c.what;
}
// Without a runtime folder of the session the sockets go under the user's home, never under a fixed name of
// the shared temporary folder that another user could make first.
TEST(RuntimeFolder, WithoutXdgRuntimeDirItIsAPrivateFolderOfTheHome)
{
  TempDir home;
  // Both variables that take precedence must be unset, or the folder would not be derived from
  // HOME.
  ScopedEnv own("QOR_AUTOMATION_DIR", nullptr), xdg("XDG_RUNTIME_DIR", nullptr), user("HOME", home.Path().c_str());
  std::string folder = QorAutomationRuntimeFolder();
  EXPECT_EQ(folder, home.File(".cache/qor-automation"));
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask removes the file type bits, leaving the permissions, which must be exactly the
  // owner's.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace

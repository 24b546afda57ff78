// Messages of the automation protocol read by a server connection: any bytes, in any cut, are answered or
// close the connection, never fault; every object handed out is released when the connection ends, and the bounds
// of what it may hold count nothing once it ended.
#include "QorWire.h"

#include "Automation/QorDispatchObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
int gLive = 0;
// member 1 (get) → a new child; member 2 (method, I2&, BSTR, array) → I4; member 3 (put, DISPATCH).
// It holds as many bytes as the last text it was given (the server's bounds measure them), and keeps as many for
// that call's connection (charged to it).
class Node : public QorDispatchObject, public QorHeldBytes {
public:
  size_t HeldBytes() const override { return _held; }
  Node() { ++gLive; }
  ~Node() override { --gLive; }

protected:
  void OnInvoke(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 1 && kind == DISPATCH_PROPERTYGET) {
      auto* n = new Node;
      QorSetResult(r, static_cast<IDispatch*>(n));
      n->Release();
      return;
    }
    if (id == 2 && kind == DISPATCH_METHOD) {
      a.Expect(3);
      a.RefI2(0) = 7;
      _held = size_t(a.Text(1).GetLengthInChar());
      _kept = QorCallerCharge::OfCaller();
      _kept.Set(_held);
      return QorSetResult(r, int32_t(_held));
    }
    if (id == 3 && kind == DISPATCH_PROPERTYPUT) return a.Expect(1), void(a.Dispatch(0));
    NoMember(id, kind);
  }

private:
  size_t _held = 0;
  QorCallerCharge _kept;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  auto* root = new Node;
  // Bounds small enough to be reached, for one input in three.
  QorWire::ServerBounds bounds;
  if (size % 3 == 0) {
    bounds.replyLimit = 40 + size % 256;
    bounds.objectLimit = 1 + size % 4;
    bounds.objectBytes = QorWire::ServerBounds::kObjectCost + size % 1024;
  }
  {
    QorWire::ServerConnection connection(root, &bounds);
    std::string out;
    // Byte runs of a length taken from the input; replies made ahead up to a limit also taken from it, the
    // requests beyond it handled once the replies were sent, as the server does.
    size_t step = size ? size_t(data[0] % 7) + 1 : 1;
    size_t limit = size % 5 ? size % 64 * 8 + 1 : SIZE_MAX;
    bool open = true;
    for (size_t pos = 0; pos < size && open; pos += step) {
      open = connection.Feed(data + pos, std::min(step, size - pos), out, limit);
      while (open && connection.HasRequest()) {
        out.clear();
        open = connection.Feed(nullptr, 0, out, limit);
      }
      out.clear();
    }
  }
  root->Release();
  // Every object released, and what they held or kept no longer counted.
  if (gLive != 0 || bounds.objectsHeld != 0 || *bounds.kept != 0) __builtin_trap();
  return 0;
}

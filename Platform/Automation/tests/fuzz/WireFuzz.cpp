// Messages of the automation protocol read by a server connection: any bytes, in any cut, are answered or
// close the connection, never fault; every object handed out is released when the connection ends.
#include "QorWire.h"

#include "Automation/QorDispatchObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
int gLive = 0;
// member 1 (get) → a new child; member 2 (method, I2&, BSTR, array) → I4; member 3 (put, DISPATCH).
class Node : public QorDispatchObject {
public:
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
      return QorSetResult(r, int32_t(a.Text(1).GetLengthInChar()));
    }
    if (id == 3 && kind == DISPATCH_PROPERTYPUT) return a.Expect(1), void(a.Dispatch(0));
    NoMember(id, kind);
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  auto* root = new Node;
  {
    QorWire::ServerConnection connection(root);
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
  if (gLive != 0) __builtin_trap();
  return 0;
}

// Calls checked against the member table.
#include "QorVaultrixIntegration/QorVltMembers.h"

#include <string>

// Checks the argument count and then each argument type against the member table before the call
// goes out, so a mismatch raises an exception naming the object and member id instead of reaching
// the PDM.
void QorVltInvoke(QorDispatchDriver& object, const QorVltMember& member, void* result,
                  std::initializer_list<QorInvokeArg> args)
{
  if (args.size() != member.argCount)
    throw QorOleDispatchException(DISP_E_BADPARAMCOUNT, std::string("wrong argument count for ") + member.object +
                                                            " member " + std::to_string(member.id));
  // Walks the table's types in step with the arguments; the count check above keeps it within the
  // declared ones.
  unsigned i = 0;
  for (const QorInvokeArg& a : args)
    if (a.Type() != member.args[i++])
      throw QorOleDispatchException(DISP_E_TYPEMISMATCH, std::string("wrong argument type for ") + member.object +
                                                             " member " + std::to_string(member.id));
  object.InvokeArgs(member.id, member.kind, member.result, result, args);
}

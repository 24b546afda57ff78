// Traces: written on the modeler's channels only when "QORKX_SHMTRACES" is set (read once per load, so
// each case runs in a fresh process).
#include "ShmTestFixture.h"

#include <cstdlib>

namespace {
// Creates a wall with tracing switched as given and exits 0 when the stack channel's lines are as
// expected (present or absent).
void CreateWallTraced(bool iTraced)
{
  if (iTraced)
    ::setenv("QORKX_SHMTRACES", "", 1);
  else
    ::unsetenv("QORKX_SHMTRACES");
  QorTrace::SetActivation("Shm*");
  QorDocument* doc = QorDocumentServices::New("QorPart");
  QorIContainer_var cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
  QorISpecObject_var part(doc->GetRoots()[1].Ptr());
  QorIShmFactory_var factory(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var wall;
  testing::internal::CaptureStderr();
  factory->CreateFeature(part, 0, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"), Def("Wall_FP", "ShmSubRoot"),
                         QorListValQorShmAttrMap(), wall);
  RaisedKey([&] {
    factory->CreateFeature(nullptr, 0, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"),
                           Def("Wall_FP", "ShmSubRoot"), QorListValQorShmAttrMap(), wall);
  });
  const std::string out = testing::internal::GetCapturedStderr();
  const bool entry = out.find("[QorShmUnification] -> QorShmFactory::CreateFeature") != std::string::npos;
  const bool exit = out.find("[QorShmUnification] <- QorShmFactory::CreateFeature") != std::string::npos;
  const bool caught = out.find(" >>> Framework SheetModeler - Exception catched in QorEShmFactory::CreateFeature") !=
                      std::string::npos;
  const bool any = out.find("QorShm") != std::string::npos;
  std::_Exit(iTraced ? (entry && exit && caught ? 0 : 1) : (any ? 1 : 0));
}
}  // namespace

TEST(ShmTraceTest, LinesOnlyWhenSwitchedOn)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CreateWallTraced(true), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(CreateWallTraced(false), testing::ExitedWithCode(0), "");
}

/*
 * Checks environment reads through a returned pointer and through an allocated copy, with a
 * ScopedEnv setting up each state.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorEnv.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

TEST(Env, UnsetEmptyAndValue)
{
  struct Case
  {
    const char* value; // null: unset
  } cases[] = {{nullptr}, {""}, {"1"}, {"/opt/qor:/usr/share"}};
  for (const Case& c : cases)
  {
    ScopedEnv env("QOR_TEST_ENV_VARIABLE", c.value);
    const char* got = QorGetEnv("QOR_TEST_ENV_VARIABLE");
    if (!c.value)
      EXPECT_EQ(got, nullptr);
    else
      EXPECT_STREQ(got, c.value);

    // A null output pointer asks only whether the variable exists: 0 when it is set, 1 when it is
    // not.
    EXPECT_EQ(QorGetEnvValue("QOR_TEST_ENV_VARIABLE", nullptr), c.value ? 0 : 1);
    // The start value 1 is not null, so the null check below proves that the call itself cleared
    // the pointer.
    char* copy = reinterpret_cast<char*>(1);
    EXPECT_EQ(QorGetEnvValue("QOR_TEST_ENV_VARIABLE", &copy), c.value ? 0 : 1);
    if (c.value)
    {
      ASSERT_NE(copy, nullptr);
      EXPECT_STREQ(copy, c.value);
      EXPECT_NE(copy, got); // a copy the caller owns
      std::free(copy);
    }
    else
      EXPECT_EQ(copy, nullptr);
  }
  // Names are case-sensitive.
  ScopedEnv env("QorReffilesPath", "/data");
  EXPECT_EQ(QorGetEnv("QORREFFILESPATH"), nullptr);
  EXPECT_STREQ(QorGetEnv("QorReffilesPath"), "/data");
  EXPECT_EQ(QorGetEnv(nullptr), nullptr);
  EXPECT_EQ(QorGetEnvValue(nullptr, nullptr), 1);
}

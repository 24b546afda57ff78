/*
 * Reads environment variables, treating a null or empty name as unset.
 */
#include "Kernbase/QorEnv.h"

#include <cstdlib>
#include <cstring>

const char* QorGetEnv(const char* name)
{
  if (!name || !*name)
    return nullptr;
  return std::getenv(name);
}

// Returns 0 if found, otherwise 1; the caller frees the copy.
int QorGetEnvValue(const char* name, char** value)
{
  const char* v = QorGetEnv(name);
  if (value)
    *value = v ? strdup(v) : nullptr;
  return v ? 0 : 1;
}

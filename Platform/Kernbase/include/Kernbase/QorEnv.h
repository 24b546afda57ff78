#pragma once
// Environment variables. Names are case-sensitive; nothing is cached (callers cache when they need to).
#pragma GCC visibility push(default)

// The value of the variable (valid until the variable changes), "" when set to an empty value, null
// when unset.
const char* QorGetEnv(const char* name);

// 0 when the variable is defined (whatever its value, empty included), 1 when not. When `value` is not
// null it receives a malloc'ed copy of the value that the caller frees with free(), or null when the
// variable is not defined.
int QorGetEnvValue(const char* name, char** value);
#pragma GCC visibility pop

#pragma once
// Raises the platform's internal error of catalogue "QorKernbaseErrorMsg" with the given key
// ("IndexOutOfRange", "NullHandle", ...). Used by containers and handles for misuse by a caller.
#pragma GCC visibility push(default)
[[noreturn]] void QorRaiseKernbaseError(const char* key, const char* file, int line);
#define QOR_RAISE_KERNBASE(key) QorRaiseKernbaseError(key, __FILE__, __LINE__)
#pragma GCC visibility pop

#pragma once
// Small system helpers: development stage, file access, path splitting, file extensions, memory cost.
// Paths accept '/' and '\' as folder separators.
#pragma GCC visibility push(default)
#include <cstddef>

class QorString;
class QorUnicodeString;

// Non-zero while the platform runs in a development stage: the variable QOR_DEVELOPMENT_STAGE is set to a
// value other than "" and "0". The argument is not interpreted.
int QorDevelopmentStage(int stage);

// access(2): 0 when the file can be accessed with `mode` (0 existence, or R_OK, W_OK, X_OK), else -1.
int QorFileAccess(const char* path, int mode);

// Splits a path at its last separator: the folder (without the trailing separator; "/" for a file of the
// root folder; empty when the path has no folder) and the file part (empty when the path ends with a
// separator).
void QorSplitPath(const char* path, QorString& folder, QorString& file);
void QorSplitPath(const QorString& path, QorString& folder, QorString& file);
void QorSplitPath(const QorUnicodeString& path, QorUnicodeString& folder, QorUnicodeString& file);

// Extension of the file part of a path, without the dot ("a/b.tar.gz" -> "gz"); empty when the file part
// has no dot beyond its first character (".profile" -> "").
QorString GetFileExtensionName(const char* path);
QorString GetFileExtensionName(const QorString& path);
QorUnicodeString GetFileExtensionName(const QorUnicodeString& path);

// 1 when a regular file exists at the path (symbolic links followed), else 0.
int LinkExistUnicodeName(const QorUnicodeString& path);
int LinkExistUnicodeName(const char* path);

// Memory cost in bytes of an object of `size` bytes allocated on the heap: the usable size the allocator
// gives to such a block (at least `size`); 0 for a null object. The object itself is never read, so the
// call is safe for objects of any storage (stack, static, inside other blocks).
std::size_t RealMemCost(const void* object, std::size_t size);
#pragma GCC visibility pop

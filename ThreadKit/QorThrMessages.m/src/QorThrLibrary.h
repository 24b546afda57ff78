#pragma once
// Loads platform library "X" (libX.so, from the dictionary folders) and resolves a symbol in it.
// Failures write the kit's unconditional lines. With a null symbol, the library's handle.
void* QorThrLoadSymbol(const char* library, const char* symbol);

#pragma once
// Blocks for messages and queue nodes, recycled per thread (QorThrMessagePool.cpp). A block is freed
// with the size it was asked with.
#include <cstddef>

void* QorThrPoolAllocate(std::size_t size);
void QorThrPoolFree(void* block, std::size_t size);

#pragma once

// Gives the memory that the program has freed back to the system. The allocator keeps freed
// blocks for reuse, scattered over the areas of the threads that used them, so after work that
// came in bulk (a sync of thousands of records) the program would stay at its largest size.
// Given back now, and again once the worker threads that did the work have ended.
void releaseFreedMemory();

#pragma once
// The physics library's small blocks come from free lists kept for the whole
// process. The library frees and takes again a tree node whenever an object
// passes between its broadphase's moving and resting trees (it keeps one
// spare node), which an enemy that stops and starts does all the time: from
// the lists that costs no trip to the C library's heap.
//
// The lists are handed to the library before main, so every block it hands
// back came from them. Under the address sanitizer they stay out of the way,
// so that the library's own use of freed memory is still caught.

namespace engine {

// True when the library's blocks come from the lists.
bool LibraryHeapInUse();

}  // namespace engine

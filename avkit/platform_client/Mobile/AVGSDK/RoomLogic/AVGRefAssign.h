// The one way the room command objects replace a counted pointer they hold:
// the new object gains a reference before the old one loses its own, so
// assigning the held object again is safe.
#pragma once

template <class T>
void AVGRefAssign(T*& slot, T* value) {
  if (value) value->AddRef();
  T* old = slot;
  slot = value;
  if (old) old->Release();
}
